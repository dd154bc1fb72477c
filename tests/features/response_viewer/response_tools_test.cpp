/*
 * Tests the tools around a shown response: the size label, the raw and pretty buttons, saving to a
 * file, the find bar and the jq filter bar. The tests act as a user would, with mouse clicks and
 * key presses, and read the outcome from the labels and the code view. Searching, filtering and
 * formatting finish later than the input that starts them, so most checks wait through the event
 * loop until the text or the state they expect has arrived.
 */
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "core/utils/body_formatter.h"
#include "features/response_viewer/response_actions_bar.h"
#include "features/response_viewer/response_body_view.h"
#include "features/response_viewer/response_code_view.h"
#include "features/response_viewer/response_filter_bar.h"
#include "features/response_viewer/response_find_bar.h"
#include "providers/provider_scope.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vantiro {
namespace {

// The headers can be replaced, for instance by an empty list to leave the content type to be found
// from the body. receivedBytes stays unset, so the size label has to use the length of the body.
SharedHttpResponse jsonResponse(std::string body, HeaderList headers = {{"content-type", "application/json"}}) {
    HttpResponse response;
    response.statusCode = 200;
    response.body = std::move(body);
    response.headers = std::move(headers);
    response.durationMs = 12;
    return std::make_shared<const HttpResponse>(std::move(response));
}

// A viewer in a window of its own, as the response panel holds it.
class ResponseToolsTest : public testing::Test {
protected:
    void SetUp() override {
        scope.provide<Preferences>(preferences);
        view = std::make_unique<ResponseBodyView>(scope);
        view->resize(900, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The view is destroyed before the pool is drained, so that a running job ends before the next
    // test and no new one is started by the view.
    void TearDown() override {
        view.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    void showAndWait(const SharedHttpResponse& response) {
        view->setResponse(response);
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->isBodyReady(); }, 20000));
    }

    // Waits until the code view shows `text`.
    bool waitForText(const std::string& text) const {
        // Readiness is tested together with the text, as the code view may still hold the previous
        // text while a new one is prepared. On a timeout the result is false, which the caller has
        // to check.
        return QTest::qWaitFor([&] { return view->isBodyReady() && view->codeView()->text().toStdString() == text; },
                               20000);
    }

    QLabel* sizeLabel() const { return view->findChild<QLabel*>(QStringLiteral("sizeLabel")); }

    InMemoryPreferences preferences;
    ProviderScope scope;
    std::unique_ptr<ResponseBodyView> view;
};

TEST_F(ResponseToolsTest, StatusBarShowsReceivedSizeWithDecodedSizeInTheTooltip) {
    HttpResponse compressed;
    compressed.statusCode = 200;
    compressed.body = std::string(2048, 'x');
    // 1434 / 1024 is about 1.4 and 2048 / 1024 is exactly 2, which is why one size has a decimal
    // and the other has none.
    compressed.receivedBytes = 1434;
    view->setResponse(std::make_shared<const HttpResponse>(compressed));
    EXPECT_EQ(sizeLabel()->text(), QStringLiteral("1.4 KB"));
    EXPECT_EQ(sizeLabel()->toolTip(), QStringLiteral("1.4 KB received, 2 KB decoded"));

    view->setResponse(jsonResponse("{\"a\":1}")); // no wire size known: the body's own
    EXPECT_EQ(sizeLabel()->text(), QStringLiteral("7 B"));
    EXPECT_EQ(sizeLabel()->toolTip(), QString());
}

TEST_F(ResponseToolsTest, RawShowsTheBodyExactlyAsReceivedAndPrettyFormatsItAgain) {
    const std::string body = "{\"a\":[1,2],\"b\":{}}";
    showAndWait(jsonResponse(body));
    // Pretty is the view a response starts in, so the formatted text is awaited before the first
    // click.
    const std::string pretty = formatBody(body, ContentType::json);
    ASSERT_TRUE(waitForText(pretty));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("rawButton")), Qt::LeftButton);
    EXPECT_TRUE(waitForText(body));
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("prettyButton")), Qt::LeftButton);
    EXPECT_TRUE(waitForText(pretty));
}

TEST_F(ResponseToolsTest, SaveWritesTheExactBytesAndReportsAnUnwritablePlace) {
    HttpResponse binary;
    binary.statusCode = 200;
    // The length is passed because the data ends in a NUL byte, which a plain C string would lose.
    // In the decoded body the bytes 0x89 and 0xFF, which are not valid UTF-8, have become the
    // replacement character EF BF BD. Saving must therefore write rawBody, as the original bytes
    // cannot be recovered from body.
    binary.rawBody = std::string("\x89PNG\r\n\x1A\n\xFF\x00", 10);
    binary.body = std::string("\xEF\xBF\xBDPNG\r\n\x1A\n\xEF\xBF\xBD", 14);
    showAndWait(std::make_shared<const HttpResponse>(binary));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.png"));
    ASSERT_TRUE(view->saveBodyTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), *binary.rawBody);

    // Directories that do not exist are not created: the save returns false and leaves no file
    // behind.
    EXPECT_FALSE(view->saveBodyTo(dir.filePath(QStringLiteral("missing/dir/out.png"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/dir/out.png"))));
}

// A 20 MB body: the count arrives from a worker thread, and the keys move through the matches.
TEST_F(ResponseToolsTest, FindCountsEveryMatchOffTheUiThreadAndMovesWithEnterAndShiftEnter) {
    std::string body = "[";
    constexpr int kItems = 250000;
    for (int i = 0; i < kItems; ++i) {
        body += i == 0 ? "" : ",";
        // One element is 80 bytes long and holds "item" once, so the number of matches equals
        // kItems. With the commas and brackets the body has 250000 * 81 + 1 = 20250001 bytes, just
        // above the 20 MB asserted below.
        body += "{\"name\":\"item\",\"note\":\"padding padding padding padding padding padding padding\"}";
    }
    body += "]";
    ASSERT_GT(body.size(), std::size_t{20000000}); // 20 MB
    showAndWait(jsonResponse(body));

    QTest::keyClick(view->codeView(), Qt::Key_F, Qt::ControlModifier);
    ResponseFindBar* find = view->findBar();
    ASSERT_TRUE(find->isVisible());
    ASSERT_TRUE(find->field()->hasFocus());
    QSignalSpy finished(find, &ResponseFindBar::searchFinished);
    // The upper case typed here matches the lower case in the body, so the search ignores case
    // unless told otherwise.
    QTest::keyClicks(find->field(), QStringLiteral("ITEM"));
    EXPECT_TRUE(find->isSearching()); // typing returned before the count was known
    ASSERT_TRUE(QTest::qWaitFor([find] { return !find->isSearching(); }, 20000));
    EXPECT_EQ(find->matchCount(), std::size_t{kItems});
    EXPECT_EQ(find->currentIndex(), 0);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("findCountLabel"))->text(), QStringLiteral("1 of 250,000"));

    // From index 0, Enter goes to 1, the first Shift+Enter back to 0, and the second wraps to the
    // last match at 249999.
    QTest::keyClick(find->field(), Qt::Key_Return);
    EXPECT_EQ(find->currentIndex(), 1);
    QTest::keyClick(find->field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(find->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(find->currentIndex(), kItems - 1); // wraps around
    const long selection = view->codeView()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    // The matches are stored as byte positions, which is what lets them be compared with the
    // selection start that Scintilla reports.
    EXPECT_EQ(static_cast<std::size_t>(selection), find->matches().back());

    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("wholeWordButton")), Qt::LeftButton);
    QTest::keyClicks(find->field(), QStringLiteral("S"));
    ASSERT_TRUE(QTest::qWaitFor([find] { return !find->isSearching(); }, 20000));
    EXPECT_EQ(find->matchCount(), 0U); // "ITEMS" is no word of the body
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("findCountLabel"))->text(), QStringLiteral("No results"));

    QTest::keyClick(find->field(), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
}

TEST_F(ResponseToolsTest, FilterShowsTheResultOrTheErrorAndClearingBringsTheBodyBack) {
    const std::string body = R"([{"id":1,"n":"a"},{"id":2,"n":"b"}])";
    showAndWait(jsonResponse(body));
    ResponseFilterBar* filter = view->filterBar();
    ASSERT_TRUE(filter->isVisible());

    // The filter gives two results, and each is shown on a line of its own with a break after it.
    QTest::keyClicks(filter->field(), QStringLiteral(".[] | .id"));
    EXPECT_TRUE(waitForText("1\n2\n"));

    // The added pipe has nothing after it, which makes the whole expression a syntax error. Just
    // the start of the message is compared, leaving the details to jq.
    QTest::keyClicks(filter->field(), QStringLiteral(" |"));
    ASSERT_TRUE(QTest::qWaitFor([filter] { return filter->errorLabel()->isVisible(); }, 20000));
    EXPECT_TRUE(filter->errorLabel()->text().startsWith(QStringLiteral("jq: jq: error: syntax error")))
        << filter->errorLabel()->text().toStdString();

    // An empty expression means no filter: the formatted body returns and the error goes with it.
    filter->field()->clear();
    EXPECT_TRUE(waitForText(formatBody(body, ContentType::json)));
    EXPECT_FALSE(filter->errorLabel()->isVisible());
}

TEST_F(ResponseToolsTest, FilterIsRememberedPerTabAndStoppedWhenItRunsAway) {
    showAndWait(jsonResponse(R"({"a":{"b":3}})"));
    // The key names the tab whose expression the bar holds. An unknown key starts with an empty
    // field, and going back to the first key restores what was typed there.
    view->setFilterKey(QStringLiteral("request_1"));
    QTest::keyClicks(view->filterBar()->field(), QStringLiteral(".a.b"));
    // A single result is shown without a break after it, unlike the two results in the test above.
    ASSERT_TRUE(waitForText("3"));
    view->setFilterKey(QStringLiteral("request_2"));
    EXPECT_EQ(view->filterBar()->field()->text(), QString());
    view->setFilterKey(QStringLiteral("request_1"));
    EXPECT_EQ(view->filterBar()->field()->text(), QStringLiteral(".a.b"));

    JqFilter::Limits limits;
    // The function calls itself without end and yields nothing, so the time limit is what stops
    // it. The short limit keeps the test quick, while the wait allows far longer for a slow
    // machine.
    limits.time = std::chrono::milliseconds(300);
    view->filterBar()->setLimits(limits);
    view->filterBar()->setExpression(QStringLiteral("def f: f; f"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->filterBar()->errorLabel()->isVisible(); }, 20000));
    EXPECT_EQ(view->filterBar()->errorLabel()->text(), QStringLiteral("The filter took too long and was stopped."));
}

TEST_F(ResponseToolsTest, FilterIsOfferedForJsonBodiesOnly) {
    showAndWait(jsonResponse("<p>hi</p>", {{"content-type", "text/html"}}));
    EXPECT_FALSE(view->filterBar()->isVisible());
    // Without a content-type header the body "[1]" is recognised as JSON from its text, and the
    // bar hidden for the HTML page comes back.
    showAndWait(jsonResponse("[1]", {}));
    EXPECT_TRUE(view->filterBar()->isVisible());
}

} // namespace
} // namespace vantiro
