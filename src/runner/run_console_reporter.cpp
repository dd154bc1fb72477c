/*
 * Writes a run to a text stream as it happens: a heading, a block for each finished request and a
 * closing table. With progress on, a started request first appears as a dim line without a line
 * break, which is wiped when its result arrives; a flag remembers whether such a line is open.
 * Names and messages from the plan, servers and scripts pass through printable before paint adds
 * colour codes.
 */
#include "runner/run_console_reporter.h"

#include "core/utils/http_reason_phrase.h"

#include <cstdio>
#include <string>

namespace vantiro {
namespace {

constexpr std::string_view kRed = "31";
constexpr std::string_view kGreen = "32";
constexpr std::string_view kYellow = "33";
constexpr std::string_view kDim = "2";
constexpr std::string_view kBold = "1";

// Folders {"Auth", "Admin"} and name "Login" give "Auth / Admin / Login"; without folders the name
// stands alone.
std::string displayName(const std::vector<std::string>& folders, const std::string& name) {
    std::string text;
    for (const std::string& folder : folders) {
        text += folder + " / ";
    }
    return text + name;
}

// Text already as wide as the column is returned whole, never cut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

// Control characters from a server or a script would move the cursor or recolour the terminal.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Compared as unsigned, because bytes of multi-byte UTF-8 characters may be negative as
        // char and would be taken for control characters. Tabs and line breaks do become spaces,
        // which keeps a message on one line.
        const auto byte = static_cast<unsigned char>(c);
        out += byte < 0x20 || byte == 0x7f ? ' ' : c;
    }
    return out;
}

std::string seconds(int64_t milliseconds) {
    char buffer[32];
    // Two decimals: 1534 ms becomes "1.53 s".
    std::snprintf(buffer, sizeof buffer, "%.2f s", static_cast<double>(milliseconds) / 1000.0);
    return buffer;
}

} // namespace

RunConsoleReporter::RunConsoleReporter(std::ostream& out, Style style) : m_out(out), m_style(style) {}

// Wraps the text in the colour code and a reset, or returns it plain when colour is off. Clean the
// text with printable first; doing it afterwards would blank the escape characters added here.
std::string RunConsoleReporter::paint(std::string_view text, std::string_view code) const {
    if (!m_style.color) {
        return std::string(text);
    }
    return "\x1b[" + std::string(code) + "m" + std::string(text) + "\x1b[0m";
}

void RunConsoleReporter::start(const RunPlan& plan, int iterations) {
    m_out << paint(printable(plan.collectionName), kBold) << " (" << plan.items.size()
          << (plan.items.size() == 1 ? " request" : " requests");
    if (iterations > 1) {
        m_out << ", " << iterations << " iterations";
    }
    m_out << ")\n";
}

void RunConsoleReporter::iterationStarted(int index, int count) {
    if (count > 1) {
        m_out << '\n' << paint("Iteration " + std::to_string(index + 1) + "/" + std::to_string(count), kBold) << '\n';
    }
}

void RunConsoleReporter::requestStarted(const RunItem& item, int) {
    if (!m_style.progress) {
        return;
    }
    // Ends without a line break so that the line can be wiped, and is flushed because it would
    // otherwise sit in the stream's buffer while the request runs.
    m_out << "  " << paint("… " + item.request.method + " " + printable(displayName(item.folderNames, item.name)), kDim)
          << std::flush;
    m_progressShown = true;
}

void RunConsoleReporter::requestFinished(const RequestResult& result) {
    if (m_progressShown) {
        // Returns to the start of the line and erases it, so the result takes the place of the
        // progress text.
        m_out << "\r\x1b[2K";
        m_progressShown = false;
    }
    const bool failed = result.failed();
    std::string line = "  " + paint(failed ? "✗" : "✓", failed ? kRed : kGreen) + " " + padded(result.method, 7) +
                       printable(displayName(result.folderNames, result.name)) + "  ";
    // Status 0 stands for no HTTP status at all, so the reason for the failure is shown instead.
    if (result.status == 0) {
        line += paint(printable(failureText(result.failure)), kRed);
    } else {
        std::string status = std::to_string(result.status);
        if (const std::string_view reason = reasonPhrase(result.status); !reason.empty()) {
            status += " " + std::string(reason);
        }
        // Yellow from 400 up. The mark at the start of the line is chosen by failed(), separately
        // from this colour.
        line += paint(status, result.status >= 400 ? kYellow : kGreen);
    }
    line += "  " + paint(std::to_string(result.durationMs) + " ms", kDim);
    if (!result.tests.empty()) {
        const int failedTests = result.failedTests();
        // Shows passed out of total: five tests with two failures read "tests 3/5". Only the
        // failed ones are listed below the line.
        const std::string tests = "tests " + std::to_string(static_cast<int>(result.tests.size()) - failedTests) +
                                  "/" + std::to_string(result.tests.size());
        line += "  " + paint(tests, failedTests > 0 ? kRed : kGreen);
    }
    m_out << line << '\n';
    for (const TestResult& test : result.tests) {
        if (!test.passed) {
            m_out << "      " << paint("✗ " + printable(test.name), kRed)
                  << (test.message.empty() ? "" : ": " + printable(test.message)) << '\n';
        }
    }
    for (const std::string& warning : result.warnings) {
        m_out << "      " << paint("warning", kYellow) << " " << printable(warning) << '\n';
    }
    for (const ScriptError& error : result.scriptErrors) {
        m_out << "      " << paint("script error", kRed) << " " << printable(error.text()) << '\n';
    }
    if (result.runError) {
        m_out << "      " << paint(printable(*result.runError), kRed) << '\n';
    }
    m_out.flush();
}

void RunConsoleReporter::finish(const RunSummary& summary) {
    // A progress line still open here would run into the summary.
    if (m_progressShown) {
        m_out << "\r\x1b[2K";
        m_progressShown = false;
    }
    const int requests = static_cast<int>(summary.results.size());
    const int failedRequests = summary.failedRequests();
    const int tests = summary.testCount();
    const int failedTests = summary.failedTests();
    const auto row = [this](std::string_view label, int total, int failed) {
        std::string failedText = std::to_string(failed);
        // The total is padded as plain text; colour codes would count towards the width and shift
        // the column. The failed count comes last, so it can be coloured without padding.
        m_out << "  " << padded(std::string(label), 12) << padded(std::to_string(total), 10)
              << (failed > 0 ? paint(failedText, kRed) : failedText) << '\n';
    };
    m_out << '\n' << "  " << padded("", 12) << padded("executed", 10) << "failed\n";
    row("iterations", summary.iterations, 0);
    row("requests", requests, failedRequests);
    row("tests", tests, failedTests);
    m_out << "  " << padded("total time", 12) << seconds(summary.durationMs) << '\n';
    if (summary.stoppedBecause) {
        // Red when the stop itself counts as a failure, as with the request limit; yellow for a
        // run that was stopped or bailed out.
        m_out << '\n' << paint("Stopped: " + printable(*summary.stoppedBecause), summary.stopFailed ? kRed : kYellow)
              << '\n';
    }
    m_out << '\n'
          << (summary.passed() ? paint("Passed", kGreen) : paint("Failed", kRed)) << '\n';
    m_out.flush();
}

} // namespace vantiro
