/*
 * Records sends straight into a temporary database and checks how they come back through the
 * history dialog, the response viewer and the history settings. The fixture builds the application
 * context, a provider scope and one workspace with two requests, and record() fills the log with a
 * regular pattern, so expected counts and texts can be worked out from the send number. Dialog and
 * tests meet in the shared WorkspaceTabs state of the scope: opening a send puts its response in a
 * tab, which a viewer then shows. The last test needs none of this and gives the list model a
 * loader of its own.
 */
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "core/preferences/preference_keys.h"
#include "data/database/database_manager.h"
#include "domain/entities/collection.h"
#include "domain/entities/http_request.h"
#include "domain/entities/workspace.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/request_log_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/history/history_settings.h"
#include "features/history/request_log_list_model.h"
#include "features/history/workspace_history_dialog.h"
#include "features/response_viewer/response_body_view.h"
#include "providers/active_workspace_id.h"
#include "providers/history_responses.h"
#include "providers/provider_scope.h"
#include "providers/workspace_tabs.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

namespace vantiro {
namespace {

// A workspace with two requests and a history written straight into the database.
class WorkspaceHistoryTest : public ::testing::Test {
protected:
    // The context must exist before its repositories are used. Workspace, collection and requests
    // are saved in that order because each one carries the id of the one before it.
    void SetUp() override {
        AppContext::resetForTesting();
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
        tabs = scope->watch(workspaceTabsProvider);
        AppContext& context = AppContext::instance();
        workspace = Workspace::create("W");
        context.workspaceRepository().save(workspace);
        const Collection collection = Collection::create(workspace.id, "C");
        context.collectionRepository().save(collection);
        for (const char* name : {"Users", "Orders"}) {
            requests.push_back(HttpRequest::create(collection.id, name));
            context.requestRepository().save(requests.back());
        }
    }

    void TearDown() override {
        // Objects released with deleteLater are destroyed now, while the scope they may use still
        // exists. Then the subscription goes before its scope, and the scope before the context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tabs.reset();
        scope.reset();
        AppContext::resetForTesting();
    }

    // `count` sends alternating between the two requests; every seventh one failed to get a response.
    void record(int count) {
        AppContext& context = AppContext::instance();
        // One transaction around the loop spares a separate commit for each of up to 450 inserts.
        context.databaseManager().transaction([&] {
            for (int i = 0; i < count; ++i) {
                RequestLog log;
                log.requestId = requests[static_cast<std::size_t>(i % 2)].id;
                log.workspaceId = workspace.id;
                // Sends lie one second apart, so send i has the time 08:00:00 plus i seconds and
                // the highest number is the newest.
                log.timestamp = parseDateTime("2026-03-01T08:00:00") + std::chrono::seconds(i);
                log.method = "GET";
                log.url = "https://api.test/" + std::string(i % 2 == 0 ? "users/" : "orders/") + std::to_string(i);
                // Status 0 stands for a send without a response. Send 0 is one of them, as 0 % 7
                // is 0.
                log.statusCode = i % 7 == 0 ? 0 : 200;
                log.responseBody = "body " + std::to_string(i);
                log.responseBytes = static_cast<std::int64_t>(log.responseBody->size());
                // The limit is far above the counts recorded here, so nothing is pruned while the
                // history is written.
                context.requestLogRepository().add(log, 100000);
            }
        });
    }

    QString workspaceId() const { return QString::fromStdString(workspace.id); }

    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    Subscription<WorkspaceTabs> tabs;
    Workspace workspace;
    std::vector<HttpRequest> requests;
};

TEST_F(WorkspaceHistoryTest, LongHistory_OpensWithOnePageAndReadsMoreAsItScrolls) {
    record(450);
    WorkspaceHistoryDialog dialog(*scope, workspaceId());
    RequestLogListModel* model = dialog.model();
    EXPECT_EQ(model->rowCount(), RequestLogListModel::kPageSize);
    // The newest send comes first. Send 449 is odd and so belongs to the second request, whose
    // addresses contain "orders/".
    EXPECT_EQ(model->index(0, 2).data().toString(), QStringLiteral("https://api.test/orders/449"));
    ASSERT_TRUE(model->canFetchMore({}));
    model->fetchMore({});
    model->fetchMore({});
    EXPECT_EQ(model->rowCount(), 450);
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(model->index(449, 2).data().toString(), QStringLiteral("https://api.test/users/0"));

    // Scrolling the view to its end asks for the rest by itself.
    dialog.setFilter({"users", RequestLogFilter::Status::any});
    // A new filter starts again from the first page, although all 450 rows had been read before.
    EXPECT_EQ(model->rowCount(), RequestLogListModel::kPageSize);
    dialog.show();
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("workspaceHistoryTableView"));
    ASSERT_NE(table, nullptr);
    // Each round scrolls to the current end and lets the view ask for another page. The bound of
    // five makes a view that never fetches fail the count below instead of looping forever.
    for (int i = 0; i < 5 && model->canFetchMore({}); ++i) {
        table->scrollToBottom();
        QCoreApplication::processEvents();
    }
    // Half of the 450 sends, the even numbers 0 to 448, have "users" in their address.
    EXPECT_EQ(model->rowCount(), 225);

    dialog.setFilter({"", RequestLogFilter::Status::failed});
    model->fetchMore({});
    EXPECT_EQ(model->rowCount(), 65); // 0, 7, ..., 448
    EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("No response"));
}

TEST_F(WorkspaceHistoryTest, OpeningASend_OpensItsRequestShowingThatResponseMarkedFromHistory) {
    record(3);
    WorkspaceHistoryDialog dialog(*scope, workspaceId());
    // Row 1 is the second newest: send 1, of the second request.
    ASSERT_TRUE(dialog.openSend(1));
    // The dialog was given the same scope, so the tab it opened is visible through the fixture's
    // own subscription.
    const std::vector<TabData> open = tabs->tabsFor(workspaceId());
    ASSERT_EQ(open.size(), 1U);
    ASSERT_NE(open[0].response, nullptr);
    EXPECT_EQ(open[0].response->body, "body 1");

    ResponseBodyView viewer(*scope);
    viewer.setResponse(open[0].response);
    auto* banner = viewer.findChild<QLabel*>(QStringLiteral("historyBannerLabel"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isHidden());
    // Send 1 was recorded one second after the base time.
    EXPECT_TRUE(banner->text().contains(QStringLiteral("2026-03-01 08:00:01"))) << banner->text().toStdString();

    // A response of a send is not marked.
    auto live = std::make_shared<const HttpResponse>(HistoryResponses::toResponse(RequestLog{}));
    // toResponse alone only converts the log entry. The same viewer is used again to show that the
    // banner also disappears when an unmarked response follows a marked one.
    viewer.setResponse(live);
    EXPECT_TRUE(banner->isHidden());
}

TEST_F(WorkspaceHistoryTest, TruncatedBody_IsSaidSoInTheBanner) {
    // This log is never stored; it goes directly to the provider. The body has 1024 bytes while
    // the recorded size says 5 MiB, and that difference is what makes it a truncated one.
    RequestLog log;
    log.requestId = requests[0].id;
    log.workspaceId = workspace.id;
    log.timestamp = parseDateTime("2026-03-01T08:00:00");
    log.method = "GET";
    log.url = "https://api.test/big";
    log.statusCode = 200;
    log.responseBody = std::string(1024, 'x');
    log.responseBytes = 5 * 1024 * 1024;
    auto responses = scope->watch(historyResponsesProvider);
    ResponseBodyView viewer(*scope);
    viewer.setResponse(responses->show(log));
    auto* banner = viewer.findChild<QLabel*>(QStringLiteral("historyBannerLabel"));
    ASSERT_NE(banner, nullptr);
    // The date and time of this send contain no 5, so they cannot satisfy the check by themselves.
    EXPECT_TRUE(banner->text().contains(QStringLiteral("5"))) << banner->text().toStdString();
    EXPECT_TRUE(banner->text().contains(QStringLiteral("kept"))) << banner->text().toStdString();
}

TEST_F(WorkspaceHistoryTest, Settings_LoweringTheKeptNumberPrunesAndClearingEmptiesTheWorkspace) {
    record(10);
    auto active = scope->watch(activeWorkspaceIdProvider);
    // clearWorkspaceHistory takes no workspace, so one is made active before the settings are
    // built.
    active->select(workspaceId());
    HistorySettings settings(*scope);
    auto* keep = settings.findChild<QSpinBox*>(QStringLiteral("historyKeepSpinBox"));
    ASSERT_NE(keep, nullptr);
    QCoreApplication::processEvents(); // the stored number is read after construction
    // The preferences start empty, so this is the default. It lies above the five sends each
    // request has, and nothing has been pruned yet.
    EXPECT_EQ(keep->value(), 100);

    keep->setValue(2);
    // No events are processed after setValue, so both storing the number and pruning have to
    // happen within that call.
    EXPECT_EQ(preferences.getDouble(PreferenceKeys::kHistoryKeepPerRequest), 2.0);
    RequestLogRepository& logs = AppContext::instance().requestLogRepository();
    // The ten sends alternate, giving five per request. The limit applies to each request
    // separately, so two remain for both.
    EXPECT_EQ(logs.pageByRequest(requests[0].id, std::nullopt, 100).rows.size(), 2U);
    EXPECT_EQ(logs.pageByRequest(requests[1].id, std::nullopt, 100).rows.size(), 2U);

    settings.clearWorkspaceHistory();
    EXPECT_TRUE(logs.pageByWorkspace(workspace.id, {}, std::nullopt, 100).rows.empty());
}

// The header and the cells are asked for their alignment separately; a column where the two
// answers differ would show its title away from its values.
TEST(RequestLogListModelTest, EachColumnTitle_IsAlignedAsItsValues) {
    using Column = RequestLogListModel::Column;
    RequestLogListModel model(
        {Column::time, Column::method, Column::url, Column::status, Column::duration, Column::size, Column::source});
    // The loader ignores its cursor and page size and returns one row with no further page.
    // Setting it is enough to load, as the row count is read right afterwards.
    model.setLoader([](std::optional<std::int64_t>, int) {
        RequestLogPage page;
        RequestLogSummary row;
        row.method = "GET";
        row.url = "https://api.example.com/a";
        row.statusCode = 200;
        row.durationMs = 12;
        row.responseBytes = 2048;
        page.rows.push_back(row);
        return page;
    });
    ASSERT_EQ(model.rowCount(), 1);
    for (int column = 0; column < model.columnCount(); ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole),
                  model.data(model.index(0, column), Qt::TextAlignmentRole))
            << "column " << column;
    }
    // The loop would also pass if header and cells both gave no alignment. Column 4, the duration,
    // proves that a real one is returned.
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
}

} // namespace
} // namespace vantiro
