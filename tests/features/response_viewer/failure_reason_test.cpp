/*
 * Checks the wording of failures that come out of the HTTP service, in Spanish and in English. One
 * suite provokes genuine failures by sending requests that cannot go out, then passes the
 * resulting HttpFailure to ResponseStatus::failureReason with the localizations of both languages.
 * The other suite skips the sending and hands finished detail phrases to the Spanish
 * failureDetail, which suits wordings that would otherwise need a timeout or a huge body. Both are
 * tables of cases, so a new phrase is covered by adding a row.
 */
#include "core/i18n/app_localizations.h"
#include "features/response_viewer/response_status.h"
#include "services/http_service.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// A null headerName sends no extra header, so in such a row the URL alone has to cause the
// failure.
struct SendCase {
    const char* name;
    const char* url;
    const char* headerName;
    const char* spanish; // the whole failure line
};

class FailureLineTest : public testing::TestWithParam<SendCase> {
protected:
    // Blocks until the exchange has ended. A missing failure is recorded as a non-fatal error, and
    // the default HttpFailure lets the caller go on to its comparisons instead of reading an empty
    // optional.
    static HttpFailure failureOf(const SendCase& c) {
        HttpService service;
        HttpService::Request request;
        request.method = "GET";
        request.url = c.url;
        if (c.headerName != nullptr) {
            request.headers.emplace_back(c.headerName, "1");
        }
        const HttpResponse response = service.executeAndWait(std::move(request));
        EXPECT_TRUE(response.failure.has_value());
        return response.failure.value_or(HttpFailure{});
    }
};

// A failure line in Spanish is Spanish except for what libcurl says; the words come from real failed sends, so a
// rewording in the HTTP service that the translation misses fails here.
TEST_P(FailureLineTest, InSpanish_OurWordsAreTranslatedAndLibcurlsKept) {
    const HttpFailure failure = failureOf(GetParam());
    EXPECT_EQ(ResponseStatus::failureReason(failure, AppLocalizations::forLanguage(QStringLiteral("es"))),
              QString::fromUtf8(GetParam().spanish));
    // The expected English is built from failure.detail itself, so a reworded detail passes here
    // and is caught by the Spanish literal above.
    EXPECT_EQ(ResponseStatus::failureReason(failure, AppLocalizations::forLanguage(QStringLiteral("en"))),
              QStringLiteral("The request could not be sent: ") + QString::fromStdString(failure.detail))
        << "English stays as the service words it";
}

// In BadHostname the space in "exa mple.test" makes the URL unparsable: the words up to the last
// colon are translated, and "Bad hostname" is libcurl's text and stays English.
INSTANTIATE_TEST_SUITE_P(
    Sends, FailureLineTest,
    testing::Values(SendCase{"BadHostname", "http://exa mple.test:8080/", nullptr,
                             "No se pudo enviar la petición: no se pudo interpretar la URL: Bad hostname"},
                    SendCase{"LineBreakInUrl", "http://a.test/\nx", nullptr,
                             "No se pudo enviar la petición: la URL contiene un salto de línea o un carácter NUL"},
                    SendCase{"InvalidHeaderName", "http://a.test/", "bad name",
                             "No se pudo enviar la petición: \"bad name\" no es un nombre de cabecera válido"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhraseCase {
    const char* name;
    const char* english;
    const char* spanish;
};

class FailureDetailTest : public testing::TestWithParam<PhraseCase> {};

TEST_P(FailureDetailTest, Spanish_TranslatesThePhraseAroundWhatItQuotes) {
    EXPECT_EQ(AppLocalizations::forLanguage(QStringLiteral("es")).failureDetail(QString::fromUtf8(GetParam().english)),
              QString::fromUtf8(GetParam().spanish));
}

// Numbers and quoted names such as 30000 and "X-A" have to survive the translation. The last two
// rows must come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Phrases, FailureDetailTest,
    testing::Values(
        PhraseCase{"Timeout", "no response within 30000 ms of sending the request",
                   "sin respuesta en 30000 ms tras enviar la petición"},
        PhraseCase{"BodyTooLarge", "the response body is larger than 100 MB (counted after decompression)",
                   "el cuerpo de la respuesta supera 100 MB (contado tras descomprimir)"},
        PhraseCase{"HeaderWithLineBreak", "the header \"X-A\" holds a line break or a NUL character",
                   "la cabecera \"X-A\" contiene un salto de línea o un carácter NUL"},
        PhraseCase{"LibcurlsOwnMessage_StaysAsItComes", "Could not resolve host: nowhere.test",
                   "Could not resolve host: nowhere.test"},
        PhraseCase{"PrefixAlone_IsNotTakenForThePhrase", "the URL could not be parsed", "the URL could not be parsed"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
