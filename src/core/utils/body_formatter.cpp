/*
 * Chooses a formatter by content type and falls back to the body itself when none applies or the
 * formatter returns nothing. Both formatBody forms share one helper and differ in whether that
 * fallback copies or moves the body.
 */
#include "core/utils/body_formatter.h"

#include "core/utils/json_pretty_printer.h"
#include "core/utils/markup_formatter.h"

#include <optional>
#include <utility>

namespace vantiro {

namespace {

constexpr size_t kExpansionFactor = 8;
constexpr size_t kMinimumLimit = size_t{16} << 20;

} // namespace

size_t formattedSizeLimit(size_t bodySize) {
    // Dividing first keeps the multiplication from wrapping: a huge size saturates at the largest
    // size_t.
    const size_t scaled =
        bodySize > static_cast<size_t>(-1) / kExpansionFactor ? static_cast<size_t>(-1) : bodySize * kExpansionFactor;
    // Bodies up to 2 MiB share the 16 MiB floor; a 3 MiB body may grow to 24 MiB.
    return scaled > kMinimumLimit ? scaled : kMinimumLimit;
}

namespace {

// The formatted text, or nullopt when the body is shown as it is.
std::optional<std::string> formattedOrNothing(std::string_view body, ContentType contentType) {
    if (body.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> formatted;
    switch (contentType) {
    case ContentType::json:
        formatted = JsonPrettyPrinter::format(body, formattedSizeLimit(body.size()));
        break;
    case ContentType::html:
    case ContentType::xml:
        formatted = MarkupFormatter::format(body, formattedSizeLimit(body.size()));
        break;
    case ContentType::yaml:
    case ContentType::markdown:
    case ContentType::text:
        break;
    }
    return formatted;
}

} // namespace

std::string formatBody(std::string_view body, ContentType contentType) {
    auto result = formattedOrNothing(body, contentType);
    return result ? std::move(*result) : std::string(body);
}

std::string formatBody(std::string&& body, ContentType contentType) {
    // The helper only gets a view, so the body is still whole when it is moved below.
    auto result = formattedOrNothing(body, contentType);
    return result ? std::move(*result) : std::move(body);
}

} // namespace vantiro
