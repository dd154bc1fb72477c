/*
 * Logs an exception held by pointer: rethrowing it is the way to get back its type and text. A
 * null pointer is ignored, as rethrowing one is undefined.
 */
#include "widgets/unhandled_error.h"

#include <QDebug>

#include <stdexcept>

namespace vantiro {

void reportUnhandledError(const std::exception_ptr& error) {
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qCritical().noquote() << QStringLiteral("Unhandled error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qCritical().noquote() << QStringLiteral("Unhandled error: unknown exception");
    }
}

} // namespace vantiro
