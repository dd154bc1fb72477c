#pragma once

#include <QString>

#include <exception>

namespace vantiro {

/// The one place errors that nothing else caught end up: prints "Unhandled error: ", the error's text, a line
/// break and the current stack trace (where the platform offers one) on the debug console. Nothing is shown to
/// the user and the program goes on.
class UnhandledErrorHandler final {
public:
    UnhandledErrorHandler() = delete;

    static void report(const std::exception_ptr& error);
    /// The error's own text: what() of a standard exception, otherwise "unknown error".
    [[nodiscard]] static QString errorText(const std::exception_ptr& error);
    /// The message report() prints for `error`, without the stack trace.
    [[nodiscard]] static QString message(const std::exception_ptr& error);
    /// The calling thread's stack, one frame a line; empty where the platform cannot tell.
    [[nodiscard]] static QString stackTrace();
};

} // namespace vantiro
