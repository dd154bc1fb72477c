/*
 * Rebuilds responses from stored sends and remembers, by address, which ones came from there.
 * show() builds and registers a response, and markOf() later looks up that same pointer. The table
 * holds weak references only, so a response lives as long as its callers keep it.
 */
#include "providers/history_responses.h"

namespace vantiro {

const Provider<HistoryResponses> historyResponsesProvider{
    [](ProviderScope&) { return std::make_unique<HistoryResponses>(); }};

HttpResponse HistoryResponses::toResponse(const RequestLog& log) {
    HttpResponse response;
    response.statusCode = log.statusCode;
    response.headers = log.responseHeaders;
    response.body = log.responseBody;
    response.durationMs = log.durationMs;
    response.receivedBytes = log.responseBytes;
    response.effectiveUrl = log.url;
    // Status 0 means the exchange failed, so a failure is set even when the log has no text for
    // it.
    if (log.statusCode == 0) {
        response.failure = HttpFailure{HttpFailure::Kind::Other, log.failure.value_or(std::string())};
    }
    return response;
}

SharedHttpResponse HistoryResponses::show(const RequestLog& log) {
    auto response = std::make_shared<const HttpResponse>(toResponse(log));
    // Responses that went away take their marks with them.
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        it = it->second.first.expired() ? m_marks.erase(it) : std::next(it);
    }
    m_marks[response.get()] = {response, Mark{log.timestamp, log.responseBytes,
                                              static_cast<std::int64_t>(log.responseBody ? log.responseBody->size() : 0)}};
    setState(state() + 1);
    return response;
}

const HistoryResponses::Mark* HistoryResponses::markOf(const HttpResponse* response) const {
    // Expired entries are swept only in show(), so one can still be found here and must count as
    // no mark. The returned pointer leads into the map and is valid only while its entry stays
    // there.
    const auto found = m_marks.find(response);
    return found == m_marks.end() || found->second.first.expired() ? nullptr : &found->second.second;
}

} // namespace vantiro
