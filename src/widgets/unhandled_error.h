#pragma once

#include <exception>

namespace vantiro {

// Screens start operations from event handlers, where an escaping exception would unwind through
// Qt's event loop; they catch everything and hand it here, which prints "Unhandled error: " and
// the error on the debug console and lets the program carry on.
void reportUnhandledError(const std::exception_ptr& error);

} // namespace vantiro
