/*
 * Builds the masked, size-limited record of one send and queues it for storage. secretValues()
 * gathers the secret variables beforehand; record() adds the auth step's secrets, works out the
 * time and passes the result of makeLog() to the writer. makeLog() prefers what went on the wire,
 * otherwise resolves the placeholders itself, and keeps the unresolved request beside it. URLs,
 * header values and failure details go through masked(), bodies through maskedAndCapped(). No
 * state is kept between calls.
 */
#include "execution/send_history.h"

#include "core/utils/form_encoding.h"
#include "core/utils/utf8_text.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "execution/history_writer.h"
#include "execution/send_pipeline.h"
#include "execution/variable_catalog.h"

#include <algorithm>

namespace vantiro::send_history {
namespace {

// The longest prefix of `text` within `cap` bytes that does not cut a character in two.
std::string capped(std::string text, std::size_t cap) {
    if (text.size() <= cap) {
        return text;
    }
    std::size_t end = cap;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until the first
    // dropped byte starts a character. With a cap of 5, "abcdé" (6 bytes) has a continuation byte
    // at index 5, so end drops to 4 and "abcd" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Masks before cutting, so a secret that straddles the cap cannot leave its first half behind.
std::string maskedAndCapped(const std::string& text, const std::vector<std::string>& secrets, std::size_t shortest) {
    std::size_t longest = 0;
    for (const std::string& secret : secrets) {
        longest = std::max(longest, secret.size() * 3); // a form-encoded byte takes three
    }
    // Three bytes more let the cut see whether it falls inside a character.
    return capped(masked(text.substr(0, kBodyCap + longest + 3), secrets, shortest), kBodyCap);
}

// Masks values only; names, order and repeated headers stay as they are.
HeaderList maskedHeaders(const HeaderList& headers, const std::vector<std::string>& secrets, std::size_t shortest) {
    HeaderList result;
    result.reserve(headers.size());
    for (const auto& [name, value] : headers) {
        result.emplace_back(name, masked(value, secrets, shortest));
    }
    return result;
}

} // namespace

std::string masked(std::string text, const std::vector<std::string>& secrets, std::size_t shortest) {
    std::vector<std::string> spellings;
    for (const std::string& secret : secrets) {
        // The minimum of 1 holds even when `shortest` is 0: an empty spelling matches at every
        // position, so the replacement loop below would insert masks without end.
        if (secret.size() < std::max<std::size_t>(shortest, 1)) {
            continue;
        }
        spellings.push_back(secret);
        // A secret in a URL query or a form body may appear encoded: "p&q" is also searched for as
        // "p%26q". When encoding changes nothing, the second search is saved.
        if (std::string encoded = formEncode(secret); encoded != secret) {
            spellings.push_back(std::move(encoded));
        }
    }
    // Longest first: a secret that contains another is masked whole.
    std::sort(spellings.begin(), spellings.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    const std::string_view mask = VariableCatalog::kMask;
    for (const std::string& spelling : spellings) {
        // The search resumes behind the inserted mask, so a spelling that occurs within the mask
        // text cannot match there again and loop forever.
        for (std::size_t at = text.find(spelling); at != std::string::npos; at = text.find(spelling, at + mask.size())) {
            text.replace(at, spelling.size(), mask);
        }
    }
    return text;
}

RequestLog makeLog(const Origin& origin, const HttpService::Request& request,
                   const VariableResolver::Variables& variables, const HttpResponse& response,
                   const std::vector<std::string>& secrets, DateTime at) {
    RequestLog log;
    log.requestId = origin.requestId;
    log.versionId = origin.versionId;
    log.workspaceId = origin.workspaceId;
    log.fromRunner = origin.fromRunner;
    log.timestamp = at;
    if (const std::optional<SentRequest>& sent = response.sent) {
        log.method = sent->method;
        log.url = masked(sent->url, secrets);
        log.headersSent = maskedHeaders(sent->headers, secrets, 1);
        if (sent->body) {
            log.bodySent = maskedAndCapped(Utf8Text::sanitize(*sent->body), secrets, 1);
        }
    } else {
        // It never reached the wire (a script failed, the URL was invalid): what it would have sent.
        log.method = request.method;
        // Placeholders are resolved before masking, because a secret held in a variable only
        // appears in the text once its placeholder is replaced.
        log.url = masked(Utf8Text::sanitize(VariableResolver::resolve(request.url, variables)), secrets);
        HeaderList headers;
        for (const auto& [name, value] : request.headers) {
            headers.emplace_back(Utf8Text::sanitize(VariableResolver::resolve(name, variables)),
                                 Utf8Text::sanitize(VariableResolver::resolve(value, variables)));
        }
        log.headersSent = maskedHeaders(headers, secrets, 1);
        if (request.body) {
            log.bodySent = maskedAndCapped(Utf8Text::sanitize(VariableResolver::resolve(*request.body, variables)),
                                           secrets, 1);
        }
    }
    // The request as edited, with placeholders left by name. It is masked too, since a secret's
    // value may have been typed directly into the URL, a header or the body.
    RequestLogEdit& edited = log.edited.emplace();
    edited.method = request.method;
    edited.url = masked(request.url, secrets);
    edited.headers = maskedHeaders(request.headers, secrets, 1);
    if (request.body) {
        edited.body = maskedAndCapped(Utf8Text::sanitize(*request.body), secrets, 1);
    }
    edited.bodyType = request.bodyType;
    log.statusCode = response.statusCode;
    // With the threshold of 4, a secret "abc" stays readable in response headers and body while
    // "abcd" is masked; both are masked in what was sent.
    log.responseHeaders = maskedHeaders(response.headers, secrets, kShortestMaskedInResponse);
    if (response.body) {
        // Taken before masking and cutting, so it is the full size: a body of 2097152 bytes is
        // counted as such although at most 1048576 bytes are kept.
        log.responseBytes = static_cast<std::int64_t>(response.body->size());
        log.responseBody = maskedAndCapped(*response.body, secrets, kShortestMaskedInResponse);
    }
    log.durationMs = response.durationMs;
    if (response.failure) {
        log.failure = masked(response.failure->detail, secrets);
    }
    return log;
}

void record(HistoryWriter& writer, const Origin& origin, const SendOutcome& outcome,
            const VariableResolver::Variables& variables, std::vector<std::string> secrets, int keepPerRequest) {
    // A keep count of zero or less turns history off, and a request without an id has nothing to
    // file the record under.
    if (keepPerRequest <= 0 || origin.requestId.empty()) {
        return;
    }
    // `secrets` is this function's own copy, so the caller's list does not grow. The auth values
    // must join it before makeLog() runs, or they would be stored in the clear.
    secrets.insert(secrets.end(), outcome.authSecrets.begin(), outcome.authSecrets.end());
    // Counts back from now by the response's duration: at 12:00:05 with 2000 ms, the record is
    // stamped 12:00:03.
    const DateTime started = currentDateTime() - std::chrono::milliseconds(outcome.response.durationMs);
    // Masking happens here on the calling thread, so the writer's queue holds only the finished
    // record and never the list of secrets.
    writer.record(makeLog(origin, outcome.request, variables, outcome.response, secrets, started), keepPerRequest);
}

std::vector<std::string> secretValues(EnvironmentRepository& environments,
                                      CollectionVariableRepository& collectionVariables,
                                      GlobalVariableRepository& globals, const std::string& workspaceId,
                                      const std::optional<std::string>& environmentId,
                                      const std::string& collectionId) {
    std::vector<std::string> secrets;
    if (environmentId) {
        for (const EnvironmentVariable& variable : environments.getVariablesByWorkspaceId(workspaceId)) {
            for (const EnvironmentVariableValue& value : variable.values) {
                // A variable carries one value per environment, and the repository returns those
                // of the whole workspace, so other environments' values are filtered out here.
                // Secrecy is a flag of the value, not of the variable.
                if (value.environmentId == *environmentId && value.isSecret && !value.value.empty()) {
                    secrets.push_back(value.value);
                }
            }
        }
    }
    if (!collectionId.empty()) {
        for (const CollectionVariable& variable : collectionVariables.getByCollectionId(collectionId)) {
            if (variable.secret && !variable.value.empty()) {
                secrets.push_back(variable.value);
            }
        }
    }
    for (const GlobalVariable& variable : globals.getByWorkspaceId(workspaceId)) {
        if (variable.isSecret && !variable.value.empty()) {
            secrets.push_back(variable.value);
        }
    }
    // Values found in several scopes are listed more than once, and a value overridden by another
    // scope is still included.
    return secrets;
}

} // namespace vantiro::send_history
