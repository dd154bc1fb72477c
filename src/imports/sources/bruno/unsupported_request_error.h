#pragma once

#include <stdexcept>
#include <string>

namespace vantiro {

/// Raised for a request file of a kind the product cannot hold (a WebSocket or GraphQL-only request,
/// which has no HTTP method and URL of its own). The collection walk skips such a file with a warning
/// instead of importing it as an empty GET request.
class UnsupportedRequestError final : public std::runtime_error {
public:
    UnsupportedRequestError(const std::string& name, const std::string& kind)
        : std::runtime_error("request \"" + name + "\" is " +
                             (kind.empty() ? std::string("not an HTTP request") : "a " + kind + " request") +
                             ", which cannot be imported") {}
};

} // namespace vantiro
