/*
 * Turns an exception nobody caught into a message with a stack trace and writes it to Qt's
 * critical log. report() ties the helpers together; they share no state.
 */
#include "core/errors/unhandled_error_handler.h"

#include <QDebug>
#include <QStringList>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define VANTIRO_HAS_BACKTRACE 1
#endif

#include <cstdlib>
#include <memory>

namespace vantiro {

// An exception_ptr cannot be inspected directly, so it is thrown again and caught by type. It must
// not be null; report() checks that first.
QString UnhandledErrorHandler::errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString UnhandledErrorHandler::message(const std::exception_ptr& error) {
    return QStringLiteral("Unhandled error: ") + errorText(error);
}

QString UnhandledErrorHandler::stackTrace() {
#ifdef VANTIRO_HAS_BACKTRACE
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // backtrace_symbols returns one malloc'ed block holding all the strings, so a single free
    // releases everything.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols) {
        return {};
    }
    QStringList lines;
    // Frame 0 is this function; the rest lead back from the handler to main.
    for (int i = 1; i < count; ++i) {
        // Numbering restarts after the skipped frame: frame 1 prints as #0.
        lines << QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols.get()[i]));
    }
    return lines.join(u'\n');
#else
    return {};
#endif
}

void UnhandledErrorHandler::report(const std::exception_ptr& error) {
    if (!error) {
        return;
    }
    // noquote() keeps QDebug from adding quotes and escaping the line breaks.
    qCritical().noquote() << message(error) + u'\n' + stackTrace();
}

} // namespace vantiro
