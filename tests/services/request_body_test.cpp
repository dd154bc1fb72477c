/*
 * Drives HttpService against a real HTTP server on loopback and checks what arrives for each kind
 * of request body, instead of inspecting the request before it is sent. A fixture owns the server,
 * a temporary folder and the service. A test builds a request with post(), runs it with
 * executeAndWait(), and then reads back what the server stored through only() or recorded(). The
 * parameterised suites pair stored body text with the bytes and Content-Type expected on the wire,
 * or with the failure expected in their place. The server handles requests on other threads, so
 * its record is shared under a mutex.
 */
#include "domain/entities/body_content.h"
#include "services/http_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace vantiro {
namespace {

using namespace std::chrono_literals;

// One section of a multipart body. An empty fileName or contentType means that the part announced
// none, which is what a plain text field looks like here.
struct Part {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string body;
};

// One request as it arrived: the raw body, or for a multipart body its parts as the server's own
// multipart reader split them along the announced boundary.
struct Recorded {
    // For a redirected send there is one record per hop, so method and path tell the hops apart.
    std::string method;
    std::string path;
    // A multimap keeps repeated headers apart, so a test can count them and notice a header sent
    // twice.
    std::multimap<std::string, std::string> headers; // names lower-case
    std::string body;
    // Stays empty for a body that is not multipart, just as body stays empty for one that is.
    std::vector<Part> parts;

    // The name must be given in lower case, since the keys are stored that way and the lookup is
    // exact. A missing header gives "<absent>", which a test can tell from a header sent with an
    // empty value.
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? "<absent>" : it->second;
    }
};

// A loopback server that records every request. /redirect answers 307 to /record.
class RecordingServer {
public:
    RecordingServer() {
        // One handler serves both paths and the three methods. It takes a ContentReader, so the
        // body has to be pulled in here chunk by chunk; req.body is not filled for this kind of
        // handler.
        const auto record = [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
            Recorded recorded;
            recorded.method = req.method;
            recorded.path = req.path;
            for (const auto& [name, value] : req.headers) {
                std::string lower = name;
                // HTTP header names are case-insensitive, so folding them lets the tests look for
                // "content-type" however the client spelled it. The cast to unsigned char is
                // needed because std::tolower is undefined for negative values.
                for (char& c : lower) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                recorded.headers.emplace(lower, value);
            }
            if (req.is_multipart_form_data()) {
                // The reader calls the first callback at the start of each part and the second for
                // its data, possibly several times. The part pushed by the first is therefore the
                // one that back() refers to in the second, and a long file is joined from its
                // chunks.
                reader(
                    [&](const httplib::MultipartFormData& header) {
                        recorded.parts.push_back({header.name, header.filename, header.content_type, {}});
                        return true;
                    },
                    [&](const char* data, size_t length) {
                        recorded.parts.back().body.append(data, length);
                        return true;
                    });
            } else {
                reader([&](const char* data, size_t length) {
                    recorded.body.append(data, length);
                    return true;
                });
            }
            {
                // Handlers run on the server's worker threads while the test thread reads the
                // list. The record is stored before the handler returns and the answer goes out,
                // so a test that has its response also finds its request here.
                const std::lock_guard lock(m_mutex);
                m_recorded.push_back(std::move(recorded));
            }
            // A 307 obliges the client to repeat the same method and body at the new location,
            // unlike a 303, which turns into a GET. A followed redirect thus leaves two records,
            // /redirect and then /record.
            if (req.path == "/redirect") {
                res.status = 307;
                res.set_header("Location", "/record");
                return;
            }
            res.set_content("ok", "text/plain");
        };
        for (const char* path : {"/record", "/redirect"}) {
            m_server.Post(path, record);
            m_server.Put(path, record);
            m_server.Patch(path, record);
        }
        // Binding comes before the thread starts, so the port is known and fixed by the time url()
        // can be called. Letting the system choose it keeps test programs running side by side
        // from colliding.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Holds the constructor until the server accepts connections. Without the wait, a test's
        // first send could come too early, and so could stop() in a short-lived object.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~RecordingServer() {
        // stop() makes listen_after_bind() return, which ends the thread. Joining first would wait
        // forever, and destroying the thread object unjoined would terminate the program.
        m_server.stop();
        m_thread.join();
    }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Returns a copy made under the lock, so the caller can walk through it while the server goes
    // on recording.
    std::vector<Recorded> recorded() {
        const std::lock_guard lock(m_mutex);
        return m_recorded;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    // Guarded by m_mutex; requests stand in the order in which their bodies were completely read.
    std::vector<Recorded> m_recorded;
};

// The parts of a multipart request, after checking that its Content-Type announces a boundary.
std::vector<Part> partsOf(const Recorded& request) {
    // Uses EXPECT because the fatal ASSERT macros need a function returning void. rfind with
    // position 0 matches only at the start of the string, and the size check then demands at least
    // one character of boundary after the prefix.
    const std::string contentType = request.header("content-type");
    EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    EXPECT_GT(contentType.size(), std::string("multipart/form-data; boundary=").size());
    return request.parts;
}

// A folder of its own for each fixture object, removed with its contents when the object goes.
// Copying is deleted because two owners would both remove the same folder.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // must be a writable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-body-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The overload taking an error code does not report a failed removal by throwing, which in
        // a destructor would terminate the test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = m_path / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes are in the file before its path is returned. Binary mode keeps line endings
        // and zero bytes as given.
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::filesystem::path path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The C++ standard fixes the sequence of mt19937 for a given seed, so a test gets the same bytes
// on every run and a failure can be repeated. The low eight bits of each number are used, so zero
// bytes and line breaks occur in the result.
std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty record
// and an empty folder. The expectation in only() depends on this.
class RequestBodyTest : public ::testing::Test {
protected:
    // Gives a POST to /record whose body still holds its placeholders; resolving them is left to
    // the service. Tests change the returned request when they need another method, address or set
    // of headers.
    HttpService::Request post(const std::string& bodyType, std::optional<std::string> body) const {
        HttpService::Request request;
        request.method = "POST";
        request.url = server.url("/record");
        request.bodyType = bodyType;
        request.body = std::move(body);
        // The values are picked to show the order of processing: "k" turns a field's key into
        // "name", "dir" carries a path known only at run time, and "url" brings a "//" that must
        // not be taken for a comment.
        request.variables = {{"v", "7"}, {"k", "name"}, {"dir", dir.path().string()}, {"url", "http://h"}};
        return request;
    }

    // The single request the server received.
    Recorded only() {
        // A wrong count is reported, but the test goes on. With nothing received, an empty
        // Recorded is returned, so later comparisons fail normally where front() on an empty
        // vector would be undefined.
        const std::vector<Recorded> all = server.recorded();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Recorded{} : all.front();
    }

    // Members are destroyed in reverse order, so the service goes first, then the folder, and the
    // server last. Keep the server above the service, so that it outlives whatever the service
    // still has open.
    RecordingServer server;
    TempDir dir;
    HttpService service;
};

struct KindCase {
    const char* name;
    std::string bodyType;
    std::optional<std::string> body;
    // Headers the user set by hand; a Content-Type among them replaces the one derived from the
    // body type.
    HeaderList headers;
    std::string expectedBody;
    std::string expectedContentType;
};

class BodyKindTest : public RequestBodyTest, public ::testing::WithParamInterface<KindCase> {};

// Checks each case twice: as the server received it, and as the response reports it in sent.
TEST_P(BodyKindTest, SendsTheKindsBytesAndContentType) {
    HttpService::Request request = post(GetParam().bodyType, GetParam().body);
    request.headers = GetParam().headers;
    const HttpResponse response = service.executeAndWait(request);
    ASSERT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    const Recorded received = only();
    EXPECT_EQ(received.body, GetParam().expectedBody);
    EXPECT_EQ(received.header("content-type"), GetParam().expectedContentType);
    // The length counts bytes, not characters. "h\xC3\xA9llo 7\n" shows eight characters but must
    // announce 9, as the accented letter takes two bytes in UTF-8.
    EXPECT_EQ(received.header("content-length"), std::to_string(GetParam().expectedBody.size()));
    // The response keeps what went on the wire, for the history of sends.
    ASSERT_TRUE(response.sent.has_value());
    EXPECT_EQ(response.sent->method, "POST");
    EXPECT_EQ(response.sent->body, GetParam().expectedBody);
    EXPECT_EQ(response.sent->bodyBytes, static_cast<std::int64_t>(GetParam().expectedBody.size()));
    // Looks for one entry matching in both respects: the name in any case, the value exactly. A
    // header left under the user's own spelling, such as CONTENT-TYPE, therefore still counts.
    EXPECT_NE(std::find_if(response.sent->headers.begin(), response.sent->headers.end(),
                           [](const auto& header) {
                               return strcasecmp(header.first.c_str(), "content-type") == 0 &&
                                      header.second == GetParam().expectedContentType;
                           }),
              response.sent->headers.end());
}

// Turns a field list into the stored text that a form request carries as its body. That text is
// not the wire format: a plain "a=1&b=2" is refused, as the StoredFormNotReadable case shows.
std::string fields(std::vector<FormField> list) {
    return BodyContent::writeFields(list);
}

// Placeholders are resolved before encoding: "{{v}}+" becomes "7+" and then "7%2B", while encoding
// first would have escaped the braces. GraphQL variables are inserted as typed, line break
// included; blank ones drop the member, yet "null" keeps it. In the unclosed-string case the
// quotes pair up as "a", "open, " and ": ", which leaves https: outside any string, so its "//"
// starts a comment that swallows the rest of the line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BodyKindTest,
    ::testing::Values(
        KindCase{"TextAsWritten", "text", "h\xC3\xA9llo {{v}}\n", {}, "h\xC3\xA9llo 7\n", "text/plain"},
        KindCase{"XmlAsWritten", "xml", "<a id=\"{{v}}\"/>", {}, "<a id=\"7\"/>", "application/xml"},
        KindCase{"UserContentTypeWinsInAnyCase", "xml", "<a/>", {{"CONTENT-TYPE", "text/xml; charset=utf-8"}},
                 "<a/>", "text/xml; charset=utf-8"},
        KindCase{"UrlEncodedFromEnabledFieldsWithPlaceholdersResolvedBeforeEncoding", "form-urlencoded",
                 fields({{"{{k}}", "a b&c=d", true, FormField::Type::text, std::nullopt},
                         {"off", "x", false, FormField::Type::text, std::nullopt},
                         {"e\xC3\xA9", "{{v}}+", true, FormField::Type::text, std::nullopt}}),
                 {},
                 "name=a+b%26c%3Dd&e%C3%A9=7%2B",
                 "application/x-www-form-urlencoded"},
        KindCase{"GraphqlWithVariablesSentAsTyped", "graphql",
                 BodyContent::writeGraphql({"query Q { item(id: {{v}}) { \"n\" } }", "{\"id\": \"{{v}}\",\n \"x\": [1]}"}),
                 {},
                 R"({"query":"query Q { item(id: 7) { \"n\" } }","variables":{"id": "7",)" "\n" R"( "x": [1]}})",
                 "application/json"},
        KindCase{"GraphqlWithoutVariables", "graphql", BodyContent::writeGraphql({"{ a }", "  \n"}), {},
                 R"({"query":"{ a }"})", "application/json"},
        // What newman sends for a Postman body whose variables are null.
        KindCase{"GraphqlNullVariables", "graphql", BodyContent::writeGraphql({"{ a }", "null"}), {},
                 R"({"query":"{ a }","variables":null})", "application/json"},
        KindCase{"JsonStillAsBefore", "json", "{\"id\":{{v}}}", {}, "{\"id\":7}", "application/json"},
        // Comments left out as newman leaves them out: outside strings only, a CR LF line losing its CR, and a
        // "//" in a variable's value kept, since comments go before placeholders are resolved.
        KindCase{"JsonWithoutItsComments", "json",
                 "{\n  \"a\": \"x//y\", // note\r\n  /* gone */\"b\": \"{{url}}\" /* tail */\n}// end", {},
                 "{\n  \"a\": \"x//y\", \n  \"b\": \"http://h\" \n}", "application/json"},
        // An unclosed string, read to the letter: what follows its next quote is comment again.
        KindCase{"JsonCommentsReadAsNewmanReadsThem", "json", "{\"a\": \"open, \"b\": \"https://h\"}", {},
                 "{\"a\": \"open, \"b\": \"https:", "application/json"}),
    [](const auto& info) { return std::string(info.param.name); });

// newman sends no body and no type for an empty raw body, or a form whose every field is disabled.
struct EmptyCase {
    const char* name;
    std::string bodyType;
    // Stored text, not wire bytes: for the two form cases it is a non-empty list whose only field
    // is disabled.
    std::string body;
};

class EmptyBodyTest : public RequestBodyTest, public ::testing::WithParamInterface<EmptyCase> {};

// The body passed to post() is set even when its text is empty, so this covers an empty body and
// not a request without one.
TEST_P(EmptyBodyTest, SendsNoBodyAndNoContentType) {
    const HttpResponse response = service.executeAndWait(post(GetParam().bodyType, GetParam().body));
    ASSERT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    const Recorded received = only();
    EXPECT_EQ(received.body, "");
    EXPECT_EQ(received.header("content-type"), "<absent>");
    // The absent body is still announced as zero bytes, so the server knows not to wait for
    // content.
    EXPECT_EQ(received.header("content-length"), "0");
}

// The raw kinds are empty from the start, while the forms become empty only after their disabled
// field is dropped. Both ways must end in the same bare request.
INSTANTIATE_TEST_SUITE_P(
    Newman, EmptyBodyTest,
    ::testing::Values(EmptyCase{"Json", "json", ""}, EmptyCase{"Text", "text", ""}, EmptyCase{"Xml", "xml", ""},
                      EmptyCase{"UrlEncodedAllDisabled", "form-urlencoded",
                                fields({{"off", "x", false, FormField::Type::text, std::nullopt}})},
                      EmptyCase{"MultipartAllDisabled", "multipart-form",
                                fields({{"off", "x", false, FormField::Type::text, std::nullopt}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestBodyTest, Multipart_SendsEachEnabledFieldAsAPartWithFileBytesNameAndType) {
    // The tail looks like the beginning of a boundary line and contains a zero byte, so code that
    // treats content as text or searches it for delimiters would cut the file short. The explicit
    // length 8 is needed because a plain literal would end at the zero. The file is 300,008 bytes
    // in total.
    const std::string photo = randomBytes(300'000, 1) + std::string("\r\n--\0end", 8);
    const std::string photoPath = dir.write("photo.PNG", photo);
    // No type is known for this extension, which forces the fallback type. The field below reaches
    // the file through {{dir}}, so placeholders in file paths are covered too.
    dir.write("data.unknownext", std::string("raw\0bytes", 9));
    const std::string notePath = dir.write("note.txt", "typed");
    HttpService::Request request = post(
        "multipart-form",
        fields({{"{{k}}", "value {{v}}", true, FormField::Type::text, std::nullopt},
                {"skipped", "x", false, FormField::Type::text, std::nullopt},
                {"photo", photoPath, true, FormField::Type::file, std::nullopt},
                {"blob", "{{dir}}/data.unknownext", true, FormField::Type::file, std::nullopt},
                {"note", notePath, true, FormField::Type::file, "text/markdown"},
                {"meta", "{\"a\":1}", true, FormField::Type::text, "application/json"}}));
    // post() sets POST; changing it shows that a multipart body does not force its own method.
    request.method = "PUT";
    const HttpResponse response = service.executeAndWait(request);
    ASSERT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    const Recorded received = only();
    EXPECT_EQ(received.method, "PUT");
    EXPECT_EQ(received.header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    const std::vector<Part> parts = partsOf(received);
    // Six fields go in and the disabled one is left out. This has to be an ASSERT, because the
    // loop below indexes parts by position.
    ASSERT_EQ(parts.size(), 5u);
    // What was sent is told part by part; files by name and size, never their bytes.
    ASSERT_TRUE(response.sent.has_value());
    EXPECT_EQ(response.sent->body, "name: value 7\nphoto: <file photo.PNG, " + std::to_string(photo.size()) +
                                       " bytes>\nblob: <file data.unknownext, 9 bytes>\nnote: <file note.txt, 5 "
                                       "bytes>\nmeta: {\"a\":1}\n");

    // The order is that of the enabled fields. The upper-case .PNG still gives image/png, an
    // explicit type beats the one the .txt extension would suggest, and a text field carries a
    // type only if it was given one.
    const std::vector<Part> expected = {
        {"name", "", "", "value 7"},
        {"photo", "photo.PNG", "image/png", photo},
        {"blob", "data.unknownext", "application/octet-stream", std::string("raw\0bytes", 9)},
        {"note", "note.txt", "text/markdown", "typed"},
        {"meta", "", "application/json", "{\"a\":1}"},
    };
    // Sizes are compared on their own and the contents through EXPECT_TRUE, so a mismatch prints
    // two numbers and a short note, not hundreds of kilobytes of binary data.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].name) << i;
        EXPECT_EQ(parts[i].fileName, expected[i].fileName) << i;
        EXPECT_EQ(parts[i].contentType, expected[i].contentType) << i;
        EXPECT_EQ(parts[i].body.size(), expected[i].body.size()) << i;
        EXPECT_TRUE(parts[i].body == expected[i].body) << "part " << i << " differs";
    }
}

// A user's Content-Type on a form, and what newman 6 sent for it (recorded against a loopback server): a
// URL-encoded body keeps only a URL-encoded type, a multipart body always goes with a boundary its parts are
// really separated by. Either way the body is the form, and other headers are untouched.
struct FormTypeCase {
    const char* name;
    std::string bodyType;
    // Sent as the request's own Content-Type header, in lower case, next to an unrelated header
    // that has to survive.
    std::string userType;
    // What arrived; for multipart only the start, the boundary following it.
    std::string expected;
};

class FormContentTypeTest : public RequestBodyTest, public ::testing::WithParamInterface<FormTypeCase> {};

TEST_P(FormContentTypeTest, IsResolvedAsNewmanResolvesIt) {
    // The space in the value tells the two encodings apart: it arrives as "a=1+2" in a URL-encoded
    // body and unchanged as "1 2" in a multipart part.
    const FormField field{"a", "1 2", true, FormField::Type::text, std::nullopt};
    HttpService::Request request = post(GetParam().bodyType, fields({field}));
    request.headers = {{"content-type", GetParam().userType}, {"X-Other", "kept"}};
    ASSERT_EQ(service.executeAndWait(request).statusCode, 200);
    const Recorded received = only();
    // Exactly one Content-Type may arrive. If the derived header were added beside the user's, the
    // server would see two and this count would be 2.
    EXPECT_EQ(received.headers.count("content-type"), 1u);
    EXPECT_EQ(received.header("x-other"), "kept");
    if (GetParam().bodyType == "multipart-form") {
        EXPECT_EQ(received.header("content-type").rfind(GetParam().expected, 0), 0u) << received.header("content-type");
        // The prefix check alone would accept the user's "multipart/form-data; boundary=XYZ"
        // passed through unchanged. This line rules that out, and partsOf() then shows that the
        // parts really are split by the boundary announced.
        EXPECT_NE(received.header("content-type"), GetParam().userType);
        const std::vector<Part> parts = partsOf(received);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].body, "1 2");
    } else {
        EXPECT_EQ(received.header("content-type"), GetParam().expected);
        EXPECT_EQ(received.body, "a=1+2");
    }
}

// A user's URL-encoded type is kept whole, charset included, while any other type on such a form
// gives way to the plain one. For multipart the user's value is replaced in each case, even when
// it names multipart itself.
INSTANTIATE_TEST_SUITE_P(
    Newman, FormContentTypeTest,
    ::testing::Values(
        FormTypeCase{"UrlEncodedUnderJson", "form-urlencoded", "application/json", "application/x-www-form-urlencoded"},
        FormTypeCase{"UrlEncodedUnderText", "form-urlencoded", "text/plain", "application/x-www-form-urlencoded"},
        FormTypeCase{"UrlEncodedUnderMultipart", "form-urlencoded", "multipart/form-data",
                     "application/x-www-form-urlencoded"},
        FormTypeCase{"UrlEncodedWithCharsetKept", "form-urlencoded",
                     "application/x-www-form-urlencoded; charset=UTF-8",
                     "application/x-www-form-urlencoded; charset=UTF-8"},
        FormTypeCase{"MultipartUnderJson", "multipart-form", "application/json", "multipart/form-data; boundary="},
        FormTypeCase{"MultipartBare", "multipart-form", "Multipart/Form-Data", "multipart/form-data; boundary="},
        // newman separates the parts with the user's boundary; libcurl chooses its own, which the header then names.
        FormTypeCase{"MultipartWithOwnBoundary", "multipart-form", "multipart/form-data; boundary=XYZ",
                     "multipart/form-data; boundary="}),
    [](const auto& info) { return std::string(info.param.name); });

// The redirect makes the client send the file a second time, which works only if the body can be
// read again from its start. Three million bytes make it likely that the transfer takes many
// chunks, so a resend that began where the first ended would show.
TEST_F(RequestBodyTest, Binary_StreamsTheFileByteForByteAndSurvivesARedirectThatResendsIt) {
    const std::string bytes = randomBytes(3'000'000, 2);
    const std::string path = dir.write("dump.pdf", bytes);
    HttpService::Request request = post("binary", BodyContent::writeBinary({"{{dir}}/dump.pdf"}));
    request.url = server.url("/redirect");
    request.followRedirects = true;
    const HttpResponse response = service.executeAndWait(request);
    ASSERT_EQ(response.statusCode, 200) << (response.failure ? response.failure->detail : "");
    const std::vector<Recorded> all = server.recorded();
    // Both hops are recorded, so only() cannot be used here; it expects a single request.
    ASSERT_EQ(all.size(), 2u);
    // The server reads the body in full before answering 307, so the first hop must have the whole
    // file as well. Content-Length is checked on both, since the size has to be announced again
    // for the resend.
    for (const Recorded& received : all) {
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.header("content-type"), "application/pdf");
        EXPECT_EQ(received.header("content-length"), std::to_string(bytes.size()));
        EXPECT_TRUE(received.body == bytes) << received.path << " received " << received.body.size() << " bytes";
    }
}

// The .png extension would lead to image/png, so the custom type can only come from the user's
// header.
TEST_F(RequestBodyTest, Binary_UserContentTypeWinsOverTheGuess) {
    const std::string path = dir.write("a.png", "png?");
    HttpService::Request request = post("binary", BodyContent::writeBinary({path}));
    request.headers = {{"content-type", "application/x-custom"}};
    ASSERT_EQ(service.executeAndWait(request).statusCode, 200);
    EXPECT_EQ(only().header("content-type"), "application/x-custom");
}

struct FailureCase {
    const char* name;
    std::string bodyType;
    // "{{dir}}" in the body names the test's temporary folder.
    std::string body;
    HttpFailure::Kind kind;
    // A fragment to be found within the failure's detail, not the whole message; it may contain
    // "{{dir}}" too.
    std::string detailPart;
};

class BodyFailureTest : public RequestBodyTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BodyFailureTest, EndsTheSendWithItsReasonAndSendsNothing) {
    // Written for every case but needed by MultipartSecondFileMissing: its first file must be
    // readable, so that the failure is about the second one.
    dir.write("present.txt", "x");
    const HttpResponse response = service.executeAndWait(post(GetParam().bodyType, GetParam().body));
    // Status 0 stands for a send that got no HTTP answer; the reason is in failure, which is
    // asserted to be set before it is dereferenced.
    EXPECT_EQ(response.statusCode, 0);
    ASSERT_TRUE(response.failure.has_value());
    EXPECT_EQ(response.failure->kind, GetParam().kind);
    std::string detailPart = GetParam().detailPart;
    // The cases are built before any fixture exists, so they cannot hold the real folder name. It
    // is filled in here; 7 is the length of "{{dir}}", and only the first occurrence is replaced.
    if (const size_t at = detailPart.find("{{dir}}"); at != std::string::npos) {
        detailPart.replace(at, 7, dir.path().string());
    }
    EXPECT_NE(response.failure->detail.find(detailPart), std::string::npos) << response.failure->detail;
    // With two files in the form, the readable first one must not cause a partial request: the
    // missing second file has to be noticed before the server gets anything to record.
    EXPECT_TRUE(server.recorded().empty()) << "something was sent";
}

// Files that cannot be used give FileUnreadable, whether missing, a folder or not chosen. Text
// that cannot be understood gives InvalidRequest: variables that break off after "id", or a form
// body that is not in the stored JSON form.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyFailureTest,
    ::testing::Values(
        FailureCase{"BinaryFileMissing", "binary", BodyContent::writeBinary({"{{dir}}/gone.bin"}),
                    HttpFailure::Kind::FileUnreadable, "cannot read \"{{dir}}/gone.bin\": No such file"},
        FailureCase{"BinaryPathIsAFolder", "binary", BodyContent::writeBinary({"{{dir}}"}),
                    HttpFailure::Kind::FileUnreadable, "it is a folder"},
        FailureCase{"BinaryNoFileChosen", "binary", BodyContent::writeBinary({""}), HttpFailure::Kind::FileUnreadable,
                    "no file is chosen"},
        FailureCase{"MultipartSecondFileMissing", "multipart-form",
                    fields({{"a", "{{dir}}/present.txt", true, FormField::Type::file, std::nullopt},
                            {"b", "{{dir}}/absent.txt", true, FormField::Type::file, std::nullopt}}),
                    HttpFailure::Kind::FileUnreadable, "\"{{dir}}/absent.txt\""},
        FailureCase{"GraphqlVariablesNotJson", "graphql", BodyContent::writeGraphql({"{ a }", "{\"id\": "}),
                    HttpFailure::Kind::InvalidRequest, "the GraphQL variables are not valid JSON"},
        FailureCase{"StoredFormNotReadable", "form-urlencoded", "a=1&b=2", HttpFailure::Kind::InvalidRequest,
                    "the URL-encoded form body could not be read: The form body is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks at the request as a whole: with no part left, even the multipart header with its boundary
// is dropped, not sent over an empty form.
TEST_F(RequestBodyTest, Multipart_WithoutAnEnabledFieldSendsNoBody) {
    const HttpService::Request request =
        post("multipart-form", fields({{"off", "x", false, FormField::Type::text, std::nullopt}}));
    ASSERT_EQ(service.executeAndWait(request).statusCode, 200);
    const Recorded received = only();
    EXPECT_EQ(received.body, "");
    EXPECT_EQ(received.header("content-type"), "<absent>");
}

// A disabled file row is not sent, so a file that no longer exists there does not stop the send.
TEST_F(RequestBodyTest, Multipart_DisabledMissingFileIsNotOpened) {
    // The path does not exist, so opening it would end the send with FileUnreadable. Status 200
    // therefore shows that disabled rows are dropped before files are looked at, and the one part
    // left is "a".
    const HttpService::Request request =
        post("multipart-form", fields({{"gone", "/no/such/file", false, FormField::Type::file, std::nullopt},
                                       {"a", "1", true, FormField::Type::text, std::nullopt}}));
    ASSERT_EQ(service.executeAndWait(request).statusCode, 200);
    EXPECT_EQ(partsOf(only()).size(), 1u);
}

} // namespace
} // namespace vantiro
