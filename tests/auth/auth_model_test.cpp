/*
 * Checks how an authentication setting survives its storage text, and which setting takes effect
 * when a request may inherit from folders and a collection. The storage tests compare settings
 * after a round trip through toStorage and fromStorage, then try an absent column, missing fields
 * and malformed text. The inheritance tests give resolveEffectiveAuth a request setting and a list
 * of scopes, and compare the source, owner and mode that come back. Both tables are parameterized
 * suites, so a new mode or inheritance rule can be covered by adding a row.
 */
#include "auth/model/auth_inheritance.h"
#include "auth/model/auth_setting.h"
#include "support/param_name.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// The grant, client authentication and header prefix differ from the defaults checked in
// MissingFieldsTakeTheirDefaults. A field lost in storage would read back as its default and break
// the equality check.
OAuth2Settings sampleOAuth2() {
    OAuth2Settings o;
    o.grant = OAuth2Grant::authorizationCode;
    o.tokenUrl = "https://id.test/token";
    o.authorizationUrl = "https://id.test/authorize";
    o.clientId = "app";
    o.clientSecret = "{{secret}}";
    o.scope = "read write";
    o.audience = "api";
    o.clientAuth = OAuth2ClientAuth::body;
    o.headerPrefix = "Token";
    // The flag differs between the two rows, so dropping it or fixing it to one value would fail
    // the round trip.
    o.extraParameters = {{"resource", "r1", true}, {"prompt", "login", false}};
    return o;
}

struct StoredFormCase {
    // Becomes part of the test name, so it must be unique in the suite and use characters that
    // GoogleTest accepts.
    std::string name;
    AuthSetting setting;
};

class StoredFormTest : public ::testing::TestWithParam<StoredFormCase> {};

TEST_P(StoredFormTest, ReadsBackEqualThroughTheStorageText) {
    const AuthSetting& setting = GetParam().setting;
    const AuthSetting back = AuthSetting::fromStorage(setting.toStorage());
    EXPECT_EQ(back, setting);
    // Comparing the JSON too would reveal a difference in a stored field that operator== did not
    // look at.
    EXPECT_EQ(back.toJson(), setting.toJson());
}

// Some values are chosen to strain the text form: the Basic password holds a colon and a quote
// that JSON must escape, the Digest password is empty, and the Bearer token is a placeholder that
// must come back unexpanded.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, StoredFormTest,
    ::testing::Values(StoredFormCase{"Inherit", AuthSetting::inherit()}, StoredFormCase{"None", AuthSetting::none()},
                      StoredFormCase{"Bearer", AuthSetting::bearer("{{token}}", "JWT")},
                      StoredFormCase{"Basic", AuthSetting::basic("ann", "p:w\"d")},
                      StoredFormCase{"ApiKeyQuery", AuthSetting::apiKey("api_key", "k", ApiKeyPlacement::query)},
                      StoredFormCase{"Digest", AuthSetting::digest("u", "")},
                      StoredFormCase{"Aws", AuthSetting::awsSigV4("AK", "SK", "eu-west-1", "s3", "ST")},
                      StoredFormCase{"OAuth2", AuthSetting::oauth2Setting(sampleOAuth2())}),
    [](const auto& info) { return info.param.name; });

TEST(AuthSettingForm, StoresOnlyTheChosenModesFields) {
    AuthSetting setting = AuthSetting::bearer("t");
    setting.username = "left over from basic";
    // The exact text also fixes the key order and shows that bearer("t") fills in the prefix
    // "Bearer".
    EXPECT_EQ(setting.toJson().dump(), R"({"mode":"bearer","token":"t","prefix":"Bearer"})");
    EXPECT_EQ(setting, AuthSetting::bearer("t"));
}

// Without a second argument an absent column means inherit; a caller whose default differs passes
// its own.
TEST(AuthSettingForm, AbsentColumnReadsAsTheDefaultGiven) {
    EXPECT_EQ(AuthSetting::fromStorage(std::nullopt).mode, AuthMode::inherit);
    EXPECT_EQ(AuthSetting::fromStorage(std::nullopt, AuthSetting::none()).mode, AuthMode::none);
}

TEST(AuthSettingForm, MissingFieldsTakeTheirDefaults) {
    const AuthSetting setting = AuthSetting::fromStorage(std::string(R"({"mode":"oauth2"})"));
    EXPECT_EQ(setting.oauth2.grant, OAuth2Grant::clientCredentials);
    EXPECT_EQ(setting.oauth2.clientAuth, OAuth2ClientAuth::basicHeader);
    EXPECT_EQ(setting.oauth2.headerPrefix, "Bearer");
}

// Each pair holds a stored text and a fragment of the expected message, so the rest of the wording
// may change without breaking the test.
TEST(AuthSettingForm, BadStoredText_ThrowsNamingTheProblem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "not JSON"},
        {"[]", "not an object"},
        {R"({"mode":"ntlm"})", "Invalid authentication mode: \"ntlm\""},
        {R"({"mode":"bearer","token":5})", "\"token\" is not a text"},
        {R"({"mode":"apikey","in":"cookie"})", "Invalid API key placement"},
        {R"({"mode":"oauth2","extraParameters":{}})", "not a list"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            AuthSetting::fromStorage(text);
            // Reached when fromStorage returns instead of throwing. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << text << ": " << e.what();
        }
    }
}

// Inheritance: each case lists the request's setting, then the enclosing folders (innermost
// first) and the collection, and names where the effective setting must come from.
struct InheritanceCase {
    std::string name;
    AuthSetting request;
    std::vector<AuthScope> scopes;
    AuthSourceKind expectedSource;
    // The id passed in for the winning level: "version" for the request, the folder's id, "c" for
    // the collection, or empty when no level decides.
    std::string expectedOwner;
    // Never inherit in this table: when every level inherits, the resolved mode is none.
    AuthMode expectedMode;
};

AuthScope folder(const std::string& id, AuthSetting auth) {
    return {AuthSourceKind::folder, id, "Folder " + id, std::move(auth)};
}
AuthScope collection(AuthSetting auth) {
    return {AuthSourceKind::collection, "c", "Collection", std::move(auth)};
}

class InheritanceTest : public ::testing::TestWithParam<InheritanceCase> {};

// The id "version" is handed in as the request's own and must come back as ownerId when the
// request's setting wins.
TEST_P(InheritanceTest, TakesTheNearestSettingThatDoesNotInherit) {
    const InheritanceCase& c = GetParam();
    const EffectiveAuth effective = resolveEffectiveAuth(c.request, "version", c.scopes);
    EXPECT_EQ(effective.source, c.expectedSource);
    EXPECT_EQ(effective.ownerId, c.expectedOwner);
    EXPECT_EQ(effective.setting.mode, c.expectedMode);
}

// None is a decision that ends the search, while inherit passes it on. With the request and
// "inner" inheriting, "outer" supplies its bearer and the collection's basic is not reached; with
// "f1" set to none, the collection's bearer is not used.
INSTANTIATE_TEST_SUITE_P(
    Table, InheritanceTest,
    ::testing::Values(
        InheritanceCase{"RequestOwnWins",
                        AuthSetting::basic("u", "p"),
                        {folder("f1", AuthSetting::bearer("t")), collection(AuthSetting::bearer("c"))},
                        AuthSourceKind::request,
                        "version",
                        AuthMode::basic},
        InheritanceCase{"InheritThroughInheritingFolderToOuterBearer",
                        AuthSetting::inherit(),
                        {folder("inner", AuthSetting::inherit()), folder("outer", AuthSetting::bearer("t")),
                         collection(AuthSetting::basic("c", "c"))},
                        AuthSourceKind::folder,
                        "outer",
                        AuthMode::bearer},
        InheritanceCase{"CollectionOnly",
                        AuthSetting::inherit(),
                        {collection(AuthSetting::apiKey("k", "v", ApiKeyPlacement::header))},
                        AuthSourceKind::collection,
                        "c",
                        AuthMode::apiKey},
        InheritanceCase{"FolderNoneStopsInheritance",
                        AuthSetting::inherit(),
                        {folder("f1", AuthSetting::none()), collection(AuthSetting::bearer("c"))},
                        AuthSourceKind::folder,
                        "f1",
                        AuthMode::none},
        InheritanceCase{"RequestNoneStopsInheritance",
                        AuthSetting::none(),
                        {collection(AuthSetting::bearer("c"))},
                        AuthSourceKind::request,
                        "version",
                        AuthMode::none},
        InheritanceCase{"NothingAboveSendsNothing",
                        AuthSetting::inherit(),
                        {folder("f1", AuthSetting::inherit()), collection(AuthSetting::inherit())},
                        AuthSourceKind::nowhere,
                        "",
                        AuthMode::none}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantiro
