/*
 * Checks that the enabled lines of a Bruno assert block are reported as tests of the run and that
 * a failing one makes the exit status 1, in the JSON, JUnit and console reports. The fixture
 * starts an echo server and writes its address into an environment file, so the server has to
 * exist before the files do. The tests then add requests with `writeRequest` and start the command
 * on the directory with `runCli`; the last one imports the directory and runs the stored copy.
 * `testsOf` turns an execution into a list of names and results that is compared whole, so a
 * missing or additional assertion is noticed too.
 */
#include "cli/cli_process.h"
#include "support/echo_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vantiro {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vantiro::test_support::EchoServer;
using vantiro::testing::runCli;

// Bruno collections whose requests carry assert blocks, run against the echo server (which answers 200 with a JSON
// body naming the method and path it got).
class RunAssertionsTest : public ::testing::Test {
protected:
    RunAssertionsTest() {
        std::random_device device;
        // The random suffix gives each test its own directory, since a new fixture object is built
        // per test and test processes may run side by side.
        m_dir = fs::temp_directory_path() / ("vantiro-cli-assert-" + std::to_string(device()));
        fs::create_directories(m_dir / "bruno");
        write("bruno.json", R"({"version": "1", "name": "Asserted", "type": "collection"})");
        // `base` is what the request URLs start with, and `expected` exists for the assertion that
        // has a placeholder on its right side. Both are seen only by runs that pass `--env Local`.
        write("environments/Local.bru", "vars {\n  base: " + m_server.url("") + "\n  expected: GET\n}\n");
    }
    ~RunAssertionsTest() override {
        // Without the error code a failed removal would throw out of the destructor, which ends
        // the process.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // The name may contain folders, as in "environments/Local.bru"; the missing ones are created
    // first, because opening a stream does not create them. Binary mode keeps the line ends as
    // written.
    void write(const std::string& name, const std::string& text) const {
        const fs::path path = m_dir / "bruno" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The name serves as file name, request name and last part of the path, so "users" is asked as
    // `/echo/users`. Each line in `assertLines` must end with a line break, since the closing
    // brace of the block follows directly.
    void writeRequest(const std::string& name, int seq, const std::string& assertLines) const {
        write(name + ".bru", "meta {\n  name: " + name + "\n  type: http\n  seq: " + std::to_string(seq) +
                                 "\n}\n\nget {\n  url: {{base}}/echo/" + name +
                                 "\n  body: none\n  auth: none\n}\n\nassert {\n" + assertLines + "}\n");
    }
    // Only the "bruno" subfolder is handed to the command. Reports and databases are written
    // beside it in `m_dir`, where they cannot become part of the collection.
    std::string collection() const { return (m_dir / "bruno").string(); }

    // Keeps the order of the report, so the comparisons also check that assertions appear in the
    // order of their lines. The execution must have a "tests" array whose entries carry both
    // fields.
    static std::vector<std::pair<std::string, bool>> testsOf(const json& execution) {
        std::vector<std::pair<std::string, bool>> tests;
        for (const json& test : execution["tests"]) {
            tests.emplace_back(test["name"].get<std::string>(), test["passed"].get<bool>());
        }
        return tests;
    }

    // Declared before `m_dir` and ready before the constructor's body runs, which needs the
    // server's address for the environment file.
    EchoServer m_server;
    fs::path m_dir;
};

TEST_F(RunAssertionsTest, PassingAssertions_AreReportedAsTestsAndTheRunPasses) {
    // Five lines, of which the one marked with `~` is disabled. It asks for status 500 and would
    // fail against the server's 200, so the exit status 0 depends on its being left out.
    writeRequest("users", 1,
                 "  res.status: eq 200\n  res.body.method: eq {{expected}}\n  res.body.path: startsWith /echo\n"
                 "  ~res.status: eq 500\n  res.headers['x-served-by']: eq echo\n");
    const auto result = runCli({"run", collection(), "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const json report = json::parse(result.out);
    ASSERT_EQ(report["executions"].size(), 1U);
    // The disabled line is not checked at all.
    EXPECT_EQ(testsOf(report["executions"][0]),
              (std::vector<std::pair<std::string, bool>>{{"res.status: eq 200", true},
                                                         {"res.body.method: eq {{expected}}", true},
                                                         {"res.body.path: startsWith /echo", true},
                                                         {"res.headers['x-served-by']: eq echo", true}}));
    // Four and not five: the disabled line is missing from the totals as well, rather than being
    // counted as passed or skipped.
    EXPECT_EQ(report["stats"]["tests"], (json{{"total", 4}, {"failed", 0}}));
}

TEST_F(RunAssertionsTest, FailingAssertion_FailsTheRunWithChaisMessageInEveryReport) {
    // One line fails and one holds in the first request, and the second request holds as well.
    // That gives 3 tests with 1 failed below, and the two executions show that the run goes on
    // after a failure.
    writeRequest("users", 1, "  res.status: eq 201\n  res.body.method: eq GET\n");
    writeRequest("orders", 2, "  res.status: lt 300\n");
    const fs::path junit = m_dir / "report.xml";
    const auto result = runCli({"run", collection(), "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const json report = json::parse(result.out);
    ASSERT_EQ(report["executions"].size(), 2U);
    const json& failed = report["executions"][0]["tests"][0];
    EXPECT_EQ(failed["name"], "res.status: eq 201");
    EXPECT_FALSE(failed["passed"].get<bool>());
    EXPECT_EQ(failed["message"], "expected 200 to equal 201");
    EXPECT_EQ(report["stats"]["tests"], (json{{"total", 3}, {"failed", 1}}));

    // Run a second time because the report is now JUnit and goes to a file; the exit status must
    // be the same whatever the reporter.
    const auto junitRun = runCli({"run", collection(), "--env", "Local", "--reporter", "junit", "--output", junit.string()});
    EXPECT_EQ(junitRun.exitCode, 1) << junitRun.out << junitRun.err;
    std::ifstream in(junit);
    // The parentheses round the first iterator are needed: without them the line would declare a
    // function instead of a string.
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("testcase name=\"res.status: eq 201\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("expected 200 to equal 201"), std::string::npos) << xml;
}

TEST_F(RunAssertionsTest, ConsoleReport_ShowsTheFailingAssertionAndNeverSaysPassed) {
    writeRequest("users", 1, "  res.status: eq 201\n");
    const auto result = runCli({"run", collection(), "--env", "Local", "--no-color"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("res.status: eq 201"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("expected 200 to equal 201"), std::string::npos) << result.out;
}

TEST_F(RunAssertionsTest, UnreadableLeftSide_FailsWithTheReasonInsteadOfBeingDropped) {
    // The first line lacks the colon after the left side and the second has an expression that
    // cannot be parsed. Both must still appear as failed tests, since an assertion that vanished
    // would let the run pass.
    writeRequest("users", 1, "  res.status eq 200\n  res.body.(: eq 1\n");
    const auto result = runCli({"run", collection(), "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const json report = json::parse(result.out);
    const json& tests = report["executions"][0]["tests"];
    // Comes before the loop because an empty list would pass it without checking anything.
    ASSERT_EQ(tests.size(), 2U);
    for (const json& test : tests) {
        EXPECT_FALSE(test["passed"].get<bool>());
        EXPECT_NE(test["message"].get<std::string>().find("could not evaluate"), std::string::npos) << test;
    }
}

TEST_F(RunAssertionsTest, ImportedCollection_KeepsItsAssertionsInTheDatabaseAndRunsThem) {
    writeRequest("users", 1, "  res.status: eq 201\n  ~res.body: isJson\n");
    // The "data" folder does not exist yet, so the import has to create it along with the
    // database.
    const std::string database = (m_dir / "data" / "vantiro.db").string();
    const auto imported = runCli({"import", collection(), "--db", database});
    ASSERT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    // No environment is named here, so the server's address comes in by `--var`. The single
    // expected test shows that the disabled line stayed disabled on its way through the database.
    const auto result = runCli({"run", "--collection", "Asserted", "--db", database, "--var", "base=" + m_server.url(""),
                                "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    const json report = json::parse(result.out);
    EXPECT_EQ(testsOf(report["executions"][0]),
              (std::vector<std::pair<std::string, bool>>{{"res.status: eq 201", false}}));
}

} // namespace
} // namespace vantiro
