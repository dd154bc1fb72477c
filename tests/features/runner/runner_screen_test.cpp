/*
 * Runs collections and folders through the runner screen against a real HTTP server on the
 * loopback address, and checks both what the screen shows and what the server was asked for. The
 * fixture builds a small workspace in a temporary support folder, and each stored request carries
 * a URL on the server's port, so the server has to be up before the data is saved. A test changes
 * requests, scripts or variables first, then opens the screen, starts the run and waits for its
 * finished signal. Server handlers run on other threads than the test, so the recorded paths and
 * the gate of the slow endpoint share one mutex.
 */
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "domain/entities/collection.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/entities/global_variable.h"
#include "domain/repositories/global_variable_repository.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/script_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "execution/runtime_variables.h"
#include "features/home/tab_contents.h"
#include "features/response_viewer/response_body_view.h"
#include "features/response_viewer/response_code_view.h"
#include "features/runner/run_request_list.h"
#include "features/runner/run_result_model.h"
#include "features/runner/run_session.h"
#include "features/runner/runner_screen.h"
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vantiro {
namespace {

using namespace std::chrono_literals;

// A loopback server for the runs: fixed answers by path, a /slow endpoint that holds its answer until the test
// lets it go (or long past any wait of a test), and the paths it was asked for, in order.
class RunServer {
public:
    // Registers the handlers, takes a free port, then listens on a thread of its own. The
    // constructor returns only once the server runs, so url() is usable from then on and the
    // destructor's stop() meets a running server.
    RunServer() {
        m_server.Get("/users", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            res.set_content(R"({"users":["ada","bob"]})", "application/json");
        });
        m_server.Post("/admin", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            res.status = 201;
            res.set_content(R"({"created":true})", "application/json");
        });
        m_server.Get("/orders", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            res.status = 404;
            res.set_content("no orders", "text/plain");
        });
        // The group captured by the pattern comes back in the body: /item/first answers
        // {"item":"first"}. Since \w+ takes only letters, digits and underscores, a placeholder
        // left as {{id}} would not match this route.
        m_server.Get(R"(/item/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            hit(req);
            res.set_content(std::string(R"({"item":")") + std::string(req.matches[1]) + "\"}", "application/json");
        });
        m_server.Get("/slow", [this](const httplib::Request& req, httplib::Response& res) {
            // The path is recorded before the counter goes up, so a test that sees slowInFlight()
            // reach 1 also finds /slow in paths(). hit() has given the mutex back by the time this
            // handler locks it; the mutex is not recursive, so calling hit() under the lock below
            // would hang.
            hit(req);
            ++m_slowInFlight;
            std::unique_lock lock(m_mutex);
            // Waiting gives up the mutex, so paths() and other handlers go on working while an
            // answer is held. The predicate guards against spurious wake-ups and lets requests
            // through at once when the gate is already open. The 30 s limit lies above the longest
            // single wait in the tests, 20 s, so a held answer does not slip out during one.
            m_released.wait_for(lock, 30s, [this] { return m_open; });
            --m_slowInFlight;
            res.set_content("slow answer", "text/plain");
        });
        // Binding is separate from listening so that the port is known, and stored, before the
        // thread starts; nothing writes it afterwards, so it is read without a lock.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~RunServer() {
        // The gate opens before the server stops: a handler still held in /slow would otherwise
        // keep the server's thread, and so the join, waiting for up to 30 s.
        release();
        m_server.stop();
        m_thread.join();
    }
    // The handlers and the listening thread hold this object's address, so it must stay where it
    // was built.
    RunServer(const RunServer&) = delete;
    RunServer& operator=(const RunServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Hands out a copy made under the lock, since a handler may append to the list while the test
    // compares it.
    [[nodiscard]] std::vector<std::string> paths() const {
        const std::lock_guard lock(m_mutex);
        return m_paths;
    }
    [[nodiscard]] int slowInFlight() const { return m_slowInFlight.load(); }
    // Opens the gate for good: held requests are answered, and later ones to /slow no longer wait.
    // Calling it twice does no harm, as the destructor does after a test that released by itself.
    void release() {
        {
            // The flag changes under the mutex, or a handler that had just found it false could
            // miss the notification and sleep on until its time limit.
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    // Called first by each handler, so the list follows the order in which requests arrive, not
    // the order in which they are answered.
    void hit(const httplib::Request& req) {
        const std::lock_guard lock(m_mutex);
        m_paths.push_back(req.path);
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    // Guards m_paths and m_open; mutable so that the const paths() can lock it. The in-flight
    // counter is atomic instead and is read without it.
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    std::vector<std::string> m_paths;
    std::atomic<int> m_slowInFlight{0};
};

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A workspace holding the collection "Shop":
//   Users / Admin / Create admin (POST /admin, 201)
//   Users / List users (GET /users, 200, one passing and one failing test)
//   Orders / List orders (GET /orders, 404)
//   Root ping (GET /item/root)
class RunnerTest : public testing::Test {
protected:
    // Starts each test from a fresh application context stored below the temporary folder, with
    // preferences held in memory. The records are saved from the outside in, workspace,
    // collection, folders, requests, because each one needs the id of the one that holds it.
    void SetUp() override {
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
        tabs = scope->watch(workspaceTabsProvider);
        AppContext& context = AppContext::instance();
        workspace = Workspace::create("W");
        context.workspaceRepository().save(workspace);
        collection = Collection::create(workspace.id, "Shop");
        context.collectionRepository().save(collection);
        users = context.folderRepository().create(collection.id, std::nullopt, "Users");
        admin = context.folderRepository().create(collection.id, users.id, "Admin");
        orders = context.folderRepository().create(collection.id, std::nullopt, "Orders");
        createAdmin = addRequest("Create admin", admin.id, HttpMethod::post, "/admin");
        listUsers = addRequest("List users", users.id, HttpMethod::get, "/users");
        listOrders = addRequest("List orders", orders.id, HttpMethod::get, "/orders");
        rootPing = addRequest("Root ping", std::nullopt, HttpMethod::get, "/item/root");
        // The server answers 200 with two users, so the first test passes and the second, which
        // wants three, fails. The counts 1/2, one passed and one failed, that the tests expect
        // come from here.
        setScript(listUsers, ScriptType::test,
                  "test('answered', function () { expect(res.getStatus()).to.equal(200); });"
                  "test('wants three', function () { expect(res.getBody().users.length).to.equal(3); });");
    }

    // Takes things down in the order of their dependence: the screens first, then the runs they
    // may have left behind, and the scope and the application context last. The server is a member
    // and is destroyed only after this, so it is still up while runs are waited for.
    void TearDown() override {
        screen.reset();
        contents.reset();
        RunSession::waitForAll();
        // Objects given to deleteLater() are deleted here by hand, because no event loop is
        // running at this point to do it, and they should go before the scope does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabs.reset();
        scope.reset();
        AppContext::resetForTesting();
        // The language is global to the process; without this, the Spanish test would change the
        // texts that later tests compare.
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    // Saves the request and then its one version, which needs the request's id. Without a folder
    // id the request lies at the collection's root. The sort order counts on across all folders,
    // from 0 for "Create admin" to 3 for "Root ping".
    HttpRequest addRequest(const std::string& name, std::optional<std::string> folderId, HttpMethod method,
                           const std::string& path) {
        HttpRequest request = HttpRequest::create(collection.id, name);
        request.folderId = std::move(folderId);
        request.sortOrder = sortOrder++;
        AppContext::instance().requestRepository().save(request);
        AppContext::instance().requestRepository().saveVersion(
            RequestVersion::create(request.id, method, server.url(path), std::nullopt, BodyType::none));
        return request;
    }

    // Points the request's current version elsewhere.
    void retarget(const HttpRequest& request, const std::string& path) const {
        // Updates the version that addRequest saved instead of adding another. The method becomes
        // GET as well, because /slow and /item answer only GET and "Create admin" starts out as a
        // POST.
        RequestRepository& requests = AppContext::instance().requestRepository();
        RequestVersion version = requests.getVersionsByRequestId(request.id).at(0);
        version.method = HttpMethod::get;
        version.url = server.url(path);
        requests.updateVersion(version);
    }

    static void setScript(const HttpRequest& request, ScriptType type, const std::string& code) {
        AppContext::instance().scriptRepository().setScript({ScriptOwner::Kind::request, request.id}, type, code);
    }

    // Shows the screen for real, since the tests click on it and ask whether parts are visible. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void open(RunnerScreen::Scope kind, const std::string& id) {
        screen = std::make_unique<RunnerScreen>(*scope, q(workspace.id), kind, q(id));
        screen->resize(1200, 800);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }

    // Finds a widget by its object name at any depth below the screen. ASSERT cannot be used in a
    // function that returns a value, so a missing name is reported with EXPECT and null is
    // returned. Callers that only click ask for a plain QWidget and so do not depend on the
    // button's class.
    template <typename T> T* part(const char* name) const {
        T* found = screen->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Reads the top-level rows alone, in the order shown. Column 1 holds the name; the check mark
    // sits in column 0.
    QStringList requestNames() const {
        QStringList names;
        QTreeWidget* tree = screen->requestList()->tree();
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            names << tree->topLevelItem(i)->text(1);
        }
        return names;
    }

    void uncheck(const QString& name) const {
        QTreeWidget* tree = screen->requestList()->tree();
        // Without the recursive flag only top-level rows are searched, which is where the requests
        // are. Exactly one match is required, so a duplicate name cannot lead to the wrong row
        // being unchecked.
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.front()->setCheckState(0, Qt::Unchecked);
    }

    // Starts with the Start button and waits for the run's end.
    void runToEnd() const {
        // The spy exists before the click, so the signal cannot be emitted unseen. Its wait() runs
        // the event loop, which keeps the screen working while the test waits, for 20 s at the
        // longest.
        QSignalSpy finished(screen.get(), &RunnerScreen::runFinished);
        QTest::mouseClick(part<QPushButton>("runStartButton"), Qt::LeftButton);
        ASSERT_TRUE(screen->isRunning());
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_FALSE(screen->isRunning());
    }

    QString cell(int row, int column) const {
        return screen->results()->data(screen->results()->index(row, column)).toString();
    }

    QStringList resultNames() const {
        QStringList names;
        for (int row = 0; row < screen->results()->rowCount(); ++row) {
            names << cell(row, RunResultModel::NameColumn);
        }
        return names;
    }

    // Writes below the temporary folder, so the file goes away with the fixture. The QFile closes
    // as the function returns, which flushes the content before the screen reads the path.
    QString writeFile(const QString& name, const QByteArray& content) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Members are destroyed in reverse order, so the server and the temporary folder go last,
    // after everything declared below them.
    RunServer server;
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    Subscription<WorkspaceTabs> tabs;
    Workspace workspace;
    Collection collection;
    Folder users;
    Folder admin;
    Folder orders;
    HttpRequest createAdmin;
    HttpRequest listUsers;
    HttpRequest listOrders;
    HttpRequest rootPing;
    int sortOrder = 0;
    std::unique_ptr<TabContents> contents;
    std::unique_ptr<RunnerScreen> screen;
};

// Follows one run from the list of requests to the response viewer. Four requests are offered and
// one is unchecked, which leaves three rows: 0 for "Create admin", 1 for "List users" and 2 for
// "Root ping".
TEST_F(RunnerTest, CollectionRun_ShowsTheChosenRequestsInOrderWithTotalsAndTheClickedResponse) {
    open(RunnerScreen::Scope::collection, collection.id);
    EXPECT_EQ(part<QLabel>("runnerNameLabel")->text(), QStringLiteral("Shop"));
    // Depth first, each level's folders before its requests, every request chosen.
    EXPECT_EQ(requestNames(), (QStringList{QStringLiteral("Create admin"), QStringLiteral("List users"),
                                           QStringLiteral("List orders"), QStringLiteral("Root ping")}));
    EXPECT_EQ(screen->requestList()->chosenCount(), 4);
    uncheck(QStringLiteral("List orders"));
    EXPECT_EQ(part<QLabel>("runRequestsCountLabel")->text(), QStringLiteral("3 of 4 selected"));

    runToEnd();
    // What the server received is compared as well as the table, so a row for a request that was
    // not sent, or was sent out of turn, would show up. The unchecked /orders must be missing.
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/admin", "/users", "/item/root"}));
    EXPECT_EQ(resultNames(), (QStringList{QStringLiteral("Users / Admin / Create admin"),
                                          QStringLiteral("Users / List users"), QStringLiteral("Root ping")}));
    EXPECT_EQ(cell(0, RunResultModel::MethodColumn), QStringLiteral("POST"));
    EXPECT_EQ(cell(0, RunResultModel::StatusColumn), QStringLiteral("201 OK"));
    EXPECT_EQ(cell(1, RunResultModel::StatusColumn), QStringLiteral("200 OK"));
    // Passed tests over all tests: one of the two in the script. A request without tests shows a
    // dash instead, as row 2 does below.
    EXPECT_EQ(cell(1, RunResultModel::TestsColumn), QStringLiteral("1/2"));
    EXPECT_EQ(screen->results()->data(screen->results()->index(1, RunResultModel::TestsColumn), Qt::ToolTipRole),
              QStringLiteral("1 passed, 1 failed"));
    EXPECT_EQ(cell(2, RunResultModel::TestsColumn), QStringLiteral("—"));
    EXPECT_EQ(cell(2, RunResultModel::IterationColumn), QStringLiteral("1"));
    // Row 1 counts as failed although its status is 200, because one of its tests failed. Row 2
    // has no tests and an answer of 200, so it does not.
    EXPECT_TRUE(screen->results()->data(screen->results()->index(1, 0), RunResultModel::FailedRole).toBool());
    EXPECT_FALSE(screen->results()->data(screen->results()->index(2, 0), RunResultModel::FailedRole).toBool());
    EXPECT_EQ(part<QLabel>("runTotalRequestsLabel")->text(), QStringLiteral("Requests: 3"));
    EXPECT_EQ(part<QLabel>("runTotalPassedLabel")->text(), QStringLiteral("Tests passed: 1"));
    EXPECT_EQ(part<QLabel>("runTotalFailedLabel")->text(), QStringLiteral("Tests failed: 1"));
    EXPECT_EQ(part<QLabel>("runStatusLabel")->text(), QStringLiteral("Finished with failures."));
    // Compares with the bar's own maximum, so the check holds whatever unit the progress is
    // counted in.
    auto* progress = part<QProgressBar>("runProgressBar");
    EXPECT_EQ(progress->value(), progress->maximum());

    // A click on a result shows its response, body and tests, in the response viewer.
    auto* table = part<QTableView>("runResultsTableView");
    // Item views take mouse events on their viewport, and visualRect() gives its rectangle in the
    // viewport's coordinates, so both have to be used together.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(screen->results()->index(1, RunResultModel::NameColumn)).center());
    ResponseBodyView* view = screen->responseView();
    ASSERT_TRUE(view->isVisible());
    ASSERT_NE(view->shownResponse(), nullptr);
    EXPECT_EQ(view->shownResponse()->statusCode, 200);
    // The response is there right after the click, but its body may be prepared later, so the text
    // is read only once the view reports it ready.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isBodyReady(); }, 5000));
    EXPECT_NE(view->codeView()->text().indexOf(QStringLiteral("ada")), -1) << view->codeView()->text().toStdString();
    auto* tests = view->findChild<QListWidget*>(QStringLiteral("testResultsListWidget"));
    ASSERT_NE(tests, nullptr);
    ASSERT_EQ(tests->count(), 2);
    EXPECT_TRUE(tests->item(1)->text().contains(QStringLiteral("wants three")));

    // Going back to row 0 shows that the viewer follows the selection: the view and the list found
    // earlier are used again and must now hold the 201 response and no results from row 1.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(screen->results()->index(0, RunResultModel::NameColumn)).center());
    EXPECT_EQ(view->shownResponse()->statusCode, 201);
    EXPECT_EQ(tests->count(), 1); // "no tests ran"
}

// The run starts at "Users", so it takes in "Create admin" from the nested "Admin" folder, ahead
// of the folder's own request, and leaves out "Orders" and the root request.
TEST_F(RunnerTest, FolderRun_HoldsOnlyTheFoldersRequestsAtAnyDepth) {
    open(RunnerScreen::Scope::folder, users.id);
    EXPECT_EQ(part<QLabel>("runnerTitleLabel")->text(), QStringLiteral("Run folder"));
    EXPECT_EQ(part<QLabel>("runnerNameLabel")->text(), QStringLiteral("Users"));
    EXPECT_EQ(requestNames(), (QStringList{QStringLiteral("Create admin"), QStringLiteral("List users")}));
    runToEnd();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/admin", "/users"}));
}

TEST_F(RunnerTest, SelectNone_CannotStartAndSelectAllChoosesEveryRequestAgain) {
    open(RunnerScreen::Scope::collection, collection.id);
    QTest::mouseClick(part<QWidget>("runSelectNoneButton"), Qt::LeftButton);
    EXPECT_EQ(screen->requestList()->chosenCount(), 0);
    EXPECT_FALSE(part<QPushButton>("runStartButton")->isEnabled());
    // start() is called directly because a disabled button ignores clicks: the screen itself has
    // to refuse an empty choice too.
    EXPECT_FALSE(screen->start());
    EXPECT_TRUE(server.paths().empty());
    QTest::mouseClick(part<QWidget>("runSelectAllButton"), Qt::LeftButton);
    EXPECT_EQ(screen->requestList()->chosenCount(), 4);
    EXPECT_TRUE(part<QPushButton>("runStartButton")->isEnabled());
}

// Three iterations of four requests would be twelve sends. Stopping during the first must leave
// one row and one path, with the answer in flight still awaited and recorded.
TEST_F(RunnerTest, Stop_EndsTheRunOnceTheRequestInFlightIsAnswered) {
    // The slow request goes first; three iterations would send it three times.
    retarget(createAdmin, "/slow");
    open(RunnerScreen::Scope::collection, collection.id);
    part<QSpinBox>("runIterationsSpinBox")->setValue(3);
    QSignalSpy finished(screen.get(), &RunnerScreen::runFinished);
    ASSERT_TRUE(screen->start());
    // Waits until the server really holds the request, so the stop falls in the middle of a send
    // and not before it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.slowInFlight() == 1; }, 10000));
    QTest::mouseClick(part<QPushButton>("runStopButton"), Qt::LeftButton);
    EXPECT_EQ(part<QPushButton>("runStopButton")->text(), QStringLiteral("Stopping…"));
    // The window still answers while the request is held.
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isRunning());
    // The answer is let go only after the checks above; until then the run has nothing to finish
    // with, so the screen must still count as running.
    server.release();
    ASSERT_TRUE(finished.wait(20000));

    ASSERT_EQ(screen->results()->rowCount(), 1);
    EXPECT_EQ(cell(0, RunResultModel::StatusColumn), QStringLiteral("200 OK"));
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/slow"}));
    EXPECT_EQ(part<QLabel>("runStatusLabel")->text(), QStringLiteral("Stopped."));
    EXPECT_TRUE(part<QPushButton>("runStartButton")->isEnabled());
}

// The tab closes while a request hangs: the run is cancelled, its thread ends without touching the gone screen,
// and nothing more is sent.
TEST_F(RunnerTest, ClosingTheTabMidRun_CancelsTheRunSafely) {
    // This test goes through TabContents instead of open(), because the page has to be created and
    // destroyed by its tab. /slow is not released here, so the run can end only by being
    // cancelled.
    retarget(createAdmin, "/slow");
    contents = std::make_unique<TabContents>(*scope);
    const QString workspaceId = q(workspace.id);
    tabs->openCollectionRunnerTab(workspaceId, q(collection.id), QStringLiteral("Shop"));
    // The tab list is handed over by hand, here after opening and again after closing, so that the
    // pages match the tabs.
    contents->setTabs(workspaceId, tabs->tabsFor(workspaceId), tabs->activeTabIndexFor(workspaceId));
    auto* runner = qobject_cast<RunnerScreen*>(contents->pageFor(QStringLiteral("run_") + q(collection.id)));
    ASSERT_NE(runner, nullptr);
    runner->findChild<QSpinBox*>(QStringLiteral("runIterationsSpinBox"))->setValue(5);
    ASSERT_TRUE(runner->start());
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.slowInFlight() == 1; }, 10000));

    tabs->closeTab(workspaceId, 0);
    contents->setTabs(workspaceId, tabs->tabsFor(workspaceId), tabs->activeTabIndexFor(workspaceId));
    // Carries out a pending deleteLater() of the page now, so that the rest of the test runs with
    // the screen gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(contents->pageFor(QStringLiteral("run_") + q(collection.id)), nullptr);
    // The held request is cancelled rather than waited for: the run ends while the server still holds it.
    ASSERT_TRUE(QTest::qWaitFor([] { return RunSession::liveCount() == 0; }, 10000));
    // The server still holding its answer shows that the run did not end by receiving it. Five
    // iterations of four requests were due, yet /slow must remain the one path asked for.
    EXPECT_EQ(server.slowInFlight(), 1);
    // Delivers whatever the ended run may have posted, so that a call into the destroyed screen
    // would happen inside this test.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/slow"}));
}

// One data file that must be refused, together with a piece of the message the user should see.
struct BadDataCase {
    const char* name;
    const char* file;     // empty: a file that does not exist
    QByteArray content;
    const char* reason;   // part of the message shown
};

// Adds parameters to the shared fixture, so each bad file gets the same workspace, server and
// helpers as the plain tests.
class RunnerBadDataTest : public RunnerTest, public testing::WithParamInterface<BadDataCase> {};

TEST_P(RunnerBadDataTest, ShowsTheReasonAndStartsNothing) {
    open(RunnerScreen::Scope::collection, collection.id);
    const BadDataCase& bad = GetParam();
    const QString path = *bad.file == '\0' ? dir.filePath(QStringLiteral("missing.csv"))
                                           : writeFile(QString::fromUtf8(bad.file), bad.content);
    EXPECT_FALSE(screen->setDataFile(path));
    auto* info = part<QLabel>("runDataFileInfoLabel");
    EXPECT_TRUE(info->isVisible());
    EXPECT_TRUE(info->text().startsWith(QStringLiteral("Could not use the data file: "))) << info->text().toStdString();
    EXPECT_TRUE(info->text().contains(QString::fromUtf8(bad.reason))) << info->text().toStdString();

    // All four requests are still chosen, so the refused file alone must prevent the start; the
    // run may not fall back to going without data. The reason has to stay visible after the
    // attempt.
    EXPECT_FALSE(screen->start());
    EXPECT_FALSE(screen->isRunning());
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(screen->results()->rowCount(), 0);
    // Gives a run that was started by mistake 50 ms to reach the server before the paths are
    // checked; otherwise the check could pass too early.
    QTest::qWait(50);
    EXPECT_TRUE(server.paths().empty());
}

// The content cases fail in different ways: an array of numbers where rows must be objects, JSON
// that ends inside an object, and a row with two values under a header with one column. For these
// the message must name the file. The last argument turns each case's name into the test's name,
// so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, RunnerBadDataTest,
    testing::Values(BadDataCase{"Missing", "", {}, "cannot read"},
                    BadDataCase{"JsonNotObjects", "rows.json", "[1, 2]", "rows.json"},
                    BadDataCase{"JsonBroken", "broken.json", "[{\"id\": ", "broken.json"},
                    BadDataCase{"CsvRowTooLong", "rows.csv", "id\n1,2\n", "rows.csv"}),
    [](const testing::TestParamInfo<BadDataCase>& info) { return std::string(info.param.name); });

// The header "id" names the variable and each row gives its value, so the stored URL /item/{{id}}
// is sent as /item/first in iteration 1 and /item/second in iteration 2.
TEST_F(RunnerTest, DataFile_RunsOneIterationPerRowWithItsValues) {
    retarget(rootPing, "/item/{{id}}");
    open(RunnerScreen::Scope::collection, collection.id);
    QTest::mouseClick(part<QWidget>("runSelectNoneButton"), Qt::LeftButton);
    // Index 3 is "Root ping", the last request in depth-first order. With nothing else chosen,
    // each iteration sends one request, and so table row 1 belongs to iteration 2.
    screen->requestList()->tree()->topLevelItem(3)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(screen->setDataFile(writeFile(QStringLiteral("ids.csv"), "id\nfirst\nsecond\n")));
    // The number of iterations follows the file: two rows below the header set the box to 2
    // without the test touching it.
    EXPECT_EQ(part<QSpinBox>("runIterationsSpinBox")->value(), 2);
    EXPECT_EQ(part<QLabel>("runDataFileInfoLabel")->text(), QStringLiteral("2 rows: one iteration each"));
    runToEnd();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/item/first", "/item/second"}));
    EXPECT_EQ(cell(1, RunResultModel::IterationColumn), QStringLiteral("2"));
}

// With no data file and no environment in the workspace, the value of {{id}} can come only from
// the saved global, which makes the path /item/fromGlobals.
TEST_F(RunnerTest, GlobalVariables_FillTheRunsPlaceholders) {
    AppContext::instance().globalVariableRepository().save(GlobalVariable::create(workspace.id, "id", "fromGlobals"));
    retarget(rootPing, "/item/{{id}}");
    open(RunnerScreen::Scope::collection, collection.id);
    QTest::mouseClick(part<QWidget>("runSelectNoneButton"), Qt::LeftButton);
    screen->requestList()->tree()->topLevelItem(3)->setCheckState(0, Qt::Checked);
    runToEnd();
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/item/fromGlobals"}));
}

// Pairs the state of the "keep" check box with whether the database should hold the script's value
// after the run.
struct KeepCase {
    const char* name;
    bool keep;
    bool stored;
};

class RunnerVariablesTest : public RunnerTest, public testing::WithParamInterface<KeepCase> {};

// Environment values that scripts set reach the run's environment in the database when the user keeps them (as a
// send from a request's tab does), never otherwise; runtime values stay the run's own either way.
TEST_P(RunnerVariablesTest, EnvironmentChangesAreStoredOnlyWhenKept) {
    EnvironmentRepository& environments = AppContext::instance().environmentRepository();
    Environment local = Environment::create(workspace.id, "Local");
    environments.save(local);
    Environment staging = Environment::create(workspace.id, "Staging");
    environments.save(staging);
    // "Staging" is active while the run is switched to "Local" below. With two different
    // environments the test can tell a value stored in the run's environment from one stored in
    // the active one.
    environments.setActive(workspace.id, staging.id);
    // Sets one environment variable and one runtime variable in the same script, so both rules are
    // checked on a single run.
    setScript(rootPing, ScriptType::postResponse, "bru.setEnvVar('token', 'from-run'); bru.setVar('scratch', '1');");

    open(RunnerScreen::Scope::collection, collection.id);
    auto* environment = part<QComboBox>("runEnvironmentComboBox");
    EXPECT_EQ(environment->currentText(), QStringLiteral("Staging")); // the active one at first
    environment->setCurrentIndex(environment->findText(QStringLiteral("Local")));
    part<QCheckBox>("runKeepVariablesCheckBox")->setChecked(GetParam().keep);
    runToEnd();

    // Both stay unset unless a matching value is found, so "nothing stored" and "stored with
    // another text" give different failures.
    std::optional<std::string> stored;
    std::optional<std::string> storedInStaging;
    for (const EnvironmentVariable& variable : environments.getVariablesByWorkspaceId(workspace.id)) {
        for (const EnvironmentVariableValue& value : variable.values) {
            if (variable.key == "token" && value.environmentId == local.id) {
                stored = value.value;
            }
            // An empty value for "Staging" does not count as stored there; only a text that
            // reached the wrong environment should fail the test.
            if (variable.key == "token" && value.environmentId == staging.id && !value.value.empty()) {
                storedInStaging = value.value;
            }
        }
    }
    EXPECT_EQ(stored, GetParam().stored ? std::optional<std::string>("from-run") : std::nullopt);
    EXPECT_EQ(storedInStaging, std::nullopt);
    // Looks in the application's own runtime variables, where the run's "scratch" must not turn up
    // even when the user keeps the environment changes.
    EXPECT_EQ(AppContext::instance().runtimeVariables().get("scratch"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Keep, RunnerVariablesTest,
                         testing::Values(KeepCase{"Kept", true, true}, KeepCase{"NotKept", false, false}),
                         [](const testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

// The language is set before the screen is built. All four requests stay chosen here, hence "4 de
// 4" and a total of 4, and row 1 is again "List users" with one passed and one failed test.
TEST_F(RunnerTest, Spanish_TheTabSpeaksSpanish) {
    AppLocalizations::setCurrentLanguage(QStringLiteral("es"));
    open(RunnerScreen::Scope::collection, collection.id);
    EXPECT_EQ(part<QLabel>("runnerTitleLabel")->text(), QStringLiteral("Ejecutar colección"));
    EXPECT_EQ(part<QPushButton>("runStartButton")->text(), QStringLiteral("Iniciar"));
    EXPECT_EQ(part<QLabel>("runRequestsCountLabel")->text(), QStringLiteral("4 de 4 elegidas"));
    runToEnd();
    EXPECT_EQ(screen->results()->data(screen->results()->index(1, RunResultModel::TestsColumn), Qt::ToolTipRole),
              QStringLiteral("1 superadas, 1 fallidas"));
    EXPECT_EQ(part<QLabel>("runTotalRequestsLabel")->text(), QStringLiteral("Peticiones: 4"));
}


} // namespace
} // namespace vantiro
