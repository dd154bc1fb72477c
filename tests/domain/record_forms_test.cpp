/*
 * Pins the JSON and text forms of the domain records, so that a renamed, reordered or dropped
 * field shows up as a failed comparison. The sample functions build records that mix set, absent
 * and default fields, and several tests reuse them. toJson is compared with literal text first,
 * then fed to fromJson and compared with the original record. Malformed JSON must end in
 * std::invalid_argument, and toString is checked last.
 */
#include "domain/entities/collection.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/folder.h"
#include "domain/entities/header.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"
#include "domain/entities/script.h"
#include "domain/entities/workspace.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantiro {
namespace {

using Json = nlohmann::ordered_json;

// A fixed time with six fraction digits keeps the expected texts constant and shows that
// microseconds survive.
DateTime sampleTime() {
    return parseDateTime("2024-05-06T07:08:09.123456");
}

// body and historyEnabled are left absent so that the JSON shows null for them. auth is not
// assigned at all, and its default appears in the output as the inherit mode.
RequestVersion sampleVersion() {
    RequestVersion v;
    v.id = "v1id";
    v.requestId = "r1";
    v.versionName = "v1";
    // Chosen because its three spellings differ: delete_ in C++, "delete" as the member name and
    // "DELETE" as the value. Only the name may appear in the JSON.
    v.method = HttpMethod::delete_;
    v.url = "https://api.test/x";
    v.body = std::nullopt;
    v.bodyType = BodyType::json;
    v.followRedirects = true;
    v.historyEnabled = std::nullopt;
    v.markdown = "doc";
    v.sortOrder = 2;
    return v;
}

HttpRequest sampleRequest() {
    HttpRequest r;
    r.id = "r1";
    r.collectionId = "c1";
    r.name = "Get";
    // The spaces around the value are deliberate: the record forms must keep header text
    // untrimmed.
    r.headers = {Header{"Accept", " */* ", false}};
    r.sortOrder = 7;
    r.folderId = "f1";
    return r;
}

EnvironmentVariable sampleVariable() {
    EnvironmentVariable v;
    v.id = "var1";
    v.workspaceId = "w1";
    v.key = "host";
    // The second field repeats the id of the variable that owns this value, so the two must be
    // changed together.
    v.values = {EnvironmentVariableValue{"val1", "var1", "e1", "api.test", true}};
    v.sortOrder = 1;
    return v;
}

// The JSON form of each record: member names as keys in field order, enums by member name,
// absent values as null, date-times as local ISO text.
TEST(JsonForm, EachRecord_UsesFieldNamesInOrder) {
    // dump() without arguments writes compact text, so key order, nulls and number forms are all
    // compared exactly. A plain nlohmann::json object would sort its keys, and these comparisons
    // would then fail.
    EXPECT_EQ(Workspace({"w1", "Home", sampleTime()}).toJson().dump(),
              R"({"id":"w1","name":"Home","createdAt":"2024-05-06T07:08:09.123456"})");
    EXPECT_EQ(Collection({"c1", "w1", "API", true, std::nullopt, 3}).toJson().dump(),
              R"({"id":"c1","workspaceId":"w1","name":"API","historyEnabled":true,"markdown":null,"sortOrder":3})");
    // An absent parent is written as null; the key is not left out.
    EXPECT_EQ(Folder({"f1", "c1", std::nullopt, "Auth", 0}).toJson().dump(),
              R"({"id":"f1","collectionId":"c1","parentFolderId":null,"name":"Auth","sortOrder":0})");
    EXPECT_EQ(sampleRequest().toJson().dump(),
              R"({"id":"r1","collectionId":"c1","name":"Get","historyEnabled":false,)"
              R"("headers":[{"key":"Accept","value":" */* ","enabled":false}],"sortOrder":7,"folderId":"f1"})");
    EXPECT_EQ(sampleVersion().toJson().dump(),
              R"({"id":"v1id","requestId":"r1","versionName":"v1","method":"delete","url":"https://api.test/x",)"
              R"("body":null,"bodyType":"json","followRedirects":true,"historyEnabled":null,"markdown":"doc",)"
              R"("sortOrder":2,"auth":{"mode":"inherit"}})");
    // The raw string needs the delimiter j because the code "x()" is followed by a quote, and that
    // pair would end an ordinary R"( literal early.
    EXPECT_EQ(Script({"s1", "r1", ScriptType::preRequest, "x()", 0}).toJson().dump(),
              R"j({"id":"s1","requestId":"r1","type":"preRequest","code":"x()","sortOrder":0})j");
    EXPECT_EQ(Environment({"e1", "w1", "Prod", true}).toJson().dump(),
              R"({"id":"e1","workspaceId":"w1","name":"Prod","isActive":true})");
    EXPECT_EQ(sampleVariable().toJson().dump(),
              R"({"id":"var1","workspaceId":"w1","key":"host","values":[{"id":"val1","variableId":"var1",)"
              R"("environmentId":"e1","value":"api.test","isSecret":true}],"sortOrder":1})");
}

// Equality covers whole records, so a field that fromJson forgets is noticed if its sample value
// differs from the default.
TEST(JsonForm, EachRecord_ReadsBackEqual) {
    const Workspace w{"w1", "", sampleTime()};
    EXPECT_EQ(Workspace::fromJson(w.toJson()), w);
    const Collection c{"c1", "w1", "API", false, "notes", 0};
    EXPECT_EQ(Collection::fromJson(c.toJson()), c);
    const Folder f{"f1", "c1", "p1", "Auth", 4};
    EXPECT_EQ(Folder::fromJson(f.toJson()), f);
    EXPECT_EQ(HttpRequest::fromJson(sampleRequest().toJson()), sampleRequest());
    RequestVersion v = sampleVersion();
    // False and an empty body are the values most easily confused with absent ones. They must come
    // back as false and "", while the unchanged sample, read a few lines below, must come back
    // with both still absent.
    v.historyEnabled = false;
    v.body = "";
    EXPECT_EQ(RequestVersion::fromJson(v.toJson()), v);
    EXPECT_EQ(RequestVersion::fromJson(sampleVersion().toJson()), sampleVersion());
    // The outer spaces prove that script code is not trimmed on the way through JSON.
    const Script s{"s1", "r1", ScriptType::postResponse, "  code ", 1};
    EXPECT_EQ(Script::fromJson(s.toJson()), s);
    const Environment e{"e1", "w1", "Prod", false};
    EXPECT_EQ(Environment::fromJson(e.toJson()), e);
    EXPECT_EQ(EnvironmentVariable::fromJson(sampleVariable().toJson()), sampleVariable());
}

TEST(JsonForm, MalformedInput_ThrowsInvalidArgumentNamingTheKey) {
    // Three different failures must give the same exception type: a missing key, an array in place
    // of an object, and a date that cannot be parsed. Callers then need only one catch.
    EXPECT_THROW(Workspace::fromJson(Json::parse(R"({"id":"w","name":"n"})")), std::invalid_argument);
    EXPECT_THROW(Workspace::fromJson(Json::parse(R"([1,2])")), std::invalid_argument);
    EXPECT_THROW(Workspace::fromJson(Json::parse(R"({"id":"w","name":"n","createdAt":"never"})")),
                 std::invalid_argument);
    Json version = sampleVersion().toJson();
    version["method"] = "GET"; // values are not names
    EXPECT_THROW(RequestVersion::fromJson(version), std::invalid_argument);
    Json collection = Collection({"c1", "w1", "API", true, std::nullopt, 3}).toJson();
    // A number inside quotes is refused, not converted, even though "3" would read as a valid sort
    // order.
    collection["sortOrder"] = "3";
    try {
        Collection::fromJson(collection);
        // Reached only when nothing was thrown; without it, accepting the bad record would pass
        // the test unnoticed.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid Collection JSON: \"sortOrder\" is missing or has the wrong type");
    }
}

TEST(TextForm, ListsTypeAndFieldsInOrder) {
    // The expected text starts with "Header._internal", not with the plain type name the other
    // records use.
    EXPECT_EQ(Header({"Accept", "*/*", true}).toString(), "Header._internal(key: Accept, value: */*, enabled: true)");
    EXPECT_EQ(Workspace({"w1", "Home", sampleTime()}).toString(),
              "Workspace(id: w1, name: Home, createdAt: 2024-05-06T07:08:09.123456)");
    EXPECT_EQ(Folder({"f1", "c1", std::nullopt, "Auth", 0}).toString(),
              "Folder(id: f1, collectionId: c1, parentFolderId: null, name: Auth, sortOrder: 0)");
    EXPECT_EQ(Environment({"e1", "w1", "Prod", true}).toString(),
              "Environment(id: e1, workspaceId: w1, name: Prod, isActive: true)");
    // Compares only the start of the text, stopping before the method, so the form in which the
    // method and later fields appear is not fixed here.
    EXPECT_EQ(sampleVersion().toString().rfind("RequestVersion(id: v1id, requestId: r1, versionName: v1, method: ", 0),
              0u);
}

} // namespace
} // namespace vantiro
