#include "features/home/tab_strip.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/home/selector_menu.h"
#include "features/home/tab_chip.h"
#include "widgets/themed_icon.h"

#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

namespace vantiro {

namespace {

constexpr int kButtonWidth = 28;
constexpr int kButtonIconSize = 16;
constexpr int kMenuIconSize = 14;
constexpr int kTabListMaxWidth = 360;
constexpr int kTabListMaxHeight = 420;

QToolButton* makeButton(const QString& objectName, const QString& toolTip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    button->setFixedSize(kButtonWidth, TabChip::kHeight - 8);
    button->hide();
    return button;
}

} // namespace

TabStrip::TabStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(TabChip::kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Wide enough for the buttons and a sliver of a chip: the strip never pushes the window wider.
    setMinimumWidth(3 * kButtonWidth + 40);

    // The chips are seen through a plain clipping widget that paints nothing, so the strip's own
    // background and bottom rule show behind every chip that has no background of its own.
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("tabViewport"));
    m_row = new QWidget(m_viewport);
    m_row->setObjectName(QStringLiteral("tabRow"));

    const AppLocalizations& texts = AppLocalizations::current();
    m_scrollLeftButton = makeButton(QStringLiteral("scrollTabsLeftButton"), texts.scrollTabsLeft(), this);
    m_scrollRightButton = makeButton(QStringLiteral("scrollTabsRightButton"), texts.scrollTabsRight(), this);
    m_tabListButton = makeButton(QStringLiteral("tabListButton"), texts.showOpenTabs(), this);
    // Held down, the scroll buttons keep scrolling, chip by chip.
    for (QToolButton* button : {m_scrollLeftButton, m_scrollRightButton}) {
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(350);
        button->setAutoRepeatInterval(120);
    }
    connect(m_scrollLeftButton, &QToolButton::clicked, this, &TabStrip::scrollToPrevious);
    connect(m_scrollRightButton, &QToolButton::clicked, this, &TabStrip::scrollToNext);
    connect(m_tabListButton, &QToolButton::clicked, this, &TabStrip::showTabList);
    applyTheme();
}

void TabStrip::setTabs(const QVector<Tab>& tabs, int activeIndex) {
    // A chip may be the sender of the signal that led here, so old chips are released later.
    for (TabChip* chip : std::as_const(m_chips)) {
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    m_tabs = tabs;
    m_activeIndex = activeIndex >= 0 && activeIndex < tabs.size() ? activeIndex : -1;

    for (int i = 0; i < tabs.size(); ++i) {
        auto* chip = new TabChip(tabs[i].iconName, tabs[i].title, i == m_activeIndex, m_row);
        chip->setObjectName(QStringLiteral("tabChip"));
        connect(chip, &TabChip::activateRequested, this, [this, i] { emit tabActivated(i); });
        connect(chip, &TabChip::closeRequested, this, [this, i] { emit tabCloseRequested(i); });
        // Shown now rather than later, so a click right after a change lands.
        chip->show();
        m_chips.push_back(chip);
    }
    relayout();
    if (m_activeIndex >= 0) {
        ensureChipVisible(m_activeIndex);
    }
}

int TabStrip::contentWidth() const {
    int width = 0;
    for (const TabChip* chip : m_chips) {
        width += chip->sizeHint().width();
    }
    return width;
}

QRect TabStrip::chipArea() const {
    return m_viewport->geometry();
}

void TabStrip::relayout() {
    const int content = contentWidth();
    m_overflowing = content > width();
    const int controls = m_overflowing ? 3 * kButtonWidth + 4 : 0;
    m_viewport->setGeometry(0, 0, qMax(0, width() - controls), height());

    int x = 0;
    for (TabChip* chip : std::as_const(m_chips)) {
        const int chipWidth = chip->sizeHint().width();
        chip->setGeometry(x, 0, chipWidth, height());
        x += chipWidth;
    }
    m_row->resize(qMax(content, m_viewport->width()), height());

    int buttonX = width() - 3 * kButtonWidth - 2;
    const int buttonY = (height() - m_scrollLeftButton->height()) / 2;
    for (QToolButton* button : {m_scrollLeftButton, m_scrollRightButton, m_tabListButton}) {
        button->move(buttonX, buttonY);
        button->setVisible(m_overflowing);
        buttonX += kButtonWidth;
    }
    setOffset(m_offset);
    update();
}

void TabStrip::setOffset(int offset) {
    const int maxOffset = qMax(0, contentWidth() - m_viewport->width());
    m_offset = qBound(0, offset, maxOffset);
    m_row->move(-m_offset, 0);
    m_scrollLeftButton->setEnabled(m_offset > 0);
    m_scrollRightButton->setEnabled(m_offset < maxOffset);
}

void TabStrip::ensureChipVisible(int index) {
    if (index < 0 || index >= m_chips.size()) {
        return;
    }
    const QRect chip = m_chips[index]->geometry();
    const int visible = m_viewport->width();
    if (chip.left() < m_offset) {
        setOffset(chip.left());
    } else if (chip.right() + 1 > m_offset + visible) {
        setOffset(chip.right() + 1 - visible);
    }
}

void TabStrip::scrollToPrevious() {
    // Brings the whole of the chip cut at the left edge (or the one before it) into view.
    int target = 0;
    for (const TabChip* chip : std::as_const(m_chips)) {
        if (chip->x() < m_offset) {
            target = chip->x();
        }
    }
    setOffset(target);
}

void TabStrip::scrollToNext() {
    // Brings the whole of the chip cut at the right edge (or the one after it) into view.
    const int visibleEnd = m_offset + m_viewport->width();
    for (const TabChip* chip : std::as_const(m_chips)) {
        const int end = chip->x() + chip->width();
        if (end > visibleEnd) {
            setOffset(end - m_viewport->width());
            return;
        }
    }
}

void TabStrip::showTabList() {
    const ColorScheme& colors = AppTheme::current().colors();
    QVector<SelectorMenu::Entry> entries;
    entries.reserve(m_tabs.size());
    for (int i = 0; i < m_tabs.size(); ++i) {
        const bool active = i == m_activeIndex;
        entries.push_back(
            {QString::number(i), m_tabs[i].title,
             ThemedIcon::icon(m_tabs[i].iconName, active ? colors.primary : colors.onSurfaceVariant, kMenuIconSize),
             active, false});
    }
    auto* menu = new SelectorMenu(entries, kTabListMaxWidth, kTabListMaxHeight, this);
    menu->setObjectName(QStringLiteral("tabListMenu"));
    connect(menu, &SelectorMenu::chosen, this, [this](const QString& value) { emit tabActivated(value.toInt()); });
    menu->popUpBelow(m_tabListButton, Qt::AlignRight);
    // Opens on the active tab, however long the list.
    if (m_activeIndex >= 0) {
        menu->list()->setCurrentRow(m_activeIndex);
        menu->list()->scrollToItem(menu->list()->item(m_activeIndex));
    }
}

void TabStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
    if (m_activeIndex >= 0) {
        ensureChipVisible(m_activeIndex);
    }
}

void TabStrip::wheelEvent(QWheelEvent* event) {
    // A vertical wheel turn scrolls the row sideways, as a horizontal one does.
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    setOffset(m_offset - step / 2);
    event->accept();
}

void TabStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void TabStrip::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    m_scrollLeftButton->setIcon(
        ThemedIcon::icon(QStringLiteral("chevron_left"), colors.onSurfaceVariant, kButtonIconSize));
    m_scrollRightButton->setIcon(
        ThemedIcon::icon(QStringLiteral("chevron_right"), colors.onSurfaceVariant, kButtonIconSize));
    m_tabListButton->setIcon(ThemedIcon::icon(QStringLiteral("tab_list"), colors.onSurfaceVariant, kButtonIconSize));
    update();
}

void TabStrip::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const ColorScheme& colors = AppTheme::current().colors();
    painter.fillRect(rect(), colors.tabStrip);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
    if (m_overflowing) {
        // Sets the buttons apart from the chips they scroll.
        const int x = m_viewport->geometry().right() + 1;
        painter.fillRect(QRect(x, 8, 1, height() - 16), colors.outlineVariant);
    }
}

} // namespace vantiro
