// vantiro-cli run against a loopback server, with small collections written by the tests: a Postman file and a
// Bruno directory.
#include "cli/cli_process.h"
#include "support/echo_server.h"
#include "support/param_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifdef VANTIRO_TEST_XML
#include <QString>
#include <QXmlStreamReader>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vantiro::testing::runCli;
using vantiro::test_support::EchoServer;

// A Postman request item: GET {{base}}/echo/<name>, with optional pre-request and test scripts.
json request(const std::string& name, const std::string& test = {}, const std::string& preRequest = {},
             const std::string& path = {}) {
    // The path falls back to the name, so `request("one")` asks for `/echo/one`. With a path of
    // "{{id}}" the placeholder stays in the URL and is filled in by the run.
    json item{{"name", name},
              {"request", {{"method", "GET"}, {"url", "{{base}}/echo/" + (path.empty() ? name : path)}}}};
    json events = json::array();
    // An empty script adds no event, and without events the item has no "event" key at all, as in
    // a collection without scripts.
    if (!preRequest.empty()) {
        events.push_back({{"listen", "prerequest"}, {"script", {{"exec", json::array({preRequest})}}}});
    }
    if (!test.empty()) {
        events.push_back({{"listen", "test"}, {"script", {{"exec", json::array({test})}}}});
    }
    if (!events.empty()) {
        item["event"] = events;
    }
    return item;
}

// A nested "item" array is what makes an entry a folder in the Postman format; requests carry a
// "request" object instead. The items are taken by value so that they can be moved into the
// result.
json folder(const std::string& name, json items) {
    return {{"name", name}, {"item", std::move(items)}};
}

// The name "Shop" is fixed here, and the tests of stored collections look the collection up by it
// with `--collection`.
json collection(json items) {
    return {{"info",
             {{"name", "Shop"}, {"schema", "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}}},
            {"item", std::move(items)}};
}

// The echo server answers 200, so this test holds and `kFails` does not. With `kFails` the request
// itself succeeds and only the script's test fails, which lets the tests tell the two kinds of
// failure apart.
const std::string kPasses = "pm.test('answered', function () { pm.expect(pm.response.code).to.equal(200); });";
const std::string kFails = "pm.test('wants 201', function () { pm.expect(pm.response.code).to.equal(201); });";

// Gives each test its own echo server and temporary directory. The parameterised fixtures below
// derive from it together with `WithParamInterface`, because `TestWithParam` would bring in a
// second `Test` base.
class RunCommandTest : public ::testing::Test {
protected:
    RunCommandTest() {
        std::random_device device;
        m_dir = fs::temp_directory_path() / ("vantiro-cli-run-" + std::to_string(device()));
        fs::create_directories(m_dir);
    }
    ~RunCommandTest() override {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // Returns the path as a string so that a call can stand directly in an argument list. The file
    // is complete on return, because the temporary stream is closed at the end of its statement.
    std::string write(const std::string& name, const std::string& text) const {
        const fs::path path = m_dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Uses the same file name each time, so a second call in one test would overwrite the first
    // collection. A test that needs two writes the other one by `write` under its own name.
    std::string writeCollection(const json& items) const { return write("collection.json", collection(items).dump()); }
    std::string base() const { return m_server.url(""); }

    // Runs with the JSON report on the standard output and returns it with the exit status.
    std::pair<int, json> runJson(std::vector<std::string> arguments) const {
        // Callers pass just what follows "run". The address of the echo server and the JSON
        // reporter are added at the end, so `{file, "--bail"}` becomes run, file, --bail, --var
        // base=..., --reporter json.
        arguments.insert(arguments.begin(), "run");
        for (const char* extra : {"--var", "--reporter"}) {
            arguments.push_back(extra);
            arguments.push_back(std::string(extra) == "--var" ? "base=" + base() : "json");
        }
        const auto result = runCli(arguments);
        json report;
        try {
            report = json::parse(result.out);
        } catch (const std::exception& e) {
            // Records the failure and goes on, since the fatal assertions of GoogleTest can be
            // used only in functions that return nothing. The command's output is included because
            // it usually says why there was no report.
            ADD_FAILURE() << "no JSON report: " << e.what() << "\n" << result.out << result.err;
        }
        return {result.exitCode, report};
    }

    static std::vector<std::string> names(const json& report) {
        std::vector<std::string> list;
        // A report without "executions" gives an empty list, which then shows up as a difference
        // in the caller's comparison.
        for (const json& execution : report.value("executions", json::array())) {
            list.push_back(execution["name"].get<std::string>());
        }
        return list;
    }
    static std::vector<std::string> paths(const json& report) {
        std::vector<std::string> list;
        for (const json& execution : report.value("executions", json::array())) {
            const std::string url = execution["request"]["url"].get<std::string>();
            // Cuts off the scheme, host and port, which change with each server, so "/echo/u1" can
            // be compared as it is. The URL must contain "/echo"; otherwise `substr` throws.
            list.push_back(url.substr(url.find("/echo")));
        }
        return list;
    }

    EchoServer m_server;
    fs::path m_dir;
};

// A file keeps its own order of folders among requests, as a user reads it; stored collections run as the app's tree
// shows them (see StoredCollection_RunsFromTheDatabaseWithItsEnvironment).
TEST_F(RunCommandTest, NestedFolders_RunDepthFirstInTheFilesOrder) {
    // The folder A1 lies inside A and after a request, and a request stands between the folders A
    // and B. This makes the expected order differ from one that takes all folders or all requests
    // of a level first.
    const std::string file = writeCollection(json::array({
        folder("A", json::array({request("a-one"), folder("A1", json::array({request("a1-one"), request("a1-two")}))})),
        request("root-one"),
        folder("B", json::array({request("b-one")})),
    }));
    const auto [status, report] = runJson({file});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(names(report), (std::vector<std::string>{"a-one", "a1-one", "a1-two", "root-one", "b-one"}));
    ASSERT_EQ(report["executions"].size(), 5U);
    // The folders of an execution are listed from the outside in, without the collection's own
    // name.
    EXPECT_EQ(report["executions"][1]["folders"], json::array({"A", "A1"}));
    EXPECT_EQ(report["executions"][0]["response"]["status"], 200);
}

// A row of the `--folder` table. A `status` of 2 stands for a refused option: the run never
// starts, so `ran` is empty and no report is read.
struct FolderCase {
    const char* name;
    std::vector<std::string> folders;
    int status;
    std::vector<std::string> ran;
};

class RunFolderTest : public RunCommandTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(RunFolderTest, RunsOnlyTheNamedFoldersInCollectionOrder) {
    const std::string file = writeCollection(json::array({
        folder("A", json::array({request("a-one"), folder("Inner", json::array({request("inner-one")}))})),
        folder("B", json::array({request("b-one")})),
        request("root-one"),
    }));
    std::vector<std::string> arguments{file};
    for (const std::string& name : GetParam().folders) {
        // The option is repeated for each folder, so {"B", "Inner"} becomes `--folder B --folder
        // Inner`.
        arguments.push_back("--folder");
        arguments.push_back(name);
    }
    // This case bypasses `runJson`, which would record a failure because a refused command prints
    // no JSON report.
    if (GetParam().status == 2) {
        arguments.insert(arguments.begin(), "run");
        const auto result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("No folder named"), std::string::npos) << result.err;
        return;
    }
    const auto [status, report] = runJson(arguments);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(names(report), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RunFolderTest,
    ::testing::Values(FolderCase{"Nested", {"Inner"}, 0, {"inner-one"}},
                      FolderCase{"WithItsSubfolders", {"A"}, 0, {"a-one", "inner-one"}},
                      // Collection order, not the order of the options.
                      FolderCase{"TwoInCollectionOrder", {"B", "Inner"}, 0, {"inner-one", "b-one"}},
                      FolderCase{"Unknown", {"Nope"}, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of the data table. `paths` has two uses: it lists the expected requests in order, and its
// size is the number of iterations that both the script and the report must state.
struct DataCase {
    const char* name;
    const char* file;
    const char* text;
    std::vector<std::string> extra;
    std::vector<std::string> paths;
};

class RunDataTest : public RunCommandTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(RunDataTest, RunsOneIterationPerRowWithItsValues) {
    // The row's values are placeholders and the scripts' iteration data.
    const std::string file = writeCollection(json::array({request(
        "user", "pm.test('row', function () { pm.expect(pm.response.json().path).to.equal('/echo/' + "
                "pm.iterationData.get('id')); pm.expect(pm.info.iterationCount).to.equal(" +
                    std::to_string(GetParam().paths.size()) + "); });",
        "", "{{id}}")}));
    // The file name matters as well as the text, as the rows use both a .csv and a .json file for
    // the same option.
    std::vector<std::string> arguments{file, "-d", write(GetParam().file, GetParam().text)};
    arguments.insert(arguments.end(), GetParam().extra.begin(), GetParam().extra.end());
    const auto [status, report] = runJson(arguments);
    EXPECT_EQ(status, 0) << report.dump(2);
    EXPECT_EQ(paths(report), GetParam().paths);
    EXPECT_EQ(report["iterations"], GetParam().paths.size());
    // Reads the verdict of the script in each iteration. It compared the path the server saw with
    // the row's `id`, so the placeholder and `pm.iterationData` must agree on the row.
    for (const json& execution : report["executions"]) {
        ASSERT_EQ(execution["tests"].size(), 1U);
        EXPECT_TRUE(execution["tests"][0]["passed"].get<bool>()) << execution.dump();
    }
}

// The CSV row has Windows line ends and a quoted comma, which must not split "first, quoted" into
// two values. In the JSON row the number 7 becomes the path "/echo/7". With two rows and `-n 3`
// the third iteration takes the first row again, giving u1, u2, u1.
INSTANTIATE_TEST_SUITE_P(
    Data, RunDataTest,
    ::testing::Values(DataCase{"Csv", "rows.csv", "id,label\r\nu1,\"first, quoted\"\r\nu2,second\r\n", {},
                               {"/echo/u1", "/echo/u2"}},
                      DataCase{"Json", "rows.json", R"([{"id": "u1"}, {"id": 7}])", {}, {"/echo/u1", "/echo/7"}},
                      // More iterations than rows take the rows again in turn.
                      DataCase{"MoreIterationsThanRows", "rows.csv", "id\nu1\nu2\n", {"-n", "3"},
                               {"/echo/u1", "/echo/u2", "/echo/u1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunCommandTest, Bail_StopsAtTheFirstFailedTest) {
    const std::string file =
        writeCollection(json::array({request("first", kPasses), request("second", kFails), request("third", kPasses)}));
    // The run without the option comes first as the contrast: the failure of "second" sets the
    // exit status to 1, but "third" still runs.
    const auto [withoutBail, all] = runJson({file});
    EXPECT_EQ(withoutBail, 1);
    EXPECT_EQ(names(all), (std::vector<std::string>{"first", "second", "third"}));
    // Two iterations are asked for, so the list also shows that the failure ends the whole run and
    // not just the first iteration; otherwise "first" would appear again.
    const auto [withBail, stopped] = runJson({file, "--bail", "-n", "2"});
    EXPECT_EQ(withBail, 1);
    EXPECT_EQ(names(stopped), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(stopped["stoppedBecause"].is_null());
}

TEST_F(RunCommandTest, CookiesSetDuringARun_GoWithItsLaterRequestsAndEachRunStartsWithoutThem) {
    // A script expression that reads the Cookie header from the echoed request. It is undefined
    // when the request had none, which is what "before" expects.
    const std::string cookieOf = "pm.response.json().headers.cookie";
    // Built by hand because `request` always puts "/echo/" into the URL, and this one has to reach
    // the route that sets a cookie.
    json login{{"name", "login"}, {"request", {{"method", "GET"}, {"url", "{{base}}/set-cookie?sid=s1"}}}};
    const std::string file = writeCollection(json::array({
        request("before", "pm.test('no cookie yet', function () { pm.expect(" + cookieOf + ").to.equal(undefined); });"),
        login,
        request("after", "pm.test('session cookie', function () { pm.expect(" + cookieOf + ").to.equal('sid=s1'); });"),
    }));
    // The second pass runs the same file as a new command. Its "before" request would fail if the
    // cookie of the first run had been kept somewhere.
    for (int run = 0; run < 2; ++run) {
        const auto [status, report] = runJson({file});
        EXPECT_EQ(status, 0) << report.dump();
    }
}

// A row of the jump table: the script of "first" says where to go, and `ran` lists the requests of
// both iterations in one row.
struct JumpCase {
    const char* name;
    const char* script; // post-response script of "first"
    int status;
    std::vector<std::string> ran;
};

class RunJumpTest : public RunCommandTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(RunJumpTest, SetNextRequestChoosesWhatRunsNext) {
    const std::string file = writeCollection(json::array({
        request("first", GetParam().script),
        request("second"),
        request("third"),
    }));
    // Two iterations show how far a jump reaches: it changes the order within its own iteration,
    // and the next one starts with "first" again.
    const auto [status, report] = runJson({file, "-n", "2"});
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(names(report), GetParam().ran);
}

// After a jump the run goes on in collection order, so a jump to "second" is followed by "third".
// An unknown name ends the iteration like null does but makes the exit status 1, and the second
// iteration still runs.
INSTANTIATE_TEST_SUITE_P(
    Jumps, RunJumpTest,
    ::testing::Values(
        JumpCase{"Forward", "pm.setNextRequest('third');", 0, {"first", "third", "first", "third"}},
        JumpCase{"BrunoForward", "bru.setNextRequest('third');", 0, {"first", "third", "first", "third"}},
        JumpCase{"ExecutionForward", "pm.execution.setNextRequest('second');", 0,
                 {"first", "second", "third", "first", "second", "third"}},
        // No name ends the iteration; the next one starts from the top.
        JumpCase{"NullEndsTheIteration", "postman.setNextRequest(null);", 0, {"first", "first"}},
        JumpCase{"UnknownNameFails", "pm.setNextRequest('nowhere');", 1, {"first", "first"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The request names itself as the next one and would run for ever. The run has to stop after 1000
// executions and count as failed, although the collection contains no test that could fail.
TEST_F(RunCommandTest, SetNextRequestLoop_EndsWithAClearErrorAfterTheBound) {
    const std::string file = writeCollection(json::array({request("again", "pm.setNextRequest('again');")}));
    const auto [status, report] = runJson({file});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(report["executions"].size(), 1000U);
    EXPECT_NE(report["stoppedBecause"].get<std::string>().find("setNextRequest"), std::string::npos);
    EXPECT_FALSE(report["passed"].get<bool>());
}

// A row of the exit status table. An empty `message` sets no condition on the standard error,
// since an empty string is found in any text.
struct ExitCase {
    const char* name;
    std::vector<std::string> arguments; // {file} stands for a passing collection, {port} for a closed port
    int status;
    const char* message; // on the standard error
};

class RunExitTest : public RunCommandTest, public ::testing::WithParamInterface<ExitCase> {};

// Placeholders are replaced only when they make up a whole argument, and the files behind them are
// written by this test, because the table is built before a temporary directory exists.
TEST_P(RunExitTest, ExitStatusSaysHowTheRunWent) {
    const std::string file = writeCollection(json::array({request("one", kPasses)}));
    const std::string failing = write("failing.json", collection(json::array({request("one", kFails)})).dump());
    std::vector<std::string> arguments{"run"};
    for (const std::string& argument : GetParam().arguments) {
        if (argument == "{file}") {
            arguments.push_back(file);
        } else if (argument == "{failing}") {
            arguments.push_back(failing);
        } else if (argument == "{dir}") {
            arguments.push_back(m_dir.string());
        } else if (argument == "{bad-data}") {
            // A header of two columns and a row with one value, which leads to the message "1
            // values for 2 columns".
            arguments.push_back(write("bad.csv", "id,name\n1\n"));
        } else {
            arguments.push_back(argument);
        }
    }
    // The argument "base=closed" serves as a marker: a row that has it brings its own address, so
    // the one of the working echo server must not be added after it. The marker itself is passed
    // on like any other argument.
    if (std::find(arguments.begin(), arguments.end(), "base=closed") == arguments.end()) {
        arguments.push_back("--var");
        arguments.push_back("base=" + base());
    }
    const auto result = runCli(arguments);
    EXPECT_EQ(result.exitCode, GetParam().status) << result.out << result.err;
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// Status 1 means that the run took place and something in it failed, be it a test or a request
// without a response. Status 2 means that it could not start: a missing or unreadable source,
// environment, data file or database, or an option that makes no sense. Rows of the first kind set
// no message because the details belong to the report.
INSTANTIATE_TEST_SUITE_P(
    ExitStatus, RunExitTest,
    ::testing::Values(
        ExitCase{"AllPassed", {"{file}"}, 0, ""},
        ExitCase{"TestFailed", {"{failing}"}, 1, ""},
        ExitCase{"NoResponse", {"{file}", "--var", "base=http://127.0.0.1:1", "--var", "base=closed"}, 1, ""},
        ExitCase{"MissingSource", {"/nonexistent/collection.json"}, 2, "cannot read"},
        ExitCase{"NotACollection", {"{dir}"}, 2, "cannot read"},
        ExitCase{"NoSourceAtAll", {}, 2, "give either"},
        ExitCase{"UnknownEnvironment", {"{file}", "--env", "Nope"}, 2, "no environment named \"Nope\""},
        ExitCase{"MissingEnvironmentFile", {"{file}", "-e", "/nonexistent/env.json"}, 2, "environment file"},
        ExitCase{"MissingDataFile", {"{file}", "-d", "/nonexistent/rows.csv"}, 2, "data file"},
        ExitCase{"BadDataFile", {"{file}", "-d", "{bad-data}"}, 2, "1 values for 2 columns"},
        ExitCase{"UnknownOption", {"{file}", "--no-such-option"}, 2, ""},
        ExitCase{"NotANumber", {"{file}", "-n", "many"}, 2, ""},
        ExitCase{"UnknownReporter", {"{file}", "--reporter", "html"}, 2, "unknown reporter"},
        ExitCase{"OutputWithoutReporter", {"{file}", "--output", "x.xml"}, 2, "--output must follow"},
        ExitCase{"MissingDatabase", {"--collection", "Shop", "--db", "/nonexistent/v.db"}, 2, "no database"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunCommandTest, NoResponse_IsReportedAsAFailedRequest) {
    const std::string file = writeCollection(json::array({request("one")}));
    // Port 1 on the loopback address is used as one where nothing listens, so the connection is
    // refused at once and the test need not wait for a timeout.
    const auto result = runCli({"run", file, "--var", "base=http://127.0.0.1:1", "--no-color"});
    EXPECT_EQ(result.exitCode, 1);
    // The reason is expected on the standard output, since a failed request is a result of the run
    // and not a failure to start it.
    EXPECT_NE(result.out.find("Could not connect"), std::string::npos) << result.out;
}

TEST_F(RunCommandTest, CliOutput_HasALinePerRequestFailuresUnderItAndASummary) {
    const std::string file =
        writeCollection(json::array({request("good", kPasses), folder("F", json::array({request("bad", kFails)}))}));
    const auto result = runCli({"run", file, "--var", "base=" + base()});
    EXPECT_EQ(result.exitCode, 1);
    // No `--no-color` was given, so the missing escape sequences show that the command itself
    // noticed that its output does not go to a terminal.
    EXPECT_EQ(result.out.find("\x1b["), std::string::npos) << "no colours when not on a terminal";
    // The position of this line is the starting point of the next two searches, so that "tests
    // 0/1" and the failure message are found at or after it, and not in a line printed earlier.
    const std::size_t bad = result.out.find("GET    F / bad  200 OK");
    ASSERT_NE(bad, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("tests 0/1", bad), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("✗ wants 201: AssertionError: expected 200 to equal 201", bad), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("GET    good  200 OK"), std::string::npos) << result.out;
    // The columns are total and failed. The request "bad" counts as failed although it was
    // answered with 200, because a test of it failed.
    EXPECT_NE(result.out.find("requests    2         1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("tests       2         1"), std::string::npos) << result.out;
}

TEST_F(RunCommandTest, JsonReport_HasEveryRequestWithResponseHeadTimingAndTests) {
    const std::string file = writeCollection(json::array({request("good", kPasses), request("bad", kFails)}));
    const std::string output = (m_dir / "report.json").string();
    // With `--output` the report goes to the file, and the standard output is left for the usual
    // display of the run, which is checked next.
    const auto result = runCli({"run", file, "--var", "base=" + base(), "--reporter", "json", "--output", output});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("good"), std::string::npos) << "the terminal still shows the run";
    std::ifstream in(output);
    const json report = json::parse(in);
    EXPECT_EQ(report["collection"], "Shop");
    EXPECT_EQ(report["stats"]["requests"], (json{{"total", 2}, {"failed", 1}}));
    EXPECT_EQ(report["stats"]["tests"], (json{{"total", 2}, {"failed", 1}}));
    const json& bad = report["executions"][1];
    EXPECT_EQ(bad["request"]["method"], "GET");
    EXPECT_EQ(bad["request"]["url"], base() + "/echo/bad");
    EXPECT_EQ(bad["response"]["status"], 200);
    const json& headers = bad["response"]["headers"];
    // Looks through the whole list because the order of the headers, and what else the server
    // sends, is of no concern here.
    EXPECT_TRUE(std::any_of(headers.begin(), headers.end(),
                            [](const json& h) { return h["name"] == "x-served-by" && h["value"] == "echo"; }))
        << headers.dump();
    // Zero is allowed, since an answer over the loopback can take less than a millisecond.
    EXPECT_GE(bad["durationMs"].get<int>(), 0);
    EXPECT_EQ(bad["tests"][0]["name"], "wants 201");
    EXPECT_FALSE(bad["tests"][0]["passed"].get<bool>());
    EXPECT_EQ(bad["tests"][0]["message"], "AssertionError: expected 200 to equal 201");
    EXPECT_TRUE(report["executions"][0]["passed"].get<bool>());
}

#ifdef VANTIRO_TEST_XML
// Every element with its attributes, in document order; fails the test when the document is not well-formed.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> xmlElements(const std::string& text) {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> elements;
    QXmlStreamReader reader(QString::fromStdString(text));
    // `atEnd` also becomes true after a syntax error, so the loop ends on a broken document too.
    // The check after it then tells the two apart, and the elements read up to that point are
    // still returned.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            std::map<std::string, std::string> attributes;
            for (const auto& attribute : reader.attributes()) {
                attributes[attribute.name().toString().toStdString()] = attribute.value().toString().toStdString();
            }
            elements.emplace_back(reader.name().toString().toStdString(), std::move(attributes));
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\n" << text;
    return elements;
}

TEST_F(RunCommandTest, JunitReport_IsWellFormedWithTheSchemasRequiredAttributes) {
    // Names and messages with markup characters, quotes and a control character must come out escaped.
    const std::string file = writeCollection(json::array({
        request("a <b> & \"c\"", "pm.test('x < y & \"z\"\\u0001', function () { throw new Error('bad <thing> & "
                                 "\"quote\"'); }); " + kPasses),
        folder("F", json::array({request("plain", kPasses)})),
    }));
    const auto result = runCli({"run", file, "--var", "base=" + base(), "--reporter", "junit"});
    EXPECT_EQ(result.exitCode, 1);
    const auto elements = xmlElements(result.out);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements.front().first, "testsuites");
    // Two tests in the first request, one of which throws, and one test in the folder's request.
    EXPECT_EQ(elements.front().second.at("tests"), "3");
    EXPECT_EQ(elements.front().second.at("failures"), "1");
    int suites = 0;
    int cases = 0;
    bool failureSeen = false;
    for (const auto& [name, attributes] : elements) {
        if (name == "testsuite") {
            ++suites;
            for (const char* required : {"name", "tests", "failures", "errors", "time", "timestamp", "hostname", "id",
                                         "package"}) {
                EXPECT_TRUE(attributes.contains(required)) << "testsuite without " << required;
            }
            // An attribute that is missing makes `at` throw, and one that is no number makes
            // `stod` throw; either is reported as a failure of this expectation.
            EXPECT_NO_THROW((void)std::stod(attributes.at("time")));
        } else if (name == "testcase") {
            ++cases;
            for (const char* required : {"name", "classname", "time"}) {
                EXPECT_TRUE(attributes.contains(required)) << "testcase without " << required;
            }
        } else if (name == "failure") {
            failureSeen = true;
            // The XML reader has already turned the entities back into characters, so the message
            // must equal the text that the script threw.
            EXPECT_EQ(attributes.at("message"), "bad <thing> & \"quote\"");
            EXPECT_TRUE(attributes.contains("type"));
        }
    }
    EXPECT_EQ(suites, 2);
    EXPECT_EQ(cases, 3);
    EXPECT_TRUE(failureSeen);
    // Looks at the raw report, because the escaping itself can no longer be seen in the parsed
    // attributes.
    EXPECT_NE(result.out.find("name=\"a &lt;b&gt; &amp; &quot;c&quot;\""), std::string::npos) << result.out;
}
#endif

TEST_F(RunCommandTest, BrunoDirectory_RunsWithItsEnvironmentAndScripts) {
    write("bruno/bruno.json", R"({"version": "1", "name": "Bruno Shop", "type": "collection"})");
    write("bruno/environments/Local.bru", "vars {\n  base: " + base() + "\n}\n");
    // Writes a request file with a tests block. `seq` sets the place among the requests of the
    // same folder, and the name is used in the path as well.
    const auto bru = [](const std::string& name, int seq, const std::string& tests) {
        return "meta {\n  name: " + name + "\n  type: http\n  seq: " + std::to_string(seq) +
               "\n}\n\nget {\n  url: {{base}}/echo/" + name + "\n  body: none\n  auth: none\n}\n\ntests {\n  " +
               tests + "\n}\n";
    };
    const std::string ok = "test(\"ok\", function() { expect(res.status).to.equal(200); });";
    // The names and the sequence numbers run in opposite directions, so sorting by name would put
    // alpha before zeta.
    write("bruno/zeta.bru", bru("zeta", 1, ok));
    write("bruno/alpha.bru", bru("alpha", 2, ok));
    // Without the jump the order would be beta, zeta, alpha. A jump from inside a folder to a
    // request of the root shows that names are looked up in the whole collection.
    write("bruno/Folder/beta.bru", bru("beta", 1, ok + " bru.setNextRequest(\"alpha\");"));
    const auto result = runCli({"run", (m_dir / "bruno").string(), "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const json report = json::parse(result.out);
    // The folder first, then the root's requests by their sequence; beta jumps over zeta.
    EXPECT_EQ(names(report), (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_EQ(report["collection"], "Bruno Shop");
    EXPECT_EQ(report["stats"]["tests"], (json{{"total", 2}, {"failed", 0}}));
}

TEST_F(RunCommandTest, PostmanEnvironmentFile_ProvidesTheVariables) {
    const std::string file = writeCollection(json::array({request("one", kPasses)}));
    const std::string environment = write(
        "env.json", json{{"name", "Local"}, {"values", json::array({{{"key", "base"}, {"value", base()}}})}}.dump());
    // Calls `runCli` directly because `runJson` would add `base` by `--var`, and then the
    // environment file would not be what provides it.
    const auto result = runCli({"run", file, "-e", environment, "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(json::parse(result.out)["executions"][0]["request"]["url"], base() + "/echo/one");
}

// Authentication never stops a request. Each of these goes out as newman 6 sent it (recorded against a loopback
// server), which the request's own test checks in what the echo answered, and the warning naming the field reaches
// every report; a warning is no failure.
TEST_F(RunCommandTest, UnfilledAuthentication_IsSentAsNewmanSendsItAndWarnedOfInEveryReport) {
    // Takes the item by value and returns the changed copy. It replaces the whole "event" array,
    // so scripts given to `request` before would be lost; the items below have none.
    const auto withAuth = [](json item, json auth, const std::string& test) {
        item["request"]["auth"] = std::move(auth);
        item["event"] = json::array({{{"listen", "test"}, {"script", {{"exec", json::array({test})}}}}});
        return item;
    };
    const auto kv = [](const std::string& key, const std::string& value) { return json{{"key", key}, {"value", value}}; };
    // Put in front of each script so that the tests can read the echoed headers as `h`.
    const std::string headers = "var h = pm.response.json().headers; ";
    const std::string file = writeCollection(json::array({
        // The environment's token is empty until a login fills it: newman sends no Authorization at all.
        withAuth(request("empty"), {{"type", "bearer"}, {"bearer", json::array({kv("token", "{{token}}")})}},
                 headers + "pm.test('no header', function () { pm.expect(h.authorization).to.equal(undefined); });"),
        withAuth(request("undefined"), {{"type", "bearer"}, {"bearer", json::array({kv("token", "{{nope}}")})}},
                 headers + "pm.test('as typed', function () { pm.expect(h.authorization).to.equal('Bearer {{nope}}'); "
                           "});"),
        // An access token to be got on the first send, with no token URL: sent without one.
        withAuth(request("oauth"),
                 {{"type", "oauth2"}, {"oauth2", json::array({kv("accessToken", ""), kv("addTokenTo", "header")})}},
                 headers + "pm.test('no header', function () { pm.expect(h.authorization).to.equal(undefined); });"),
    }));
    // `token` is defined with an empty value, while `nope` is not defined anywhere. The two cases
    // differ: the empty one sends no header, the undefined one is sent with its placeholder as
    // typed.
    const std::string environment =
        write("env.json", json{{"name", "Local"},
                               {"values", json::array({{{"key", "base"}, {"value", base()}}, {{"key", "token"}, {"value", ""}}})}}
                              .dump());
    const std::string output = (m_dir / "report.json").string();
    const auto result = runCli({"run", file, "-e", environment, "--reporter", "json", "--output", output, "--no-color"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // One list per request, in the order of the collection. The lists are compared whole, so the
    // order of the warnings counts, and the first of each is the one looked for in the console and
    // on the terminal.
    const std::vector<std::vector<std::string>> expected = {
        {"Bearer token is empty"},
        {"Bearer token uses {{nope}}, which has no value"},
        {"OAuth 2.0 token URL is empty", "OAuth 2.0 client ID is empty", "OAuth 2.0 has no access token, so none is sent"}};
    std::ifstream in(output);
    const json report = json::parse(in);
    // Has to hold before the loop, which uses the same index for the executions and the expected
    // lists.
    ASSERT_EQ(report["executions"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const json& execution = report["executions"][i];
        EXPECT_TRUE(execution["passed"].get<bool>()) << execution.dump();
        EXPECT_EQ(execution["warnings"], json(expected[i])) << execution.dump();
        EXPECT_EQ(execution["tests"].size(), 1U) << execution.dump();
        // The console of the send carries them too, as warnings.
        const json& console = execution["console"];
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const json& line) {
            return line["level"] == "warn" && line["text"] == expected[i].front();
        })) << console.dump();
        EXPECT_NE(result.out.find("warning " + expected[i].front()), std::string::npos) << result.out;
    }
#ifdef VANTIRO_TEST_XML
    // Another run is needed for the JUnit report. The line break at the end of the warning must
    // appear as `&#10;` in it.
    const auto junit = runCli({"run", file, "-e", environment, "--reporter", "junit"});
    EXPECT_EQ(junit.exitCode, 0);
    xmlElements(junit.out); // well-formed
    EXPECT_NE(junit.out.find("<system-err>warning: Bearer token is empty&#10;</system-err>"), std::string::npos)
        << junit.out;
#endif
}

TEST_F(RunCommandTest, StoredCollection_RunsFromTheDatabaseWithItsEnvironment) {
    // In the database a level lists its folders before its requests, whatever the file's order was.
    const std::string file = writeCollection(json::array({request("two", kPasses),
                                                          folder("F", json::array({request("one", kPasses)}))}));
    const std::string environment = write(
        "env.json", json{{"name", "Local"}, {"values", json::array({{{"key", "base"}, {"value", base()}}})}}.dump());
    const std::string database = (m_dir / "v.db").string();
    // Both imports are required to succeed, as the runs below read nothing but the database: the
    // collection by its name "Shop" and the environment by "Local".
    ASSERT_EQ(runCli({"import", file, "--db", database}).exitCode, 0);
    ASSERT_EQ(runCli({"import", environment, "--db", database}).exitCode, 0);

    const auto result = runCli({"run", "--collection", "Shop", "--db", database, "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const json report = json::parse(result.out);
    // The file lists "two" before the folder that holds "one", so this order can come only from
    // the way the database sorts a level.
    EXPECT_EQ(names(report), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(report["executions"][0]["request"]["url"], base() + "/echo/one");

    // A name that is not stored is refused with status 2, like a missing file, and no request is
    // sent.
    const auto unknown = runCli({"run", "--collection", "Nope", "--db", database});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no collection named \"Nope\""), std::string::npos) << unknown.err;
}

// A Postman globals file goes into the workspace's globals; a stored run sees them below the environment's values.
TEST_F(RunCommandTest, StoredCollection_SeesTheWorkspacesGlobalsBelowItsEnvironment) {
    // The path mixes a variable that only the globals define with one that both define, so a
    // single URL shows which value was taken for each.
    const std::string file = writeCollection(json::array({request("one", kPasses, {}, "{{path}}-{{who}}")}));
    // `_postman_variable_scope` tells a globals file from an environment file, which otherwise has
    // the same form. The import is the same command for both.
    const std::string globals =
        write("globals.json", json{{"name", "Globals"},
                                   {"_postman_variable_scope", "globals"},
                                   {"values", json::array({{{"key", "base"}, {"value", base()}},
                                                           {{"key", "path"}, {"value", "global"}},
                                                           {{"key", "who"}, {"value", "global"}}})}}
                                  .dump());
    const std::string environment = write(
        "env.json", json{{"name", "Local"}, {"values", json::array({{{"key", "who"}, {"value", "local"}}})}}.dump());
    const std::string database = (m_dir / "v.db").string();
    ASSERT_EQ(runCli({"import", file, "--db", database}).exitCode, 0);
    const auto imported = runCli({"import", globals, "--db", database});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The line break is part of the search so that 3 is the whole number and not the beginning of
    // a longer one.
    EXPECT_NE(imported.out.find("Global variables: 3\n"), std::string::npos) << imported.out;
    ASSERT_EQ(runCli({"import", environment, "--db", database}).exitCode, 0);

    const auto result = runCli({"run", "--collection", "Shop", "--db", database, "--env", "Local", "--reporter", "json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // `base` and `path` come from the globals, while `who` is "local" because the environment goes
    // before them; the other way round the path would be "global-global".
    EXPECT_EQ(json::parse(result.out)["executions"][0]["request"]["url"], base() + "/echo/global-local");
}

} // namespace
