/*
 * Drives the import from a path to stored rows against a real SQLite database in a temporary
 * directory. importFromPath() detects the format, parses and converts into an ImportResult held in
 * memory, and persist() writes that result through the repositories. The fixture owns the
 * directory, database and repositories, and makeService() puts a new service on top of them, so
 * several services within one test see the same rows. Row counts before and after persist() show
 * what was written, merged or rolled back. The parameterized cases send NUL characters through
 * JSON, YAML and .bru input and expect an error that names the refused item.
 */
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_global_variable_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "import_test_support.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace vantiro {
namespace {

using testing::TempDir;
using testing::testData;

constexpr const char* kWorkspace = "ws-1";

// Fails on the Nth script write, to interrupt a persist part-way.
class FailingScriptRepository final : public ScriptRepository {
public:
    FailingScriptRepository(ScriptRepository& inner, int failOnCall) : m_inner(inner), m_failOnCall(failOnCall) {}
    void save(const Script& script) override {
        // Counting starts at 1 and the throw comes before forwarding: with failOnCall 2 the first
        // script reaches the inner repository, the second does not, and a third would be forwarded
        // again.
        if (++m_calls == m_failOnCall) {
            throw std::runtime_error("disk full");
        }
        m_inner.save(script);
    }
    std::vector<Script> getByOwner(const ScriptOwner& owner) override { return m_inner.getByOwner(owner); }
    void setScript(const ScriptOwner& owner, ScriptType type, const std::string& code) override {
        m_inner.setScript(owner, type, code);
    }
    std::vector<OwnedScript> getRunChain(const std::string& requestId) override { return m_inner.getRunChain(requestId); }

private:
    ScriptRepository& m_inner;
    int m_failOnCall;
    int m_calls = 0;
};

class ImportServiceTest : public ::testing::Test {
protected:
    ImportServiceTest()
        : m_database(m_dir.path() / "support"),
          m_collections(m_database),
          m_folders(m_database),
          m_requests(m_database),
          m_environments(m_database),
          m_scripts(m_database) {
        m_database.initialize();
    }

    // A given script repository replaces m_scripts for this one service and has to stay alive
    // while the service is used. With withPostman false, Bruno is the sole parser. Each call
    // builds a new service over the same stored data.
    std::unique_ptr<ImportService> makeService(ScriptRepository* scripts = nullptr, bool withPostman = true) {
        std::vector<std::unique_ptr<ImportParser>> parsers;
        parsers.push_back(std::make_unique<BrunoParser>());
        if (withPostman) {
            parsers.push_back(std::make_unique<PostmanParser>());
        }
        return std::make_unique<ImportService>(std::move(parsers), std::make_unique<DefaultImportConverter>(),
                                               m_database, m_collections, m_folders, m_requests, m_environments,
                                               scripts != nullptr ? *scripts : m_scripts);
    }

    int count(const std::string& table) {
        SQLite::Statement query(m_database.database(), "SELECT COUNT(*) FROM " + table);
        // COUNT(*) without GROUP BY gives exactly one row even for an empty table, so a single
        // step is enough before reading column 0.
        query.executeStep();
        return query.getColumn(0).getInt();
    }

    // Expectations compare by position, so {1, 3, 5, 5, 3, 2, 0, 0, 0} means one collection, three
    // folders, five requests, five versions, three headers, two scripts and no environment rows.
    // The order here and in such literals must change together. The table global_variables is not
    // included.
    std::vector<int> allCounts() {
        return {count("collections"), count("folders"), count("http_requests"), count("request_versions"),
                count("request_headers"), count("scripts"), count("environments"), count("environment_variables"),
                count("environment_variable_values")};
    }

    // Must stay the first member: the database path is built from it, and since members are
    // destroyed in reverse order, the database object is gone before TempDir deletes the
    // directory.
    TempDir m_dir;
    DatabaseManager m_database;
    SqliteCollectionRepository m_collections;
    SqliteFolderRepository m_folders;
    SqliteRequestRepository m_requests;
    SqliteEnvironmentRepository m_environments;
    SqliteScriptRepository m_scripts;
};

TEST_F(ImportServiceTest, UndetectablePaths_GiveOneErrorIssue) {
    const auto service = makeService();
    const std::string emptyDir = (m_dir.path() / "empty").string();
    std::filesystem::create_directories(emptyDir);
    const std::string plain = m_dir.write("plain.json", "{}").string();
    const std::string bruFile = m_dir.write("one.bru", "meta {\n  name: x\n}\n").string();
    for (const std::string& path : {emptyDir, plain, bruFile}) {
        const ImportResult result = service->importFromPath(path, kWorkspace);
        EXPECT_TRUE(result.collections.empty());
        ASSERT_EQ(result.issues.size(), 1U);
        EXPECT_EQ(result.issues[0], ImportIssue::error("Unable to detect import format from path: " + path));
    }
}

TEST_F(ImportServiceTest, MissingPath_IsNamedAsNotFound) {
    const std::string path = (m_dir.path() / "missing.json").string();
    const ImportResult result = makeService()->importFromPath(path, kWorkspace);
    EXPECT_TRUE(result.collections.empty());
    ASSERT_EQ(result.issues.size(), 1U);
    EXPECT_EQ(result.issues[0], ImportIssue::error("File not found: " + path));
}

// Detection does not depend on which parsers are registered. The file is still recognized as
// postmanV21, and the lack of a parser comes back as an issue, not as an exception.
TEST_F(ImportServiceTest, SourceWithoutParser_GivesOneErrorIssue) {
    const ImportResult result = makeService(nullptr, false)->importFromPath(
        testData("postman/shop.postman_collection.json"), kWorkspace);
    ASSERT_EQ(result.issues.size(), 1U);
    EXPECT_EQ(result.issues[0], ImportIssue::error("No parser registered for source: ImportSource.postmanV21"));
}

TEST_F(ImportServiceTest, MarkerAcrossReadChunks_IsStillDetected) {
    // The text before the padding is 14 bytes, so the quoted word "values" starts at 14 + 1048576
    // - 20 = 1048570 and is 8 bytes long. Six bytes lie before the 1 MiB mark and two after it, so
    // a search limited to single 1 MiB chunks would miss it.
    const std::string json = "{\"name\": \"E\", " + std::string((1 << 20) - 20, ' ') + "\"values\": []}";
    const ImportResult result = makeService()->importFromPath(m_dir.write("env.json", json).string(), kWorkspace);
    EXPECT_TRUE(result.issues.empty());
    ASSERT_EQ(result.environments.size(), 1U);
    EXPECT_EQ(result.environments[0].environment.name, "E");
}

// The byte 0xFF occurs in no valid UTF-8 text. Bad content throws, whereas a missing path is
// returned as an issue, so a caller of importFromPath() has to handle both.
TEST_F(ImportServiceTest, UnreadableFile_Throws) {
    const std::string path = m_dir.write("bad.json", "{\"values\": \"\xFF\"}").string();
    EXPECT_THROW(makeService()->importFromPath(path, kWorkspace), ImportParseException);
}

TEST_F(ImportServiceTest, ImportAndPersist_WritesEveryRow) {
    const auto service = makeService();
    const ImportResult result = service->importFromPath(testData("postman/shop.postman_collection.json"), kWorkspace);
    EXPECT_FALSE(result.hasErrors());
    service->persist(result);
    // 5 requests; headers: 0 + 0 + 2 + 1 + 0 (authentication is a setting, not a header); scripts: the
    // collection's one, stored once for all its requests, and one request's own (+1 skipped).
    EXPECT_EQ(allCounts(), (std::vector<int>{1, 3, 5, 5, 3, 2, 0, 0, 0}));
    // The row is looked up by the id from the in-memory result: ids are settled during the import
    // and persist() has to store them unchanged.
    const auto collection = m_collections.getById(result.collections[0].collection.id);
    ASSERT_TRUE(collection.has_value());
    EXPECT_EQ(collection->name, "Shop API");
    const ImportedRequest& list = result.collections[0].requests[3];
    EXPECT_EQ(m_requests.getRequestHeaders(list.request.id), list.headers);
    EXPECT_EQ(m_requests.getVersionsByRequestId(list.request.id), std::vector<RequestVersion>{list.version});
    // The collection's bearer and the folder-less requests' own settings are stored with them.
    SqliteAuthSettingsRepository settings(m_database);
    EXPECT_EQ(settings.collectionSettings(collection->id)->auth, AuthSetting::bearer("{{token}}"));
    for (const ImportedRequest& request : result.collections[0].requests) {
        EXPECT_EQ(m_requests.getVersionsByRequestId(request.request.id).at(0).auth, request.version.auth);
    }

    // Importing again adds another collection rather than touching the first.
    service->persist(service->importFromPath(testData("postman/shop.postman_collection.json"), kWorkspace));
    EXPECT_EQ(count("collections"), 2);
    EXPECT_EQ(count("request_headers"), 6);
}

// persist() has to be all or nothing: a failure part-way takes back the rows it had written,
// leaves earlier imports alone, and the same ImportResult can be persisted again afterwards.
TEST_F(ImportServiceTest, FailureDuringPersist_LeavesDatabaseAsBeforeAndRetryStoresOnce) {
    const auto working = makeService();
    // Stored first so that the database is not empty; a rollback that also wiped older rows would
    // then change the counts.
    working->persist(working->importFromPath(testData("postman/staging.postman_environment.json"), kWorkspace));
    const std::vector<int> before = allCounts();

    // The collection stores two scripts, so failing on the second save interrupts the work after
    // at least one row has gone in.
    FailingScriptRepository failing(m_scripts, 2);
    const auto broken = makeService(&failing);
    const ImportResult result = broken->importFromPath(testData("postman/shop.postman_collection.json"), kWorkspace);
    EXPECT_THROW(broken->persist(result), std::runtime_error);
    // The first script did pass through to the real repository, so equal counts mean that its row
    // was undone as well.
    EXPECT_EQ(allCounts(), before);

    working->persist(result);
    EXPECT_EQ(count("request_headers"), 3);
    EXPECT_EQ(count("http_requests"), 5);
}

// An imported environment joins the stored one of the same name, which keeps its id and active
// flag. Variables are matched by key within the workspace, so a known key gets a new value and no
// second row.
TEST_F(ImportServiceTest, Persist_MergesEnvironmentsByExactNameAndVariablesByKey) {
    Environment staging = Environment::create(kWorkspace, "Staging");
    m_environments.save(staging);
    EnvironmentVariable base = EnvironmentVariable::create(kWorkspace, "base");
    m_environments.saveVariable(base);
    EnvironmentVariable untouched = EnvironmentVariable::create(kWorkspace, "untouched");
    m_environments.saveVariable(untouched);
    m_environments.setActive(kWorkspace, staging.id);

    const auto service = makeService();
    service->persist(service->importFromPath(testData("postman/staging.postman_environment.json"), kWorkspace));

    const std::vector<Environment> environments = m_environments.getByWorkspaceId(kWorkspace);
    ASSERT_EQ(environments.size(), 1U);
    EXPECT_EQ(environments[0].id, staging.id);
    EXPECT_TRUE(environments[0].isActive);
    const VariableMap values = m_environments.getActiveEnvironmentVariables(kWorkspace);
    EXPECT_EQ(values.at("base"), "https://staging.test");
    EXPECT_EQ(values.at("token"), "s3cr3t");
    EXPECT_EQ(values.at("untouched"), "");
    // base and untouched were there before, and the file adds token and old, which makes 4. The
    // variable old is stored although the file disables it.
    EXPECT_EQ(count("environment_variables"), 4);

    // A name differing in case is another environment.
    TempDir other;
    const auto lower = other.write("e.json", R"({"name": "staging", "values": [{"key": "base", "value": "x"}]})");
    service->persist(service->importFromPath(lower.string(), kWorkspace));
    EXPECT_EQ(m_environments.getByWorkspaceId(kWorkspace).size(), 2U);
    EXPECT_EQ(count("environment_variables"), 4);
}

// A Postman globals file: its enabled values become the workspace's globals, merged by key (the file's last value of
// a key wins, a stored global the file lacks is kept), with a warning for each key placeholders cannot name.
TEST_F(ImportServiceTest, PostmanGlobalsFile_MergesIntoTheWorkspacesGlobals) {
    SqliteGlobalVariableRepository globals(m_database);
    globals.save(GlobalVariable::create(kWorkspace, "kept", "mine"));
    globals.save(GlobalVariable::create(kWorkspace, "baseUrl", "old"));
    auto service = makeService();
    // Passed as a raw pointer, so the service does not own it; globals is declared before service
    // and therefore outlives it. Without this call persist() throws std::logic_error for a result
    // with globals.
    service->setGlobalVariableRepository(&globals);

    const ImportResult result =
        service->importFromPath(testData("postman/workspace.postman_globals.json"), kWorkspace);
    EXPECT_TRUE(result.collections.empty());
    EXPECT_TRUE(result.environments.empty());
    ASSERT_EQ(result.issues.size(), 1U);
    EXPECT_NE(result.issues[0].message.find("Global variable \"with space\" skipped"), std::string::npos);
    service->persist(result);

    std::map<std::string, std::pair<std::string, bool>> stored;
    for (const GlobalVariable& global : globals.getByWorkspaceId(kWorkspace)) {
        stored[global.key] = {global.value, global.isSecret};
    }
    // baseUrl changes from old to the file's value, kept survives because the file lacks it,
    // client-id holds its last value, second, and api.key is marked secret. The key with a space
    // is absent, in line with the warning.
    EXPECT_EQ(stored, (std::map<std::string, std::pair<std::string, bool>>{{"api.key", {"k-123", true}},
                                                                           {"baseUrl", {"https://api.example.org", false}},
                                                                           {"client-id", {"second", false}},
                                                                           {"kept", {"mine", false}}}));
    EXPECT_TRUE(globals.getByWorkspaceId("another workspace").empty());
}

// Reading the globals needs no store, so the import succeeds and the refusal comes from persist(),
// before any global is written.
TEST_F(ImportServiceTest, GlobalsWithoutAStore_AreRefusedAndNothingIsWritten) {
    const auto service = makeService();
    const ImportResult result =
        service->importFromPath(testData("postman/workspace.postman_globals.json"), kWorkspace);
    EXPECT_THROW(service->persist(result), std::logic_error);
    EXPECT_EQ(count("global_variables"), 0);
}

// A NUL character, from a JSON or YAML escape or raw in a file, never reaches an entity and never cuts a
// message short: each case names the item it keeps out of the import.
struct NulCase {
    // Used as the suffix of the test name, so it must be unique and valid for GoogleTest. The test
    // body also compares it with CollectionName, so renaming that case changes its checks.
    const char* name;
    const char* file; // relative path; a directory import when it lies in a subdirectory
    // A std::string because some cases hold a raw NUL byte, where a plain C string would end.
    std::string content;
    std::string expectedError; // {dir} stands for the import directory
};

std::string postmanCollection(const std::string& items, const std::string& name = "C") {
    return R"({"info": {"name": ")" + name +
           R"(", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [)" +
           items + R"(, {"name": "Kept", "request": {"url": "u"}}]})";
}

// WithParamInterface adds only the parameter; TestWithParam would bring a second ::testing::Test
// base beside the one inherited from ImportServiceTest.
class NulCharacterImportTest : public ImportServiceTest, public ::testing::WithParamInterface<NulCase> {};

TEST_P(NulCharacterImportTest, ItemIsRefusedWithAnErrorNamingIt) {
    const std::string file = GetParam().file;
    const bool directory = file.find('/') != std::string::npos;
    const auto written = m_dir.write("import/" + file, GetParam().content);
    if (directory) {
        // bruno.json makes the directory detectable as a Bruno collection, and kept.bru is the
        // valid neighbour that Kept is in the Postman cases.
        m_dir.write("import/bruno.json", "{\"name\": \"C\"}");
        m_dir.write("import/" + file.substr(0, file.find('/')) + "/kept.bru", "meta {\n  name: Kept\n}\n");
    }
    const std::string path = directory ? (m_dir.path() / "import").string() : written.string();
    const ImportResult result = makeService()->importFromPath(path, kWorkspace);

    std::string expected = GetParam().expectedError;
    if (const std::size_t at = expected.find("{dir}"); at != std::string::npos) {
        expected.replace(at, 5, (m_dir.path() / "import").string());
    }
    EXPECT_TRUE(std::find(result.issues.begin(), result.issues.end(), ImportIssue::error(expected)) !=
                result.issues.end())
        << (result.issues.empty() ? std::string("no issues") : result.issues.front().message);
    for (const ImportedCollection& collection : result.collections) {
        // find() is given a char on purpose: the string literal "\0" counts as empty text there
        // and would match at position 0 of any name.
        EXPECT_EQ(collection.collection.name.find('\0'), std::string::npos);
        for (const ImportedRequest& request : collection.requests) {
            EXPECT_EQ(request.request.name.find('\0'), std::string::npos);
            EXPECT_EQ(request.version.url.find('\0'), std::string::npos);
            for (const Header& header : request.headers) {
                EXPECT_EQ(header.value.find('\0'), std::string::npos);
            }
        }
        // Two cases are exempt from the count of one: e.json holds an environment without
        // requests, and in CollectionName the NUL is in the collection's name, so neither R nor
        // Kept has one.
        if (std::string(GetParam().file) != "e.json" && std::string(GetParam().name) != "CollectionName") {
            EXPECT_EQ(collection.requests.size(), 1U) << "only the request without a NUL is kept";
        }
    }
    for (const ImportedEnvironment& environment : result.environments) {
        EXPECT_TRUE(environment.variables.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NulCharacterImportTest,
    ::testing::Values(
        NulCase{"PostmanRequestName", "c.json", postmanCollection(R"({"name": "a\u0000b", "request": {"url": "u"}})"),
                "Request \"a\\0b\" was not imported: its name contains a NUL character"},
        NulCase{"PostmanMethod", "c.json",
                postmanCollection(R"({"name": "R", "request": {"method": "GE\u0000T", "url": "u"}})"),
                "Request \"R\" was not imported: its method contains a NUL character"},
        NulCase{
            "PostmanHeaderInFolder", "c.json",
            postmanCollection(
                R"({"name": "F", "item": [{"name": "R", "request": {"header": [{"key": "X", "value": "1\u0000"}]}}]})"),
            "Request \"R\" in folder \"F\" was not imported: its header \"X\" contains a NUL character"},
        NulCase{"PostmanUrl", "c.json", postmanCollection(R"({"name": "R", "request": {"url": "http://h/\u0000"}})"),
                "Request \"R\" was not imported: its URL contains a NUL character"},
        NulCase{"PostmanFolderScript", "c.json",
                postmanCollection(R"({"name": "F", "event": [{"listen": "prerequest", "script": {"exec": ["a\u0000"]}}],
                                      "item": []})"),
                "A pre-request script of folder \"F\" was not imported: it contains a NUL character"},
        NulCase{"CollectionName", "c.json", postmanCollection(R"({"name": "R", "request": {"url": "u"}})", "C\\u0000"),
                "The collection name \"C\\0\" contains a NUL character"},
        NulCase{"PostmanVariableKey", "e.json", R"({"name": "E", "values": [{"key": "k\u0000", "value": "v"}]})",
                "Variable \"k\\0\" of environment \"E\" was not imported: its key contains a NUL character"},
        NulCase{"YamlEscapeInUrl", "d/y.yml", "info:\n  name: Y\nhttp:\n  url: \"a\\0b\"\n",
                "Request \"Y\" in folder \"d\" was not imported: its URL contains a NUL character"},
        NulCase{"RawNulInBruFile", "d/r.bru", std::string("meta {\n  name: a\0b\n}\n", 21),
                "Failed to parse {dir}/d/r.bru: File contains a NUL character (line 2)"},
        NulCase{"RawNulInYamlPlainScalar", "d/y.yml", std::string("info:\n  name: a\0b\n", 18),
                "Failed to parse {dir}/d/y.yml: File contains a NUL character (line 2)"}),
    [](const ::testing::TestParamInfo<NulCase>& info) { return std::string(info.param.name); });

TEST_F(ImportServiceTest, ReaderErrorsQuotingHalfACharacter_StayValidUtf8) {
    // The JSON reader quotes the bytes it last read, which end inside the two-byte character here.
    m_dir.write("c/bruno.json", "{\"name\": \xD7\xBC\"}");
    m_dir.write("c/r.bru", "meta {\n  name: R\n}\n");
    const ImportResult bruno = makeService()->importFromPath((m_dir.path() / "c").string(), kWorkspace);
    ASSERT_EQ(bruno.issues.size(), 1U);
    EXPECT_EQ(bruno.issues[0].message.rfind("Failed to read bruno.json: ", 0), 0U);
    EXPECT_TRUE(ImportFileReader::isValidUtf8(bruno.issues[0].message)) << bruno.issues[0].message;

    // Detection looks at the raw text, so the schema marker is enough to send this invalid JSON to
    // the Postman parser, which throws where the Bruno import above returned an issue.
    const std::string postman =
        m_dir.write("p.json", "{\"info\": {\"schema\": \"postman/collection/v2.1\", \"name\": \xD7\xBC}}").string();
    try {
        makeService()->importFromPath(postman, kWorkspace);
        FAIL() << "no exception";
    } catch (const ImportParseException& e) {
        EXPECT_EQ(e.message().rfind("Invalid JSON: ", 0), 0U);
        EXPECT_TRUE(ImportFileReader::isValidUtf8(e.what())) << e.what();
    }
}

TEST_F(ImportServiceTest, MissingPathThatIsNotUtf8_IsNamedInValidUtf8) {
    const std::string path = (m_dir.path() / "missing\xFF").string();
    const ImportResult result = makeService()->importFromPath(path, kWorkspace);
    ASSERT_EQ(result.issues.size(), 1U);
    // The byte 0xFF is replaced by EF BF BD, the UTF-8 form of U+FFFD, and the rest of the path is
    // kept.
    EXPECT_EQ(result.issues[0].message, "File not found: " + (m_dir.path() / "missing").string() + "\xEF\xBF\xBD");
}

} // namespace
} // namespace vantiro
