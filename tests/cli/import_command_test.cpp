/*
 * Runs the import command as a separate process and checks its exit code, its text or JSON output,
 * its standard error and the database file it leaves. Each test works in its own temporary
 * directory, which holds the database, the captured standard error and any input it writes itself.
 * Three exit codes matter: 0 for success, 2 when the import reports error issues, and 1 when a
 * failure is raised and its message goes to standard error. Dry runs and failed detection must
 * leave no database file behind.
 */
#include "test_paths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CliRun {
    // Remains -1 if the process could not be started or did not exit normally.
    int status = -1;
    std::string out;
};

// Runs vantiro-cli with the arguments (already shell-quoted) and captures standard output; standard
// error goes to a file beside the database so the tests can read it too.
CliRun runCli(const std::string& arguments) {
    CliRun run;
    FILE* pipe = popen((std::string(VANTIRO_CLI_PATH) + " " + arguments).c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), pipe)) {
        run.out.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep a path with spaces in one shell argument, as the case with my data/api
// client.db needs.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string fixture(const std::string& relative) {
    return quoted(fs::path(VANTIRO_TEST_DATA_DIR) / "imports" / relative);
}

// Gives each test a directory with a random number in its name, so tests running at the same time
// do not share a database.
class ImportCommandTest : public ::testing::Test {
protected:
    ImportCommandTest() {
        std::random_device device;
        m_dir = fs::temp_directory_path() / ("vantiro-cli-import-" + std::to_string(device()));
        fs::create_directories(m_dir);
    }
    ~ImportCommandTest() override {
        std::error_code error;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        fs::remove_all(m_dir, error);
    }

    // Begins with a space because it is appended directly to the other arguments. The redirection
    // overwrites the stderr file on each run, so a test has to read it before starting the next
    // one.
    std::string db() const { return " --db " + quoted(m_dir / "vantiro.db") + " 2>" + quoted(m_dir / "stderr"); }
    fs::path m_dir;
};

TEST_F(ImportCommandTest, Collection_PrintsPreviewAndPersists) {
    const CliRun run = runCli("import " + fixture("postman/shop.postman_collection.json") + db());
    EXPECT_EQ(run.status, 0) << run.out;
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // that the output starts with this text.
    EXPECT_EQ(run.out.rfind("Ready to import\nCollections: 1\nRequests: 5\nFolders: 3\nWarnings:\n"
                            "  Invalid script type \"other\"",
                            0),
              0U)
        << run.out;
    EXPECT_NE(run.out.find("\nImport completed successfully\nSaved into workspace "), std::string::npos) << run.out;

    // The second import lands in the same (most recent) workspace.
    const CliRun json = runCli("import --json " + fixture("postman/staging.postman_environment.json") + db());
    EXPECT_EQ(json.status, 0);
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    // Stops the test here if the array is empty, because the next lines index its first element.
    ASSERT_EQ(parsed["environments"].size(), 1U);
    EXPECT_EQ(parsed["environments"][0]["environment"]["name"], "Staging");
    EXPECT_EQ(parsed["environments"][0]["values"][1]["isSecret"], true);
    EXPECT_TRUE(parsed["collections"].empty()) << "an environment file brings no collection";
    EXPECT_TRUE(parsed["issues"].empty());
}

TEST_F(ImportCommandTest, JsonDryRun_HasEveryRecordAndWritesNothing) {
    const CliRun run = runCli("import --dry-run --json " + fixture("postman/shop.postman_collection.json") + db());
    EXPECT_EQ(run.status, 0);
    // The shell creates the stderr file in this directory in any case, so the check names the
    // database file itself.
    EXPECT_FALSE(fs::exists(m_dir / "vantiro.db"));
    const nlohmann::json parsed = nlohmann::json::parse(run.out);
    // Picks the request by its position in the output, so the name is checked first to show that
    // the right record is being looked at.
    const nlohmann::json& request = parsed["collections"][0]["requests"][3];
    EXPECT_EQ(request["request"]["name"], "List products");
    EXPECT_EQ(request["version"]["method"], "get");
    EXPECT_EQ(request["headers"].size(), 2U);
    EXPECT_EQ(parsed["collections"][0]["folders"].size(), 3U);
    EXPECT_EQ(parsed["issues"][0]["severity"], "warning");
    // Each record shows its authentication, secrets as in the file.
    EXPECT_EQ(request["version"]["auth"], nlohmann::json::parse(R"({"mode":"inherit"})"));
    // The placeholder {{token}} is printed as it stands: an import does not resolve variables.
    EXPECT_EQ(parsed["collections"][0]["collection"]["auth"],
              nlohmann::json::parse(R"({"mode":"bearer","token":"{{token}}","prefix":"Bearer"})"));
    EXPECT_EQ(parsed["collections"][0]["requests"][1]["version"]["auth"],
              nlohmann::json::parse(R"({"mode":"apikey","key":"X-Key","value":"k1","in":"query"})"));
    for (const nlohmann::json& folder : parsed["collections"][0]["folders"]) {
        EXPECT_EQ(folder["auth"]["mode"], "inherit");
    }
}

// Scripts of the collection and its folders are listed with their owners, not copied into the requests.
TEST_F(ImportCommandTest, JsonDryRun_ShowsCollectionAndFolderScriptsWithTheirOwners) {
    const CliRun run = runCli("import --dry-run --json " + fixture("postman/owners.postman_collection.json") + db());
    EXPECT_EQ(run.status, 0);
    const nlohmann::json parsed = nlohmann::json::parse(run.out);
    const nlohmann::json& collection = parsed["collections"][0];
    const std::string collectionId = collection["collection"]["id"];
    ASSERT_EQ(collection["collection"]["scripts"].size(), 2U);
    EXPECT_EQ(collection["collection"]["scripts"][0]["type"], "preRequest");
    EXPECT_EQ(collection["collection"]["scripts"][0]["collectionId"], collectionId);
    // Keyed by folder name, so the comparison does not depend on the order of the folders. A
    // folder without scripts adds no entry and would not show up here.
    std::map<std::string, std::vector<std::string>> folderScripts;
    for (const nlohmann::json& folder : collection["folders"]) {
        for (const nlohmann::json& script : folder["scripts"]) {
            // The ids are compared within the same output, so the test needs no fixed id values.
            EXPECT_EQ(script["folderId"], folder["id"]);
            folderScripts[folder["name"]].push_back(script["type"]);
        }
    }
    EXPECT_EQ(folderScripts, (std::map<std::string, std::vector<std::string>>{{"Inner", {"test"}}, {"Outer", {"preRequest"}}}));
    for (const nlohmann::json& request : collection["requests"]) {
        // The request named Own has one script and the others have none. A larger number would
        // mean that scripts of a folder or the collection had been copied in.
        EXPECT_EQ(request["scripts"].size(), request["request"]["name"] == "Own" ? 1U : 0U) << request["request"]["name"];
    }
}

TEST_F(ImportCommandTest, ErrorIssue_ExitsTwoAndWritesNothing) {
    // The test directory itself is the import source. It holds nothing but the stderr file, so no
    // format can be detected.
    const CliRun run = runCli("import " + quoted(m_dir) + db());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "Import failed\nErrors:\n  Unable to detect import format from path: " + m_dir.string() + "\n");
    EXPECT_FALSE(fs::exists(m_dir / "vantiro.db"));
}

TEST_F(ImportCommandTest, JsonWithFileNameThatIsNotUtf8_StillPrintsValidJson) {
    // The directory gets a bruno.json file and a second file whose content, a lone bracket, is
    // broken YAML. That file's name contains the byte FF, which cannot occur in UTF-8.
    const fs::path collection = m_dir / "collection";
    fs::create_directories(collection);
    FILE* marker = fopen((collection / "bruno.json").c_str(), "w");
    fputs("{\"name\": \"C\"}", marker);
    fclose(marker);
    FILE* broken = fopen((collection / "bad\xFF.yml").c_str(), "w");
    fputs("[", broken);
    fclose(broken);
    const CliRun run = runCli("import --json " + quoted(collection) + db());
    EXPECT_EQ(run.status, 2);
    // The parser throws on invalid UTF-8, so reaching the next line already shows that the bad
    // byte was not printed raw.
    const nlohmann::json parsed = nlohmann::json::parse(run.out);
    ASSERT_EQ(parsed["issues"].size(), 1U);
    EXPECT_EQ(parsed["issues"][0]["severity"], "error");
}

TEST_F(ImportCommandTest, RaisedFailures_ExitOneWithMessageOnStandardError) {
    // Opens the file again on each call and so returns the text of the latest run, or an empty
    // string if the file cannot be opened.
    const auto stderrText = [this] {
        std::string text;
        if (FILE* file = fopen((m_dir / "stderr").c_str(), "r")) {
            std::array<char, 4096> buffer{};
            while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), file)) {
                text.append(buffer.data(), read);
            }
            fclose(file);
        }
        return text;
    };

    const fs::path bad = m_dir / "bad.json";
    FILE* file = fopen(bad.c_str(), "w");
    // The schema is present but the JSON breaks off inside the item array, so the error comes from
    // parsing and not from format detection.
    fputs("{\"info\": {\"schema\": \"collection/v2.1\"}, \"item\": [", file);
    fclose(file);
    EXPECT_EQ(runCli("import " + quoted(bad) + db()).status, 1);
    EXPECT_NE(stderrText().find("ImportParseException: Invalid JSON: "), std::string::npos) << stderrText();

    // The collection file is the one that imports well in other tests, which leaves the unknown
    // workspace as the only cause of failure.
    EXPECT_EQ(runCli("import --workspace nope " + fixture("postman/shop.postman_collection.json") + db()).status, 1);
    EXPECT_NE(stderrText().find("Workspace not found: nope"), std::string::npos);
}

struct DbPathCase {
    const char* name;
    const char* relative;             // the --db path below the test's directory
    std::vector<const char*> created; // directories the import must create, owner-only
};

// Combines the directory handling of ImportCommandTest with a parameter, so each path is tried in
// a fresh directory.
class ImportDbPathTest : public ImportCommandTest, public ::testing::WithParamInterface<DbPathCase> {};

// Any file name in any place: the file is opened as given, and the directories missing above it are
// created readable by their owner only.
TEST_P(ImportDbPathTest, AnyPath_IsTheDatabaseFile) {
    const fs::path file = m_dir / GetParam().relative;
    // Built by hand because the inherited db() is fixed to the name vantiro.db. Inside this test
    // the local variable hides that method.
    const std::string db = " --db " + quoted(file) + " 2>" + quoted(m_dir / "stderr");
    const CliRun dryRun = runCli("import --dry-run " + fixture("postman/shop.postman_collection.json") + db);
    EXPECT_EQ(dryRun.status, 0) << dryRun.out;
    EXPECT_EQ(dryRun.out.rfind("Ready to import\n", 0), 0U) << dryRun.out;
    EXPECT_EQ(dryRun.out.find("completed"), std::string::npos) << "a dry run never says it imported:\n" << dryRun.out;
    // In each case the parent directory is one that the import has to create, so its absence shows
    // that the dry run did not even prepare the path.
    EXPECT_FALSE(fs::exists(file.parent_path())) << "a dry run creates nothing";

    const CliRun first = runCli("import " + fixture("postman/shop.postman_collection.json") + db);
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_NE(first.out.find(" in " + file.string() + "\n"), std::string::npos) << first.out;
    ASSERT_TRUE(fs::is_regular_file(file));
    // Catches a tool that takes only the directory from the given path and uses its usual file
    // name there.
    EXPECT_FALSE(fs::exists(file.parent_path() / "vantiro.db")) << "no file of another name beside it";
    for (const char* relative : GetParam().created) {
        // The mask limits the comparison to the read, write and execute bits, which must equal
        // 0700. Special bits, such as a set-group-ID bit taken over from the parent, are ignored.
        EXPECT_EQ(fs::status(m_dir / relative).permissions() & fs::perms::all, fs::perms::owner_all) << relative;
    }
    // A second import opens the same file and lands in the workspace the first one made.
    const CliRun second = runCli("import " + fixture("postman/staging.postman_environment.json") + db);
    EXPECT_EQ(second.status, 0) << second.out;
    // Cuts the output from the workspace line to its end, which includes the database path, so
    // both must match between the two runs. If the line is missing, substr throws and the test
    // fails.
    const auto workspaceOf = [](const std::string& out) { return out.substr(out.find("Saved into workspace ")); };
    EXPECT_EQ(workspaceOf(first.out), workspaceOf(second.out));
}

// The first case needs two new levels, a and a/b, and both are checked for owner-only access. The
// others need one level each.
INSTANTIATE_TEST_SUITE_P(Paths, ImportDbPathTest,
                         ::testing::Values(DbPathCase{"OtherNameInMissingDirectories", "a/b/work.sqlite", {"a", "a/b"}},
                                           DbPathCase{"NoExtensionInOneMissingDirectory", "data/store", {"data"}},
                                           DbPathCase{"SpacesInNames", "my data/api client.db", {"my data"}}),
                         [](const ::testing::TestParamInfo<DbPathCase>& info) { return std::string(info.param.name); });

TEST_F(ImportCommandTest, DbNamingADirectoryOrBelowAFile_FailsClearlyAndCreatesNothing) {
    const fs::path stderrPath = m_dir / "stderr";
    const auto stderrText = [&stderrPath] {
        std::string text;
        if (FILE* file = fopen(stderrPath.c_str(), "r")) {
            std::array<char, 4096> buffer{};
            while (const std::size_t read = fread(buffer.data(), 1, buffer.size(), file)) {
                text.append(buffer.data(), read);
            }
            fclose(file);
        }
        return text;
    };
    fs::create_directories(m_dir / "folder");
    const CliRun directory = runCli("import " + fixture("postman/shop.postman_collection.json") + " --db " +
                                    quoted(m_dir / "folder") + " 2>" + quoted(stderrPath));
    EXPECT_EQ(directory.status, 1);
    // The message has to contain the path, so that the user can see which argument was wrong.
    EXPECT_NE(stderrText().find(m_dir.string() + "/folder"), std::string::npos) << stderrText();

    FILE* plain = fopen((m_dir / "plain").c_str(), "w");
    fclose(plain);
    // plain is a regular file, so the directory plain/x cannot be created below it.
    const CliRun belowFile = runCli("import " + fixture("postman/shop.postman_collection.json") + " --db " +
                                    quoted(m_dir / "plain" / "x" / "db") + " 2>" + quoted(stderrPath));
    EXPECT_EQ(belowFile.status, 1);
    EXPECT_NE(stderrText().find("Cannot create the directory"), std::string::npos) << stderrText();
    // The file must still be there afterwards and must not have been replaced by a directory.
    EXPECT_TRUE(fs::is_regular_file(m_dir / "plain"));
}

} // namespace

namespace {

// Without --db the tool writes where the desktop app reads: the application-data location
// (XDG_DATA_HOME/Vantiro/Vantiro on Linux), whose parent holds vantiro.db.
TEST_F(ImportCommandTest, WithoutDb_WritesTheDesktopAppsDatabaseFile) {
    const fs::path dataHome = m_dir / "data";
    // Both variables point into the test directory, and env sets them for this one process only.
    // The run therefore stays away from the real application data of the person running the tests.
    const std::string command = "env HOME=" + quoted(m_dir) + " XDG_DATA_HOME=" + quoted(dataHome) + " " +
                                std::string(VANTIRO_CLI_PATH) + " import " +
                                fixture("postman/shop.postman_collection.json") + " >/dev/null 2>&1";
    // Uses std::system because the output is discarded; only the exit code and the resulting file
    // matter here.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(dataHome / "Vantiro" / "vantiro.db"));
}

} // namespace
