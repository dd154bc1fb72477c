#pragma once

#include "core/utils/header_list.h"
#include "domain/entities/date_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

/// The request as the editor held it when it was sent (placeholders as typed), for putting it back.
struct RequestLogEdit {
    std::string method;
    std::string url;
    HeaderList headers;
    std::optional<std::string> body;
    // The stored body kind ("json", "formUrlEncoded", ...).
    std::string bodyType;

    bool operator==(const RequestLogEdit&) const = default;
};

/// One send of a saved request as its history keeps it: what went out and what came back, secrets masked.
struct RequestLog {
    std::string id;
    std::string requestId;
    std::optional<std::string> versionId;
    std::string workspaceId;
    DateTime timestamp{};
    std::string method;
    // The URL and headers as sent: placeholders resolved.
    std::string url;
    HeaderList headersSent;
    // The body as sent, up to the history's cap.
    std::optional<std::string> bodySent;
    // 0 when no response came (then `failure` says why).
    int statusCode = 0;
    HeaderList responseHeaders;
    // The response body up to the history's cap; `responseBytes` is the size of the whole body.
    std::optional<std::string> responseBody;
    std::int64_t responseBytes = 0;
    std::int64_t durationMs = 0;
    bool fromRunner = false;
    std::optional<std::string> failure;
    // The request before its placeholders were resolved; absent in records from before it was kept.
    std::optional<RequestLogEdit> edited;

    // True when the stored response body is only the beginning of what came.
    [[nodiscard]] bool responseTruncated() const {
        return responseBytes > static_cast<std::int64_t>(responseBody ? responseBody->size() : 0);
    }

    bool operator==(const RequestLog&) const = default;
};

/// One line of a history list: enough to show the send without reading its bodies.
struct RequestLogSummary {
    // Orders sends newest first and marks where the next page starts.
    std::int64_t sequence = 0;
    std::string id;
    std::string requestId;
    DateTime timestamp{};
    std::string method;
    std::string url;
    int statusCode = 0;
    std::int64_t durationMs = 0;
    std::int64_t responseBytes = 0;
    bool fromRunner = false;

    bool operator==(const RequestLogSummary&) const = default;
};

/// Narrows a workspace's history: a part of the URL and a status.
struct RequestLogFilter {
    enum class Status { any, informational, success, redirect, clientError, serverError, failed };

    // Matched anywhere in the URL, ignoring ASCII case; a text of three digits also matches that status code.
    std::string text;
    Status status = Status::any;

    bool operator==(const RequestLogFilter&) const = default;
};

/// A page of history lines, newest first. Rows that could not be read are left out and counted, so the list still
/// opens and can say that some sends were skipped.
struct RequestLogPage {
    std::vector<RequestLogSummary> rows;
    int skipped = 0;
    // Where the next page starts (older sends); absent at the end.
    std::optional<std::int64_t> nextBefore;
};

} // namespace vantiro
