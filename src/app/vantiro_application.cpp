/*
 * Gives the process its identity and icon at construction, then wraps Qt's event delivery so that
 * an exception from a handler ends in a report.
 */
#include "app/vantiro_application.h"

#include "core/errors/unhandled_error_handler.h"

#include <QIcon>

namespace vantiro {

VantiroApplication::VantiroApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("Vantiro"));
    setApplicationName(QStringLiteral("Vantiro"));
    setApplicationDisplayName(QStringLiteral("Vantiro"));
    setApplicationVersion(QStringLiteral(VANTIRO_VERSION));
    setDesktopFileName(QStringLiteral("vantiro"));
    setWindowIcon(QIcon(QStringLiteral(":/vantiro/app/vantiro.svg")));
}

bool VantiroApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        UnhandledErrorHandler::report(std::current_exception());
        // The event counts as not handled, since the receiver was interrupted part-way.
        return false;
    }
}

} // namespace vantiro
