#include "features/home/selector_menu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kEntryHeight = 32;
constexpr int kDividerHeight = 9;
constexpr int kIconSize = 18;
constexpr int kMinWidth = 160;
constexpr qreal kCornerRadius = 8.0;

} // namespace

SelectorMenu::SelectorMenu(const QVector<Entry>& entries, int maxWidth, int maxHeight, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_maxWidth(maxWidth), m_maxHeight(maxHeight) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Its look (background, border, corners, entries) comes from the application style sheet, next
    // to the look of QMenu, so every menu of the application looks the same.
    setObjectName(QStringLiteral("selectorMenu"));
    setAttribute(Qt::WA_StyledBackground);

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
    // A list asks for room for several rows by default; the menu is sized to its entries instead.
    m_list->setMinimumSize(1, 1);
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
            line->setObjectName(QStringLiteral("menuDivider"));
            line->setFixedHeight(kDividerHeight);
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

    // Exactly the entries, the padding and the border: a menu of one entry is one entry tall. Beyond
    // the bounds the list scrolls.
    ensurePolished();
    const int margins = layout->contentsMargins().top() + layout->contentsMargins().bottom() + 2 * frameWidth();
    const bool scrolls = contentHeight + margins > m_maxHeight;
    const int scrollBar = scrolls ? m_list->verticalScrollBar()->sizeHint().width() : 0;
    setFixedSize(qMin(m_maxWidth, contentWidth + scrollBar + margins), qMin(m_maxHeight, contentHeight + margins));

    connect(m_list, &QListWidget::itemClicked, this, &SelectorMenu::activate);
    connect(m_list, &QListWidget::itemActivated, this, &SelectorMenu::activate);
}

void SelectorMenu::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Rounded corners without a translucent window (which needs a compositor on X11): the corners
    // are cut away, as Qt does for a QMenu with rounded corners.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SelectorMenu::popUpBelow(QWidget* anchor, Qt::Alignment alignment) {
    const int x = alignment.testFlag(Qt::AlignRight) ? anchor->width() - width() : 0;
    QPoint position = anchor->mapToGlobal(QPoint(x, anchor->height() + 4));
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
