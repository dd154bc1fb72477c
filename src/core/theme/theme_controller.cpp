#include "core/theme/theme_controller.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QTimer>

namespace vantiro {

ThemeController::ThemeController(QApplication& application, AppearanceProbe probe, QObject* parent)
    : QObject(parent), m_application(application), m_probe(std::move(probe)) {
    m_dark = systemPrefersDark();
    apply(m_dark ? AppTheme::dark() : AppTheme::light());
    m_application.installEventFilter(this);
}

ThemeController::~ThemeController() {
    m_application.removeEventFilter(this);
}

bool ThemeController::isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool ThemeController::systemPrefersDark() {
    if (m_probe) {
        return m_probe();
    }
    // Our own palette hides the platform's. A palette with an empty resolve mask resolves every role against
    // the platform theme, so setting it briefly exposes the system palette; the caller then puts ours back.
    QPalette unresolved;
    unresolved.setResolveMask(0);
    QApplication::setPalette(unresolved);
    return isDarkPalette(QApplication::palette());
}

void ThemeController::refresh() {
    m_refreshPending = false;
    const bool dark = systemPrefersDark();
    const bool changed = dark != m_dark;
    m_dark = dark;
    // Re-applied even when unchanged: reading the system palette may have replaced ours.
    apply(m_dark ? AppTheme::dark() : AppTheme::light());
    if (changed) {
        emit themeChanged(m_dark);
    }
}

void ThemeController::apply(const AppTheme& theme) {
    AppTheme::setCurrent(theme);
    QApplication::setPalette(theme.palette());
    if (m_application.styleSheet() != theme.styleSheet()) {
        m_application.setStyleSheet(theme.styleSheet());
    }
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
    // The platform sends ThemeChange to every window when the appearance switches; one refresh per burst.
    if (event->type() == QEvent::ThemeChange && !m_refreshPending) {
        m_refreshPending = true;
        QTimer::singleShot(0, this, &ThemeController::refresh);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantiro
