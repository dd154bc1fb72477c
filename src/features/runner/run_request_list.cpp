/*
 * Lists the requests of a run with a check box each and reports which are chosen. What is
 * remembered is the set of unchecked ids, not the checked ones, so a request seen for the first
 * time starts out chosen and earlier choices survive when setItems rebuilds the rows. The check
 * boxes and that set have to agree: the itemChanged handler updates the set after a toggle, while
 * setItems and setAllChosen do their own bookkeeping with m_filling raised to keep the handler
 * out. Each of these paths ends by refreshing the count and emitting choiceChanged.
 */
#include "features/runner/run_request_list.h"

#include "core/i18n/runner_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "widgets/check_box_painter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantiro {

namespace {

// The values are the tree's column indexes, so their order is the order on screen and their number
// must match setColumnCount.
enum Column { MethodColumn, NameColumn, FolderColumn };
// The request id is kept on the method column under this role, the same item and column that carry
// the check state.
constexpr int kIdRole = Qt::UserRole + 1;

constexpr int kRowHeight = 24;

// Rows of a fixed height whose check boxes are the theme's, drawn over the platform's in the place it hit-tests.
class ChoiceDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base class paints the whole cell first, with the platform's check box, which the
        // steps below then cover.
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem item(option);
        // The option passed in does not yet hold the index's data; this fills the copy with the
        // check state and features read below.
        initStyleOption(&item, index);
        // Only the method column is given a check state, so name and folder cells end here.
        if (!item.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
            return;
        }
        const QStyle* style = item.widget != nullptr ? item.widget->style() : QApplication::style();
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget);
        painter->fillRect(area, AppTheme::current().colors().surface);
        // QRect::center() rounds down, so half a pixel is taken off the offset. An area 13 wide
        // starting at x = 10 has its centre reported as 16, and the box runs from 9.5 to 23.5,
        // exactly around the true middle of 16.5.
        const QRectF box(QPointF(area.center().x() - 6.5, area.center().y() - 6.5), QSizeF(14, 14));
        check_box_painter::paint(*painter, box, item.checkState == Qt::Checked);
    }

    // The width stays the delegate's own because the method column is sized to its contents. The
    // fixed height makes good the promise of setUniformRowHeights, with which the tree measures
    // one row and applies the result to all.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// Joins the names in the order given: "Shop" and "Orders" become "Shop / Orders". A request
// without folders gets an empty string.
QString folderPath(const RunItem& item) {
    QStringList names;
    for (const std::string& name : item.folderNames) {
        names.push_back(QString::fromStdString(name));
    }
    return names.join(QStringLiteral(" / "));
}

} // namespace

RunRequestList::RunRequestList(QWidget* parent) : QWidget(parent) {
    const RunnerTexts& texts = RunnerTexts::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    auto* title = new QLabel(texts.requests, this);
    title->setObjectName(QStringLiteral("runRequestsTitleLabel"));
    title->setProperty("runnerRole", QStringLiteral("section"));
    header->addWidget(title);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("runRequestsCountLabel"));
    m_countLabel->setProperty("runnerRole", QStringLiteral("muted"));
    // The stretch factor gives the count label the spare width and so keeps both buttons at the
    // right.
    header->addWidget(m_countLabel, 1);
    m_allButton = new QToolButton(this);
    m_allButton->setText(texts.selectAll);
    m_allButton->setObjectName(QStringLiteral("runSelectAllButton"));
    m_allButton->setCursor(Qt::PointingHandCursor);
    connect(m_allButton, &QToolButton::clicked, this, [this] { setAllChosen(true); });
    header->addWidget(m_allButton);
    m_noneButton = new QToolButton(this);
    m_noneButton->setText(texts.selectNone);
    m_noneButton->setObjectName(QStringLiteral("runSelectNoneButton"));
    m_noneButton->setCursor(Qt::PointingHandCursor);
    connect(m_noneButton, &QToolButton::clicked, this, [this] { setAllChosen(false); });
    header->addWidget(m_noneButton);
    column->addLayout(header);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("runRequestsTreeWidget"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::StrongFocus);
    // Otherwise the folder column would be stretched as the last one and compete with the name
    // column for the spare width.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(MethodColumn, QHeaderView::ResizeToContents);
    m_tree->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(FolderColumn, QHeaderView::Interactive);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    // A view does not take ownership of its delegate, so the tree is passed as the parent that
    // deletes it.
    m_tree->setItemDelegate(new ChoiceDelegate(m_tree));
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int columnIndex) {
        // itemChanged reports a change to any data of any column, so bulk updates and the columns
        // without a check box are turned away first.
        if (m_filling || columnIndex != MethodColumn) {
            return;
        }
        const std::string id = item->data(MethodColumn, kIdRole).toString().toStdString();
        if (item->checkState(MethodColumn) == Qt::Checked) {
            m_leftOut.erase(id);
        } else {
            m_leftOut.insert(id);
        }
        showCount();
        emit choiceChanged();
    });
    column->addWidget(m_tree, 1);

    m_emptyLabel = new QLabel(texts.noRequests, this);
    m_emptyLabel->setObjectName(QStringLiteral("runNoRequestsLabel"));
    m_emptyLabel->setProperty("runnerRole", QStringLiteral("muted"));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->hide();
    column->addWidget(m_emptyLabel);
    applyTheme();
    showCount();
}

void RunRequestList::setItems(const std::vector<RunItem>& items) {
    // Holds the itemChanged handler off until the rows and the left-out set agree again; listeners
    // then get one choiceChanged for the whole list.
    m_filling = true;
    m_tree->clear();
    std::set<std::string> present;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(items.size()));
    const QColor surface = AppTheme::current().colors().surface;
    for (const RunItem& item : items) {
        present.insert(item.requestId);
        auto* row = new QTreeWidgetItem();
        const QString method = QString::fromStdString(item.request.method);
        row->setText(MethodColumn, method);
        row->setData(MethodColumn, kIdRole, QString::fromStdString(item.requestId));
        row->setForeground(MethodColumn, AppColors::methodTextColor(method, surface));
        QFont bold = row->font(MethodColumn);
        bold.setBold(true);
        row->setFont(MethodColumn, bold);
        // Leaving out the selectable and editable flags means a row can be checked but not
        // selected or renamed.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Restores the earlier choice by id. With "b" left out, a new list of a, b and c shows
        // only b unchecked.
        row->setCheckState(MethodColumn, m_leftOut.count(item.requestId) > 0 ? Qt::Unchecked : Qt::Checked);
        row->setText(NameColumn, QString::fromStdString(item.name));
        row->setToolTip(NameColumn, QString::fromStdString(item.name));
        const QString folders = folderPath(item);
        row->setText(FolderColumn, folders);
        row->setToolTip(FolderColumn, folders);
        row->setForeground(FolderColumn, AppTheme::current().colors().onSurfaceVariant);
        rows.push_back(row);
    }
    // The tree takes ownership of the rows here, and adding them together spares it a separate
    // insertion for each.
    m_tree->addTopLevelItems(rows);
    // Requests that are gone are forgotten, so one of the same id cannot come back left out.
    std::erase_if(m_leftOut, [&present](const std::string& id) { return present.count(id) == 0; });
    m_filling = false;
    m_tree->setVisible(!items.empty());
    m_emptyLabel->setVisible(items.empty());
    // A third of the visible width, but at least 80: a viewport of 600 gives 200, one of 150 gives
    // 80. The name column takes what remains.
    m_tree->setColumnWidth(FolderColumn, std::max(80, m_tree->viewport()->width() / 3));
    showCount();
    emit choiceChanged();
}

// Reads the check boxes themselves, so the result matches what is on screen. Being a set, it holds
// an id shared by two rows once.
std::set<std::string> RunRequestList::chosenIds() const {
    std::set<std::string> ids;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_tree->topLevelItem(i);
        if (row->checkState(MethodColumn) == Qt::Checked) {
            ids.insert(row->data(MethodColumn, kIdRole).toString().toStdString());
        }
    }
    return ids;
}

int RunRequestList::chosenCount() const {
    return static_cast<int>(chosenIds().size());
}

int RunRequestList::itemCount() const {
    return m_tree->topLevelItemCount();
}

void RunRequestList::setAllChosen(bool chosen) {
    // Each setCheckState that changes a row emits itemChanged; without the guard, listeners would
    // hear choiceChanged once per row instead of once at the end. The left-out set is therefore
    // updated in this loop.
    m_filling = true;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tree->topLevelItem(i);
        row->setCheckState(MethodColumn, chosen ? Qt::Checked : Qt::Unchecked);
        const std::string id = row->data(MethodColumn, kIdRole).toString().toStdString();
        if (chosen) {
            m_leftOut.erase(id);
        } else {
            m_leftOut.insert(id);
        }
    }
    m_filling = false;
    showCount();
    emit choiceChanged();
}

// Locks only the controls. The choice stays as it is and can still be read through chosenIds.
void RunRequestList::setEditable(bool editable) {
    m_tree->setEnabled(editable);
    m_allButton->setEnabled(editable);
    m_noneButton->setEnabled(editable);
}

void RunRequestList::showCount() {
    // The first arg fills the lowest-numbered marker with the chosen count, the second fills the
    // next one with the total.
    m_countLabel->setText(RunnerTexts::current().selectedCount.arg(chosenCount()).arg(itemCount()));
}

// Row colours are stored in the items, so they are written again for a new theme, the method's
// from the text in its cell. The check boxes need nothing here, as the delegate asks the theme on
// each paint.
void RunRequestList::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tree->topLevelItem(i);
        row->setForeground(MethodColumn, AppColors::methodTextColor(row->text(MethodColumn), colors.surface));
        row->setForeground(FolderColumn, colors.onSurfaceVariant);
    }
}

} // namespace vantiro
