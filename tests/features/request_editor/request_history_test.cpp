/*
 * Checks the history of a request's sends: how they are listed and masked, how an old one is shown
 * and restored, and how history is switched off or cleared. Requests go from the editor to a local
 * echo server and carry a secret token in a header, so the same secret comes back in the response.
 * The records are written apart from the send, so tests wait for the list to grow or flush the
 * writer before they look. Expectations cover both the list the user sees and the repository
 * behind it.
 */
#include "editor_fixture.h"

#include "core/preferences/preference_keys.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/request_log_repository.h"
#include "execution/history_writer.h"
#include "execution/variable_catalog.h"
#include "features/history/request_log_list_model.h"
#include "features/request_editor/history_tab.h"
#include "providers/active_environment_variables.h"
#include "providers/history_responses.h"
#include "support/echo_server.h"

#include <QTableView>

#include <algorithm>

namespace vantiro {
namespace {

// Sends from the editor to a local server, with a secret token from the active environment.
class RequestHistoryTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        EnvironmentRepository& environments = AppContext::instance().environmentRepository();
        Environment dev = Environment::create(workspace.id, "Dev");
        dev.isActive = true;
        environments.insertEnvironment(dev);
        // Only token is flagged as secret. The address must stay readable in the history, while
        // the token has to be masked there.
        for (const auto& [key, value, secret] :
             {std::tuple<std::string, std::string, bool>{"base", server.url(""), false},
              std::tuple<std::string, std::string, bool>{"token", kToken, true}}) {
            const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, key);
            environments.insertVariable(variable);
            environments.upsertVariableValue(EnvironmentVariableValue::create(variable.id, dev.id, value, secret));
        }
        // The tab comes before the editor, since tabResponse() reads the response from the first
        // tab of the workspace.
        tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
        open();
        auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));
        showSection(1);
        typeRow(headers(), 0, QStringLiteral("X-Token"), QStringLiteral("{{token}}"));
    }

    SharedHttpResponse tabResponse() const { return tabs->tabsFor(workspaceId()).at(0).response; }

    // Sends the request as it stands and waits for its response.
    void sendTo(const QString& path) {
        // The old address is cleared first, so the helper can be called several times within one
        // test.
        urlField()->clear();
        typeUrl(QStringLiteral("{{base}}") + path);
        const SharedHttpResponse before = tabResponse();
        QTest::mouseClick(child<QPushButton>("sendButton"), Qt::LeftButton);
        // A changed pointer alone is not enough: the tab could have lost its old response without
        // having the new one yet, so null is ruled out as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tabResponse() != before && tabResponse() != nullptr; }, 10000));
    }

    HistoryTab* historyTab() const { return child<HistoryTab>("historyTab"); }
    // The tab the user looks at, whose list follows the sends.
    RequestLogListModel* shownHistory() const {
        // Showing the section comes first because the list keeps up with new sends while its tab
        // is the one in view.
        showSection(sections()->indexOf(historyTab()));
        return historyTab()->model();
    }

    // Stored as the environment value and later searched for in the kept body, so both sides use
    // this one constant.
    static inline const std::string kToken = "tok_4b1d_secret";
    test_support::EchoServer server;
};

TEST_F(RequestHistoryTest, EverySend_IsListedNewestFirstWithTheSecretMasked) {
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/echo/one")));
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/status/404")));

    RequestLogListModel* model = shownHistory();
    // The response can reach the tab before its record is in the list, so the row count is awaited
    // rather than checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 2; }, 5000));
    // Column 1 holds the status. The later send is in row 0, so its 404 stands above the 200 of
    // the first one.
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("404"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("200"));
    // The two statuses must also differ in text colour, whatever the theme's actual colours are.
    EXPECT_NE(model->index(0, 1).data(Qt::ForegroundRole), model->index(1, 1).data(Qt::ForegroundRole));
    EXPECT_FALSE(model->summaryAt(0)->fromRunner);

    // Row 1 is the older send, to /echo/one. The full record is loaded by id because the model's
    // rows carry a summary.
    const std::optional<RequestLog> first =
        AppContext::instance().requestLogRepository().getById(model->summaryAt(1)->id);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->url, server.url("/echo/one"));
    EXPECT_NE(std::find(first->headersSent.begin(), first->headersSent.end(),
                        std::pair<std::string, std::string>{"X-Token", std::string(VariableCatalog::kMask)}),
              first->headersSent.end());
    // The server echoed the token back; the kept body has it masked.
    EXPECT_EQ(first->responseBody->find(kToken), std::string::npos);
    // The echoed header name is still present, which shows that the token was masked within the
    // body and the body was not simply dropped. The name is searched in lower case, as the echo
    // returns it.
    EXPECT_NE(first->responseBody->find("x-token"), std::string::npos);
}

TEST_F(RequestHistoryTest, ChosenSend_ShowsFromHistoryAndRestorePutsItsRequestBackAsAnEdit) {
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/echo/one")));
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/echo/two")));
    RequestLogListModel* model = shownHistory();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 2; }, 5000));

    auto* table = child<QTableView>("historyTableView");
    // Picks the older send, so what the tab shows must change from /echo/two to /echo/one.
    table->selectRow(1);
    const SharedHttpResponse shown = tabResponse();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->body->find("/echo/one"), std::string::npos);
    auto responses = scope->watch(historyResponsesProvider);
    // The mark tells a response shown from history apart from a fresh one. It is looked up by
    // address, which stays valid while the local pointer holds the response.
    const HistoryResponses::Mark* mark = responses->markOf(shown.get());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->sentAt, historyTab()->shownSend()->timestamp);

    QTest::mouseClick(child<QPushButton>("restoreHistoryButton"), Qt::LeftButton);
    EXPECT_EQ(urlField()->text(), QStringLiteral("{{base}}/echo/one"));
    // Placeholders come back as typed, not the secret they resolved to.
    EXPECT_EQ(headers()->rows().at(0).value, QStringLiteral("{{token}}"));
    // Restoring fills the editor like typing does, and the regular delayed save then stores the
    // result.
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).url, "{{base}}/echo/one");
}

TEST_F(RequestHistoryTest, HistoryTurnedOff_RecordsNothing) {
    // A keep count of zero means no history at all. It is set before the send so that it applies
    // to that send.
    preferences.setDouble(PreferenceKeys::kHistoryKeepPerRequest, 0);
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/echo/one")));
    // Without the flush, an empty result could just mean that a record was still waiting to be
    // written.
    AppContext::instance().historyWriter().flush();
    EXPECT_TRUE(AppContext::instance().requestLogRepository().pageByRequest(request.id, std::nullopt, 10).rows.empty());
}

TEST_F(RequestHistoryTest, ClearHistory_EmptiesTheList) {
    ASSERT_NO_FATAL_FAILURE(sendTo(QStringLiteral("/echo/one")));
    RequestLogListModel* model = shownHistory();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 1; }, 5000));
    historyTab()->clearHistory();
    // Clearing takes effect before the call returns, so neither the list nor the repository needs
    // a wait here.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(AppContext::instance().requestLogRepository().pageByRequest(request.id, std::nullopt, 10).rows.empty());
}

} // namespace
} // namespace vantiro
