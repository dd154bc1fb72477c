#pragma once

#include <stdexcept>
#include <string>

namespace vantiro {

// Raised when a long-lived service is used before it has been set up, e.g. the database before
// DatabaseManager::initialize() or the application context before AppContext::initialize().
class StateError final : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace vantiro
