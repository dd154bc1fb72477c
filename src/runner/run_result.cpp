/*
 * Turns the outcome of a collection run into counts, verdicts and one-line error text. Verdicts
 * build upward from the tests: a request's failed tests feed its own verdict, and the run's
 * verdict comes from the requests' verdicts. Nothing is cached, so each call counts afresh from
 * the stored results and stays right while results are still being added.
 */
#include "runner/run_result.h"

#include <algorithm>
#include <string_view>

namespace vantiro {
namespace {

std::string_view failureSentence(HttpFailure::Kind kind) {
    switch (kind) {
    case HttpFailure::Kind::InvalidRequest:
        return "Invalid request";
    case HttpFailure::Kind::HostNotFound:
        return "Host not found";
    case HttpFailure::Kind::CouldNotConnect:
        return "Could not connect";
    case HttpFailure::Kind::TimedOut:
        return "Timed out";
    case HttpFailure::Kind::TlsError:
        return "TLS error";
    case HttpFailure::Kind::ProxyFailed:
        return "Proxy failed";
    case HttpFailure::Kind::CertificateUnreadable:
        return "Certificate file could not be read";
    case HttpFailure::Kind::ClientCertificateFailed:
        return "Client certificate failed";
    case HttpFailure::Kind::TooManyRedirects:
        return "Too many redirects";
    case HttpFailure::Kind::BodyTooLarge:
        return "Response too large";
    case HttpFailure::Kind::FileUnreadable:
        return "File could not be read";
    case HttpFailure::Kind::Cancelled:
        return "Cancelled";
    case HttpFailure::Kind::ScriptError:
        return "Script error";
    case HttpFailure::Kind::Other:
        break;
    }
    return "Request failed";
}

} // namespace

// An empty failure reads the same as kind Other, "Request failed". HostNotFound with the detail
// "example.test" gives "Host not found: example.test"; without a detail the colon is left out.
std::string failureText(const std::optional<HttpFailure>& failure) {
    if (!failure) {
        return std::string(failureSentence(HttpFailure::Kind::Other));
    }
    std::string text(failureSentence(failure->kind));
    if (!failure->detail.empty()) {
        text.append(": ").append(failure->detail);
    }
    return text;
}

int RequestResult::failedTests() const {
    return static_cast<int>(std::count_if(tests.begin(), tests.end(), [](const TestResult& t) { return !t.passed; }));
}

// The status counts only when it is 0, so a 404 or 500 is no failure by itself, and warnings don't
// count.
bool RequestResult::failed() const {
    return status == 0 || !scriptErrors.empty() || failedTests() > 0 || runError.has_value();
}

// Counts requests, not causes: one with three failed tests adds 1 here but 3 to failedTests().
int RunSummary::failedRequests() const {
    return static_cast<int>(
        std::count_if(results.begin(), results.end(), [](const RequestResult& r) { return r.failed(); }));
}

int RunSummary::testCount() const {
    int count = 0;
    for (const RequestResult& result : results) {
        count += static_cast<int>(result.tests.size());
    }
    return count;
}

int RunSummary::failedTests() const {
    int count = 0;
    for (const RequestResult& result : results) {
        count += result.failedTests();
    }
    return count;
}

// stoppedBecause has no say here, and a run without results passes unless stopFailed is set.
bool RunSummary::passed() const {
    return !stopFailed && failedRequests() == 0;
}

} // namespace vantiro
