#include "features/home/tab_strip.h"

#include "core/theme/app_theme.h"
#include "features/home/tab_chip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace vantiro {

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(TabChip::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("tabScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->viewport()->installEventFilter(this);
    layout->addWidget(m_scrollArea);

    m_row = new QWidget(m_scrollArea);
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->addStretch(1);
    m_scrollArea->setWidget(m_row);
}

void TabStrip::setTabs(const QVector<Tab>& tabs, int activeIndex) {
    // A chip may be the sender of the signal that led here, so old chips are released later.
    for (TabChip* chip : std::as_const(m_chips)) {
        m_rowLayout->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();

    for (int i = 0; i < tabs.size(); ++i) {
        auto* chip = new TabChip(tabs[i].iconName, tabs[i].title, i == activeIndex, m_row);
        chip->setObjectName(QStringLiteral("tabChip"));
        connect(chip, &TabChip::activateRequested, this, [this, i] { emit tabActivated(i); });
        connect(chip, &TabChip::closeRequested, this, [this, i] { emit tabCloseRequested(i); });
        m_rowLayout->insertWidget(i, chip);
        // Shown now rather than on the layout's queued show, so a click right after a change lands.
        chip->show();
        m_chips.push_back(chip);
    }
    if (activeIndex >= 0 && activeIndex < m_chips.size()) {
        TabChip* active = m_chips[activeIndex];
        m_row->adjustSize();
        m_scrollArea->ensureWidgetVisible(active, 0, 0);
    }
}

bool TabStrip::eventFilter(QObject* watched, QEvent* event) {
    // The strip has no visible scroll bar; a vertical wheel turn scrolls it sideways instead.
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = m_scrollArea->horizontalScrollBar();
        bar->setValue(bar->value() - step / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const ColorScheme& colors = AppTheme::current().colors();
    painter.fillRect(rect(), colors.surfaceContainerLow);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
}

} // namespace vantiro
