#include "core/utils/curl_command_parser.h"
#include "core/utils/curl_command_printer.h"
#include "core/utils/shell_words.h"

#include <gtest/gtest.h>

#include <string>

namespace vantiro {
namespace {

CurlCommand expected(std::string method, std::string url, HeaderList headers = {},
                     std::optional<std::string> body = std::nullopt) {
    CurlCommand command;
    command.method = std::move(method);
    command.url = std::move(url);
    command.headers = std::move(headers);
    command.body = std::move(body);
    return command;
}

CurlCommand with(CurlCommand command, std::vector<std::string> ignored, bool follow = false,
                 std::vector<CurlFormField> form = {}) {
    command.ignored = std::move(ignored);
    command.followRedirects = follow;
    command.form = std::move(form);
    return command;
}

CurlCommand withFile(CurlCommand command, std::string path) {
    command.bodyFile = std::move(path);
    return command;
}

} // namespace

// Failures show the request, not its bytes.
void PrintTo(const CurlCommand& command, std::ostream* os) {
    *os << command.method << ' ' << command.url;
    for (const auto& [name, value] : command.headers) {
        *os << " [" << name << ": " << value << ']';
    }
    if (command.body) {
        *os << " body<" << *command.body << '>';
    }
    if (command.bodyFile) {
        *os << " file<" << *command.bodyFile << '>';
    }
    for (const CurlFormField& field : command.form) {
        *os << " form<" << field.name << '=' << field.value << (field.isFile ? " file" : "") << ' ' << field.contentType
            << ' ' << field.fileName << '>';
    }
    *os << (command.followRedirects ? " -L" : "");
    for (const std::string& note : command.ignored) {
        *os << " ignored<" << note << '>';
    }
}

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    CurlCommand command;
};

void PrintTo(const ParseCase& value, std::ostream* os) {
    *os << value.name;
}

class CurlCommandParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CurlCommandParseTest, ReadsTheRequestTheCommandSends) {
    EXPECT_EQ(CurlCommandParser::parse(GetParam().text), GetParam().command);
}

// Chrome's "Copy as cURL (bash)", shortened: one header per line, $'...' once the data holds a quote or an escape.
const std::string kChrome = R"(curl 'https://api.example.com/v1/items?page=2' \
  -H 'accept: application/json, text/plain, */*' \
  -H 'accept-language: en-US,en;q=0.9' \
  -H 'content-type: application/json' \
  -b 'sid=abc123; theme=dark' \
  -H 'sec-ch-ua: "Chromium";v="122", "Not(A:Brand";v="24"' \
  -H 'user-agent: Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36' \
  --data-raw $'{"note":"it\'s \\"quoted\\"\\nnext","sym":"\u00e9"}' \
  --compressed)";

// Firefox's "Copy as cURL (POSIX)": one line, -X before the headers.
const std::string kFirefox =
    "curl 'https://example.org/api/login' -X POST -H 'User-Agent: Mozilla/5.0 (X11; Linux x86_64; rv:121.0) "
    "Gecko/20100101 Firefox/121.0' -H 'Accept: */*' -H 'Accept-Language: en-US,en;q=0.5' -H 'Accept-Encoding: "
    "gzip, deflate, br' -H 'Content-Type: application/x-www-form-urlencoded' -H 'Origin: https://example.org' "
    "-H 'Connection: keep-alive' --data-raw 'user=ann&pass=s%26cret'";

// Safari's "Copy as cURL": -X and every value quoted, --data-binary.
const std::string kSafari = "curl 'https://example.com/graphql' \\\n-X 'POST' \\\n"
                            "-H 'Content-Type: application/json' \\\n-H 'Accept: application/json' \\\n"
                            "--data-binary '{\"query\":\"{ me { id } }\"}'";

INSTANTIATE_TEST_SUITE_P(
    Commands, CurlCommandParseTest,
    ::testing::Values(
        ParseCase{"Plain", "curl https://example.com", expected("GET", "https://example.com")},
        ParseCase{"ChromeBash", kChrome,
                  expected("POST", "https://api.example.com/v1/items?page=2",
                           {{"accept", "application/json, text/plain, */*"},
                            {"accept-language", "en-US,en;q=0.9"},
                            {"content-type", "application/json"},
                            {"sec-ch-ua", R"("Chromium";v="122", "Not(A:Brand";v="24")"},
                            {"user-agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36"},
                            {"Cookie", "sid=abc123; theme=dark"}},
                           "{\"note\":\"it's \\\"quoted\\\"\\nnext\",\"sym\":\"\xC3\xA9\"}")},
        ParseCase{"FirefoxPosix", kFirefox,
                  expected("POST", "https://example.org/api/login",
                           {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0"},
                            {"Accept", "*/*"},
                            {"Accept-Language", "en-US,en;q=0.5"},
                            {"Accept-Encoding", "gzip, deflate, br"},
                            {"Content-Type", "application/x-www-form-urlencoded"},
                            {"Origin", "https://example.org"},
                            {"Connection", "keep-alive"}},
                           "user=ann&pass=s%26cret")},
        ParseCase{"Safari", kSafari,
                  expected("POST", "https://example.com/graphql",
                           {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                           R"({"query":"{ me { id } }"})")},
        ParseCase{"DoubleQuotesAndEscapes", R"(curl -X PUT "https://h/x?a=1&b=2" -H "X-Note: say \"hi\" \$HOME" -d "{\"a\":1}")",
                  expected("PUT", "https://h/x?a=1&b=2", {{"X-Note", "say \"hi\" $HOME"}}, R"({"a":1})")},
        ParseCase{"BundledShortOptionsAndAttachedValue", "curl -sSLXdelete https://h/r/1",
                  with(expected("DELETE", "https://h/r/1"), {}, true)},
        ParseCase{"SeveralDataJoinedWithAmpersand", "curl https://h -d a=1 --data b=2 --data-raw '@literal'",
                  expected("POST", "https://h", {}, "a=1&b=2&@literal")},
        ParseCase{"DataUrlencodeForms",
                  "curl https://h --data-urlencode 'q=a b&c/é' --data-urlencode '=x y' --data-urlencode plain+text",
                  expected("POST", "https://h", {}, "q=a%20b%26c%2F%C3%A9&x%20y&plain%2Btext")},
        ParseCase{"DataFromFileIsNoted", "curl https://h -d @body.json -H 'A: 1'",
                  with(expected("GET", "https://h", {{"A", "1"}}), {"-d @body.json"})},
        ParseCase{"DataBinaryFromFileIsTheBody", "curl https://h/up --data-binary @'/tmp/a b.bin'",
                  withFile(expected("POST", "https://h/up"), "/tmp/a b.bin")},
        ParseCase{"DataBinaryFileBesideOtherDataIsNoted", "curl https://h --data-binary @f.bin -d a=1",
                  with(expected("POST", "https://h", {}, "a=1"), {"--data-binary @f.bin"})},
        ParseCase{"GetMovesDataIntoTheQuery", "curl -G https://h/s?x=1#top -d q=1 -d r=2",
                  expected("GET", "https://h/s?x=1&q=1&r=2#top")},
        ParseCase{"BasicAuth", "curl -u 'ann:p@ss:word' https://h",
                  expected("GET", "https://h", {{"Authorization", "Basic YW5uOnBAc3M6d29yZA=="}})},
        ParseCase{"BasicAuthGivesWayToAnAuthorizationHeader", "curl -u a:b -H 'authorization: Bearer t' https://h",
                  expected("GET", "https://h", {{"authorization", "Bearer t"}})},
        ParseCase{"UserWithoutPassword", "curl --user ann https://h",
                  with(expected("GET", "https://h", {{"Authorization", "Basic YW5uOg=="}}), {"--user (no password)"})},
        ParseCase{"JsonOption", "curl --json '{\"a\":1}' https://h",
                  expected("POST", "https://h", {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                           R"({"a":1})")},
        ParseCase{"Form", "curl https://h -F 'name=Ann' -F 'photo=@/tmp/me.png;type=image/png' -F 'note=\"a;b\"'",
                  with(expected("POST", "https://h"), {}, false,
                       {CurlFormField{"name", "Ann", false, "", ""},
                        CurlFormField{"photo", "/tmp/me.png", true, "image/png", ""},
                        CurlFormField{"note", "a;b", false, "", ""}})},
        ParseCase{"FormString", "curl https://h --form-string 'at=@home'",
                  with(expected("POST", "https://h"), {}, false, {CurlFormField{"at", "@home", false, "", ""}})},
        ParseCase{"HeadOption", "curl -I https://h", expected("HEAD", "https://h")},
        ParseCase{"EmptyHeaderAndRemovedHeader", "curl https://h -H 'X-Empty;' -H 'Accept:'",
                  expected("GET", "https://h", {{"X-Empty", ""}})},
        ParseCase{"HelperHeaders", "curl -A agent/1 -e 'https://from;auto' --oauth2-bearer tok https://h",
                  expected("GET", "https://h",
                           {{"User-Agent", "agent/1"}, {"Referer", "https://from"}, {"Authorization", "Bearer tok"}})},
        ParseCase{"UnknownAndUnsupportedOptionsNoted",
                  "curl -k --max-time 5 --frobnicate https://h -o out.json --retry 3",
                  with(expected("GET", "https://h"), {"-k", "--max-time", "--frobnicate", "--retry"})},
        ParseCase{"UrlOptionAndLongOptionWithEquals", "curl --request=PATCH --url https://h/x",
                  expected("PATCH", "https://h/x")},
        ParseCase{"ValueOfUnknownOptionNotTakenForTheUrl", "curl --weird value https://h",
                  with(expected("GET", "https://h"), {"--weird", "value"})},
        ParseCase{"PromptAndPipeAfterTheCommand", "$ curl https://h | jq .",
                  with(expected("GET", "https://h"), {"| jq ."})},
        ParseCase{"CrLfContinuationsAndComments", "curl https://h \\\r\n  -H 'A: 1' # the header\n",
                  expected("GET", "https://h", {{"A", "1"}})},
        ParseCase{"AnsiCEscapes", R"(curl https://h --data-raw $'\x41\101\u00e9\t\U0001F600\cA')",
                  expected("POST", "https://h", {}, "AA\xC3\xA9\t\xF0\x9F\x98\x80\x01")},
        ParseCase{"EndOfOptions", "curl -- -weird-but-a-url", expected("GET", "-weird-but-a-url")}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string text;
    std::string message;
};

class CurlCommandErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CurlCommandErrorTest, FailsWithASentenceThatSaysWhy) {
    try {
        CurlCommandParser::parse(GetParam().text);
        FAIL() << "parsed";
    } catch (const CurlCommandError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, CurlCommandErrorTest,
    ::testing::Values(
        ErrorCase{"UnclosedSingleQuote", "curl 'https://h", "Unclosed quote: the ' at character 6 is never closed."},
        ErrorCase{"UnclosedDoubleQuote", "curl https://h -d \"x", "Unclosed quote: the \" at character 19 is never closed."},
        ErrorCase{"UnclosedAnsiC", "curl $'abc\\'", "Unclosed quote: the $' at character 6 is never closed."},
        ErrorCase{"NotCurl", "wget https://h", "This is not a curl command: it does not start with \"curl\"."},
        ErrorCase{"Empty", "   ", "This is not a curl command: it does not start with \"curl\"."},
        ErrorCase{"NoUrl", "curl -H 'A: 1'", "The curl command has no URL."},
        ErrorCase{"MissingValue", "curl https://h -H", "The option -H needs a value after it."},
        ErrorCase{"DataAndForm", "curl https://h -d a=1 -F b=2",
                  "The curl command sends both data (-d) and a form (-F); curl refuses that too."},
        ErrorCase{"FormWithoutEquals", "curl https://h -F novalue",
                  "The form field \"novalue\" has no '=' between its name and value."}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

struct RoundTripCase {
    const char* name;
    CurlCommand command;
};

class CurlCommandRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(CurlCommandRoundTripTest, PrintedCommandReadsBackAsTheSameRequest) {
    const std::string printed = CurlCommandPrinter::print(GetParam().command);
    EXPECT_EQ(CurlCommandParser::parse(printed), GetParam().command) << printed;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CurlCommandRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Get", expected("GET", "https://h/x?a=1&b={{v}}")},
        RoundTripCase{"PostJson", expected("POST", "https://h", {{"Content-Type", "application/json"}},
                                           "{\n  \"it's\": \"a \\\"b\\\" $HOME `x` \\\\\"\n}")},
        RoundTripCase{"PostWithoutBody", expected("POST", "https://h")},
        RoundTripCase{"GetWithBody", expected("GET", "https://h", {}, "q")},
        RoundTripCase{"Head", expected("HEAD", "https://h")},
        RoundTripCase{"OtherMethodEmptyHeaderAndRedirects",
                      with(expected("OPTIONS", "https://h", {{"X-Empty", ""}, {"A", "x:y; 'z'"}}), {}, true)},
        RoundTripCase{"BodyStartingWithAt", expected("PUT", "https://h", {}, "@not-a-file")},
        RoundTripCase{"EmptyBody", expected("POST", "https://h", {}, "")},
        RoundTripCase{"BodyFromFile", withFile(expected("PUT", "https://h"), "/tmp/it's.bin")},
        RoundTripCase{"Form", with(expected("POST", "https://h"), {}, false,
                                   {CurlFormField{"a", "x;y \"q\"", false, "", ""},
                                    CurlFormField{"b", "@literal", false, "", ""},
                                    CurlFormField{"f", "/tmp/a b.png", true, "image/png", "b.png"}})}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(CurlCommandPrinterTest, PrintsOneOptionPerLineQuotedForTheShell) {
    EXPECT_EQ(CurlCommandPrinter::print(with(expected("PATCH", "https://h/it's", {{"A", "1"}}, "x"), {}, true)),
              "curl -X 'PATCH' 'https://h/it'\\''s' \\\n  -H 'A: 1' \\\n  --data-raw 'x' \\\n  -L");
}

TEST(CurlCommandParserTest, BrowserCopiesReadBackAfterPrinting) {
    for (const std::string& text : {kChrome, kFirefox, kSafari}) {
        const CurlCommand parsed = CurlCommandParser::parse(text);
        EXPECT_EQ(CurlCommandParser::parse(CurlCommandPrinter::print(parsed)), parsed);
    }
}

TEST(CurlCommandParserTest, RecognisesPastedCommandsOnly) {
    EXPECT_TRUE(CurlCommandParser::looksLikeCurl("  curl https://h"));
    EXPECT_TRUE(CurlCommandParser::looksLikeCurl("$ curl 'x'"));
    EXPECT_TRUE(CurlCommandParser::looksLikeCurl("curl \\\n 'x'"));
    EXPECT_TRUE(CurlCommandParser::looksLikeCurl("CURL.exe x"));
    EXPECT_FALSE(CurlCommandParser::looksLikeCurl("curl"));
    EXPECT_FALSE(CurlCommandParser::looksLikeCurl("curly.example.com/x"));
    EXPECT_FALSE(CurlCommandParser::looksLikeCurl("https://h/curl x"));
}

TEST(CurlCommandParserTest, DetectsJsonBodies) {
    EXPECT_TRUE(CurlCommandParser::hasJsonBody(expected("POST", "u", {}, " [1, {\"a\": 2}]")));
    EXPECT_TRUE(CurlCommandParser::hasJsonBody(expected("POST", "u", {{"content-type", "application/vnd.x+json"}}, "x")));
    EXPECT_FALSE(CurlCommandParser::hasJsonBody(expected("POST", "u", {{"Content-Type", "text/plain"}}, "{}")));
    EXPECT_FALSE(CurlCommandParser::hasJsonBody(expected("POST", "u", {}, "{broken")));
    EXPECT_FALSE(CurlCommandParser::hasJsonBody(expected("POST", "u", {}, "a=1")));
    EXPECT_FALSE(CurlCommandParser::hasJsonBody(expected("GET", "u")));
}

} // namespace
} // namespace vantiro
