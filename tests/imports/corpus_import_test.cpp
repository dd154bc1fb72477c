/*
 * Imports real Postman and Bruno exports through the full service, backed by a new database in a
 * temporary directory, and checks the outcome at several depths. Broad tests run over the whole
 * corpus: import, persist, then read back from the repositories or by SQL. Narrower ones pin
 * counts, names and single fields of chosen collections. The tree and script tests compute what to
 * expect with small readers of their own, which go straight to the source files, so a mistake in a
 * parser cannot hide in both sides. Both sides are reduced to sorted text before they are
 * compared.
 */
#include "auth/model/auth_inheritance.h"
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "import_test_support.h"
#include "support/param_name.h"

#include "domain/entities/body_content.h"
#include "test_paths.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VANTIRO_CORPUS_DIR;

// Every collection and environment that others exported with the real tools. Each one imports and
// persists without an error issue; what cannot be represented becomes a warning.
class CorpusImportTest : public ::testing::TestWithParam<std::string> {
protected:
    // A skip raised in SetUp also keeps the test body from running, so the tests of this fixture
    // need no check of their own.
    void SetUp() override {
        if (!fs::is_directory(kCorpus)) {
            GTEST_SKIP() << "no corpus at " << kCorpus;
        }
    }
};

// Runs while the parameterized tests are being registered, before any SetUp, so it must cope with
// a missing corpus by itself. The group stays in front of the name, as in "postman/msgraph.json",
// because the tests join the entry to kCorpus and tell environment files by that prefix.
std::vector<std::string> corpusEntries() {
    std::vector<std::string> entries;
    for (const char* group : {"postman", "postman-env", "bruno"}) {
        std::error_code error;
        // With the error_code overload a missing group directory gives an empty range; the plain
        // one would throw during registration.
        for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus / group, error)) {
            entries.push_back(std::string(group) + "/" + entry.path().filename().string());
        }
    }
    std::sort(entries.begin(), entries.end());
    if (entries.empty()) {
        entries.push_back("absent"); // keeps the suite instantiated; SetUp skips it
    }
    return entries;
}

// The import stack on a database of its own. Members are constructed in the order they are
// declared, so the database must stay first: the repositories are built from it. Destruction runs
// the other way, so the service goes before the repositories it was given, and the database goes
// last.
struct Service {
    explicit Service(const fs::path& dir)
        : database(dir / "support"),
          collections(database),
          folders(database),
          requests(database),
          environments(database),
          scripts(database) {
        // Comes before the service exists, so nothing can be imported into a database that has not
        // been initialized.
        database.initialize();
        // Filled by push_back and then moved, because a braced list would have to copy its
        // elements and a unique_ptr cannot be copied.
        std::vector<std::unique_ptr<ImportParser>> parsers;
        parsers.push_back(std::make_unique<BrunoParser>());
        parsers.push_back(std::make_unique<PostmanParser>());
        service = std::make_unique<ImportService>(std::move(parsers), std::make_unique<DefaultImportConverter>(),
                                                  database, collections, folders, requests, environments, scripts);
    }

    DatabaseManager database;
    SqliteCollectionRepository collections;
    SqliteFolderRepository folders;
    SqliteRequestRepository requests;
    SqliteEnvironmentRepository environments;
    SqliteScriptRepository scripts;
    std::unique_ptr<ImportService> service;
};

// importFromPath hands back a result and persist is a separate call, so the issues and counts are
// judged first and the stored rows afterwards, against that same result.
TEST_P(CorpusImportTest, ImportsAndPersistsWithoutErrors) {
    testing::TempDir dir;
    Service service(dir.path());
    const std::string path = (kCorpus / GetParam()).string();
    const ImportResult result = service.service->importFromPath(path, "ws");
    for (const ImportIssue& issue : result.issues) {
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning) << issue.message;
    }
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    if (GetParam().rfind("postman-env/", 0) == 0) {
        // An environment file brings environments only.
        EXPECT_TRUE(result.collections.empty());
        EXPECT_FALSE(result.environments.empty());
        service.service->persist(result);
        return;
    }
    // An assertion rather than an expectation, because the lines below index the first collection.
    ASSERT_EQ(result.collections.size(), 1U);
    service.service->persist(result);
    EXPECT_EQ(service.requests.getByCollectionId(result.collections[0].collection.id).size(),
              result.collections[0].requests.size());

    // No authentication is lost but that of the modes without a counterpart, and what was imported is
    // what is stored.
    const std::regex unsupported(R"re(Auth type "(ntlm|oauth1|hawk|edgegrid|akamai|asap|jwt|wsse|oauth2 implicit)" .*)re");
    for (const ImportIssue& issue : result.issues) {
        if (issue.message.rfind("Auth", 0) == 0 || issue.message.rfind("API Key", 0) == 0) {
            EXPECT_TRUE(std::regex_match(issue.message, unsupported)) << issue.message;
        }
    }
    const ImportedCollection& imported = result.collections[0];
    // A second repository on the same database, so the settings are read from what persist wrote
    // and not from the import result.
    SqliteAuthSettingsRepository settings(service.database);
    EXPECT_EQ(settings.collectionSettings(imported.collection.id)->auth, imported.auth);
    // folders and folderAuth are parallel: the setting at index i belongs to the folder at index
    // i. at() turns a shorter folderAuth into an exception instead of a read past its end.
    for (std::size_t i = 0; i < imported.folders.size(); ++i) {
        EXPECT_EQ(settings.folderSettings(imported.folders[i].id)->auth, imported.folderAuth.at(i));
    }
    for (const ImportedRequest& request : imported.requests) {
        // at(0) throws if the request was stored without a version, which fails the test.
        EXPECT_EQ(service.requests.getVersionsByRequestId(request.request.id).at(0).auth, request.version.auth);
    }
}

// The authentication a request sends with, resolved through the imported folders and collection.
EffectiveAuth effectiveAuthOf(const ImportedCollection& imported, const ImportedRequest& request) {
    // Scopes are listed from the inside out. A request in folder B, which lies in folder A, gives
    // B, A and then the collection, so the nearest owner comes first.
    std::vector<AuthScope> scopes;
    std::optional<std::string> folderId = request.request.folderId;
    while (folderId) {
        const auto it = std::find_if(imported.folders.begin(), imported.folders.end(),
                                     [&](const Folder& folder) { return folder.id == *folderId; });
        // A folder id that is not among the imported folders ends the climb; the collection is
        // still added below.
        if (it == imported.folders.end()) {
            break;
        }
        // The position in folders is also the position of that folder's setting in folderAuth.
        const auto index = static_cast<std::size_t>(it - imported.folders.begin());
        scopes.push_back({AuthSourceKind::folder, it->id, it->name, imported.folderAuth.at(index)});
        folderId = it->parentFolderId;
    }
    // Added after the loop so that it is the last scope, and the only one for a request outside
    // all folders.
    scopes.push_back({AuthSourceKind::collection, imported.collection.id, imported.collection.name, imported.auth});
    return resolveEffectiveAuth(request.version.auth, request.version.id, scopes);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusImportTest, ::testing::ValuesIn(corpusEntries()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "postman/msgraph.json" becomes
                             // "postman_msgraph_json". Two entries that differ only in other
                             // characters would collide, and names must be unique within the
                             // suite.
                             std::string name = info.param;
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold for bytes outside ASCII; hence the cast.
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

// What one corpus entry must yield. Zero requests marks an environment file: the test then expects
// no collection at all and does not look at name or folders.
struct Expected {
    std::string path;
    std::string name;
    std::size_t requests;
    std::size_t folders;
    std::size_t environments;
};

class CorpusCountsTest : public ::testing::TestWithParam<Expected> {};

TEST_P(CorpusCountsTest, CountsAndNames) {
    // The fixture has no SetUp, so the check for the corpus stands in the body.
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    testing::TempDir dir;
    Service service(dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / GetParam().path).string(), "ws");
    // Compared before the branch, so the number of environments is checked for collections and
    // environment files alike.
    EXPECT_EQ(result.environments.size(), GetParam().environments);
    if (GetParam().requests == 0) {
        EXPECT_TRUE(result.collections.empty()) << "an environment file brings no collection";
        return;
    }
    ASSERT_EQ(result.collections.size(), 1U);
    EXPECT_EQ(result.collections[0].collection.name, GetParam().name);
    EXPECT_EQ(result.collections[0].requests.size(), GetParam().requests);
    EXPECT_EQ(result.collections[0].folders.size(), GetParam().folders);
}

// The numbers are requests, folders and environments, in that order. In these rows the Postman
// collections bring no environment, while the Bruno directories bring their own, such as four for
// directus-bru. Test names come from the row index, so a row inserted in the middle renames the
// cases after it.
INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusCountsTest,
    ::testing::Values(Expected{"postman/msgraph.json", "Microsoft Graph", 169, 29, 0},
                      Expected{"postman/box-platform-legacy.json", "Box Platform API (Legacy)", 255, 33, 0},
                      Expected{"postman/contentstack-graphql.json", "GraphQL API - Contentstack", 69, 4, 0},
                      Expected{"postman/paypal-checkout-flows.json", "PayPal Checkout Flows", 43, 13, 0},
                      Expected{"postman-env/roxyapi.json", "RoxyAPI", 0, 0, 1},
                      Expected{"bruno/directus-bru", "directus_api", 204, 32, 4},
                      Expected{"bruno/restful-booker-yml", "restful-booker-bruno", 52, 10, 1},
                      Expected{"bruno/task-manager-tests", "Mini Task Manager API", 23, 7, 3},
                      Expected{"bruno/trustpilot-apis", "developers.trustpilot.com", 73, 12, 1}),
    [](const ::testing::TestParamInfo<Expected>& info) { return "Case" + std::to_string(info.index); });

// Fixture for the tests that look at single fields of one known collection. It supplies the skip
// for a missing corpus, a lookup by request name and a directory for the database.
class CorpusFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kCorpus)) {
            GTEST_SKIP() << "no corpus at " << kCorpus;
        }
    }

    // Gives the first request of that name in the first collection, so result must hold one. The
    // reference points into result, which has to outlive it. An unknown name throws, since there
    // is no request to refer to, and the message names the one that was sought.
    const ImportedRequest& requestNamed(const ImportResult& result, const std::string& name) {
        for (const ImportedRequest& request : result.collections[0].requests) {
            if (request.request.name == name) {
                return request;
            }
        }
        throw std::runtime_error("no request " + name);
    }

    // A member of the fixture, so it outlives the Service that a test creates in its body: the
    // database object is gone before the directory object is.
    testing::TempDir m_dir;
};

TEST_F(CorpusFieldsTest, GraphqlUrlObjectsWithStringHostAndPath) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman/contentstack-graphql.json").string(), "ws");
    const ImportedRequest& entries = requestNamed(result, "Get a List of Entries");
    // Only the beginning is compared; whatever follows "environment=" is left open. The
    // placeholders must still be in the URL, as the import does not fill them in.
    EXPECT_EQ(entries.version.url.rfind("https://{{base_url}}/stacks/{{api_key}}?environment=", 0), 0U);
    EXPECT_EQ(entries.version.method, HttpMethod::post);
    ASSERT_TRUE(entries.version.body.has_value());
    EXPECT_EQ(entries.version.bodyType, BodyType::graphql);
    // The stored body is a structured text, so the query is taken out with readGraphql and not
    // searched for in the raw string.
    EXPECT_EQ(BodyContent::readGraphql(*entries.version.body).query.rfind("query {", 0), 0U);
}

TEST_F(CorpusFieldsTest, SchemaTwoZeroBearerObjectGivesBearerSetting) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman/paypal-checkout-flows.json").string(), "ws");
    const ImportedRequest& setup = requestNamed(result, "Create Setup Token - Card");
    EXPECT_EQ(setup.version.url, "{{base_url}}/v3/vault/setup-tokens");
    // Compares the resolved setting, so the test holds whether the request carries the bearer
    // token itself or inherits it from a folder or the collection.
    EXPECT_EQ(effectiveAuthOf(result.collections[0], setup).setting, AuthSetting::bearer("{{access_token}}"));
}

TEST_F(CorpusFieldsTest, BruRequestKeepsJsonBodyHeadersAndAllThreeScripts) {
    Service service(m_dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / "bruno/task-manager-tests").string(), "ws");
    const ImportedRequest& login = requestNamed(result, "Login User");
    EXPECT_EQ(login.version.method, HttpMethod::post);
    EXPECT_EQ(login.version.url, "{{baseUrl}}/auth/login");
    EXPECT_EQ(login.version.bodyType, BodyType::json);
    ASSERT_TRUE(login.version.body.has_value());
    // The placeholder stays in the body as written; a value filled in during import would make
    // this search fail.
    EXPECT_NE(login.version.body->find("\"email\": \"{{testUserEmail}}\""), std::string::npos);
    EXPECT_EQ(login.headers.size(), 2U);
    // The size is asserted before the three indexed reads. Their order is checked as well:
    // pre-request, post-response, test.
    ASSERT_EQ(login.scripts.size(), 3U);
    EXPECT_EQ(login.scripts[0].type, ScriptType::preRequest);
    EXPECT_EQ(login.scripts[1].type, ScriptType::postResponse);
    EXPECT_EQ(login.scripts[2].type, ScriptType::test);
}

// 65 of the 73 requests authenticate (API key in a header, bearer, basic), most through their folders;
// each sends with that setting.
TEST_F(CorpusFieldsTest, BruAuthenticationBecomesSettings) {
    Service service(m_dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / "bruno/trustpilot-apis").string(), "ws");
    std::size_t bearer = 0;
    std::size_t basic = 0;
    std::size_t apiKey = 0;
    for (const ImportedRequest& request : result.collections[0].requests) {
        const AuthSetting auth = effectiveAuthOf(result.collections[0], request).setting;
        // Bearer and basic are counted by mode alone, API keys by the whole setting, so a key with
        // another name, value or placement would lower the last count. The three totals, 25, 3 and
        // 37, add up to 65; the other 8 of the 73 requests fall in none of these groups.
        bearer += auth.mode == AuthMode::bearer ? 1 : 0;
        basic += auth.mode == AuthMode::basic ? 1 : 0;
        apiKey += auth == AuthSetting::apiKey("apikey", "{{apikey}}", ApiKeyPlacement::header) ? 1 : 0;
    }
    EXPECT_EQ(bearer, 25U);
    EXPECT_EQ(basic, 3U);
    EXPECT_EQ(apiKey, 37U);
    ASSERT_EQ(result.environments.size(), 1U);
    std::set<std::string> secrets;
    const ImportedEnvironment& environment = result.environments[0];
    // values and variables are parallel: the key is in one, the value and the secret flag in the
    // other, joined by the index.
    for (std::size_t i = 0; i < environment.values.size(); ++i) {
        if (environment.values[i].isSecret) {
            EXPECT_EQ(environment.values[i].value, "") << "secrets named only in vars:secret arrive empty";
            secrets.insert(environment.variables[i].key);
        }
    }
    EXPECT_EQ(secrets, (std::set<std::string>{"username", "password", "apikey", "apisecret"}));
}

// The collection's own events are empty and every request inherits them: two warnings in all, not two
// per request.
TEST_F(CorpusFieldsTest, EmptyCollectionEventsWarnedOnce) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman/box-platform-legacy.json").string(), "ws");
    std::size_t collectionWarnings = 0;
    for (const ImportIssue& issue : result.issues) {
        EXPECT_EQ(issue.message.find("Empty script in request"), std::string::npos) << issue.message;
        // The searched text begins after the word that names the kind of event, so the warnings
        // for the pre-request and the test event both match it.
        collectionWarnings +=
            issue.message.find(" script in collection \"Box Platform API (Legacy)\", skipping") != std::string::npos
                ? 1
                : 0;
    }
    EXPECT_EQ(collectionWarnings, 2U) << "its pre-request and its test event";
}

// Keys with hyphens are skipped one by one, each named; the other variables arrive.
// Hyphenated keys, as the file's requests use them ({{client-id}}), import like any other.
TEST_F(CorpusFieldsTest, EnvironmentKeysWithHyphensAreKept) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman-env/wise-cards-sandbox.json").string(), "ws");
    ASSERT_EQ(result.environments.size(), 1U);
    EXPECT_EQ(result.environments[0].variables.size(), 27U);
    EXPECT_TRUE(result.issues.empty());
    for (const char* key : {"pci-host", "client-id", "client-secret", "client-redirect-uri", "client-auth-code"}) {
        // Any position will do for these keys; the count of 27 above guards against lost or added
        // variables.
        EXPECT_TRUE(std::any_of(result.environments[0].variables.begin(), result.environments[0].variables.end(),
                                [key](const EnvironmentVariable& variable) { return variable.key == key; }))
            << key;
    }
}

TEST_F(CorpusFieldsTest, YamlRequestAndEnvironmentLayoutsOfTheCollectionTool) {
    Service service(m_dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / "bruno/restful-booker-yml").string(), "ws");
    const ImportedRequest& create = requestNamed(result, "API-002 Create booking");
    EXPECT_EQ(create.version.method, HttpMethod::post);
    EXPECT_EQ(create.version.url, "{{baseurl}}/booking");
    EXPECT_EQ(create.version.bodyType, BodyType::json);
    // Exactly one script must arrive, and it must be the test; an empty script added for another
    // kind would fail here.
    ASSERT_EQ(create.scripts.size(), 1U);
    EXPECT_EQ(create.scripts[0].type, ScriptType::test);
    ASSERT_EQ(result.environments.size(), 1U);
    EXPECT_EQ(result.environments[0].environment.name, "dev");
    // The size guards the indexed read of values below. The first variable and the first value
    // belong together, so the two checks on index 0 describe the single pair "baseurl" and its
    // host.
    ASSERT_EQ(result.environments[0].values.size(), 5U);
    EXPECT_EQ(result.environments[0].variables[0].key, "baseurl");
    EXPECT_EQ(result.environments[0].values[0].value, "restful-booker.herokuapp.com");
}

// The folder tree of an import as text: each folder by its chain of names from the root, with the names
// of the requests filed directly in it. Two folders of one name in different places stay apart.
std::vector<std::string> importedTree(const ImportedCollection& collection) {
    // The map points into collection.folders, which stays unchanged for the whole call, so the
    // pointers remain valid.
    std::map<std::string, const Folder*> byId;
    for (const Folder& folder : collection.folders) {
        byId[folder.id] = &folder;
    }
    // Climbs from a folder to the root and puts each name in front of the path so far: "Orders"
    // inside "Shop" gives "/Shop/Orders/". The guard allows one step more than there are folders,
    // enough for the deepest possible chain, and ends the climb if parent ids form a circle. An
    // unknown parent id throws from at().
    const auto chain = [&byId](std::optional<std::string> id) {
        std::string path;
        for (std::size_t guard = 0; id && guard <= byId.size(); ++guard) {
            const Folder* folder = byId.at(*id);
            path = folder->name + "/" + path;
            id = folder->parentFolderId;
        }
        return "/" + path;
    };
    // The empty key stands for the root. It is entered up front so that the root gets its line
    // even when no request lies directly in it.
    std::map<std::string, std::vector<std::string>> requestsByFolder{{"", {}}};
    for (const Folder& folder : collection.folders) {
        // The bare subscript creates an empty entry. Without it a folder that holds no request of
        // its own would have no line, while postmanTree writes one for it.
        requestsByFolder[folder.id];
    }
    for (const ImportedRequest& request : collection.requests) {
        requestsByFolder[request.request.folderId.value_or("")].push_back(request.request.name);
    }
    std::vector<std::string> tree;
    for (auto& [id, names] : requestsByFolder) {
        std::sort(names.begin(), names.end());
        // The root is handled apart because its key is an empty string, not a missing id, and
        // chain would look it up among the folders and throw.
        std::string line = id.empty() ? std::string("/") : chain(id);
        for (const std::string& name : names) {
            line += " | " + name;
        }
        tree.push_back(line);
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

// The same text read straight from a Postman collection file's item tree.
void postmanTree(const nlohmann::json& items, const std::string& path, std::vector<std::string>& tree) {
    std::vector<std::string> names;
    for (const nlohmann::json& item : items) {
        // The request test comes first: an item with a request that is not null counts as a
        // request even if it also has an item list. An item with neither is passed over. The
        // fallback names below must equal those the import gives, or the trees differ for unnamed
        // items.
        if (item.contains("request") && !item["request"].is_null()) {
            names.push_back(item.value("name", "Untitled"));
        } else if (item.contains("item") && item["item"].is_array()) {
            postmanTree(item["item"], path + item.value("name", "Untitled Folder") + "/", tree);
        }
    }
    std::sort(names.begin(), names.end());
    // Holds only the names found at this level; subfolders have already added their own lines. The
    // path ends in a slash, so a folder with requests "a" and "b" reads "/Shop/ | a | b", the same
    // form importedTree gives. A folder without requests is just its path.
    std::string line = path;
    for (const std::string& name : names) {
        line += " | " + name;
    }
    tree.push_back(line);
}

class CorpusPostmanTreeTest : public ::testing::TestWithParam<std::string> {};

// msgraph.json repeats folder names in different places (five pairs): every folder must keep its own
// requests and its own place.
TEST_P(CorpusPostmanTreeTest, EveryFolderKeepsItsOwnRequestsAndPlace) {
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    const fs::path file = kCorpus / "postman" / GetParam();
    std::ifstream in(file);
    const nlohmann::json root = nlohmann::json::parse(in);
    std::vector<std::string> expected;
    // root is const, and a subscript on a const JSON object does not create a missing key, so the
    // file has to contain "item".
    postmanTree(root["item"], "/", expected);
    // The recursion adds a folder's line after those of its subfolders; sorting removes that
    // order, as importedTree does on its side.
    std::sort(expected.begin(), expected.end());

    testing::TempDir dir;
    Service service(dir.path());
    const ImportResult result = service.service->importFromPath(file.string(), "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    EXPECT_EQ(importedTree(result.collections[0]), expected);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPostmanTreeTest,
                         ::testing::Values("msgraph.json", "box-platform-legacy.json", "paypal-checkout-flows.json",
                                           "wise-bank-flow.json", "wise-connected-apps-send-money.json"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The name is cut at the first dot and its hyphens replaced:
                             // "wise-bank-flow.json" becomes "wise_bank_flow".
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The shape of a Bruno collection read straight from its directories: each directory that holds a
// request file at any depth, with the number of request files directly in it and the shapes of such
// subdirectories. A request file is one the import can represent: a method block in the block format,
// an "http" or "graphql" section in YAML.
bool isRequestFile(const fs::path& file) {
    const std::string name = file.filename().string();
    // These files describe a collection or a folder, not a request, and are ruled out by name
    // before their content is read.
    static const std::set<std::string> special = {"bruno.json", "opencollection.yml", "collection.bru", "folder.bru",
                                                  "folder.yml"};
    const std::string extension = file.extension().string();
    if (special.count(name) > 0 || (extension != ".bru" && extension != ".yml" && extension != ".yaml")) {
        return false;
    }
    std::ifstream in(file);
    // The keyword must start the line, so an indented "get {" inside a body does not count, nor
    // does a nested "http:" key in YAML. The trailing whitespace class also accepts the carriage
    // return that getline leaves in files with Windows line ends.
    const std::regex header(extension == ".bru" ? "^(get|post|put|patch|delete|options|head|trace|connect) \\{\\s*$"
                                                : "^(http|graphql):\\s*$");
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, header)) {
            return true;
        }
    }
    return false;
}

// Writes a directory as its request count followed by its children in the same form: two request
// files beside subdirectories with one and three give "(2(1)(3))". Names are left out; only the
// nesting and the counts are compared. A directory with no request at any depth has no shape.
std::optional<std::string> directoryShape(const fs::path& directory) {
    std::size_t requests = 0;
    std::vector<std::string> children;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            // These directories are not descended into, so a file in them can neither count as a
            // request nor make a folder appear in the shape.
            if (name != "environments" && name != "node_modules" && name != ".git") {
                // A child without a shape is dropped, so a branch that holds only other files
                // leaves no trace in its parent.
                if (std::optional<std::string> child = directoryShape(entry.path())) {
                    children.push_back(*child);
                }
            }
        } else if (isRequestFile(entry.path())) {
            ++requests;
        }
    }
    if (requests == 0 && children.empty()) {
        return std::nullopt;
    }
    // Sorting the child shapes makes the text independent of the order in which the file system
    // lists them.
    std::sort(children.begin(), children.end());
    std::string shape = "(" + std::to_string(requests);
    for (const std::string& child : children) {
        shape += child;
    }
    return shape + ")";
}

// Builds the text of directoryShape from the imported folders; a null folderId stands for the
// root, since two empty optionals compare equal. Unlike directoryShape it keeps a folder without
// requests, as "(0)", so an imported empty folder shows up as a difference: "(1(0))" against
// "(1)".
std::string importedShape(const ImportedCollection& collection, const std::optional<std::string>& folderId) {
    std::size_t requests = 0;
    for (const ImportedRequest& request : collection.requests) {
        requests += request.request.folderId == folderId ? 1 : 0;
    }
    std::vector<std::string> children;
    for (const Folder& folder : collection.folders) {
        if (folder.parentFolderId == folderId) {
            children.push_back(importedShape(collection, folder.id));
        }
    }
    std::sort(children.begin(), children.end());
    std::string shape = "(" + std::to_string(requests);
    for (const std::string& child : children) {
        shape += child;
    }
    return shape + ")";
}

class CorpusBrunoTreeTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusBrunoTreeTest, DirectoriesHoldingRequestsAreTheFolderTree) {
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    const fs::path directory = kCorpus / "bruno" / GetParam();
    testing::TempDir dir;
    Service service(dir.path());
    const ImportResult result = service.service->importFromPath(directory.string(), "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    // A collection without any request has no directory shape, while importedShape writes its root
    // as "(0)"; the fallback makes the two agree.
    EXPECT_EQ(importedShape(result.collections[0], std::nullopt), directoryShape(directory).value_or("(0)"));
    for (const ImportIssue& issue : result.issues) {
        EXPECT_EQ(issue.message.find("Parent folder"), std::string::npos) << issue.message;
    }
    // Bodies end where their block closes, not at a brace inside a string: every JSON body without
    // placeholders is whole, valid JSON.
    for (const ImportedRequest& request : result.collections[0].requests) {
        const std::optional<std::string>& body = request.version.body;
        // A placeholder may stand where JSON needs a value, as in {"id": {{id}}}, so such bodies
        // are not valid until it is filled in. Empty bodies are left out because an empty text is
        // not valid JSON either.
        if (request.version.bodyType == BodyType::json && body && body->find("{{") == std::string::npos &&
            !body->empty()) {
            EXPECT_TRUE(nlohmann::json::accept(*body)) << request.request.name << ":\n" << *body;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusBrunoTreeTest,
                         ::testing::Values("directus-bru", "directus-yml", "globalfishingwatch-api",
                                           "restful-booker-yml", "task-manager-tests", "trustpilot-apis"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- scripts of folders and collections ------------------------------------------------------------------

// "collection:<type>" and "folder <name>:<type>" for every script a collection file gives its collection and folders,
// read from the files without the import's parsers.
using OwnerScriptList = std::vector<std::string>;

// Postman keeps the code as a list of lines or as one string; the list ["a", "b"] becomes "a" and
// "b", each with a line break after it. Without a script or an exec entry the result is empty. An
// element that is not a string is added as its JSON text. The caller only asks whether the result
// is blank, so the exact joining does not affect the comparison.
std::string codeOf(const nlohmann::json& event) {
    const nlohmann::json script = event.value("script", nlohmann::json::object());
    const nlohmann::json exec = script.value("exec", nlohmann::json());
    std::string code;
    if (exec.is_array()) {
        for (const nlohmann::json& line : exec) {
            code += line.is_string() ? line.get<std::string>() + "\n" : line.dump();
        }
    } else if (exec.is_string()) {
        code = exec.get<std::string>();
    }
    return code;
}

void postmanEvents(const nlohmann::json& owner, const std::string& name, OwnerScriptList& scripts) {
    if (!owner.contains("event") || !owner["event"].is_array()) {
        return;
    }
    for (const nlohmann::json& event : owner["event"]) {
        const std::string listen = event.value("listen", "");
        // A script of nothing but whitespace is not expected in storage, so only code with some
        // other character is listed.
        if (codeOf(event).find_first_not_of(" \t\r\n") != std::string::npos) {
            // Postman writes "prerequest" where the stored type is "pre-request"; other kinds,
            // such as "test", are kept as they are.
            scripts.push_back(name + ":" + (listen == "prerequest" ? "pre-request" : listen));
        }
    }
}

// Visits folders at any depth, telling them from requests by the same rule as postmanTree. The
// events of requests are left out on purpose of the list, which covers only folders and the
// collection.
void postmanFolderEvents(const nlohmann::json& items, OwnerScriptList& scripts) {
    for (const nlohmann::json& item : items) {
        if (item.contains("item") && item["item"].is_array() && !(item.contains("request") && !item["request"].is_null())) {
            postmanEvents(item, "folder " + item.value("name", "Untitled Folder"), scripts);
            postmanFolderEvents(item["item"], scripts);
        }
    }
}

// The script kinds a folder or collection file of either Bruno layout names, and the name its meta or info gives.
void brunoScopeFile(const fs::path& file, const std::string& owner, OwnerScriptList& scripts) {
    std::ifstream in(file);
    const bool yaml = file.extension() == ".yml";
    // In the block layout a script block starts at the beginning of its line; in YAML, the next
    // pattern, it is a list entry at any depth. The tests block has the same word in both.
    const std::regex block(R"(^(script:pre-request|script:post-response|tests) \{\s*$)");
    const std::regex entry(R"(^\s*- type: (before-request|after-response|tests)\s*$)");
    // Exactly two spaces, so only a name directly below a top-level section matches. The lazy
    // group leaves trailing whitespace, a carriage return included, out of the name.
    const std::regex nameLine(R"(^  name: (.+?)\s*$)");
    std::string name;
    // The kinds are collected first and written after the loop, because a script may stand before
    // the line that gives the name.
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        // Only the first matching line sets the name. Later ones go on to the second test, whose
        // patterns they cannot match.
        if (name.empty() && std::regex_match(line, match, nameLine)) {
            name = match[1];
        } else if (std::regex_match(line, match, yaml ? entry : block)) {
            const std::string kind = match[1];
            // Both layouts are brought to the three types found in the scripts table:
            // "script:pre-request" and "before-request" become "pre-request", and the last branch,
            // "test", is left for "tests".
            kinds.push_back(kind == "script:pre-request" || kind == "before-request"     ? "pre-request"
                            : kind == "script:post-response" || kind == "after-response" ? "post-response"
                                                                                          : "test");
        }
    }
    for (const std::string& kind : kinds) {
        // A folder's entry carries its name, as in "folder Orders:test", while the collection's is
        // just "collection:test". The SQL query in the test below builds the same text.
        scripts.push_back((owner == "folder" ? "folder " + name : owner) + ":" + kind);
    }
}

// Folders that hold no request the import can represent (a folder of WebSocket requests) are not imported, and
// neither are their scripts, which would run around nothing.
void brunoFolderFiles(const fs::path& directory, OwnerScriptList& scripts) {
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        // The order of the conditions matters: directoryShape iterates over its argument and would
        // throw for a plain file, so it comes last, after files have been ruled out.
        if (!entry.is_directory() || name == "environments" || name == "node_modules" || name == ".git" ||
            !directoryShape(entry.path())) {
            continue;
        }
        for (const char* file : {"folder.bru", "folder.yml"}) {
            if (fs::exists(entry.path() / file)) {
                brunoScopeFile(entry.path() / file, "folder", scripts);
            }
        }
        // Descends after reading the folder's own file, so scripts of nested folders are listed
        // too, each under its own folder's name alone and not its path.
        brunoFolderFiles(entry.path(), scripts);
    }
}

// Gives the expected list for either kind of source: a directory is read as a Bruno collection, a
// file as a Postman one. The result is sorted, ready to be compared with the sorted rows from the
// database.
OwnerScriptList sourceOwnerScripts(const fs::path& path) {
    OwnerScriptList scripts;
    if (fs::is_directory(path)) {
        if (fs::exists(path / "collection.bru")) {
            brunoScopeFile(path / "collection.bru", "collection", scripts);
        }
        // Where bruno.json is also present, the directory counts as the block layout and
        // opencollection.yml is not read.
        if (fs::exists(path / "opencollection.yml") && !fs::exists(path / "bruno.json")) {
            brunoScopeFile(path / "opencollection.yml", "collection", scripts);
        }
        brunoFolderFiles(path, scripts);
    } else {
        std::ifstream in(path);
        const nlohmann::json root = nlohmann::json::parse(in);
        postmanEvents(root, "collection", scripts);
        postmanFolderEvents(root.value("item", nlohmann::json::array()), scripts);
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// Derives from CorpusImportTest for its SetUp, which skips when there is no corpus; the entry
// "absent" therefore never reaches the body.
class CorpusOwnerScriptsTest : public CorpusImportTest {};

// Every script of a folder or a collection in the corpus arrives with its owner, once.
TEST_P(CorpusOwnerScriptsTest, NoFolderOrCollectionScriptIsDropped) {
    if (GetParam().rfind("postman-env/", 0) == 0) {
        GTEST_SKIP() << "an environment file has no scripts";
    }
    const fs::path path = kCorpus / GetParam();
    testing::TempDir dir;
    Service service(dir.path());
    const ImportResult result = service.service->importFromPath(path.string(), "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    service.service->persist(result);
    // The LEFT JOIN keeps scripts that belong to the collection and so have no folder row. A
    // script with neither owner yields null in both comparisons and is filtered out. ?1 appears
    // twice but is one parameter, so a single bind fills both places.
    SQLite::Statement query(service.database.database(),
                            "SELECT CASE WHEN s.collection_id IS NOT NULL THEN 'collection'"
                            " ELSE 'folder ' || f.name END || ':' || s.type"
                            " FROM scripts s LEFT JOIN folders f ON f.id = s.folder_id"
                            " WHERE s.collection_id = ?1 OR f.collection_id = ?1");
    query.bind(1, result.collections[0].collection.id);
    OwnerScriptList stored;
    while (query.executeStep()) {
        stored.push_back(query.getColumn(0).getString());
    }
    std::sort(stored.begin(), stored.end());
    // Both lists are sorted and keep repeats, so a script stored twice fails the test just as a
    // missing one does.
    EXPECT_EQ(stored, sourceOwnerScripts(path));
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusOwnerScriptsTest, ::testing::ValuesIn(corpusEntries()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return test_support::paramName(info.param);
                         });

} // namespace
} // namespace vantiro
