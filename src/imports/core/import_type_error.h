#pragma once

#include <stdexcept>
#include <string>

namespace vantiro {

/// Raised when a member of an imported file has another type than the format allows (a name that is a
/// number, a header entry that is a list). It ends the parse of that file.
class ImportTypeError final : public std::runtime_error {
public:
    explicit ImportTypeError(const std::string& message) : std::runtime_error("Type error: " + message) {}
};

} // namespace vantiro
