/*
 * Tests the editor's tools around a request: filling it from a pasted curl command, copying it as
 * one, cancelling a running send and jumping to the URL field. Input goes through real key events,
 * clicks and the clipboard, and results are read from the editor's fields, its widgets and the
 * stored versions. Paste tests compare a snapshot of all fields taken before and after, so a field
 * changed by mistake shows up too. The cancel test uses a socket that accepts connections at
 * kernel level and stays silent, which keeps a send running for as long as needed.
 */
#include "editor_fixture.h"

#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/environment_variable_value.h"
#include "domain/repositories/environment_repository.h"
#include "features/request_editor/curl_paste_controller.h"
#include "providers/active_environment_variables.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantiro {
namespace {

// Completes the TCP handshake through its backlog and never answers, so a send to it runs until cancelled.
class SilentListener {
public:
    // The port is left at zero so that the system assigns a free one, and getsockname reads it
    // back after the bind. It comes in network byte order: without ntohs, port 8080 would read as
    // 36895 on a little-endian machine. accept() is not called, so connections just sit in the
    // backlog; its length of 4 covers the two sends made here.
    SilentListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // Closing also drops the connections still waiting in the backlog, so the listener has to
    // outlive the sends made to it.
    ~SilentListener() { ::close(m_fd); }
    // The object owns its descriptor; a copy would close the same number a second time.
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/slow").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

class RequestEditorToolsTest : public EditorFixture {
protected:
    QLabel* note() const { return child<QLabel>("curlNoteLabel"); }

    // Pastes like Ctrl+V over the whole field does.
    void pasteIntoUrl(const QString& text) const {
        // Selecting the whole text first makes the paste replace the old address instead of
        // landing inside it.
        QApplication::clipboard()->setText(text);
        urlField()->setFocus();
        urlField()->selectAll();
        QTest::keyClick(urlField(), Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents(); // the fields are filled once the paste has been reported
    }

    // Gives the workspace an active environment where token is "s3cret". Call it before watching
    // the variables, so that the first values to arrive already contain the token.
    void activateVariables() {
        EnvironmentRepository& environments = AppContext::instance().environmentRepository();
        Environment dev = Environment::create(workspace.id, "Dev");
        dev.isActive = true;
        environments.insertEnvironment(dev);
        const EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, "token");
        environments.insertVariable(variable);
        environments.upsertVariableValue(EnvironmentVariableValue::create(variable.id, dev.id, "s3cret"));
    }
};

TEST_F(RequestEditorToolsTest, PastedCurl_FillsEveryFieldAndCtrlZBringsBackWhatWasThere) {
    open();
    typeUrl(QStringLiteral("https://old.test/a"));
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("X-Old"), QStringLiteral("1"));
    // Taken after the old address and header were typed; one Ctrl+Z later has to restore exactly
    // this state.
    const RequestFields before = editor->fields();

    pasteIntoUrl(QStringLiteral("curl 'https://api.test/v1/items?page=2' \\\n  -X PUT -H 'Accept: application/json' \\\n"
                                "  --data-raw '{\"a\":1}' -u ann:pw -k -L"));
    // curl would turn --data-raw into a POST, but an explicit -X wins, so the method is PUT.
    EXPECT_EQ(editor->method(), HttpMethod::put);
    EXPECT_EQ(editor->url(), QStringLiteral("https://api.test/v1/items?page=2"));
    EXPECT_EQ(urlField()->text(), editor->url());
    // The -u option has become an ordinary header row: "ann:pw" in Base64 is YW5uOnB3. The whole
    // list is compared, so X-Old must be gone rather than merged with the new rows.
    EXPECT_EQ(editor->headerRows(), (HeaderRows{{QStringLiteral("Accept"), QStringLiteral("application/json"), true},
                                                {QStringLiteral("Authorization"), QStringLiteral("Basic YW5uOnB3"), true}}));
    EXPECT_EQ(headers()->rows(), editor->headerRows());
    // The command names no content type, yet the body is taken as JSON.
    EXPECT_EQ(editor->bodyType(), BodyType::json);
    EXPECT_EQ(bodyField()->text(), QStringLiteral("{\"a\":1}"));
    // The query table follows the pasted address, where page=2 is the one parameter.
    EXPECT_EQ(editor->queryRows().at(0).key, QStringLiteral("page"));
    EXPECT_TRUE(editor->fields().followRedirects);
    EXPECT_TRUE(note()->isVisible());
    // -L has a matching setting and switches on redirects, while -k has none and is reported to
    // the user instead of being dropped silently.
    EXPECT_TRUE(note()->text().contains(QStringLiteral("Ignored: -k"))) << note()->text().toStdString();
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).url, "https://api.test/v1/items?page=2");

    // One key press undoes the whole paste, not just the URL text, and hides the note that
    // belonged to it.
    QTest::keyClick(urlField(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->fields(), before);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://old.test/a"));
    EXPECT_FALSE(note()->isVisible());
    // The undo is an edit like any other, so it has to reach storage and replace the pasted
    // version there.
    waitForSave();
    EXPECT_EQ(storedVersions().at(0).url, "https://old.test/a");
    EXPECT_EQ(storedHeaders().at(0).key, "X-Old");
}

TEST_F(RequestEditorToolsTest, MalformedCurl_FillsNothingAndSaysWhyUnderTheUrlBar) {
    open();
    typeUrl(QStringLiteral("https://keep.test"));
    const RequestFields before = editor->fields();
    // The quote before https is not closed, so the command can't be split into arguments. The old
    // address must survive even though it was selected when the paste came in.
    pasteIntoUrl(QStringLiteral("curl 'https://api.test -H A:1"));
    EXPECT_EQ(editor->fields(), before);
    EXPECT_EQ(urlField()->text(), QStringLiteral("https://keep.test"));
    EXPECT_TRUE(note()->isVisible());
    EXPECT_TRUE(note()->text().contains(QStringLiteral("Unclosed quote"))) << note()->text().toStdString();
    // Nothing was filled in, so there must be no undo step that would put back an identical state.
    EXPECT_FALSE(editor->curlPaste()->canUndo());
}

// Importing is tied to the paste, not to the text: a field that merely begins with "curl" keeps
// what was typed and shows no note.
TEST_F(RequestEditorToolsTest, TypingCurlByHand_StaysAnOrdinaryUrlEdit) {
    open();
    typeUrl(QStringLiteral("curl https://x"));
    EXPECT_EQ(editor->url(), QStringLiteral("curl https://x"));
    EXPECT_FALSE(note()->isVisible());
}

TEST_F(RequestEditorToolsTest, CopyAsCurl_KeepsPlaceholdersOrResolvesThemIncludingSecrets) {
    activateVariables();
    open();
    auto variables = scope->watch(activeEnvironmentVariablesProvider(workspaceId()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->state().shownValue() != nullptr; }, 3000));
    typeUrl(QStringLiteral("https://h/{{token}}"));
    showSection(1);
    typeRow(headers(), 0, QStringLiteral("X-Token"), QStringLiteral("{{token}}"));
    typeRow(headers(), 1, QStringLiteral("X-Off"), QStringLiteral("1"), false);

    // The actions are triggered directly on the menu object, so the menu need not be opened.
    auto* menu = child<QMenu>("requestMoreMenu");
    menu->findChild<QAction*>(QStringLiteral("copyAsCurlAction"))->trigger();
    // The disabled X-Off row is left out, and the placeholders stay as they were typed.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("curl 'https://h/{{token}}' \\\n  -H 'X-Token: {{token}}'"));
    menu->findChild<QAction*>(QStringLiteral("copyAsCurlResolvedAction"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("curl 'https://h/s3cret' \\\n  -H 'X-Token: s3cret'"));

    // What was copied pastes back as the same request.
    const RequestFields copied = editor->fields();
    // The clipboard holds the resolved command by now. Copying the placeholder form again keeps
    // s3cret out of the fields when it is pasted back.
    menu->findChild<QAction*>(QStringLiteral("copyAsCurlAction"))->trigger();
    pasteIntoUrl(QApplication::clipboard()->text());
    RequestFields expected = copied;
    expected.headers.removeLast(); // the disabled row is not part of the command
    EXPECT_EQ(editor->fields(), expected);
}

TEST_F(RequestEditorToolsTest, SendBecomesCancelAndEscapeCancelsTheRunningSend) {
    const SilentListener listener;
    tabs->openRequestTab(workspaceId(), requestId(), QStringLiteral("R"));
    open();
    typeUrl(listener.url());
    auto* send = child<QPushButton>("sendButton");
    showSection(2);
    // Ctrl+Enter sends from anywhere in the editor.
    bodyField()->setFocus();
    QTest::keyClick(bodyField(), Qt::Key_Return, Qt::ControlModifier);
    // Checked without waiting: the editor has to count as sending as soon as the key press
    // returns, or a quick second press would not find a send to cancel.
    ASSERT_TRUE(editor->isSending());
    EXPECT_EQ(send->text(), QStringLiteral("Cancel"));

    QTest::keyClick(bodyField(), Qt::Key_Escape);
    // A cancelled send also leaves a response in the tab, one whose failure has the kind
    // Cancelled, so the usual wait works here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabsFor(workspaceId()).at(0).response != nullptr; }, 10000));
    const SharedHttpResponse response = tabs->tabsFor(workspaceId()).at(0).response;
    ASSERT_TRUE(response->failure.has_value());
    EXPECT_EQ(response->failure->kind, HttpFailure::Kind::Cancelled);
    EXPECT_FALSE(editor->isSending());
    EXPECT_EQ(send->text(), QStringLiteral("Send"));

    // The button cancels too.
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(editor->isSending());
    QTest::mouseClick(send, Qt::LeftButton);
    // The tab was already given a response by the first cancel, so this wait looks at the editor's
    // sending state instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->isSending(); }, 10000));
}

TEST_F(RequestEditorToolsTest, CtrlL_PutsTheKeyboardInTheUrlWithItsTextSelected) {
    open();
    typeUrl(QStringLiteral("https://h/x"));
    showSection(2);
    bodyField()->setFocus();
    // Pressed while the body has the focus, so the shortcut has to work from another field. With
    // the text selected, typing or pasting next replaces the address.
    QTest::keyClick(bodyField(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(urlField()->hasFocus());
    EXPECT_EQ(urlField()->selectedText(), QStringLiteral("https://h/x"));
}

} // namespace
} // namespace vantiro
