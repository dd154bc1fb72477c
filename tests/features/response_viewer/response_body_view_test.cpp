/*
 * Drives a real ResponseBodyView in a shown window and checks what its labels, pages and code view
 * hold for a given response. Most tests build a response by hand, pass it to setResponse and wait
 * until the view reports its body ready, since a body may be formatted on a pool thread and
 * delivered through the event loop. The theme and the language are process-wide settings, so a
 * test that changes one rebuilds the view or sends it a style event, and TearDown puts the
 * defaults back. The last fixture adds a local HTTP server and the application context to watch a
 * send while it is in flight.
 */
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "core/theme/app_theme.h"
#include "core/utils/body_formatter.h"
#include "features/response_viewer/body_document_builder.h"
#include "features/response_viewer/response_body_view.h"
#include "features/response_viewer/response_code_view.h"
#include "features/response_viewer/response_status.h"
#include "providers/http_execution.h"
#include "providers/provider_scope.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <chrono>
#include <thread>

namespace vantiro {
namespace {

// A body of nullopt means that no body came, which differs from an empty string. The result is
// const and shared, so a test that needs another field set has to copy the response first. The
// default of 245 ms is what the status bar tests expect to read as "245ms".
SharedHttpResponse makeResponse(int status, std::optional<std::string> body, HeaderList headers = {},
                                int64_t durationMs = 245, std::optional<HttpFailure> failure = std::nullopt) {
    HttpResponse response;
    response.statusCode = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    response.durationMs = durationMs;
    response.failure = std::move(failure);
    return std::make_shared<const HttpResponse>(std::move(response));
}

// A label that is not found yields a text such as "<missing durationLabel>", so the comparison
// fails with the name in its message instead of crashing on a null pointer.
QString labelText(const QWidget& root, const char* name) {
    const auto* label = root.findChild<QLabel*>(QString::fromUtf8(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromUtf8(name));
}

// isVisible also depends on the ancestors, so a widget on a stack page that is not current counts
// as not shown. A name that matches no widget gives false as well, so a renamed widget would still
// satisfy an EXPECT_FALSE.
bool isShown(const QWidget& root, const char* name) {
    const auto* widget = root.findChild<QWidget*>(QString::fromUtf8(name));
    return widget != nullptr && widget->isVisible();
}

// A viewer in a window of its own over a fresh scope; the application context exists only for tests that send.
class ResponseBodyViewTest : public testing::Test {
protected:
    void SetUp() override {
        // The preferences go into the scope before the view is built from it.
        scope.provide<Preferences>(preferences);
        makeView();
    }

    // The order matters. The view goes first so that nothing new is started, then the pool is
    // drained so that no formatting job runs on into the next test, and objects waiting for
    // deleteLater are removed. Only then are the theme, the language and the application context
    // reset, when no view of this test is left to use them.
    void TearDown() override {
        view.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppTheme::setCurrent(AppTheme::light());
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
        AppContext::resetForTesting();
    }

    // Tests call this again after changing the theme or the language, to get a view built under
    // the new setting. The old view is destroyed before its successor is constructed, so two of
    // them do not share the scope at the same time.
    void makeView() {
        view.reset();
        view = std::make_unique<ResponseBodyView>(scope);
        view->resize(900, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Shows the response and waits for its body to reach the code view.
    void showAndWait(const SharedHttpResponse& response) {
        view->setResponse(response);
        // qWaitFor keeps the event loop running, which a result from a worker thread needs in
        // order to arrive. A failed ASSERT leaves this helper but not the calling test, which goes
        // on to its own checks.
        ASSERT_TRUE(QTest::qWaitFor([this] { return view->isBodyReady(); }, 20000));
    }

    // The children are looked up on each call rather than stored, so these helpers stay right
    // after makeView has replaced the view.
    ResponseCodeView& codeView() const { return *view->findChild<ResponseCodeView*>(); }
    QWidget* currentBodyPage() const {
        return view->findChild<QStackedWidget*>(QStringLiteral("bodyStackedWidget"))->currentWidget();
    }
    QWidget* currentHeadersPage() const {
        return view->findChild<QStackedWidget*>(QStringLiteral("headersStackedWidget"))->currentWidget();
    }

    // The foreground colour Scintilla paints the first character of `needle` with.
    QColor colourOf(const char* needle) const {
        ResponseCodeView& code = codeView();
        const QByteArray text = code.text().toUtf8();
        const qsizetype at = text.indexOf(needle);
        EXPECT_GE(at, 0) << needle;
        // Scintilla styles text lazily, so the whole document, from 0 to the end (-1), is styled
        // now; otherwise the style read below could be that of text not yet coloured. The offset
        // found in the UTF-8 text serves as the position because Scintilla counts in bytes too.
        code.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long style = code.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at));
        const long bgr = code.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
        // Scintilla packs a colour with red in the lowest byte. The colour #DD1144 arrives as
        // 0x4411DD, from which the masks and shifts take 0xDD, 0x11 and 0x44.
        return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                      static_cast<int>((bgr >> 16) & 0xFF));
    }

    // Members are destroyed in reverse order, so the view goes before the scope it was built from,
    // and the scope before the preferences it was given. Keep this order when adding fields.
    InMemoryPreferences preferences;
    ProviderScope scope;
    std::unique_ptr<ResponseBodyView> view;
};

// The colour is written as 0xAARRGGBB with full opacity.
struct StatusCase {
    const char* name;
    int status;
    const char* text;
    QRgb color;
};

class ResponseStatusTest : public ResponseBodyViewTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(ResponseStatusTest, StatusBarShowsCodeTextColourAndDuration) {
    const StatusCase& param = GetParam();
    showAndWait(makeResponse(param.status, std::string("ok"), {{"content-type", "text/plain"}}));

    EXPECT_EQ(view->state(), ResponseBodyView::State::Response);
    EXPECT_EQ(labelText(*view, "statusCodeLabel"), QString::number(param.status));
    EXPECT_EQ(labelText(*view, "statusTextLabel"), QString::fromUtf8(param.text));
    // The colour is asked of ResponseStatus directly and not read back from the label, so this
    // line pins the mapping and not the painting.
    EXPECT_EQ(ResponseStatus::color(param.status), QColor::fromRgb(param.color));
    EXPECT_EQ(labelText(*view, "durationLabel"), QStringLiteral("245ms"));
    EXPECT_FALSE(isShown(*view, "failureReasonLabel"));
}

// Text and colour are chosen independently. 418 has no text of its own and reads "Unknown", yet it
// takes the same red as 404; 304 likewise shares the orange of 302. 201 reads "OK" like 200, and
// 503 has a darker red than the 4xx codes.
INSTANTIATE_TEST_SUITE_P(Codes, ResponseStatusTest,
                         testing::Values(StatusCase{"Ok200", 200, "OK", 0xFF22C55E},
                                         StatusCase{"Created201", 201, "OK", 0xFF22C55E},
                                         StatusCase{"Found302", 302, "Redirect", 0xFFF97316},
                                         StatusCase{"NotModified304", 304, "Unknown", 0xFFF97316},
                                         StatusCase{"Continue100", 100, "Unknown", 0xFFF97316},
                                         StatusCase{"NotFound404", 404, "Not Found", 0xFFEF4444},
                                         StatusCase{"Teapot418", 418, "Unknown", 0xFFEF4444},
                                         StatusCase{"Unavailable503", 503, "Server Error", 0xFFDC2626}),
                         [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST_F(ResponseBodyViewTest, FailedExchange_ShowsZeroUnknownEmptyBodyAndNoHeaders) {
    // Status 0 without a body or headers is how an exchange that got no answer looks. It takes the
    // orange that 100 and 304 have, and both stacked widgets switch to their placeholder pages.
    showAndWait(makeResponse(0, std::nullopt, {}, 31));

    EXPECT_EQ(labelText(*view, "statusCodeLabel"), QStringLiteral("0"));
    EXPECT_EQ(labelText(*view, "statusTextLabel"), QStringLiteral("Unknown"));
    EXPECT_EQ(ResponseStatus::color(0), QColor(0xF9, 0x73, 0x16));
    EXPECT_EQ(labelText(*view, "durationLabel"), QStringLiteral("31ms"));
    EXPECT_EQ(currentBodyPage()->objectName(), QStringLiteral("emptyResponseLabel"));
    EXPECT_EQ(labelText(*view, "emptyResponseLabel"), QStringLiteral("(empty response)"));
    EXPECT_EQ(currentHeadersPage()->objectName(), QStringLiteral("noHeadersLabel"));
    EXPECT_EQ(labelText(*view, "noHeadersLabel"), QStringLiteral("No headers"));
    // Without a reason from the service there is no reason line.
    EXPECT_FALSE(isShown(*view, "failureReasonLabel"));
}

// The two texts hold just the words for the kind; the test itself appends the colon and the
// detail.
struct FailureCase {
    const char* name;
    HttpFailure::Kind kind;
    const char* english;
    const char* spanish;
};

class FailureReasonTest : public ResponseBodyViewTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureReasonTest, StatusZeroWithAFailure_ShowsItsReasonAndDetailInTheCurrentLanguage) {
    const FailureCase& param = GetParam();
    // The detail has a double space and a line break on purpose: the label must show it on one
    // line with single spaces, as "libcurl said no (7)".
    const SharedHttpResponse response =
        makeResponse(0, std::nullopt, {}, 12, HttpFailure{param.kind, "libcurl said  no\n(7)"});
    showAndWait(response);
    EXPECT_TRUE(isShown(*view, "failureReasonLabel"));
    EXPECT_EQ(labelText(*view, "failureReasonLabel"), QString::fromUtf8(param.english) + u": libcurl said no (7)");
    // The layout of a failed exchange stays as it is.
    EXPECT_EQ(labelText(*view, "statusTextLabel"), QStringLiteral("Unknown"));
    // With an empty detail the reason is the bare phrase, with no colon left hanging after it.
    EXPECT_EQ(
        ResponseStatus::failureReason(HttpFailure{param.kind, ""}, AppLocalizations::forLanguage(QStringLiteral("es"))),
        QString::fromUtf8(param.spanish));

    // The language is switched before the view is rebuilt, and the very same response is shown
    // again. The stored failure must therefore hold a kind and a detail rather than a finished
    // sentence, because the words are chosen when it is displayed.
    AppLocalizations::setCurrentLanguage(QStringLiteral("es"));
    makeView();
    showAndWait(response);
    EXPECT_EQ(labelText(*view, "failureReasonLabel"), QString::fromUtf8(param.spanish) + u": libcurl said no (7)");
    EXPECT_EQ(labelText(*view, "statusTextLabel"), QStringLiteral("Desconocido"));
}

// A kind added to HttpFailure needs a row here to have its wording checked in both languages.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureReasonTest,
    testing::Values(
        FailureCase{"InvalidRequest", HttpFailure::Kind::InvalidRequest, "The request could not be sent",
                    "No se pudo enviar la petición"},
        FailureCase{"HostNotFound", HttpFailure::Kind::HostNotFound, "Host not found", "No se encontró el servidor"},
        FailureCase{"CouldNotConnect", HttpFailure::Kind::CouldNotConnect, "Could not connect", "No se pudo conectar"},
        FailureCase{"TimedOut", HttpFailure::Kind::TimedOut, "Timed out", "Tiempo de espera agotado"},
        FailureCase{"TlsError", HttpFailure::Kind::TlsError, "Secure connection failed (TLS)",
                    "Falló la conexión segura (TLS)"},
        FailureCase{"ProxyFailed", HttpFailure::Kind::ProxyFailed, "Proxy failed", "Falló el proxy"},
        FailureCase{"CertificateUnreadable", HttpFailure::Kind::CertificateUnreadable,
                    "Certificate file could not be read", "No se pudo leer el archivo de certificado"},
        FailureCase{"ClientCertificateFailed", HttpFailure::Kind::ClientCertificateFailed, "Client certificate failed",
                    "Falló el certificado de cliente"},
        FailureCase{"TooManyRedirects", HttpFailure::Kind::TooManyRedirects, "Too many redirects",
                    "Demasiadas redirecciones"},
        FailureCase{"BodyTooLarge", HttpFailure::Kind::BodyTooLarge, "Response too large",
                    "Respuesta demasiado grande"},
        FailureCase{"Cancelled", HttpFailure::Kind::Cancelled, "Request cancelled", "Petición cancelada"},
        FailureCase{"ScriptError", HttpFailure::Kind::ScriptError, "Script error", "Error de script"},
        FailureCase{"Other", HttpFailure::Kind::Other, "Request failed", "La petición falló"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ResponseBodyViewTest, ResponseGotWithoutCheckingTheCertificate_CarriesAWarningMarkTheNextOneDoesNot) {
    // makeResponse returns a const object, so the flag is set on a copy.
    HttpResponse unchecked = *makeResponse(200, std::string("ok"));
    unchecked.certificatesUnchecked = true;
    showAndWait(std::make_shared<const HttpResponse>(unchecked));
    ASSERT_TRUE(isShown(*view, "certificatesUncheckedLabel"));
    EXPECT_NE(view->findChild<QLabel*>(QStringLiteral("certificatesUncheckedLabel"))->toolTip().indexOf(u"not verified"),
              -1);
    // The same view is reused, which shows that the mark is taken down again and does not merely
    // start out hidden.
    showAndWait(makeResponse(200, std::string("ok")));
    EXPECT_FALSE(isShown(*view, "certificatesUncheckedLabel"));
}

TEST_F(ResponseBodyViewTest, SpanishTexts_NameTheTabsAndStatus) {
    AppLocalizations::setCurrentLanguage(QStringLiteral("es"));
    makeView();
    // An empty string is used here where the failed exchange has no body at all; both lead to the
    // same "empty response" text.
    showAndWait(makeResponse(404, std::string(""), {}));
    const auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("responseTabWidget"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Cuerpo"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Cabeceras"));
    EXPECT_EQ(labelText(*view, "statusTextLabel"), QStringLiteral("No encontrado"));
    EXPECT_EQ(labelText(*view, "emptyResponseLabel"), QStringLiteral("(respuesta vacía)"));
    EXPECT_EQ(labelText(*view, "noHeadersLabel"), QStringLiteral("Sin cabeceras"));
}

// The width is in pixels and grows by 8 for each further digit of the line count: 9 lines have one
// digit and take 44, 10 lines have two and take 52, and 1000 lines have four and take 44 + 3 * 8 =
// 68.
struct GutterCase {
    const char* name;
    int lines;
    int width;
};

class GutterTest : public ResponseBodyViewTest, public testing::WithParamInterface<GutterCase> {};

TEST_P(GutterTest, GutterWidensWithTheDigitsOfTheLineCount) {
    std::string body;
    for (int i = 0; i < GetParam().lines; ++i) {
        // The break goes before each line but the first, so n lines have n - 1 breaks. A break at
        // the end would add an empty last line and spoil the counts at 9 and 10.
        body += i == 0 ? "line" : "\nline";
    }
    showAndWait(makeResponse(200, body, {{"content-type", "text/plain"}}));
    EXPECT_EQ(codeView().lines(), GetParam().lines);
    EXPECT_EQ(codeView().gutterWidth(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(LineCounts, GutterTest,
                         testing::Values(GutterCase{"OneLine", 1, 44}, GutterCase{"NineLines", 9, 44},
                                         GutterCase{"TenLines", 10, 52}, GutterCase{"AThousandLines", 1000, 68}),
                         [](const testing::TestParamInfo<GutterCase>& info) { return std::string(info.param.name); });

TEST_F(ResponseBodyViewTest, JsonBody_IsFormattedReadOnlyAndMonospaced) {
    showAndWait(makeResponse(200, std::string(R"({"b":1,"a":[true,null]})"), {{"content-type", "application/json"}}));
    ASSERT_EQ(currentBodyPage(), &codeView());
    // The members stay in the order received, "b" before "a"; formatting adds whitespace and does
    // not sort.
    EXPECT_EQ(codeView().text(), QStringLiteral("{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null\n  ]\n}"));
    EXPECT_TRUE(codeView().isReadOnly());
    EXPECT_EQ(codeView().language(), CodeLanguage::Json);
    ASSERT_NE(codeView().lexer(), nullptr);
    // QFontInfo describes the font that was actually resolved, so a requested family that falls
    // back to a proportional font fails here.
    EXPECT_TRUE(QFontInfo(codeView().lexer()->font(0)).fixedPitch());
}

// The colours for strings, numbers and the paper are checked together, as a palette that changes
// just one of them would be hard to read.
struct PaletteCase {
    const char* name;
    bool dark;
    QRgb string;
    QRgb number;
    QRgb background;
};

class PaletteTest : public ResponseBodyViewTest, public testing::WithParamInterface<PaletteCase> {};

TEST_P(PaletteTest, JsonTokensTakeThePaletteOfTheTheme) {
    // The theme is set before the view is built, so this covers the colours taken at construction;
    // the switch on a living view has its own test below.
    AppTheme::setCurrent(GetParam().dark ? AppTheme::dark() : AppTheme::light());
    makeView();
    showAndWait(makeResponse(200, std::string(R"({"key":"value","n":42})"), {{"content-type", "application/json"}}));
    // The search text includes the quotes, so the style read is that of the opening quote of the
    // string value and not of a key.
    EXPECT_EQ(colourOf("\"value\"").rgb(), GetParam().string);
    EXPECT_EQ(colourOf("42").rgb(), GetParam().number);
    EXPECT_EQ(codeView().paper().rgb(), GetParam().background);
}

// Recolouring has to work on the document already shown, without a new response or a new view.
TEST_F(ResponseBodyViewTest, ThemeSwitch_RecoloursTheBodyShown) {
    showAndWait(makeResponse(200, std::string(R"({"key":"value"})"), {{"content-type", "application/json"}}));
    EXPECT_EQ(colourOf("\"value\"").rgb(), 0xFFDD1144u);
    AppTheme::setCurrent(AppTheme::dark());
    QEvent styleChange(QEvent::StyleChange);
    // The style event is sent by hand, as nothing else here would tell the view about the new
    // theme. sendEvent returns after the handler has run, so the colour can be read without
    // waiting.
    QApplication::sendEvent(view.get(), &styleChange);
    EXPECT_EQ(colourOf("\"value\"").rgb(), 0xFF98C379u);
    // The text is compared again to show that recolouring left the formatted body alone.
    EXPECT_EQ(codeView().text(), QStringLiteral("{\n  \"key\": \"value\"\n}"));
}

INSTANTIATE_TEST_SUITE_P(Themes, PaletteTest,
                         testing::Values(PaletteCase{"Light", false, 0xFFDD1144, 0xFF008080, 0xFFF8F8F8},
                                         PaletteCase{"Dark", true, 0xFF98C379, 0xFFD19A66, 0xFF282C34}),
                         [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

TEST_F(ResponseBodyViewTest, XmlAndHtmlBodies_AreHighlightedAsXml) {
    // There is no content-type header here, so the XML has to be recognised from the body. The
    // later responses go through the same view, which also shows that the language is replaced
    // with each body.
    showAndWait(makeResponse(200, std::string("<?xml version=\"1.0\"?><root><a>1</a></root>"), {}));
    EXPECT_EQ(codeView().language(), CodeLanguage::Xml);
    EXPECT_EQ(colourOf("root").rgb(), 0xFF000080u);
    showAndWait(makeResponse(200, std::string("<html><body>hi</body></html>"), {{"content-type", "text/html"}}));
    EXPECT_EQ(codeView().language(), CodeLanguage::Xml);
    showAndWait(makeResponse(200, std::string("a: 1\n"), {{"content-type", "application/x-yaml"}}));
    EXPECT_EQ(codeView().language(), CodeLanguage::Yaml);
    // Markdown has no highlighting of its own and falls back to plain text.
    showAndWait(makeResponse(200, std::string("# Title\n"), {{"content-type", "text/markdown"}}));
    EXPECT_EQ(codeView().language(), CodeLanguage::PlainText);
}

struct BodyTextCase {
    const char* name;
    const char* contentType;
    const char* body;
};

class BodyTextTest : public ResponseBodyViewTest, public testing::WithParamInterface<BodyTextCase> {};

// The code view shows exactly what the body formatter gives, whichever way the document was filled.
TEST_P(BodyTextTest, CodeViewHoldsTheFormattedText) {
    const BodyTextCase& param = GetParam();
    const HeaderList headers = {{"content-type", param.contentType}};
    showAndWait(makeResponse(200, std::string(param.body), headers));
    // The expected text comes from the same functions the application uses, so this pins the path
    // into the code view and not the formatting rules. A fault in formatBody would go unnoticed
    // here.
    const std::string expected = formatBody(param.body, detectContentType(headers, param.body));
    EXPECT_EQ(codeView().text().toStdString(), expected);
    // Scintilla counts the text after the last break as a line even when it is empty, hence the +
    // 1: "[]" has no break and one line.
    EXPECT_EQ(codeView().lines(), std::count(expected.begin(), expected.end(), '\n') + 1);
}

// The rows vary the content type, broken JSON and non-ASCII text. The last one mixes characters of
// two and three bytes, which would be cut short if a length in characters were used where bytes
// are meant.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyTextTest,
    testing::Values(
        BodyTextCase{"NestedJson", "application/json",
                     R"({"a":{"b":[1,2,{"c":null}],"e":{}},"s":"quote \" and \\ and \u00e9 and é","n":-1.5e3})"},
        BodyTextCase{"EmptyArrayJson", "application/json", "[]"},
        BodyTextCase{"MalformedJsonUnchanged", "application/json", R"({"a":1,)"},
        BodyTextCase{"JsonAsTextByHeader", "text/plain", R"({"a":1})"},
        BodyTextCase{"Xml", "application/xml", "<?xml version=\"1.0\"?><r><a x=\"1\">t</a><br/></r>"},
        BodyTextCase{"Utf8Text", "text/plain", "caf\xC3\xA9 \xE2\x82\xAC\nline two"}),
    [](const testing::TestParamInfo<BodyTextCase>& info) { return std::string(info.param.name); });

TEST_F(ResponseBodyViewTest, VeryLongLine_IsShownInPiecesAtCharacterBoundariesWithANote) {
    // The single "a" puts the first byte of each "é" at an odd offset, so a cut at an even offset
    // would fall inside a character. The line is 1 + 3000 * 2 = 6001 bytes long.
    std::string body = "a";
    for (int i = 0; i < 3000; ++i) {
        body += "\xC3\xA9"; // é, two bytes
    }
    body += "\nshort";
    showAndWait(makeResponse(200, body, {{"content-type", "text/plain"}}));
    EXPECT_TRUE(isShown(*view, "brokenLinesLabel"));
    EXPECT_EQ(labelText(*view, "brokenLinesLabel"), QStringLiteral("Very long lines are shown broken into pieces"));
    // The long line makes two pieces and "short" is the third line.
    ASSERT_EQ(codeView().lines(), 3);
    QString joined;
    for (int line = 0; line < 2; ++line) {
        const QString piece = codeView().text(line);
        // A piece is read with the line break that ends it, hence the + 1 on the limit; that break
        // was added for display, and chopped(1) drops it again before the pieces are joined.
        EXPECT_LE(piece.toUtf8().size(), static_cast<qsizetype>(BodyDocumentBuilder::kMaxLineBytes + 1));
        // A character cut in half would turn into replacement characters when the bytes are
        // decoded.
        EXPECT_FALSE(piece.contains(QChar::ReplacementCharacter));
        joined += piece.chopped(1);
    }
    // Joined without the added breaks, the pieces must give back the original line with nothing
    // lost or repeated.
    EXPECT_EQ(joined.toStdString(), body.substr(0, body.find('\n')));
    EXPECT_EQ(codeView().text(2), QStringLiteral("short"));

    // The next body has no long line, so the note must go away again.
    showAndWait(makeResponse(200, std::string("fine\n"), {{"content-type", "text/plain"}}));
    EXPECT_FALSE(isShown(*view, "brokenLinesLabel"));
}

TEST_F(ResponseBodyViewTest, Headers_ListedInOrderWithSelectableValues) {
    // The names are not in alphabetical order, "x-b" coming before "a-last", so a sorted list
    // would fail. The value with "<", ">" and "&" would vanish or change if it were taken as
    // markup, because the browser widget can show rich text.
    showAndWait(makeResponse(200, std::string("x"),
                             {{"content-type", "text/plain"}, {"x-b", "<second> & more"}, {"a-last", "3"}}));
    ASSERT_EQ(currentHeadersPage()->objectName(), QStringLiteral("headersTextBrowser"));
    const auto* list = view->findChild<QTextBrowser*>(QStringLiteral("headersTextBrowser"));
    const QString text = list->toPlainText();
    const qsizetype first = text.indexOf(u"content-type: ");
    const qsizetype second = text.indexOf(u"x-b: ");
    const qsizetype third = text.indexOf(u"a-last: ");
    // One lower bound is enough: the comparisons after it also fail for a header that is missing,
    // whose index is -1.
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    EXPECT_TRUE(text.contains(u"<second> & more")) << text.toStdString();
    EXPECT_TRUE(list->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// Nothing is given to the view here, so this is the state that SetUp leaves behind.
TEST_F(ResponseBodyViewTest, NoResponse_ShowsTheInvitationAndNoHeaders) {
    EXPECT_EQ(view->state(), ResponseBodyView::State::NoResponse);
    EXPECT_TRUE(isShown(*view, "responseEmptyArea"));
    EXPECT_EQ(labelText(*view, "sendRequestLabel"), QStringLiteral("Send a request to see the response"));
    EXPECT_FALSE(isShown(*view, "responseStatusBar"));
    EXPECT_EQ(currentHeadersPage()->objectName(), QStringLiteral("noHeadersLabel"));
}

TEST_F(ResponseBodyViewTest, LargeBody_IsFormattedOffTheUiThreadAndHeldOnce) {
    std::string body = "[";
    while (body.size() < 20'000'000) {
        body += R"({"id":123456,"name":"a name","tags":["x","y"],"ok":true},)";
    }
    // Each element ends in a comma, and the loop runs at least once, so the last character is a
    // comma that can be turned into the closing bracket.
    body.back() = ']';
    const SharedHttpResponse response = makeResponse(200, std::move(body), {{"content-type", "application/json"}});
    view->setResponse(response);
    // The status bar does not wait for the body.
    EXPECT_EQ(labelText(*view, "statusCodeLabel"), QStringLiteral("200"));
    // The event loop has not run since setResponse, so a result from a worker cannot have been
    // delivered yet. Formatting on this thread would make the body ready already.
    EXPECT_FALSE(view->isBodyReady());
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->isBodyReady(); }, 60000));
    ASSERT_NE(view->lastFormattingThread(), nullptr);
    EXPECT_NE(view->lastFormattingThread(), QThread::currentThread());
    // Comparing the pointers shows that the view holds the very object it was given and not a
    // second copy of 20 MB.
    EXPECT_EQ(view->shownResponse().get(), response.get());
    EXPECT_GT(codeView().lines(), 1000);
    // The first line of the formatted array is the lone bracket with its break; the unformatted
    // body would have had everything on one line.
    EXPECT_EQ(codeView().text(0), QStringLiteral("[\n"));
}

TEST_F(ResponseBodyViewTest, SwitchingBackToAPreparedResponse_ShowsItAtOnceWithoutFormattingAgain) {
    // The two bodies differ in language as well as in text, so returning to the first must restore
    // its highlighting together with its document.
    const SharedHttpResponse first =
        makeResponse(200, std::string(R"({"first":1})"), {{"content-type", "application/json"}});
    const SharedHttpResponse second = makeResponse(200, std::string("<a>2</a>"), {{"content-type", "text/xml"}});
    showAndWait(first);
    showAndWait(second);
    EXPECT_EQ(codeView().language(), CodeLanguage::Xml);

    view->setResponse(first);
    // Ready within the call: it came from what was prepared before, not from a worker.
    EXPECT_TRUE(view->isBodyReady());
    EXPECT_EQ(codeView().text(), QStringLiteral("{\n  \"first\": 1\n}"));
    EXPECT_EQ(codeView().language(), CodeLanguage::Json);
}

TEST_F(ResponseBodyViewTest, NewerResponse_WinsOverAnOlderOneStillFormatting) {
    std::string big = "[";
    // The older body is made large so that its formatting is likely to be still running when the
    // small one is ready.
    while (big.size() < 5'000'000) {
        big += R"({"older":true},)";
    }
    big.back() = ']';
    const SharedHttpResponse older = makeResponse(200, std::move(big), {{"content-type", "application/json"}});
    const SharedHttpResponse newer =
        makeResponse(200, std::string(R"({"newer":1})"), {{"content-type", "application/json"}});
    view->setResponse(older);
    // No waiting takes place between the two calls, so the second arrives while the first is
    // pending.
    view->setResponse(newer);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->isBodyReady(); }, 20000));
    // Let the older work finish and deliver whatever it delivers.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // A late result must be dropped: neither the response held nor the text in the code view may
    // go back to the older one.
    EXPECT_EQ(view->shownResponse().get(), newer.get());
    EXPECT_EQ(codeView().text(), QStringLiteral("{\n  \"newer\": 1\n}"));
}

TEST_F(ResponseBodyViewTest, EqualTextOfAnotherResponse_KeepsTheDocumentShown) {
    // The bodies differ in their spaces but format to the same text. The view should then keep its
    // document, and with it whatever belongs to that document, instead of loading an identical
    // one.
    const SharedHttpResponse first =
        makeResponse(200, std::string(R"({"same":1})"), {{"content-type", "application/json"}});
    const SharedHttpResponse second =
        makeResponse(201, std::string(R"({ "same" : 1 })"), {{"content-type", "application/json"}});
    showAndWait(first);
    void* document = codeView().shownDocument();
    showAndWait(second);
    EXPECT_EQ(codeView().shownDocument(), document);
    // The rest of the view still follows the new response, here its status of 201.
    EXPECT_EQ(labelText(*view, "statusCodeLabel"), QStringLiteral("201"));
}

// Follows the shared send state when it has no response of its own.
class FollowingExecutionTest : public ResponseBodyViewTest {
protected:
    // The context is set up in a temporary directory before the base class builds the view. The
    // port is bound on this thread, so its number is known before the server thread starts, and
    // the loop waits until the server accepts requests. The handler blocks until a test releases
    // it, which holds the send in flight for as long as the checks need.
    void SetUp() override {
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait(lock, [this] { return release; });
            res.set_content(R"({"slow":true})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ResponseBodyViewTest::SetUp();
    }
    // The handler is released first, because a test that failed early may have left it waiting,
    // and the join below would then hang. The subscription is dropped before the base class resets
    // the application context. The server thread has to be joined before its std::thread is
    // destroyed, or the program would terminate.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        execution.reset();
        ResponseBodyViewTest::TearDown();
        server.stop();
        thread.join();
    }

    QTemporaryDir dir;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    // Guarded by the mutex. The wait tests this flag, so a release that comes before the handler
    // starts waiting is not lost.
    bool release = false;
    Subscription<HttpExecution> execution;
};

TEST_F(FollowingExecutionTest, SendInFlight_ShowsSendingThenTheResponse) {
    // The subscription comes from the scope the view was built with, so the view follows the send
    // started here without being given a response.
    execution = scope.watch(httpExecutionProvider);
    HttpService::Request request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
    execution->execute(request);
    // This is checked before the event loop runs again, so the view must have switched to loading
    // within the execute call.
    EXPECT_EQ(view->state(), ResponseBodyView::State::Loading);
    EXPECT_TRUE(isShown(*view, "responseLoadingArea"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("sendingRequestLabel"))->text(),
              QStringLiteral("Sending request..."));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->isBodyReady(); }, 10000));
    EXPECT_EQ(view->state(), ResponseBodyView::State::Response);
    EXPECT_EQ(codeView().text(), QStringLiteral("{\n  \"slow\": true\n}"));

    // A response given to the view wins over the shared state.
    showAndWait(makeResponse(404, std::string("gone"), {{"content-type", "text/plain"}}));
    EXPECT_EQ(labelText(*view, "statusCodeLabel"), QStringLiteral("404"));
}

} // namespace
} // namespace vantiro
