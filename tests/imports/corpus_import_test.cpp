#include "data/database/database_manager.h"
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

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VANTIRO_CORPUS_DIR;

// Every collection and environment that others exported with the real tools. Each one imports and
// persists without an error issue, except the environments whose variable keys break the key rule:
// their conversion must fail with that rule's message.
class CorpusImportTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!fs::is_directory(kCorpus)) {
            GTEST_SKIP() << "no corpus at " << kCorpus;
        }
    }
};

std::vector<std::string> corpusEntries() {
    std::vector<std::string> entries;
    for (const char* group : {"postman", "postman-env", "bruno"}) {
        std::error_code error;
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

struct Service {
    explicit Service(const fs::path& dir)
        : database(dir / "support"),
          collections(database),
          folders(database),
          requests(database),
          environments(database),
          scripts(database) {
        database.initialize();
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

TEST_P(CorpusImportTest, ImportsAndPersistsWithoutErrors) {
    testing::TempDir dir;
    Service service(dir.path());
    const std::string path = (kCorpus / GetParam()).string();
    if (GetParam() == "postman-env/wise-cards-sandbox.json" || GetParam() == "postman-env/wise-tw-api-sandbox.json") {
        try {
            service.service->importFromPath(path, "ws");
            FAIL() << "hyphenated or multi-line keys must fail the conversion";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("must contain only letters, numbers, and underscores"),
                      std::string::npos);
        }
        return;
    }
    const ImportResult result = service.service->importFromPath(path, "ws");
    for (const ImportIssue& issue : result.issues) {
        EXPECT_EQ(issue.severity, ImportIssueSeverity::warning) << issue.message;
    }
    ASSERT_EQ(result.collections.size(), 1U);
    service.service->persist(result);
    EXPECT_EQ(service.requests.getByCollectionId(result.collections[0].collection.id).size(),
              result.collections[0].requests.size());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusImportTest, ::testing::ValuesIn(corpusEntries()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

struct Expected {
    std::string path;
    std::string name;
    std::size_t requests;
    std::size_t folders;
    std::size_t environments;
};

class CorpusCountsTest : public ::testing::TestWithParam<Expected> {};

TEST_P(CorpusCountsTest, CountsAndNames) {
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    testing::TempDir dir;
    Service service(dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / GetParam().path).string(), "ws");
    ASSERT_EQ(result.collections.size(), 1U);
    EXPECT_EQ(result.collections[0].collection.name, GetParam().name);
    EXPECT_EQ(result.collections[0].requests.size(), GetParam().requests);
    EXPECT_EQ(result.collections[0].folders.size(), GetParam().folders);
    EXPECT_EQ(result.environments.size(), GetParam().environments);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusCountsTest,
    ::testing::Values(Expected{"postman/msgraph.json", "Microsoft Graph", 169, 29, 0},
                      Expected{"postman/box-platform-legacy.json", "Box Platform API (Legacy)", 255, 33, 0},
                      Expected{"postman/contentstack-graphql.json", "GraphQL API - Contentstack", 69, 4, 0},
                      Expected{"postman/paypal-checkout-flows.json", "PayPal Checkout Flows", 43, 13, 0},
                      Expected{"postman-env/roxyapi.json", "RoxyAPI", 0, 0, 1},
                      Expected{"bruno/directus-bru", "directus_api", 208, 31, 4},
                      Expected{"bruno/restful-booker-yml", "restful-booker-bruno", 52, 10, 1},
                      Expected{"bruno/task-manager-tests", "Mini Task Manager API", 23, 0, 3},
                      Expected{"bruno/trustpilot-apis", "developers.trustpilot.com", 73, 0, 1}),
    [](const ::testing::TestParamInfo<Expected>& info) { return "Case" + std::to_string(info.index); });

class CorpusFieldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kCorpus)) {
            GTEST_SKIP() << "no corpus at " << kCorpus;
        }
    }

    const ImportedRequest& requestNamed(const ImportResult& result, const std::string& name) {
        for (const ImportedRequest& request : result.collections[0].requests) {
            if (request.request.name == name) {
                return request;
            }
        }
        throw std::runtime_error("no request " + name);
    }

    testing::TempDir m_dir;
};

TEST_F(CorpusFieldsTest, GraphqlUrlObjectsWithStringHostAndPath) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman/contentstack-graphql.json").string(), "ws");
    const ImportedRequest& entries = requestNamed(result, "Get a List of Entries");
    EXPECT_EQ(entries.version.url.rfind("https://{{base_url}}/stacks/{{api_key}}?environment=", 0), 0U);
    EXPECT_EQ(entries.version.method, HttpMethod::post);
    ASSERT_TRUE(entries.version.body.has_value());
    EXPECT_EQ(entries.version.body->rfind("{\"query\": \"query {", 0), 0U);
}

TEST_F(CorpusFieldsTest, SchemaTwoZeroBearerObjectGivesHeader) {
    Service service(m_dir.path());
    const ImportResult result =
        service.service->importFromPath((kCorpus / "postman/paypal-checkout-flows.json").string(), "ws");
    const ImportedRequest& setup = requestNamed(result, "Create Setup Token - Card");
    EXPECT_EQ(setup.version.url, "{{base_url}}/v3/vault/setup-tokens");
    EXPECT_NE(std::find(setup.headers.begin(), setup.headers.end(),
                        Header{"Authorization", "Bearer {{access_token}}", true}),
              setup.headers.end());
}

TEST_F(CorpusFieldsTest, BruRequestKeepsJsonBodyHeadersAndAllThreeScripts) {
    Service service(m_dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / "bruno/task-manager-tests").string(), "ws");
    const ImportedRequest& login = requestNamed(result, "Login User");
    EXPECT_EQ(login.version.method, HttpMethod::post);
    EXPECT_EQ(login.version.url, "{{baseUrl}}/auth/login");
    EXPECT_EQ(login.version.bodyType, BodyType::json);
    ASSERT_TRUE(login.version.body.has_value());
    EXPECT_NE(login.version.body->find("\"email\": \"{{testUserEmail}}\""), std::string::npos);
    EXPECT_EQ(login.headers.size(), 2U);
    ASSERT_EQ(login.scripts.size(), 3U);
    EXPECT_EQ(login.scripts[0].type, ScriptType::preRequest);
    EXPECT_EQ(login.scripts[1].type, ScriptType::postResponse);
    EXPECT_EQ(login.scripts[2].type, ScriptType::test);
}

TEST_F(CorpusFieldsTest, YamlRequestAndEnvironmentLayoutsOfTheCollectionTool) {
    Service service(m_dir.path());
    const ImportResult result = service.service->importFromPath((kCorpus / "bruno/restful-booker-yml").string(), "ws");
    const ImportedRequest& create = requestNamed(result, "API-002 Create booking");
    EXPECT_EQ(create.version.method, HttpMethod::post);
    EXPECT_EQ(create.version.url, "{{baseurl}}/booking");
    EXPECT_EQ(create.version.bodyType, BodyType::json);
    ASSERT_EQ(create.scripts.size(), 1U);
    EXPECT_EQ(create.scripts[0].type, ScriptType::test);
    ASSERT_EQ(result.environments.size(), 1U);
    EXPECT_EQ(result.environments[0].environment.name, "dev");
    ASSERT_EQ(result.environments[0].values.size(), 5U);
    EXPECT_EQ(result.environments[0].variables[0].key, "baseurl");
    EXPECT_EQ(result.environments[0].values[0].value, "restful-booker.herokuapp.com");
}

} // namespace
} // namespace vantiro
