/*
 * Checks how Bruno collections, in the .bru and the YAML layout, are turned into ParsedData. Most
 * BrunoParserTest cases write a small tree into a temporary directory, parse it, and compare
 * names, folder links, settings and issues; the BrunoYamlParserTest cases hand text straight to
 * the static YAML functions. A rule runs through both: a problem in one file or body becomes an
 * entry in the issue list while the rest is still imported, whereas the direct YAML functions
 * throw on text of the wrong shape. Folders form a flat list in which parentIndex points back to
 * the parent's position, so the order of that list matters.
 */
#include "imports/core/import_parse_exception.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace vantiro {
namespace {

using testing::TempDir;
using testing::testData;

// Reduces requests to their names in list order, so one comparison checks count, order and
// identity.
std::vector<std::string> requestNames(const std::vector<ParsedRequest>& requests) {
    std::vector<std::string> names;
    for (const ParsedRequest& request : requests) {
        names.push_back(request.name);
    }
    return names;
}

TEST(BrunoParserTest, CanParse_OnlyBrunoSources) {
    const BrunoParser parser;
    EXPECT_TRUE(parser.canParse(ImportSource::brunoLegacy));
    EXPECT_TRUE(parser.canParse(ImportSource::brunoV3));
    EXPECT_FALSE(parser.canParse(ImportSource::postmanV21));
}

// Folders are compared by position, because parentIndex refers to a place in this same list.
TEST(BrunoParserTest, Collection_ReadsNameFoldersRootRequestsAndEnvironments) {
    const ParsedData data = BrunoParser().parse(testData("bruno/shop-bru"));
    EXPECT_EQ(data.name, "Shop") << "the meta name of collection.bru wins over bruno.json";
    EXPECT_TRUE(data.issues.empty());
    // Every directory holding a request is a folder, named by its folder file or else by itself (misc/);
    // node_modules is skipped.
    EXPECT_EQ(requestNames(data.requests), (std::vector<std::string>{"First", "Second", "Third"}));
    // The two leading spaces are the block's own indentation: a .bru body is kept as written and
    // not unindented.
    EXPECT_EQ(data.requests[0].body, "  {\"a\": 1}");
    EXPECT_EQ(data.requests[0].bodyType, "json");
    EXPECT_EQ(data.requests[1].method, "PUT");

    ASSERT_EQ(data.folders.size(), 3U);
    EXPECT_EQ(data.folders[0].name, "misc");
    EXPECT_FALSE(data.folders[0].parentName.has_value());
    EXPECT_EQ(requestNames(data.folders[0].requests), (std::vector<std::string>{"Loose"}));
    EXPECT_EQ(data.folders[1].name, "Users");
    EXPECT_FALSE(data.folders[1].parentIndex.has_value());
    EXPECT_EQ(requestNames(data.folders[1].requests), (std::vector<std::string>{"List users"}));
    EXPECT_EQ(data.folders[2].name, "Admin");
    EXPECT_EQ(data.folders[2].parentName, "Users");
    // Index 1 is "Users" in data.folders. The index identifies the parent even if several folders
    // share a name, which parentName alone could not do.
    EXPECT_EQ(data.folders[2].parentIndex, 1U);

    ASSERT_EQ(data.environments.size(), 3U);
    EXPECT_EQ(data.environments[0].name, "dev");
    EXPECT_EQ(data.environments[0].variables[1], (ParsedVariable{"token", "abc", true, true}));
    EXPECT_EQ(data.environments[1].name, "prod");
    EXPECT_EQ(data.environments[1].variables[1], (ParsedVariable{"token", "xyz", true, true}));
    EXPECT_EQ(data.environments[2].name, "nested");
}

// Both files can be read but neither states a name. That is no failure, and the fallback name is
// used.
TEST(BrunoParserTest, Collection_WithoutAnyName_IsUntitled) {
    TempDir dir;
    dir.write("bruno.json", "{\"version\": \"1\"}");
    dir.write("collection.bru", "docs {\n  hello\n}\n");
    EXPECT_EQ(BrunoParser().parse(dir.path().string()).name, "Untitled");
}

TEST(BrunoParserTest, BrokenNameFiles_BecomeWarningsAndUntitled) {
    TempDir dir;
    dir.write("bruno.json", "[1]");
    dir.write("collection.bru", "meta [\n  x\n]\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    EXPECT_EQ(data.name, "Untitled");
    ASSERT_EQ(data.issues.size(), 2U);
    EXPECT_EQ(data.issues[0].severity, ImportIssueSeverity::warning);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with". The rest of the message comes from the underlying error and is left open.
    EXPECT_EQ(data.issues[0].message.rfind("Failed to read bruno.json: ", 0), 0U);
    EXPECT_EQ(data.issues[1].message.rfind("Failed to read collection.bru: ", 0), 0U);
}

// users/ holds no request of its own, only admin/. If it were dropped, Admin would have no parent
// to point to; it is therefore delivered with an empty request list, ahead of its child.
TEST(BrunoParserTest, FolderHoldingOnlyFolders_IsDeliveredSoTheTreeStaysWhole) {
    TempDir dir;
    dir.write("opencollection.yml", "info:\n  name: Y\n");
    dir.write("users/folder.yml", "info:\n  name: Users\n  type: folder\n");
    dir.write("users/admin/folder.yml", "info:\n  name: Admin\n");
    dir.write("users/admin/purge.yml", "info:\n  name: Purge\nhttp:\n  method: delete\n  url: /users\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    EXPECT_EQ(data.name, "Y");
    ASSERT_EQ(data.folders.size(), 2U);
    EXPECT_EQ(data.folders[0].name, "Users");
    EXPECT_TRUE(data.folders[0].requests.empty());
    EXPECT_FALSE(data.folders[0].parentIndex.has_value());
    EXPECT_EQ(data.folders[1].name, "Admin");
    EXPECT_EQ(data.folders[1].parentName, "Users");
    EXPECT_EQ(data.folders[1].parentIndex, 0U);
}

// Folder files give their place with "seq" (bru and YAML alike); folders without one, or with one that is not
// a whole number, follow in directory order.
TEST(BrunoParserTest, FolderSequence_OrdersSiblingsAndTheRestFollowInDirectoryOrder) {
    TempDir dir;
    dir.write("bruno.json", "{}");
    const std::map<std::string, std::string> folderFiles = {
        {"a/folder.bru", "meta {\n  name: A\n  seq: 3\n}\n"},
        {"b/folder.yml", "info:\n  name: B\n  seq: 1\n"},
        {"c/folder.bru", "meta {\n  name: C\n}\n"},
        {"d/folder.bru", "meta {\n  name: D\n  seq: soon\n}\n"},
        {"e/folder.yml", "info:\n  name: E\n  seq: 2\n"},
        {"e/inner/folder.bru", "meta {\n  name: Inner\n  seq: 9\n}\n"}};
    for (const auto& [path, text] : folderFiles) {
        dir.write(path, text);
        // Puts a request beside each folder file, so that each of these directories counts as a
        // folder. For "e/inner/folder.bru" the parent path is "e/inner".
        dir.write(std::filesystem::path(path).parent_path().string() + "/r.bru", "meta {\n  name: R\n}\n");
    }
    const ParsedData data = BrunoParser().parse(dir.path().string());
    std::map<std::string, int> order;
    for (const ParsedFolder& folder : data.folders) {
        order[folder.name] = folder.sortOrder;
    }
    // sortOrder is a rank among siblings from 0, not the number in the file. At the top level seq
    // 1, 2 and 3 give B, E and A the ranks 0, 1 and 2; C has no seq and D has "soon", so they
    // follow as 3 and 4. Inner has seq 9 but no siblings, so its rank is 0.
    EXPECT_EQ(order, (std::map<std::string, int>{{"B", 0}, {"E", 1}, {"A", 2}, {"C", 3}, {"D", 4}, {"Inner", 0}}));
}

// The two files are not merged. folder.yml comes after folder.bru and replaces what that file
// said, so the name "FromBru" is lost even though the YAML file gives none.
TEST(BrunoParserTest, BothFolderFiles_TheLaterListedDecidesEvenWithoutAName) {
    TempDir dir;
    dir.write("bruno.json", "{}");
    dir.write("d/folder.bru", "meta {\n  name: FromBru\n}\n");
    dir.write("d/folder.yml", "info:\n  type: folder\n");
    dir.write("d/r.bru", "meta {\n  name: R\n}\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].name, "d") << "no name from the deciding file: the directory's own name";
    EXPECT_EQ(requestNames(data.folders[0].requests), (std::vector<std::string>{"R"}));
}

// Each broken file fails at a different stage: YAML syntax, a list where a mapping is needed,
// nesting depth, text encoding, an environment and a folder file. None of them may stop the files
// after it.
TEST(BrunoParserTest, BrokenFiles_BecomeErrorIssuesAndOtherFilesAreStillRead) {
    TempDir dir;
    dir.write("bruno.json", "{\"name\": \"C\"}");
    const auto badYaml = dir.write("bad.yml", "info: [unclosed\n");
    const auto notMapping = dir.write("list.yml", "- a\n- b\n");
    // A million open brackets would drive a recursive reader far down the stack, so depth has to
    // be limited before that. The text is 2,000,004 bytes, just under the 2 MiB limit for YAML
    // files (2,097,152), so it is the depth check that answers and not the size check.
    const auto deep = dir.write("deep.yml", "a: " + std::string(1000000, '[') + std::string(1000000, ']') + "\n");
    // The bytes FF and FE cannot occur in UTF-8, so the file is refused as a whole and not
    // imported with a damaged name.
    const auto binary = dir.write("binary.bru", std::string("meta {\n  name: \xFF\xFE\n}\n"));
    // The braces in this body never balance, yet the request is still imported and adds no issue.
    dir.write("unbalanced.bru", "meta {\n  name: Unbalanced\n}\nbody:json {\n  {{{{\n");
    dir.write("good.bru", "meta {\n  name: Good\n}\n");
    const auto badEnvironment = dir.write("environments/broken.yml", "variables: [\n");
    // Folder file errors are reported by file name alone, without the path that request and
    // environment errors carry.
    dir.write("d/folder.bru", "meta [\n  x\n]\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());

    std::vector<std::string> names = requestNames(data.requests);
    // Sorted so that the check does not depend on the order in which the files were read.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Good", "Unbalanced"}));
    // Requires severity error as well as the prefix, so a warning with the same text would not
    // count.
    const auto hasError = [&data](const std::string& prefix) {
        return std::any_of(data.issues.begin(), data.issues.end(), [&prefix](const ImportIssue& issue) {
            return issue.severity == ImportIssueSeverity::error && issue.message.rfind(prefix, 0) == 0;
        });
    };
    EXPECT_TRUE(hasError("Failed to parse " + badYaml.string() + ": "));
    EXPECT_TRUE(hasError("Failed to parse " + notMapping.string() + ": Type error"));
    EXPECT_TRUE(hasError("Failed to parse " + deep.string() + ": YAML is nested deeper than 100 levels"));
    EXPECT_TRUE(hasError("Failed to parse " + binary.string() + ": File is not valid UTF-8 text"));
    EXPECT_TRUE(hasError("Failed to parse environment " + badEnvironment.string() + ": "));
    EXPECT_TRUE(hasError("Failed to parse folder.bru: "));
    // Six broken files, six issues: each is reported once, and good.bru and unbalanced.bru add
    // none.
    EXPECT_EQ(data.issues.size(), 6U);
}

// WebSocket and GraphQL-only requests have no HTTP method and URL; they are skipped with a warning that
// names each file, instead of arriving as empty GET requests. A directory holding only such files
// makes no folder.
TEST(BrunoParserTest, RequestsOfOtherKinds_SkippedWithAWarningEach) {
    TempDir dir;
    dir.write("opencollection.yml", "info:\n  name: Kinds\n");
    dir.write("rest/list.yml", "info:\n  name: List\n  type: http\nhttp:\n  method: GET\n  url: /items\n");
    dir.write("rest/query.yml", "info:\n  name: Query\n  type: graphql\ngraphql:\n  url: /gql\n");
    const auto socket = dir.write("sockets/ping.bru", "meta {\n  name: Ping\n  type: ws\n}\n\nws {\n  url: /ws\n}\n");
    // Has neither a type nor an http section, so the message can only say that it is not an HTTP
    // request; for ping.bru the declared kind, ws, is named.
    const auto bare = dir.write("sockets/bare.yml", "info:\n  name: Bare\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    // sockets/ held two files but no importable request, so only rest/ is left.
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].name, "rest");
    // A GraphQL request has a section of its own and is imported (see GraphqlYamlRequest_...).
    EXPECT_EQ(requestNames(data.folders[0].requests), (std::vector<std::string>{"List", "Query"}));
    std::vector<std::string> messages;
    for (const ImportIssue& issue : data.issues) {
        // Skipping is a warning, not an error: the files were understood but have no counterpart
        // to import into.
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning);
        messages.push_back(issue.message);
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Skipped " + bare.string() + ": request \"Bare\" is not an HTTP request, which cannot be imported",
                  "Skipped " + socket.string() + ": request \"Ping\" is a ws request, which cannot be imported"}));
}

// Folder and collection files carry their own settings; a request of "inherit" keeps inheriting, so the
// nearest folder that sets one (else the collection) decides at send time.
TEST(BrunoParserTest, FolderAndCollectionFiles_KeepTheirAuthenticationAndRequestsInherit) {
    TempDir dir;
    dir.write("bruno.json", "{\"name\": \"C\"}");
    dir.write("collection.bru", "auth {\n  mode: bearer\n}\n\nauth:bearer {\n  token: {{token}}\n}\n");
    // Shared by four requests at different depths, so any difference in their results could come
    // only from where they lie.
    const std::string inherit = "get {\n  url: /x\n  auth: inherit\n}\n";
    dir.write("root.bru", "meta {\n  name: Root\n}\n" + inherit);
    dir.write("admin/folder.bru", "meta {\n  name: Admin\n}\nauth {\n  mode: basic\n}\nauth:basic {\n  username: a\n"
                                  "  password: b\n}\n");
    dir.write("admin/deep/inner.bru", "meta {\n  name: Inner\n}\n" + inherit);
    dir.write("admin/own.bru", "meta {\n  name: Own\n}\nget {\n  url: /x\n  auth: bearer\n}\nauth:bearer {\n"
                               "  token: mine\n}\n");
    dir.write("open/folder.bru", "meta {\n  name: Open\n}\nauth {\n  mode: none\n}\n");
    dir.write("open/public.bru", "meta {\n  name: Public\n}\n" + inherit);
    dir.write("plain/folder.bru", "meta {\n  name: Plain\n}\nauth {\n  mode: inherit\n}\n");
    dir.write("plain/more.bru", "meta {\n  name: More\n}\n" + inherit);
    const ParsedData data = BrunoParser().parse(dir.path().string());
    EXPECT_TRUE(data.issues.empty());
    // The placeholder stays unresolved, because variables are filled in when a request is sent and
    // not during import.
    EXPECT_EQ(data.auth, AuthSetting::bearer("{{token}}"));
    std::map<std::string, std::optional<AuthSetting>> requestAuth;
    std::map<std::string, std::optional<AuthSetting>> folderAuth;
    for (const ParsedRequest& request : data.requests) {
        requestAuth[request.name] = request.auth;
        // Authentication must travel in the auth setting alone. An Authorization header added here
        // as well would stay on the request and bypass inheritance.
        EXPECT_TRUE(request.headers.empty()) << request.name;
    }
    for (const ParsedFolder& folder : data.folders) {
        folderAuth[folder.name] = folder.auth;
        for (const ParsedRequest& request : folder.requests) {
            requestAuth[request.name] = request.auth;
            EXPECT_TRUE(request.headers.empty()) << request.name;
        }
    }
    EXPECT_EQ(folderAuth["Admin"], AuthSetting::basic("a", "b"));
    // deep/ has no folder file, so its setting is absent. That is kept apart from "Plain", whose
    // file says inherit, and from "Open", whose "none" is a real choice that ends the search
    // upwards.
    EXPECT_EQ(folderAuth["deep"], std::nullopt);
    EXPECT_EQ(folderAuth["Open"], AuthSetting::none());
    EXPECT_EQ(folderAuth["Plain"], AuthSetting::inherit());
    // Each of the four keeps "inherit", even Inner and Public, whose surrounding folders set
    // something. Copying the folder's setting into the request would freeze it, and a later change
    // to the folder would no longer reach it.
    for (const char* name : {"Root", "Inner", "Public", "More"}) {
        EXPECT_EQ(requestAuth[name], AuthSetting::inherit()) << name;
    }
    // A request with its own setting keeps it, whatever the folder around it says.
    EXPECT_EQ(requestAuth["Own"], AuthSetting::bearer("mine"));
}

// The scripts of folder and collection files stay with their folder and the collection, in both layouts; the
// requests inside keep only their own.
struct ScopeScriptsLayout {
    // Becomes the last part of the generated test name, so it must be unique in the suite and made
    // of letters, digits or underscores.
    const char* name;
    // Relative path and content of each file to write; together they must describe the same tree
    // in every layout, since one test body checks them all.
    std::vector<std::pair<std::string, std::string>> files;
};

// Holds no state of its own; it exists so that the test body runs once per layout.
class BrunoScopeScriptsTest : public ::testing::TestWithParam<ScopeScriptsLayout> {};

// Block files keep a script's indentation, YAML files do not; the comparison leaves it out.
std::vector<ParsedScript> unindented(std::vector<ParsedScript> scripts) {
    for (ParsedScript& script : scripts) {
        // Removes only the spaces before the first line, which is enough for the one-line scripts
        // used here. If the code is empty or all spaces, the search yields npos and erase clears
        // the string.
        script.code.erase(0, script.code.find_first_not_of(' '));
    }
    return scripts;
}

TEST_P(BrunoScopeScriptsTest, FolderAndCollectionScriptsStayWithTheirOwners) {
    TempDir dir;
    for (const auto& [path, content] : GetParam().files) {
        dir.write(path, content);
    }
    const ParsedData data = BrunoParser().parse(dir.path().string());
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(data.issues.empty()) << data.issues.front().message;
    EXPECT_EQ(unindented(data.scripts), (std::vector<ParsedScript>{{"pre-request", "c1()"}, {"test", "c2()"}}));
    ASSERT_EQ(data.folders.size(), 2U);
    EXPECT_EQ(data.folders[0].name, "Outer");
    EXPECT_EQ(unindented(data.folders[0].scripts), (std::vector<ParsedScript>{{"post-response", "o1()"}}));
    EXPECT_EQ(data.folders[1].name, "Inner");
    // Outer has a script, but Inner shows none of it: scripts are not copied down to subfolders,
    // just as the request below holds only its own.
    EXPECT_TRUE(data.folders[1].scripts.empty());
    ASSERT_EQ(data.folders[1].requests.size(), 1U);
    EXPECT_EQ(unindented(data.folders[1].requests[0].scripts), (std::vector<ParsedScript>{{"test", "r()"}}));
}

// Both layouts describe the same collection in their own words. The blocks script:pre-request,
// script:post-response and tests correspond to the YAML types before-request, after-response and
// tests, and the results must be pre-request, post-response and test. A new layout needs the same
// names and scripts, or the shared expectations fail.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BrunoScopeScriptsTest,
    ::testing::Values(
        ScopeScriptsLayout{"Bru",
                           {{"bruno.json", "{\"name\": \"C\"}"},
                            {"collection.bru", "script:pre-request {\n  c1()\n}\n\ntests {\n  c2()\n}\n"},
                            {"outer/folder.bru", "meta {\n  name: Outer\n}\n\nscript:post-response {\n  o1()\n}\n"},
                            {"outer/inner/folder.bru", "meta {\n  name: Inner\n}\n"},
                            {"outer/inner/r.bru", "meta {\n  name: R\n}\nget {\n  url: /r\n}\ntests {\n  r()\n}\n"}}},
        ScopeScriptsLayout{
            "Yaml",
            {{"opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: C\nrequest:\n  scripts:\n"
                                    "    - type: before-request\n      code: c1()\n    - type: tests\n      code: c2()\n"},
             {"outer/folder.yml", "info:\n  name: Outer\n  type: folder\nruntime:\n  scripts:\n"
                                  "    - type: after-response\n      code: o1()\n"},
             {"outer/inner/folder.yml", "info:\n  name: Inner\n  type: folder\n"},
             {"outer/inner/r.yml", "info:\n  name: R\nhttp:\n  method: get\n  url: /r\nruntime:\n  scripts:\n"
                                   "    - type: tests\n      code: r()\n"}}}),
    [](const ::testing::TestParamInfo<ScopeScriptsLayout>& info) { return std::string(info.param.name); });

// a/back leads up to the root, which would make the walk endless, and again leads to a/, which
// would import R twice. Recognising a directory by its real location rather than by its path
// settles both, so one folder with one request is left.
TEST(BrunoParserTest, SymbolicLinkCycle_EachDirectoryWalkedOnce) {
    TempDir dir;
    dir.write("bruno.json", "{\"name\": \"Loop\"}");
    dir.write("a/r.bru", "meta {\n  name: R\n}\n");
    std::filesystem::create_directory_symlink(dir.path(), dir.path() / "a" / "back");
    std::filesystem::create_directory_symlink(dir.path() / "a", dir.path() / "again");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(requestNames(data.folders[0].requests), (std::vector<std::string>{"R"}));
}

TEST(BrunoParserTest, SymbolicLinks_FollowedOnlyInsideTheCollection) {
    TempDir dir;
    const auto collection = dir.path() / "collection";
    dir.write("collection/bruno.json", "{\"name\": \"C\"}");
    dir.write("collection/inner/r.bru", "meta {\n  name: Inner\n}\n");
    dir.write("outside/secret.bru", "meta {\n  name: Secret\n}\n");
    dir.write("outside/environments/prod.bru", "vars {\n  token: t\n}\n");
    dir.write("outside-name.bru", "meta {\n  name: Outside\n}\n");
    // A relative target is resolved from the directory holding the link, so "../outside" is the
    // sibling of collection/.
    std::filesystem::create_directory_symlink("../outside", collection / "linked-dir");
    std::filesystem::create_symlink("../outside-name.bru", collection / "linked-file.bru");
    // The environments directory is checked like any other: linked from outside, it must yield no
    // environments.
    std::filesystem::create_directory_symlink("../outside/environments", collection / "environments");
    std::filesystem::create_directory_symlink("inner", collection / "inner-again");
    // Unlike directories, files are not reduced to one visit: the same request is read through
    // this link and again in inner/, so "Inner" appears both at the root and in the folder.
    std::filesystem::create_symlink("inner/r.bru", collection / "r-again.bru");
    std::filesystem::create_symlink("../outside-name.bru", collection / "collection.bru");
    const ParsedData data = BrunoParser().parse(collection.string());

    // collection.bru would win over bruno.json, but here it is a link to the outside and is passed
    // over. Otherwise the name would be "Outside".
    EXPECT_EQ(data.name, "C");
    // The link to a file inside is followed; the directory link inside leads to a directory already walked.
    EXPECT_EQ(requestNames(data.requests), (std::vector<std::string>{"Inner"}));
    ASSERT_EQ(data.folders.size(), 1U);
    EXPECT_EQ(data.folders[0].name, "inner");
    EXPECT_EQ(requestNames(data.folders[0].requests), (std::vector<std::string>{"Inner"}));
    EXPECT_TRUE(data.environments.empty());
    std::vector<std::string> skipped;
    for (const ImportIssue& issue : data.issues) {
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning) << issue.message;
        skipped.push_back(issue.message);
    }
    std::sort(skipped.begin(), skipped.end());
    const std::string suffix = ": it links to a place outside the collection directory";
    // One warning for each refused link, with the path of the link inside the collection and not
    // its target. Nothing is reported for the files behind linked-dir, because it is never
    // entered. The links that stay inside give no warning either.
    EXPECT_EQ(skipped, (std::vector<std::string>{"Skipped " + (collection / "collection.bru").string() + suffix,
                                                 "Skipped " + (collection / "environments").string() + suffix,
                                                 "Skipped " + (collection / "linked-dir").string() + suffix,
                                                 "Skipped " + (collection / "linked-file.bru").string() + suffix}));
}

// In UTF-8 the byte C3 must be followed by a continuation byte, and 28, an opening parenthesis, is
// none. So C3 alone is replaced by U+FFFD, written EF BF BD, and the parenthesis stays. The file
// itself is still found and read under its raw name.
TEST(BrunoParserTest, FileNamesThatAreNotUtf8_AreRepairedInNamesAndMessages) {
    TempDir dir;
    dir.write("bruno.json", "{\"name\": \"C\"}");
    dir.write("environments/\xC3\x28.bru", "vars {\n  k: v\n}\n");
    const auto broken = dir.write("bad\xFF.yml", "info: [\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    ASSERT_EQ(data.environments.size(), 1U);
    EXPECT_EQ(data.environments[0].name, "\xEF\xBF\xBD(");
    ASSERT_EQ(data.issues.size(), 1U);
    // The expected path is put together by hand, since broken.string() still contains the raw byte
    // and would not match the repaired message.
    EXPECT_EQ(data.issues[0].message.rfind("Failed to parse " + dir.path().string() + "/bad\xEF\xBF\xBD.yml: ", 0), 0U)
        << data.issues[0].message;
    // Makes sure the path really held the raw byte, so the repair above was needed.
    EXPECT_NE(broken.string().find('\xFF'), std::string::npos);
}

TEST(BrunoParserTest, YamlFilesOverTheirOwnLimit_AreRefusedWithTheLimitInTheMessage) {
    TempDir dir;
    dir.write("bruno.json", "{\"name\": \"C\"}");
    // The run of x alone is as long as the limit, so the lines around it push the file over. The
    // content is otherwise valid YAML, which leaves size as the only ground for refusal.
    const auto big =
        dir.write("big.yml", "info:\n  name: Big\ndocs: " + std::string(BrunoYamlParser::kMaxContentBytes, 'x') + "\n");
    const ParsedData data = BrunoParser().parse(dir.path().string());
    EXPECT_TRUE(data.requests.empty());
    ASSERT_EQ(data.issues.size(), 1U);
    // The message gives the real file size beside the limit.
    EXPECT_EQ(data.issues[0].message, "Failed to parse " + big.string() + ": File is too large to import (" +
                                          std::to_string(std::filesystem::file_size(big)) +
                                          " bytes; the limit for YAML files is 2 MiB)");
    // The limit also holds for text passed in directly. One byte over is enough, and blanks
    // suffice because the length alone decides.
    EXPECT_THROW(BrunoYamlParser::parseRequest(std::string(BrunoYamlParser::kMaxContentBytes + 1, ' ')),
                 std::runtime_error);
}

// A path to one file is accepted as well, and the collection then takes the request's name. A
// broken single file still returns data, with one issue and the fallback name. Only a path that
// does not exist is thrown, since there is nothing to return.
TEST(BrunoParserTest, SingleFileAndMissingPath) {
    TempDir dir;
    const auto file = dir.write("one.bru", "meta {\n  name: One\n}\n");
    const ParsedData single = BrunoParser().parse(file.string());
    EXPECT_EQ(single.name, "One");
    EXPECT_EQ(single.requests.size(), 1U);
    const ParsedData broken = BrunoParser().parse(dir.write("x.yml", "[").string());
    EXPECT_EQ(broken.name, "Untitled");
    ASSERT_EQ(broken.issues.size(), 1U);
    EXPECT_EQ(broken.issues[0].message.rfind("Failed to parse file: ", 0), 0U);
    // Written as try and catch because the message and the path member are checked too. FAIL() is
    // reached only if the call returns normally.
    try {
        BrunoParser().parse((dir.path() / "missing").string());
        FAIL() << "no exception";
    } catch (const ImportParseException& e) {
        EXPECT_EQ(e.message(), "Path does not exist: " + (dir.path() / "missing").string());
        EXPECT_FALSE(e.path().has_value());
    }
}

// Scalars are converted while reading: seq 2.9 is cut to 2, the method is put in upper case, and
// the header value 1 becomes the text "1".
TEST(BrunoYamlParserTest, ParseRequest_ReadsEveryMember) {
    const ParsedRequest request = BrunoYamlParser::parseRequest(
        "info:\n  name: Create\n  seq: 2.9\nhttp:\n  method: post\n  url: \"{{h}}/b\"\n  headers:\n"
        "    - name: A\n      value: 1\n    - name: B\n      value: x\n      disabled: true\n"
        "    - plain\n  body:\n    type: json\n    data: |-\n      {\"a\": 1}\nruntime:\n  scripts:\n"
        "    - type: tests\n      code: test()\n    - type: before-request\n      code: a()\n"
        "    - type: after-response\n      code: b()\n    - type: Custom\n      code: c()\n");
    EXPECT_EQ(request.name, "Create");
    EXPECT_EQ(request.sortOrder, 2);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "{{h}}/b");
    // The list item "plain" is not a mapping, so it becomes an empty, enabled header instead of
    // being dropped or failing the request.
    const std::vector<ParsedHeader> headers = {{"A", "1", true}, {"B", "x", false}, {"", "", true}};
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(request.bodyType, "json");
    // The "|-" style strips the final newline, so the body ends at the closing brace.
    EXPECT_EQ(request.body, "{\"a\": 1}");
    // Scripts keep the order of the file. Known types are renamed to the common terms, and an
    // unknown one such as "Custom" passes through unchanged.
    const std::vector<ParsedScript> scripts = {
        {"test", "test()"}, {"pre-request", "a()"}, {"post-response", "b()"}, {"Custom", "c()"}};
    EXPECT_EQ(request.scripts, scripts);
}

// Form fields become one "name: value" line each, joined by a newline with none at the end. The
// file reference @file(a.jpg) is kept as text.
TEST(BrunoYamlParserTest, ParseRequest_FormFieldListBecomesNameValueLines) {
    const ParsedRequest request = BrunoYamlParser::parseRequest(
        "http:\n  body:\n    type: multipart-form\n    data:\n      - name: file\n        value: \"@file(a.jpg)\"\n"
        "      - name: note\n        value: hi\n");
    EXPECT_EQ(request.bodyType, "multipart-form");
    EXPECT_EQ(request.body, "file: @file(a.jpg)\nnote: hi");
}

// A body that cannot be read costs the request only its body, with a warning naming the request.
TEST(BrunoYamlParserTest, ParseRequest_UnreadableBodyLeftOutWithAWarning) {
    // Here data is a mapping, which is neither text nor a list of fields.
    std::vector<ImportIssue> issues;
    const ParsedRequest request = BrunoYamlParser::parseRequest(
        "info:\n  name: Odd\nhttp:\n  method: post\n  url: /odd\n  body:\n    type: json\n    data:\n      a: 1\n",
        &issues);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "/odd");
    EXPECT_FALSE(request.body.has_value());
    // The type goes together with the body, so no request claims to be json while carrying
    // nothing.
    EXPECT_FALSE(request.bodyType.has_value());
    ASSERT_EQ(issues.size(), 1U);
    EXPECT_EQ(issues[0].message.rfind("The body of request \"Odd\" could not be read; the request was imported without "
                                      "a body (Type error: ",
                                      0),
              0U)
        << issues[0].message;
}

// The quoted "true" is a string in YAML and not a boolean, so the header stays enabled. Missing
// members get defaults: the name "Untitled", the method GET and an empty URL, whereas a missing
// body stays absent.
TEST(BrunoYamlParserTest, ParseRequest_DefaultsAndQuotedTrueIsNotDisabled) {
    const ParsedRequest request =
        BrunoYamlParser::parseRequest("http:\n  headers:\n    - name: A\n      disabled: \"true\"\n");
    EXPECT_EQ(request.name, "Untitled");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, "");
    EXPECT_FALSE(request.body.has_value());
    ASSERT_EQ(request.headers.size(), 1U);
    EXPECT_TRUE(request.headers[0].enabled);
}

TEST(BrunoYamlParserTest, ParseRequest_AuthenticationBecomesTheSettingOrAWarning) {
    // One list collects the issues of all the calls below. Its being empty after the first four
    // shows that those modes import without loss, and the single entry at the end must then come
    // from ntlm.
    std::vector<ImportIssue> issues;
    const ParsedRequest bearer =
        BrunoYamlParser::parseRequest("http:\n  url: /x\n  auth:\n    type: bearer\n    token: \"{{t}}\"\n", &issues);
    EXPECT_TRUE(bearer.headers.empty());
    EXPECT_EQ(bearer.auth, AuthSetting::bearer("{{t}}"));
    // The setting may also be a bare word instead of a mapping with a type.
    const ParsedRequest inherited = BrunoYamlParser::parseRequest("http:\n  url: /x\n  auth: inherit\n", &issues);
    EXPECT_EQ(inherited.auth, AuthSetting::inherit());
    const ParsedRequest aws = BrunoYamlParser::parseRequest(
        "http:\n  url: /x\n  auth:\n    type: awsv4\n    accessKeyId: AK\n    secretAccessKey: SK\n    region: r\n"
        "    service: s\n",
        &issues);
    EXPECT_EQ(aws.auth, AuthSetting::awsSigV4("AK", "SK", "r", "s"));
    const ParsedRequest oauth2 = BrunoYamlParser::parseRequest(
        "http:\n  url: /x\n  auth:\n    type: oauth2\n    grantType: client_credentials\n    accessTokenUrl: https://t\n"
        "    clientId: c\n    credentialsPlacement: basic_auth_header\n",
        &issues);
    ASSERT_EQ(oauth2.auth->mode, AuthMode::oauth2);
    EXPECT_EQ(oauth2.auth->oauth2.tokenUrl, "https://t");
    // The placement basic_auth_header means that the client's credentials go into a header, which
    // the setting expresses as basicHeader.
    EXPECT_EQ(oauth2.auth->oauth2.clientAuth, OAuth2ClientAuth::basicHeader);
    EXPECT_TRUE(issues.empty());
    const ParsedRequest ntlm = BrunoYamlParser::parseRequest("http:\n  url: /x\n  auth:\n    type: ntlm\n", &issues);
    // An unsupported mode becomes an explicit "none" rather than an absent setting, and the
    // warning tells the user why.
    EXPECT_EQ(ntlm.auth, AuthSetting::none());
    ASSERT_EQ(issues.size(), 1U);
    EXPECT_EQ(issues[0].message, "Auth type \"ntlm\" is not fully supported during import. The request was "
                                 "imported without authentication headers.");
}

// The name inside the file wins over the one passed in, and a fixed name is used when both are
// missing. The entry 7 is not a mapping and becomes an empty variable, so the positions of the
// list are kept.
TEST(BrunoYamlParserTest, ParseEnvironment_VarsLayoutWithInfoName) {
    const ParsedEnvironment environment = BrunoYamlParser::parseEnvironment(
        "info:\n  name: Local\nvars:\n  - name: a\n    value: 1\n    secret: true\n  - 7\n", std::string("file"));
    EXPECT_EQ(environment.name, "Local");
    const std::vector<ParsedVariable> expected = {{"a", "1", true, true}, {"", "", false, true}};
    EXPECT_EQ(environment.variables, expected);
    EXPECT_EQ(BrunoYamlParser::parseEnvironment("vars: []\n", std::nullopt).name, "Imported Environment");
}

TEST(BrunoYamlParserTest, WrongKinds_Throw) {
    EXPECT_ANY_THROW(BrunoYamlParser::parseRequest("- a\n"));
    EXPECT_ANY_THROW(BrunoYamlParser::parseRequest("info:\n  name: [a]\n"));
    // A request is strict about seq and throws, whereas a folder file with the same value only
    // loses its place in the order.
    EXPECT_ANY_THROW(BrunoYamlParser::parseRequest("info:\n  seq: soon\n"));
    EXPECT_ANY_THROW(BrunoYamlParser::parseRequest(std::string(200, '-') + " x\n"));
    // The collection config is lenient instead: an info of the wrong kind just yields no name.
    EXPECT_EQ(BrunoYamlParser::parseCollectionConfig("info: 5\n").name, std::nullopt);
    // The YAML reader would take the raw NUL for an escape and change the text.
    EXPECT_THROW(BrunoYamlParser::parseRequest(std::string("info:\n  name: a\0b\n", 18)), std::runtime_error);
}

} // namespace
} // namespace vantiro
