/*
 * Draws the rows of the sidebar straight from the model's roles, with no widget per row. paint()
 * hands each index to paintRow(), which picks a painter by the row's kind and then adds the
 * keyboard outline on top. Containers and requests each draw their own fill and icons or badge
 * while moving an x position rightwards, then pass that x to paintNameAndMenu() for the name, the
 * filter tints and the hover button. Horizontal positions start from contentLeft(), so the kinds
 * of row stay aligned at equal depth. The colours and the placeholder text are shared state that
 * must be set before painting.
 */
#include "widgets/sidebar_delegate.h"

#include "domain/entities/http_method.h"
#include "widgets/method_badge.h"
#include "widgets/sidebar_model.h"
#include "widgets/themed_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vantiro {

namespace {

constexpr int kOuterPadding = 8;
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kSelectedBorder = 2;
constexpr int kCollectionFontSize = 13;
constexpr int kCountFontSize = 11;

bool isHovered(const QStyleOptionViewItem& option) {
    return (option.state & QStyle::State_MouseOver) != 0;
}

// The icon pixmaps are requested at this ratio to stay sharp on scaled screens; an option without
// a widget falls back to 1.0.
qreal devicePixelRatioOf(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? option.widget->devicePixelRatioF() : 1.0;
}

// Badges share one column as wide as the widest method, so that every request name lines up.
int depthOf(const QModelIndex& index) {
    // A collection has no parent and gets 0, a request directly in it 1, and a request in a folder
    // of that collection 2.
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        ++depth;
    }
    return depth;
}

// Where a row's own content starts: folders and collections put their chevron there, requests
// (which have none) their badge one chevron further, lined up with their sibling folders' icons.
int contentLeft(const QRect& row, int depth) {
    // With the row at left 0 and depth 2 this gives 8 + 2 * 12 = 32.
    return row.left() + kOuterPadding + depth * SidebarDelegate::kLevelIndent;
}

// Measured with the same font size, height and padding as the badges themselves; if these differed
// from the ones in paintRequest(), the names would no longer line up.
int badgeColumnWidth(const QFont& font) {
    int widest = 0;
    for (const HttpMethod method : kAllHttpMethods) {
        // The length is passed explicitly, so the conversion does not depend on a terminating
        // null.
        const QString text = QString::fromUtf8(toValue(method).data(), static_cast<qsizetype>(toValue(method).size()));
        widest = qMax(widest, MethodBadge::badgeSize(text, font, MethodBadge::kDefaultFontSize,
                                                     MethodBadge::kDefaultHeight, MethodBadge::kDefaultPadding)
                                  .width());
    }
    return widest;
}

} // namespace

SidebarDelegate::SidebarDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// QRect::right() is left + width - 1, hence the + 1. For a row 300 wide at left 0 the button
// starts at 299 - 24 - 4 + 1 = 272 and ends at 295, which leaves 4 pixels free; in a height of 30
// it starts 3 pixels down. Being static, it gives other code the same rectangle that is painted.
QRect SidebarDelegate::menuButtonRect(const QRect& rowRect) {
    return {rowRect.right() - kMenuButtonSize - 4 + 1, rowRect.top() + (rowRect.height() - kMenuButtonSize) / 2,
            kMenuButtonSize, kMenuButtonSize};
}

// The height is the same for every kind of row and does not follow the font; names that are too
// long are elided, not wrapped.
QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const {
    return {0, kRowHeight};
}

// The outline comes after paintRow(), because the hover and selection fills would otherwise cover
// it.
void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintRow(painter, option, index);
    // The keyboard's current row, outlined only while the list has the keyboard focus.
    if ((option.state & QStyle::State_HasFocus) != 0 && option.widget != nullptr && option.widget->hasFocus()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(m_colors.primary, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2.5, 1.5, -2.5, -1.5), 5, 5);
        painter->restore();
    }
}

void SidebarDelegate::paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto kind = static_cast<SidebarModel::RowKind>(index.data(SidebarModel::KindRole).toInt());
    switch (kind) {
    case SidebarModel::RowKind::Collection:
    case SidebarModel::RowKind::Folder:
        paintContainer(painter, option, index);
        break;
    case SidebarModel::RowKind::Request:
        paintRequest(painter, option, index);
        break;
    case SidebarModel::RowKind::NoRequests: {
        painter->save();
        QFont font = option.font;
        font.setPixelSize(kRequestFontSize);
        font.setItalic(true);
        painter->setFont(font);
        painter->setPen(m_colors.mutedText);
        // Skips the chevron column, so the text starts where a sibling's folder icon or badge
        // would. Directly under a collection that is 8 + 12 + 16 + 2 = 38 from the row's left
        // edge.
        const int left = contentLeft(option.rect, depthOf(index)) + kIconSize + 2;
        const QRect textRect(left, option.rect.top(), option.rect.right() - kOuterPadding - left, option.rect.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_noRequestsText);
        painter->restore();
        break;
    }
    }
}

// x moves over fixed columns. At depth 1 in a row at left 0 the chevron is at 20, the folder icon
// at 20 + 18 = 38 and the name at 38 + 24 = 62.
void SidebarDelegate::paintContainer(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool hovered = isHovered(option);
    if (hovered) {
        QPainterPath path;
        path.addRoundedRect(QRectF(row.adjusted(4, 1, -4, -1)), 6, 6);
        painter->fillPath(path, m_colors.hover);
    }

    const qreal dpr = devicePixelRatioOf(option);
    const bool expanded = index.data(SidebarModel::ExpandedRole).toBool();
    const int iconTop = row.top() + (row.height() - kIconSize) / 2;
    int x = contentLeft(row, depthOf(index));
    // An empty folder has nothing to open; a collection always may, its contents load on opening.
    if (index.model()->hasChildren(index)) {
        painter->drawPixmap(
            x, iconTop,
            ThemedIcon::pixmap(expanded ? QStringLiteral("chevron_down") : QStringLiteral("chevron_right"),
                               m_colors.mutedText, kIconSize, dpr));
    }
    // Advances even when no chevron was drawn, so an empty folder's icon stays in line with its
    // siblings.
    x += kIconSize + 2;
    painter->drawPixmap(x, iconTop,
                        ThemedIcon::pixmap(expanded ? QStringLiteral("folder_open") : QStringLiteral("folder"),
                                           m_colors.folder, kIconSize, dpr));
    x += kIconSize + kGap + 2;

    const bool isFolder = index.data(SidebarModel::KindRole).toInt() == static_cast<int>(SidebarModel::RowKind::Folder);
    // Width taken from the name's right end. It stays 0 for collections, for folders with a count
    // of 0 and for hovered rows, where the menu button limits the name instead.
    int reserved = 0;
    if (isFolder && !hovered) {
        // The quiet count of requests below, where the menu button appears on hover.
        const int count = index.data(SidebarModel::CountRole).toInt();
        if (count > 0) {
            QFont countFont = option.font;
            countFont.setPixelSize(kCountFontSize);
            painter->setFont(countFont);
            painter->setPen(m_colors.mutedText);
            const QString text = QString::number(count);
            // Measured after setFont(), since the painter's metrics follow its current font. The
            // gap is part of the reserved width, and right alignment leaves it on the left of the
            // digits, between name and count.
            reserved = painter->fontMetrics().horizontalAdvance(text) + kGap;
            painter->drawText(QRect(row.right() - kOuterPadding - reserved, row.top(), reserved, row.height()),
                              Qt::AlignVCenter | Qt::AlignRight, text);
        }
    }
    paintNameAndMenu(painter, option, index, x, isFolder ? kRequestFontSize : kCollectionFontSize,
                     isFolder ? QFont::Normal : QFont::Medium, reserved);
    painter->restore();
}

void SidebarDelegate::paintRequest(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool hovered = isHovered(option);
    const bool selected = index.data(SidebarModel::SelectedRole).toBool();
    // Selection wins over hover for the fill, but a selected row under the mouse still gets its
    // menu button from paintNameAndMenu().
    if (selected) {
        painter->fillRect(row, m_colors.selectedFill);
        painter->fillRect(QRect(row.left(), row.top(), kSelectedBorder, row.height()), m_colors.primary);
    } else if (hovered) {
        painter->fillRect(row, m_colors.hover);
    }

    const QString method = index.data(SidebarModel::MethodRole).toString();
    const QSize badge = MethodBadge::badgeSize(method, option.font, MethodBadge::kDefaultFontSize,
                                               MethodBadge::kDefaultHeight, MethodBadge::kDefaultPadding);
    int x = contentLeft(row, depthOf(index)) + kIconSize + 2;
    const QRect badgeRect(QPoint(x, row.top() + (row.height() - badge.height()) / 2), badge);
    MethodBadge::paintBadge(painter, badgeRect, method, option.font, MethodBadge::kDefaultFontSize);
    // A method outside the known list may have a badge wider than the column; taking the larger
    // width keeps the name from running into it.
    x += qMax(badge.width(), badgeColumnWidth(option.font)) + 8;

    paintNameAndMenu(painter, option, index, x, kRequestFontSize, selected ? QFont::DemiBold : QFont::Normal);
    painter->restore();
}

// Sets its own font and pen but does not restore them, so callers wrap it in save() and restore().
void SidebarDelegate::paintNameAndMenu(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                       int x, int pixelSize, QFont::Weight weight, int reserved) const {
    const QRect row = option.rect;
    const bool hovered = isHovered(option);
    // In a row 300 wide at left 0 the name ends at 272 - 2 = 270 when hovered, and at 299 - 8 =
    // 291 otherwise, less the reserved width.
    const int right = hovered ? menuButtonRect(row).left() - 2 : row.right() - kOuterPadding - reserved;
    QFont font = option.font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    painter->setFont(font);
    painter->setPen(m_colors.text);
    // Deep nesting in a narrow sidebar can push x past the right limit; the width is then 0
    // instead of negative.
    const QRect textRect(x, row.top(), qMax(0, right - x), row.height());
    const QString name =
        painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    // Tints go down before the text, or they would cover the letters.
    paintMatches(painter, textRect, name, index.data(SidebarModel::MatchWordsRole).toStringList());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, name);
    if (hovered) {
        paintMenuButton(painter, option);
    }
}

// Uses the painter's current font for measuring, so the name's font must already be set. Positions
// are found in the elided text, so a match lost to the ellipsis gets no tint.
void SidebarDelegate::paintMatches(QPainter* painter, const QRect& textRect, const QString& shown,
                                   const QStringList& words) const {
    if (words.isEmpty()) {
        return;
    }
    const QFontMetrics metrics = painter->fontMetrics();
    const int height = metrics.height() + 2;
    const int top = textRect.top() + (textRect.height() - height) / 2;
    for (const QString& word : words) {
        // Resumes after the whole match, so "aa" in "aaaa" is found at 0 and 2, not at 1. An empty
        // word would never advance; SidebarModel::setFilter() keeps such words out of the list.
        for (qsizetype from = shown.indexOf(word, 0, Qt::CaseInsensitive); from >= 0;
             from = shown.indexOf(word, from + word.size(), Qt::CaseInsensitive)) {
            const int left = textRect.left() + metrics.horizontalAdvance(shown.left(from));
            const int width = metrics.horizontalAdvance(shown.mid(from, word.size()));
            QPainterPath path;
            // One pixel wider than the measured text on each side.
            path.addRoundedRect(QRectF(left - 1, top, width + 2, height), 3, 3);
            painter->fillPath(path, m_colors.match);
        }
    }
}

void SidebarDelegate::paintMenuButton(QPainter* painter, const QStyleOptionViewItem& option) const {
    const QRect button = menuButtonRect(option.rect);
    const int size = kIconSize;
    // Centres the 16 pixel icon in the 24 pixel button, 4 pixels in from its left and top.
    painter->drawPixmap(
        button.left() + (button.width() - size) / 2, button.top() + (button.height() - size) / 2,
        ThemedIcon::pixmap(QStringLiteral("more_vertical"), m_colors.mutedText, size, devicePixelRatioOf(option)));
}

} // namespace vantiro
