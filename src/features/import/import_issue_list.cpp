/*
 * Shows a list of messages, each beside a severity icon, in a list view whose rows wrap their text
 * and so differ in height. The nested model holds the issues and hands out text and severity by
 * role; the nested delegate measures and paints a row from those roles. Measuring, painting and
 * the view's own size hint share one set of layout helpers, so that the height reserved for a row
 * matches what is drawn in it. New issues or a new width also end in updateGeometry(), which makes
 * the surrounding layout ask for the list's height again.
 */
#include "features/import/import_issue_list.h"

#include "core/theme/app_theme.h"
#include "widgets/themed_icon.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace vantiro {

namespace {

constexpr int kRowPadding = 4;
constexpr int kIconGap = 8;
constexpr int kTextPixelSize = 13;
// Used before the view has a width of its own: the preview's content width less the scroll bar.
constexpr int kFallbackWidth = 470;

QFont messageFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(kTextPixelSize);
    return font;
}

// Messages quote paths and names that may hold no space at all; they wrap at word boundaries when they can
// and anywhere when they must, so nothing is cut off.
int layOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // At least 1, because a row narrower than icon and gap leaves a width of zero or less.
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Rounded up, so that a fractional height does not cost the last line its lowest pixels.
    return qCeil(height);
}

// The icon sets the least height: one 15 px line gives max(16, 15) + 2 * 4 = 24 px, three such
// lines give 45 + 8 = 53 px.
int rowHeight(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    return qMax(ImportIssueList::kIconSize, layOut(layout, width)) + 2 * kRowPadding;
}

} // namespace

class ImportIssueList::Model final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setIssues(std::vector<ImportIssue> issues) {
        // The whole list is swapped, so a reset tells the view to drop the indexes it holds for
        // the old rows.
        beginResetModel();
        m_issues = std::move(issues);
        endResetModel();
    }
    [[nodiscard]] const std::vector<ImportIssue>& issues() const { return m_issues; }

    [[nodiscard]] int rowCount(const QModelIndex& parent) const override {
        // A valid parent is a row, and rows have no children in a flat list.
        return parent.isValid() ? 0 : static_cast<int>(m_issues.size());
    }

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(m_issues.size())) {
            return {};
        }
        const ImportIssue& issue = m_issues[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return QString::fromStdString(issue.message);
        }
        if (role == kSeverityRole) {
            return static_cast<int>(issue.severity);
        }
        return {};
    }

private:
    std::vector<ImportIssue> m_issues;
};

class ImportIssueList::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(ImportIssueList* view) : QStyledItemDelegate(view), m_view(view) {}

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The wrapping width is asked of the view, so that this method and
        // ImportIssueList::sizeHint() measure alike.
        const int width = m_view->textWidth();
        return {width + kIconSize + kIconGap, rowHeight(index.data().toString(), messageFont(option.font), width)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ColorScheme& colors = AppTheme::current().colors();
        // Any severity other than error gets the warning icon and colour.
        const bool error = index.data(kSeverityRole).toInt() == static_cast<int>(ImportIssueSeverity::error);
        const QRect row = option.rect;
        painter->save();
        painter->drawPixmap(row.left(), row.top() + kRowPadding + 1,
                            ThemedIcon::pixmap(error ? QStringLiteral("error") : QStringLiteral("warning"),
                                               error ? colors.error : warningColor(), kIconSize,
                                               painter->device()->devicePixelRatioF()));
        QTextLayout layout(index.data().toString(), messageFont(option.font));
        // The same subtraction as in textWidth(), so a row as wide as the viewport wraps here as
        // it was measured.
        layOut(layout, row.width() - kIconSize - kIconGap);
        painter->setPen(colors.onSurface);
        layout.draw(painter, QPointF(row.left() + kIconSize + kIconGap, row.top() + kRowPadding));
        painter->restore();
    }

private:
    ImportIssueList* m_view;
};

ImportIssueList::ImportIssueList(QWidget* parent) : QListView(parent) {
    m_model = new Model(this);
    m_delegate = new Delegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    // Rows are measured in batches between events, so a long list never stalls the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    // Maximum makes sizeHint() the upper bound of the height: a short list takes no more room than
    // its rows need, and a long one may be squeezed down to minimumSizeHint().
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The rows sit on the dialog's own background, not on the surface colour item views get elsewhere.
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

ImportIssueList::~ImportIssueList() = default;

void ImportIssueList::setIssues(std::vector<ImportIssue> issues) {
    m_model->setIssues(std::move(issues));
    updateGeometry();
}

const std::vector<ImportIssue>& ImportIssueList::issues() const {
    return m_model->issues();
}

int ImportIssueList::textWidth() const {
    // Up to 16 + 8 + 40 = 64 px the viewport counts as not laid out yet and the fallback steps in,
    // which leaves 470 - 24 = 446 px for the text.
    const int available = viewport()->width() > kIconSize + kIconGap + 40 ? viewport()->width() : kFallbackWidth;
    return available - kIconSize - kIconGap;
}

QSize ImportIssueList::sizeHint() const {
    // Only as many rows as fill the limit are measured: the list is never taller than that anyway.
    const QFont font = messageFont(this->font());
    const int width = textWidth();
    int height = 0;
    for (const ImportIssue& issue : m_model->issues()) {
        height += rowHeight(QString::fromStdString(issue.message), font, width);
        // With rows of 24 px the twelfth brings the sum to 288, which is cut to 280 and ends the
        // loop.
        if (height >= kMaxHeight) {
            height = kMaxHeight;
            break;
        }
    }
    return {kFallbackWidth, height + 2 * frameWidth()};
}

QSize ImportIssueList::minimumSizeHint() const {
    // Three one-line rows, 3 * (16 + 8) = 72 px, or less when the list itself is shorter.
    return {100, qMin(sizeHint().height(), 3 * (kIconSize + 2 * kRowPadding))};
}

void ImportIssueList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A change of height alone moves no line break, and ignoring it keeps the new height that
    // updateGeometry() brings about from starting another round.
    if (event->oldSize().width() != event->size().width()) {
        // Row heights follow the width (messages wrap), and so does the list's own height.
        scheduleDelayedItemsLayout();
        updateGeometry();
    }
}

} // namespace vantiro
