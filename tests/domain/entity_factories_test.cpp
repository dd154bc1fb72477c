/*
 * Checks the rules that the entity factories apply when a record is created: which names are
 * trimmed, which input is refused and what the remaining fields start as. A table of calls covers
 * the refusals and compares each exception's message exactly. The tests after it take accepted
 * input and look at the resulting fields. Several also copy a record and change one field, to show
 * that copies are independent and that the field counts in equality.
 */
#include "domain/entities/collection.h"
#include "domain/entities/environment.h"
#include "domain/entities/environment_variable.h"
#include "domain/entities/folder.h"
#include "domain/entities/header.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"
#include "domain/entities/script.h"
#include "domain/entities/uuid.h"
#include "domain/entities/workspace.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace vantiro {
namespace {

// Repeats a whole string and not a single char, so that characters of several bytes, such as an
// emoji, can be repeated too.
std::string repeat(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += unit;
    }
    return out;
}

// Every factory that validates, with the input that must fail and its exact message.
struct RejectCase {
    const char* label;
    // Wraps the factory call so that it runs inside the test's try block, not while the table is
    // being built.
    std::function<void()> call;
    std::string message;
};

class FactoryRejectTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(FactoryRejectTest, ThrowsInvalidArgumentWithExactMessage) {
    try {
        GetParam().call();
        // Without this line a factory that accepted the bad input would pass unnoticed.
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// The workspace limit counts UTF-16 units: 51 emoji are two units each, so 102, and are refused
// although they are just 51 characters. Variable keys are checked as given, without trimming, so "
// host" fails because of its space. The accented letter shows that letters outside ASCII are
// refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, FactoryRejectTest,
    ::testing::Values(
        RejectCase{"WorkspaceBlank", [] { Workspace::create("   "); }, "Workspace name cannot be empty"},
        RejectCase{"Workspace101", [] { Workspace::create(repeat("a", 101)); },
                   "Workspace name must not exceed 100 characters"},
        RejectCase{"Workspace51Emoji", [] { Workspace::create(repeat("\xF0\x9F\x98\x80", 51)); },
                   "Workspace name must not exceed 100 characters"},
        RejectCase{"WorkspaceRenameBlank", [] { Workspace::createDefault().copyWithName("\t"); },
                   "Workspace name cannot be empty"},
        RejectCase{"WorkspaceRenameTooLong", [] { Workspace::create("w").copyWithName(repeat("b", 101)); },
                   "Workspace name must not exceed 100 characters"},
        RejectCase{"Collection", [] { Collection::create("w", " \n "); }, "Collection name cannot be empty"},
        RejectCase{"Folder", [] { Folder::create("c", ""); }, "Folder name cannot be empty"},
        RejectCase{"Header", [] { Header::create("  ", "v", true); }, "Header key cannot be empty"},
        RejectCase{"Request", [] { HttpRequest::create("c", "  "); }, "HTTP request name cannot be empty"},
        RejectCase{"ScriptLineBreakOnly", [] { Script::create("r", ScriptType::test, "\n"); },
                   "Script code cannot be empty"},
        RejectCase{"Environment", [] { Environment::create("w", " "); }, "Environment name cannot be empty"},
        RejectCase{"VariableEmpty", [] { EnvironmentVariable::create("w", ""); }, "Variable key cannot be empty"},
        RejectCase{"VariableBraces", [] { EnvironmentVariable::create("w", "a{b}"); },
                   "Variable key \"a{b}\" must contain only letters, numbers, underscores, hyphens and dots"},
        RejectCase{"VariableDollar", [] { EnvironmentVariable::create("w", "$guid"); },
                   "Variable key \"$guid\" must contain only letters, numbers, underscores, hyphens and dots"},
        RejectCase{"VariableInnerSpace", [] { EnvironmentVariable::create("w", "a b"); },
                   "Variable key \"a b\" must contain only letters, numbers, underscores, hyphens and dots"},
        RejectCase{"VariableOuterSpaceNotTrimmed", [] { EnvironmentVariable::create("w", " host"); },
                   "Variable key \" host\" must contain only letters, numbers, underscores, hyphens and dots"},
        RejectCase{"VariableAccented", [] { EnvironmentVariable::create("w", "a\xC3\xB1o"); },
                   "Variable key \"a\xC3\xB1o\" must contain only letters, numbers, underscores, hyphens and dots"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Workspace, Create_TrimsNameAndAllowsExactlyHundredUnits) {
    const Workspace w = Workspace::create("  My Space  ");
    EXPECT_EQ(w.name, "My Space");
    EXPECT_TRUE(isCanonicalUuid(w.id));
    // The input is 102 characters long but passes, so trimming has to come before the length
    // check.
    EXPECT_EQ(Workspace::create(" " + repeat("x", 100) + " ").name, repeat("x", 100));
    // 100 accented letters take 200 bytes but only 100 UTF-16 units.
    EXPECT_EQ(Workspace::create(repeat("\xC3\xA9", 100)).name, repeat("\xC3\xA9", 100));
    // 50 emoji are exactly 100 UTF-16 units and so just fit. size() counts bytes, four for each
    // emoji, which gives 200.
    EXPECT_EQ(Workspace::create(repeat("\xF0\x9F\x98\x80", 50)).name.size(), 200u);
}

// This factory skips the rule against empty names that create and copyWithName enforce. Two
// defaults still differ by id.
TEST(Workspace, CreateDefault_HasEmptyNameAndFreshId) {
    const Workspace a = Workspace::createDefault();
    const Workspace b = Workspace::createDefault();
    EXPECT_EQ(a.name, "");
    EXPECT_NE(a.id, b.id);
}

// Renaming gives a new record under the same id, which is what lets a repository update find the
// stored row. The new name is trimmed as in create, and the original keeps its own.
TEST(Workspace, CopyWithName_KeepsIdentityAndCreationTime) {
    const Workspace original = Workspace::create("Old");
    const Workspace renamed = original.copyWithName("  New ");
    EXPECT_EQ(renamed.id, original.id);
    EXPECT_EQ(renamed.createdAt, original.createdAt);
    EXPECT_EQ(renamed.name, "New");
    EXPECT_EQ(original.name, "Old");
}

// Collection names have no limit of 100 units as workspace names do; 5000 characters are kept in
// full once the outer spaces are gone.
TEST(Collection, Create_TrimsAnyLengthNameWithDefaults) {
    const std::string longName = repeat("n", 5000);
    const Collection c = Collection::create("ws-1", "  " + longName + "  ");
    EXPECT_EQ(c.name, longName);
    EXPECT_EQ(c.workspaceId, "ws-1");
    EXPECT_FALSE(c.historyEnabled);
    EXPECT_EQ(c.markdown, std::nullopt);
    EXPECT_EQ(c.sortOrder, 0);
}

TEST(Folder, Create_KeepsOptionalParent) {
    // Leaving out the parent gives nullopt, which marks a folder at the top of its collection.
    EXPECT_EQ(Folder::create("c", " Auth ").parentFolderId, std::nullopt);
    const Folder nested = Folder::create("c", "Inner", "parent-1");
    EXPECT_EQ(nested.parentFolderId, "parent-1");
    EXPECT_EQ(nested.name, "Inner");
    EXPECT_EQ(nested.sortOrder, 0);
}

// Spaces around a key are dropped, but a value is kept exactly as typed and may be empty. A blank
// key is refused.
TEST(Header, Create_TrimsKeyButNotValue) {
    const Header h = Header::create("  Accept  ", "  text/html  ", false);
    EXPECT_EQ(h.key, "Accept");
    EXPECT_EQ(h.value, "  text/html  ");
    EXPECT_FALSE(h.enabled);
    EXPECT_EQ(Header::create("X-Empty", "", true).value, "");
}

// History is a plain false here, while a version created below leaves it unset.
TEST(HttpRequest, Create_TrimsNameWithEmptyDefaults) {
    const HttpRequest r = HttpRequest::create("col", "  List users ");
    EXPECT_EQ(r.name, "List users");
    EXPECT_EQ(r.collectionId, "col");
    EXPECT_TRUE(r.headers.empty());
    EXPECT_EQ(r.sortOrder, 0);
    EXPECT_EQ(r.folderId, std::nullopt);
    EXPECT_FALSE(r.historyEnabled);
}

TEST(HttpRequest, HeaderOrder_IsPartOfEquality) {
    HttpRequest a = HttpRequest::create("c", "r");
    a.headers = {Header::create("A", "1"), Header::create("B", "2")};
    HttpRequest b = a;
    EXPECT_EQ(a, b);
    // The same two headers with their ids, just swapped, so order is the one thing that can make
    // the records differ.
    b.headers = {a.headers[1], a.headers[0]};
    EXPECT_NE(a, b);
}

TEST(RequestVersion, Create_DefaultsToV1WithoutRedirects) {
    const RequestVersion v = RequestVersion::create("req", HttpMethod::post, "{{host}}/x", "{}", BodyType::json);
    EXPECT_EQ(v.versionName, "v1");
    EXPECT_FALSE(v.followRedirects);
    // Unset is different from false: the version states no choice of its own about history.
    EXPECT_EQ(v.historyEnabled, std::nullopt);
    EXPECT_EQ(v.markdown, std::nullopt);
    EXPECT_EQ(v.url, "{{host}}/x");
    // The last argument turns redirects on. The empty URL in the same call shows that create does
    // not require one.
    EXPECT_TRUE(RequestVersion::create("req", HttpMethod::get, "", std::nullopt, BodyType::none, true).followRedirects);
}

// Changes are made by copying the record and assigning a field. Assigning nullopt removes the
// body, while a copy whose URL alone changed keeps "payload".
TEST(RequestVersion, CopyClearingBody_HasNoBodyWhileUntouchedCopyKeepsIt) {
    const RequestVersion v = RequestVersion::create("req", HttpMethod::post, "u", "payload", BodyType::json);
    RequestVersion cleared = v;
    cleared.body = std::nullopt;
    RequestVersion moved = v;
    moved.url = "other";
    EXPECT_EQ(cleared.body, std::nullopt);
    EXPECT_EQ(moved.body, "payload");
    EXPECT_NE(cleared, v);
}

// Code made of nothing but a line break is refused, yet accepted code is not trimmed: its leading
// blank lines, indentation and final line break all stay.
TEST(Script, Create_KeepsCodeExactly) {
    const Script s = Script::create("req", ScriptType::preRequest, "\n\n  pm.test();\n");
    EXPECT_EQ(s.code, "\n\n  pm.test();\n");
    EXPECT_EQ(s.sortOrder, 0);
}

// A new environment is never active by itself; activating it is a separate step.
TEST(Environment, Create_TrimsAndStartsInactive) {
    const Environment e = Environment::create("ws", "  Production ");
    EXPECT_EQ(e.name, "Production");
    EXPECT_FALSE(e.isActive);
}

TEST(EnvironmentVariable, Create_AcceptsLettersDigitsUnderscore) {
    const EnvironmentVariable v = EnvironmentVariable::create("ws", "API_key_2");
    EXPECT_EQ(v.key, "API_key_2");
    EXPECT_TRUE(v.values.empty());
    EXPECT_EQ(v.sortOrder, 0);
}

TEST(Equality, SeparatelyBuiltRecordsWithEqualFields_AreEqual) {
    const Workspace w = Workspace::create("Same");
    // Built field by field because create would give a new id. Equality therefore compares
    // contents, not which object it is.
    const Workspace copy{w.id, w.name, w.createdAt};
    EXPECT_EQ(w, copy);
    EXPECT_NE(w, Workspace::create("Same")); // new id and time
    EnvironmentVariable a = EnvironmentVariable::create("ws", "k");
    EnvironmentVariable b = a;
    // The two variables share id and key, so the added value alone must make them unequal.
    b.values.push_back(EnvironmentVariableValue::create(a.id, "env"));
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vantiro
