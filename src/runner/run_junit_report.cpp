/*
 * Writes a finished run as JUnit XML straight to a stream, without an XML library. write goes over
 * the results twice, first for the totals that the root element needs up front, then for one suite
 * per result. problemsOf supplies the error cases in both passes, so the counts agree with the
 * cases written. Text taken from the run must go through escape before it reaches the stream.
 */
#include "runner/run_junit_report.h"

#include "core/utils/utf8_text.h"

#include <cstdio>
#include <ctime>

namespace vantiro {
namespace {

// Three decimals keep the milliseconds: 1234 gives 1.234 and 5 gives 0.005.
std::string seconds(int64_t milliseconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(milliseconds) / 1000.0);
    return buffer;
}

// UTC in whole seconds, with no zone suffix. gmtime_r fills the local struct instead of a shared
// buffer.
std::string timestamp(std::chrono::system_clock::time_point at) {
    const std::time_t time = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
    return buffer;
}

// Request "Get" in folders "Users" and "Admin" at iteration index 1 becomes "Users / Admin / Get
// (iteration 2)". With a single iteration the suffix is left out.
std::string suiteName(const RequestResult& result, int iterations) {
    std::string name;
    for (const std::string& folder : result.folderNames) {
        name += folder + " / ";
    }
    name += result.name;
    if (iterations > 1) {
        name += " (iteration " + std::to_string(result.iteration + 1) + ")";
    }
    return name;
}

// Dots separate the parts of a class name in CI servers' trees, so dots inside a part become underscores.
std::string className(const std::string& collection, const RequestResult& result) {
    std::string name;
    // The separator is added only once there is text before it. Collection "API 1.2", folder
    // "Users" and request "Get" give "API 1_2.Users.Get".
    const auto add = [&name](const std::string& part) {
        if (!name.empty()) {
            name += '.';
        }
        for (const char c : part) {
            name += c == '.' ? '_' : c;
        }
    };
    add(collection);
    for (const std::string& folder : result.folderNames) {
        add(folder);
    }
    add(result.name);
    return name;
}

// An error case in the making: name becomes the testcase's name, message the text of its error
// element.
struct Problem {
    std::string name;
    std::string message;
};

// What failed around the tests: no response, scripts that failed, a run error.
std::vector<Problem> problemsOf(const RequestResult& result) {
    std::vector<Problem> problems;
    // One result can yield several problems, for instance a missing response and a script error
    // together.
    if (result.status == 0) {
        problems.push_back({"response", failureText(result.failure)});
    }
    for (const ScriptError& error : result.scriptErrors) {
        problems.push_back({"script " + error.script, error.text()});
    }
    if (result.runError) {
        problems.push_back({"run", *result.runError});
    }
    return problems;
}

} // namespace

std::string RunJunitReport::escape(std::string_view text) {
    // Sanitising comes first because the loop works byte by byte and relies on whole sequences. In
    // valid UTF-8 the bytes of a longer sequence are all 0x80 or above, so none can be mistaken
    // for markup.
    const std::string valid = Utf8Text::sanitize(std::string(text));
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        // char may be signed, and then bytes from 0x80 up would be negative and fall under the
        // 0x20 test below.
        const auto byte = static_cast<unsigned char>(valid[i]);
        switch (valid[i]) {
        case '&':
            out += "&amp;";
            // Inside the switch, continue goes to the next character of the loop and so skips the
            // checks after the switch.
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        case '\'':
            out += "&apos;";
            continue;
        case '\n':
            // Line breaks and tabs are written as references because an XML parser turns literal
            // ones in an attribute into spaces.
            out += "&#10;";
            continue;
        case '\r':
            out += "&#13;";
            continue;
        case '\t':
            out += "&#9;";
            continue;
        default:
            break;
        }
        // Tab, LF and CR were handled in the switch, so the bytes left here are the control
        // characters XML 1.0 forbids.
        if (byte < 0x20) {
            out += "\xEF\xBF\xBD"; // not allowed in XML 1.0, even as a reference
        } else if (byte == 0xEF && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(valid[i + 2]) == 0xBE || static_cast<unsigned char>(valid[i + 2]) == 0xBF)) {
            out += "\xEF\xBF\xBD"; // U+FFFE and U+FFFF are not XML characters either
            // With the loop's own increment this passes over all three bytes of the sequence.
            i += 2;
        } else {
            out += valid[i];
        }
    }
    return out;
}

void RunJunitReport::write(std::ostream& out, const RunSummary& summary, std::string_view hostname) {
    int tests = 0;
    int failures = 0;
    int errors = 0;
    for (const RequestResult& result : summary.results) {
        // A test and a problem each become one testcase, so both count. Two tests and one script
        // error make tests 3 and errors 1, while failures counts failed tests alone.
        tests += static_cast<int>(result.tests.size() + problemsOf(result).size());
        failures += result.failedTests();
        errors += static_cast<int>(problemsOf(result).size());
    }
    const std::string stamp = timestamp(summary.startedAt);
    // An empty hostname is replaced by localhost, so the attribute has a value in every suite.
    const std::string host = escape(hostname.empty() ? std::string_view("localhost") : hostname);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<testsuites name=\"" << escape(summary.collectionName) << "\" tests=\"" << tests << "\" failures=\""
        << failures << "\" errors=\"" << errors << "\" time=\"" << seconds(summary.durationMs) << "\">\n";
    int id = 0;
    for (const RequestResult& result : summary.results) {
        const std::vector<Problem> problems = problemsOf(result);
        // The request's time is used for the suite and repeated on each of its cases.
        const std::string time = seconds(result.durationMs);
        const std::string classname = escape(className(summary.collectionName, result));
        out << "  <testsuite name=\"" << escape(suiteName(result, summary.iterations)) << "\" id=\"" << id++
            << "\" package=\"" << escape(summary.collectionName) << "\" hostname=\"" << host << "\" timestamp=\""
            << stamp << "\" tests=\"" << result.tests.size() + problems.size() << "\" failures=\""
            << result.failedTests() << "\" errors=\"" << problems.size() << "\" skipped=\"0\" time=\"" << time
            << "\">\n";
        out << "    <properties>\n"
            << "      <property name=\"method\" value=\"" << escape(result.method) << "\"/>\n"
            << "      <property name=\"url\" value=\"" << escape(result.url) << "\"/>\n"
            << "      <property name=\"status\" value=\"" << result.status << "\"/>\n"
            << "    </properties>\n";
        // Problems come before the tests, as error elements; a failed assertion below is a failure
        // element instead.
        for (const Problem& problem : problems) {
            out << "    <testcase name=\"" << escape(problem.name) << "\" classname=\"" << classname << "\" time=\""
                << time << "\">\n"
                << "      <error type=\"Error\" message=\"" << escape(problem.message) << "\">"
                << escape(problem.message) << "</error>\n"
                << "    </testcase>\n";
        }
        for (const TestResult& test : result.tests) {
            out << "    <testcase name=\"" << escape(test.name) << "\" classname=\"" << classname << "\" time=\""
                << time << "\"";
            if (test.passed) {
                out << "/>\n";
                continue;
            }
            // The message goes into both the attribute and the element's text, for readers that
            // show just one of them.
            out << ">\n"
                << "      <failure type=\"AssertionError\" message=\"" << escape(test.message) << "\">"
                << escape(test.message) << "</failure>\n"
                << "    </testcase>\n";
        }
        out << "    <system-out/>\n";
        if (result.warnings.empty()) {
            out << "    <system-err/>\n";
        } else {
            // Warnings are no test's failure; readers show this text beside the suite.
            std::string text;
            for (const std::string& warning : result.warnings) {
                text += "warning: " + warning + "\n";
            }
            out << "    <system-err>" << escape(text) << "</system-err>\n";
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

} // namespace vantiro
