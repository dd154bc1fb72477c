#pragma once

#include "domain/entities/request_log.h"
#include "providers/provider.h"
#include "providers/value_holder.h"
#include "services/http_response.h"

#include <map>
#include <memory>
#include <utility>

namespace vantiro {

/// Responses brought back from the history of sends, each with when it was sent, so the viewer can mark them as
/// such. The state counts the responses handed out.
class HistoryResponses final : public ValueHolder<int> {
public:
    struct Mark {
        DateTime sentAt{};
        // The size of the whole body and of the part the history kept.
        std::int64_t fullBytes = 0;
        std::int64_t keptBytes = 0;
    };

    HistoryResponses() : ValueHolder(0) {}

    /// The stored send as a response to show, remembered as one from the history.
    [[nodiscard]] SharedHttpResponse show(const RequestLog& log);
    /// How `response` came from the history; null for any other response.
    [[nodiscard]] const Mark* markOf(const HttpResponse* response) const;

    /// The response a stored send describes.
    [[nodiscard]] static HttpResponse toResponse(const RequestLog& log);

private:
    std::map<const HttpResponse*, std::pair<std::weak_ptr<const HttpResponse>, Mark>> m_marks;
};

extern const Provider<HistoryResponses> historyResponsesProvider;

} // namespace vantiro
