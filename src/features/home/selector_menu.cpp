#include "features/home/selector_menu.h"

#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kEntryHeight = 32;
constexpr int kDividerHeight = 9;
constexpr int kIconSize = 18;
constexpr int kMinWidth = 160;

} // namespace

SelectorMenu::SelectorMenu(const QVector<Entry>& entries, int maxWidth, int maxHeight, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_maxWidth(maxWidth), m_maxHeight(maxHeight) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::NoFrame);
    const ColorScheme& colors = AppTheme::current().colors();
    setStyleSheet(QStringLiteral("vantiro--SelectorMenu { background-color: %1; border: 1px solid %2; }"
                                 "QListWidget { background: transparent; border: none; padding: 0; }"
                                 "QListWidget::item { color: %3; padding: 0 8px; border-radius: 4px; }"
                                 "QListWidget::item:hover, QListWidget::item:selected { background-color: %4; "
                                 "color: %3; }")
                      .arg(AppTheme::css(colors.surfaceContainer), AppTheme::css(colors.outlineVariant),
                           AppTheme::css(colors.onSurface),
                           AppTheme::css(AppTheme::withOpacity(colors.onSurface, 0.08))));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("entriesListWidget"));
    m_list->setIconSize(QSize(kIconSize, kIconSize));
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list);

    int contentHeight = 0;
    int contentWidth = kMinWidth;
    const QFontMetrics metrics = m_list->fontMetrics();
    for (const Entry& entry : entries) {
        auto* item = new QListWidgetItem(m_list);
        if (entry.divider) {
            item->setFlags(Qt::NoItemFlags);
            item->setData(kDividerRole, true);
            item->setSizeHint(QSize(0, kDividerHeight));
            auto* line = new QFrame(m_list);
            line->setFixedHeight(kDividerHeight);
            line->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; "
                                               "border-top: 1px solid %1; margin-top: 4px; }")
                                    .arg(AppTheme::css(colors.outlineVariant)));
            m_list->setItemWidget(item, line);
            contentHeight += kDividerHeight;
            continue;
        }
        item->setText(entry.text);
        item->setIcon(entry.icon);
        item->setData(kValueRole, entry.value);
        item->setData(kMarkedRole, entry.marked);
        item->setSizeHint(QSize(0, kEntryHeight));
        item->setToolTip(entry.text);
        contentHeight += kEntryHeight;
        // Icon, the gap after it and the item's padding on both sides.
        contentWidth = qMax(contentWidth, metrics.horizontalAdvance(entry.text) + kIconSize + 56);
    }

    // The layout's margins plus a little slack, so content that fits never shows a scroll bar.
    const int margins = 8 + 4;
    const bool scrolls = contentHeight + margins > m_maxHeight;
    const int scrollBar = scrolls ? m_list->verticalScrollBar()->sizeHint().width() : 0;
    resize(qMin(m_maxWidth, contentWidth + scrollBar + margins), qMin(m_maxHeight, contentHeight + margins));

    connect(m_list, &QListWidget::itemClicked, this, &SelectorMenu::activate);
    connect(m_list, &QListWidget::itemActivated, this, &SelectorMenu::activate);
}

void SelectorMenu::popUpBelow(QWidget* anchor) {
    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        position.setX(qMin(position.x(), available.right() - width()));
        position.setX(qMax(position.x(), available.left()));
    }
    move(position);
    show();
    m_list->setFocus(Qt::PopupFocusReason);
}

void SelectorMenu::choose(const QString& value) {
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (!item->data(kDividerRole).toBool() && item->data(kValueRole).toString() == value) {
            activate(item);
            return;
        }
    }
}

void SelectorMenu::keyPressEvent(QKeyEvent* event) {
    // Escape dismisses the menu like a native one; the list swallows it otherwise.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SelectorMenu::activate(QListWidgetItem* item) {
    if (item == nullptr || item->data(kDividerRole).toBool()) {
        return;
    }
    const QString value = item->data(kValueRole).toString();
    close();
    emit chosen(value);
}

} // namespace vantiro
