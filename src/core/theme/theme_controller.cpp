#include "core/theme/theme_controller.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace vantiro {

namespace {

// A picture of a window in the old theme, laid over the window while it fades out.
class CrossFadeOverlay final : public QWidget {
public:
    CrossFadeOverlay(QWidget& window, QPixmap picture) : QWidget(&window), m_picture(std::move(picture)) {
        setObjectName(QStringLiteral("themeCrossFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.rect());
        raise();
        show();
    }

    void setOpacity(qreal opacity) {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1.0;
};

} // namespace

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
    QList<QWidget*> overlays;
    if (changed) {
        // Reading the system's palette replaced ours for a moment (nothing was repainted yet); the pictures are
        // taken with the old theme back in place, before the new one is applied.
        QApplication::setPalette(AppTheme::current().palette());
        overlays = coverWindowsWithTheirPicture();
    }
    // Re-applied even when unchanged: reading the system palette may have replaced ours.
    apply(m_dark ? AppTheme::dark() : AppTheme::light());
    fadeOut(overlays);
    if (changed) {
        emit themeChanged(m_dark);
    }
}

void ThemeController::apply(const AppTheme& theme) {
    // Replacing the style sheet re-polishes every widget, which resets colours that widgets set on themselves
    // while it runs. So palette and style sheet go first, and only then does the new theme become current and
    // every widget get one more StyleChange: widgets that colour themselves from AppTheme::current() on that
    // event end with the new colours, after all the re-polishing.
    QApplication::setPalette(theme.palette());
    if (m_application.styleSheet() != theme.styleSheet()) {
        m_application.setStyleSheet(theme.styleSheet());
    }
    const bool switched = &AppTheme::current() != &theme;
    AppTheme::setCurrent(theme);
    if (!switched) {
        return;
    }
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) {
        widgets.append(widget);
    }
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget.isNull()) {
            QEvent styleChange(QEvent::StyleChange);
            QCoreApplication::sendEvent(widget.data(), &styleChange);
        }
    }
}

QList<QWidget*> ThemeController::coverWindowsWithTheirPicture() {
    QList<QWidget*> overlays;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Pop-ups and tooltips come and go on their own; only real windows fade.
        if (!window->isVisible() || window->isMinimized() || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip || window->size().isEmpty()) {
            continue;
        }
        overlays.append(new CrossFadeOverlay(*window, window->grab()));
    }
    return overlays;
}

void ThemeController::fadeOut(const QList<QWidget*>& overlays) {
    for (QWidget* overlay : overlays) {
        auto* animation = new QVariantAnimation(overlay);
        animation->setDuration(kCrossFadeMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, overlay, [overlay](const QVariant& value) {
            static_cast<CrossFadeOverlay*>(overlay)->setOpacity(value.toReal());
        });
        connect(animation, &QVariantAnimation::finished, overlay, &QObject::deleteLater);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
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

} // namespace vantiro
