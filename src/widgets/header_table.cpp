/*
 * Draws an editable list of rows as lines of widgets and keeps no edits of its own. A click or
 * keystroke finds its line's position, changes a copy of the rows and emits that copy; the table
 * shows the result only when setRows hands rows back. setRows matches lines to rows by position,
 * adds or drops lines at the end, and swaps the table for an empty state when there are no rows.
 * The column mode, fixed at construction, decides which extra cells a line gets. Theme changes
 * rebuild icons, palettes and the style sheet, then refresh every line from the stored rows.
 */
#include "widgets/header_table.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "widgets/check_box_painter.h"
#include "core/i18n/auth_texts.h"
#include "widgets/header_field.h"
#include "widgets/persistent_text_field.h"
#include "widgets/themed_icon.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantiro {

namespace {

constexpr int kLineSpacing = 0;
constexpr int kColumnSpacing = 0;
constexpr int kTitlePixelSize = 12;
constexpr int kAddIconSize = 16;
constexpr int kRemoveIconSize = 14;
// Also the width of the file picker button and of the blank space that stands in for it in the
// title line, so the value title ends where the value fields end.
constexpr int kRemoveButtonSize = 22;
// This width and the next two are each used twice, for the cell in a line and for its place in the
// title line; both uses must share the constant or the titles drift off their columns.
constexpr int kTypeColumnWidth = 64;
constexpr int kContentTypeColumnWidth = 150;
constexpr int kSecretColumnWidth = 64;
constexpr int kRevealIconSize = 16;

// A widget that keeps a fixed width in a line, so the two text columns split the same rest of every line.
QWidget* fixedColumn(QWidget* content, QWidget* parent) {
    auto* cell = new QWidget(parent);
    cell->setFixedWidth(HeaderTable::kSideColumnWidth);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without content the cell is a plain spacer; the title line uses two of them to stand over
    // the checkbox and remove columns. Content is moved under the cell, so a widget created
    // without a parent gets its owner here.
    if (content != nullptr) {
        content->setParent(cell);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }
    return cell;
}

// The row's checkbox, drawn in the theme's colours the same way in both themes rather than by the platform style.
class RowCheckBox final : public QCheckBox {
public:
    explicit RowCheckBox(QWidget* parent) : QCheckBox(parent) {
        setFixedSize(kBoxArea, kBoxArea);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // The whole fixed area takes clicks, not just the smaller box drawn in its middle.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent* /*event*/) override {
        const ColorScheme& colors = AppTheme::current().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::withOpacity(colors.onSurface, 0.08));
            painter.drawEllipse(rect());
        }
        // Centres the box in the widget: with a 22 px area and a 14 px box the offset is (22 - 14)
        // / 2 = 4 px on each side. Dividing by 2.0 keeps half pixels if the two sizes ever differ
        // by an odd number.
        const QRectF box(QPointF((width() - kBoxSize) / 2.0, (height() - kBoxSize) / 2.0), QSizeF(kBoxSize, kBoxSize));
        check_box_painter::paint(painter, box, isChecked());
    }

private:
    static constexpr int kBoxArea = 22;
    static constexpr int kBoxSize = 14;
};

// Shared by the title line and the row lines: equal margins and spacing are what let the same
// stretch factors give the same column edges in both.
QHBoxLayout* lineLayout(QWidget* line) {
    auto* layout = new QHBoxLayout(line);
    // Room for the row separator the style sheet draws along the bottom.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(kColumnSpacing);
    return layout;
}

// Sets only the icon's size; the icon itself takes a theme colour, so applyTheme supplies it and
// replaces it when the style changes.
QPushButton* makeAddButton(const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setProperty("kind", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kAddIconSize, kAddIconSize));
    return button;
}

} // namespace

// The widgets of one drawn line.
struct HeaderTable::Line {
    // These are plain pointers because Qt's parent chain owns the widgets: destroying a Line frees
    // none of them, and deleting this widget takes all the others with it.
    QWidget* widget = nullptr;
    QCheckBox* enabled = nullptr;
    HeaderField* key = nullptr;
    HeaderField* value = nullptr;
    QToolButton* remove = nullptr;
    // Multipart parts only.
    QComboBox* type = nullptr;
    // Null in the other column modes, like the type box and content type field, so shared code
    // tests these pointers before use.
    QToolButton* pick = nullptr;
    HeaderField* contentType = nullptr;
    // Variables only. A revealed line shows its secret value until the line shows another row.
    QCheckBox* secret = nullptr;
    QAction* reveal = nullptr;
    bool revealed = false;
    // The key the row had when the eye was last clicked. setRows compares it with the row's
    // present key to notice that the line now stands for something else.
    QString revealedKey;
    // What the value field last showed (-1: nothing yet), so typing does not redraw the eye on every key.
    int shownMasking = -1;
};

// Builds the empty state and the table side by side; setRows shows one of them. Texts left unset
// fall back to the localized header wording, except the secret title and tooltip, which fall back
// to an empty string.
HeaderTable::HeaderTable(const Texts& texts, QWidget* parent, Columns columns) : QWidget(parent), m_columns(columns) {
    const AppLocalizations& l10n = AppLocalizations::current();
    m_addLabel = texts.addLabel.value_or(l10n.addHeader());
    m_removeTooltip = texts.removeTooltip.value_or(l10n.removeHeader());
    m_secretTooltip = texts.secretTooltip.value_or(QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_emptyState = new QWidget(this);
    m_emptyState->setObjectName(QStringLiteral("headerTableEmptyState"));
    auto* emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->setContentsMargins(0, 16, 0, 16);
    emptyLayout->setSpacing(8);
    m_emptyLabel = new QLabel(texts.emptyText, m_emptyState);
    m_emptyLabel->setObjectName(QStringLiteral("headerTableEmptyLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyLabel);
    m_emptyAddButton = makeAddButton(m_addLabel, m_emptyState);
    m_emptyAddButton->setObjectName(QStringLiteral("headerTableEmptyAddButton"));
    // Adds nothing by itself: it reports a list of one default row, and the line appears when
    // setRows receives it.
    connect(m_emptyAddButton, &QPushButton::clicked, this, [this] { report({HeaderRow{}}); });
    emptyLayout->addWidget(m_emptyAddButton, 0, Qt::AlignHCenter);
    layout->addWidget(m_emptyState);

    m_table = new QWidget(this);
    m_table->setObjectName(QStringLiteral("headerTableLines"));
    auto* tableLayout = new QVBoxLayout(m_table);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(kLineSpacing);

    m_titleLine = new QWidget(m_table);
    m_titleLine->setObjectName(QStringLiteral("headerTableTitleLine"));
    m_titleLine->setAttribute(Qt::WA_StyledBackground);
    QHBoxLayout* titles = lineLayout(m_titleLine);
    m_keyTitle = new QLabel(texts.keyLabel.value_or(l10n.key()), m_titleLine);
    m_keyTitle->setObjectName(QStringLiteral("headerTableKeyTitleLabel"));
    m_valueTitle = new QLabel(texts.valueLabel.value_or(l10n.value()), m_titleLine);
    m_valueTitle->setObjectName(QStringLiteral("headerTableValueTitleLabel"));
    if (m_columns == Columns::multipartParts) {
        m_contentTypeTitle = new QLabel(l10n.contentTypeHint(), m_titleLine);
    }
    if (m_columns == Columns::variables) {
        m_secretTitle = new QLabel(texts.secretLabel.value_or(QString()), m_titleLine);
        m_secretTitle->setObjectName(QStringLiteral("headerTableSecretTitleLabel"));
    }
    // The content type and secret titles exist only in their own column modes, hence the null
    // check.
    for (QLabel* title : {m_keyTitle, m_valueTitle, m_contentTypeTitle, m_secretTitle}) {
        if (title == nullptr) {
            continue;
        }
        QFont font = title->font();
        font.setPixelSize(kTitlePixelSize);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        // An ignored width keeps a long translated title from pushing the key and value columns
        // apart. The left margin of 7 equals the 1 px border plus 6 px padding that applyTheme's
        // style sheet gives the fields.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Titles start where the text inside the fields starts.
        title->setContentsMargins(7, 0, 0, 0);
    }
    titles->addWidget(fixedColumn(nullptr, m_titleLine));
    titles->addWidget(m_keyTitle, kKeyStretch);
    if (m_columns == Columns::multipartParts) {
        // The value column's inner cells, so its titles stand over the cells of every line.
        auto* valueCell = new QHBoxLayout();
        valueCell->setContentsMargins(0, 0, 0, 0);
        valueCell->setSpacing(kColumnSpacing);
        auto* typeSpace = new QWidget(m_titleLine);
        typeSpace->setFixedWidth(kTypeColumnWidth);
        valueCell->addWidget(typeSpace);
        valueCell->addWidget(m_valueTitle, 1);
        auto* pickSpace = new QWidget(m_titleLine);
        pickSpace->setFixedWidth(kRemoveButtonSize);
        valueCell->addWidget(pickSpace);
        m_contentTypeTitle->setObjectName(QStringLiteral("headerTableContentTypeTitleLabel"));
        // Must come after the loop above, which gave every title an ignored width; this column is
        // fixed, as its field is in each line.
        m_contentTypeTitle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_contentTypeTitle->setFixedWidth(kContentTypeColumnWidth);
        valueCell->addWidget(m_contentTypeTitle);
        titles->addLayout(valueCell, kValueStretch);
    } else {
        titles->addWidget(m_valueTitle, kValueStretch);
    }
    // Undoes the loop's left-aligned look for this one title: it is centred with no margin because
    // a centred checkbox stands under it, not a text field.
    if (m_secretTitle != nullptr) {
        m_secretTitle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_secretTitle->setFixedWidth(kSecretColumnWidth);
        m_secretTitle->setAlignment(Qt::AlignCenter);
        m_secretTitle->setContentsMargins(0, 0, 0, 0);
        titles->addWidget(m_secretTitle);
    }
    titles->addWidget(fixedColumn(nullptr, m_titleLine));
    tableLayout->addWidget(m_titleLine);

    auto* lines = new QWidget(m_table);
    m_linesLayout = new QVBoxLayout(lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(kLineSpacing);
    tableLayout->addWidget(lines);

    m_addButton = makeAddButton(m_addLabel, m_table);
    m_addButton->setObjectName(QStringLiteral("headerTableAddButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        HeaderRows next = m_rows;
        next.push_back(HeaderRow{});
        report(std::move(next));
    });
    tableLayout->addWidget(m_addButton, 0, Qt::AlignLeft);
    layout->addWidget(m_table);
    layout->addStretch(1);

    // Both calls need every label, button and layout built above. applyTheme comes first so that
    // the icons exist before any line is drawn, and setRows with no rows starts the table in its
    // empty state.
    applyTheme();
    setRows({});
}

HeaderTable::~HeaderTable() = default;

// Puts the table under a new content widget that the scroll area owns, so the table is deleted
// together with the page. The content follows the viewport's width, which is why a horizontal
// scroll bar is not needed.
QScrollArea* HeaderTable::scrollingPage(HeaderTable* table, QWidget* parent, int topMargin) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(area);
    content->setObjectName(QStringLiteral("tablePageContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, topMargin, 4, 8);
    table->setParent(content);
    layout->addWidget(table);
    area->setWidget(content);
    return area;
}

// The only place that replaces m_rows. It is assigned before any line is touched because addLine
// and showLineState read it to decide whether a line is dimmed.
void HeaderTable::setRows(const HeaderRows& rows) {
    m_rows = rows;
    const int wanted = static_cast<int>(rows.size());
    // Taken before the loops, which change lineCount; afterwards the two numbers are equal.
    const bool grows = wanted > lineCount();
    while (lineCount() < wanted) {
        addLine();
    }
    while (lineCount() > wanted) {
        // The line may hold the button whose click led here: it goes once the click has been handled.
        std::unique_ptr<Line> line = std::move(m_lines.back());
        m_lines.pop_back();
        m_linesLayout->removeWidget(line->widget);
        line->widget->hide();
        line->widget->deleteLater();
    }
    // None of these setters reports back to the owner: fields report through textEdited, boxes
    // through clicked and the type box through activated, which Qt emits for user actions only.
    // Connecting to toggled or textChanged instead would turn each refresh into a new report.
    for (int i = 0; i < wanted; ++i) {
        const HeaderRow& row = rows[i];
        Line& line = *m_lines[static_cast<size_t>(i)];
        line.key->setFieldText(row.key);
        line.value->setFieldText(row.value);
        if (line.enabled->isChecked() != row.enabled) {
            line.enabled->setChecked(row.enabled);
        }
        if (line.type != nullptr) {
            // The indexes follow the order in which addPartColumns adds the items: 0 is text, 1 is
            // file.
            const int type = row.file ? 1 : 0;
            if (line.type->currentIndex() != type) {
                const QSignalBlocker blocker(line.type);
                line.type->setCurrentIndex(type);
            }
            line.pick->setVisible(row.file);
            line.value->setPlaceholderText(row.file ? AppLocalizations::current().noFileChosen()
                                                    : AppLocalizations::current().value());
            line.contentType->setFieldText(row.contentType.value_or(QString()));
        }
        if (line.secret != nullptr) {
            if (line.secret->isChecked() != row.secret) {
                line.secret->setChecked(row.secret);
            }
            // What was revealed stays revealed only while the line shows the same variable.
            if (line.revealed && line.revealedKey != row.key) {
                line.revealed = false;
            }
            // Runs after the check above, so a line that has just lost its revealed state is
            // masked again in the same pass. Renaming a revealed variable also counts as a change
            // of key and hides its value.
            showMasking(line, row.secret);
        }
        showLineState(line);
    }
    // Only new lines need linking. A dropped line leaves Qt's focus chain when its widgets are
    // deleted, and the remaining links keep their order.
    if (grows) {
        updateTabOrder();
    }
    m_emptyState->setVisible(rows.isEmpty());
    m_table->setVisible(!rows.isEmpty());
}

int HeaderTable::lineCount() const {
    return static_cast<int>(m_lines.size());
}

// Applies the decorator to the fields that exist and keeps it for those addLine creates later. An
// empty decorator only stops future decoration: what an earlier one did to a field is not undone,
// and a second one runs on top of it.
void HeaderTable::setFieldDecorator(FieldDecorator decorator) {
    m_fieldDecorator = std::move(decorator);
    if (!m_fieldDecorator) {
        return;
    }
    for (const auto& line : m_lines) {
        for (QLineEdit* field : {static_cast<QLineEdit*>(line->key), static_cast<QLineEdit*>(line->value),
                                 static_cast<QLineEdit*>(line->contentType)}) {
            if (field != nullptr) {
                m_fieldDecorator(field);
            }
        }
    }
}

// Like the accessors below, returns null for a position outside the current lines. The pointer
// belongs to the line, not to the row: after a row above is removed, the same field shows a
// different row.
HeaderField* HeaderTable::keyField(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->key : nullptr;
}

HeaderField* HeaderTable::valueField(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->value : nullptr;
}

QCheckBox* HeaderTable::enabledBox(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->enabled : nullptr;
}

QToolButton* HeaderTable::removeButton(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->remove : nullptr;
}

// Null for every line unless the table was built with the multipart columns; the file button and
// content type field behave the same way.
QComboBox* HeaderTable::typeBox(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->type : nullptr;
}

QToolButton* HeaderTable::fileButton(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->pick : nullptr;
}

HeaderField* HeaderTable::contentTypeField(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->contentType : nullptr;
}

// Positions beyond the last line are ignored, and lines missing from the set are cleared. The mark
// stays on the line's field and setRows does not move it, so it has to be set again when rows
// shift.
void HeaderTable::setInvalidKeyLines(const QSet<int>& lines) {
    for (int i = 0; i < lineCount(); ++i) {
        HeaderField* key = m_lines[static_cast<size_t>(i)]->key;
        const bool invalid = lines.contains(i);
        if (key->property("invalid").toBool() != invalid) {
            key->setProperty("invalid", invalid);
            // Qt does not re-evaluate property selectors when a dynamic property changes; taking
            // the style off and putting it back makes the invalid border appear or vanish.
            key->style()->unpolish(key);
            key->style()->polish(key);
        }
    }
}

QCheckBox* HeaderTable::secretBox(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->secret : nullptr;
}

QAction* HeaderTable::revealAction(int line) const {
    return line >= 0 && line < lineCount() ? m_lines[static_cast<size_t>(line)]->reveal : nullptr;
}

// Chosen by the stored rows rather than by visibility, so the answer is right even while the whole
// table is hidden.
QPushButton* HeaderTable::addButton() const {
    return m_rows.isEmpty() ? m_emptyAddButton : m_addButton;
}

bool HeaderTable::showsEmptyState() const {
    return m_rows.isEmpty();
}

// Takes the list by value so it stays alive and unchanged while the signal is handled, even if a
// receiver calls setRows and replaces m_rows in the middle of it.
void HeaderTable::report(HeaderRows rows) {
    emit rowsChanged(rows);
}

// The common path of the edit handlers: copy the rows, change one, report the copy. m_rows stays
// as it was, so if the rows are not handed back through setRows, the next edit starts from the old
// ones and loses this change. The callback runs before this returns, so it may capture the
// caller's locals by reference.
void HeaderTable::editRow(const QWidget* lineWidget, const std::function<void(HeaderRow&)>& change) {
    const int i = indexOfLine(lineWidget);
    if (i >= 0 && i < m_rows.size()) {
        HeaderRows next = m_rows;
        change(next[i]);
        report(std::move(next));
    }
}

// Accepts the line's own widget as well as anything inside it, because isAncestorOf also holds for
// the widget itself; the handlers rely on the first, showLineState on the second. Returns -1 for a
// widget in no current line.
int HeaderTable::indexOfLine(const QWidget* widgetInLine) const {
    for (int i = 0; i < lineCount(); ++i) {
        if (m_lines[static_cast<size_t>(i)]->widget->isAncestorOf(widgetInLine)) {
            return i;
        }
    }
    return -1;
}

// Appends one blank line; setRows fills it afterwards. The extra columns have to be created before
// the decorator runs and before the line is stored, as both steps look at the content type field.
void HeaderTable::addLine() {
    const AppLocalizations& l10n = AppLocalizations::current();
    auto line = std::make_unique<Line>();
    line->widget = new QWidget(m_linesLayout->parentWidget());
    line->widget->setObjectName(QStringLiteral("headerTableLine"));
    // Drawn by the table's style sheet (its row separator), and told when the pointer enters or leaves.
    line->widget->setAttribute(Qt::WA_StyledBackground);
    line->widget->setAttribute(Qt::WA_Hover);
    line->widget->installEventFilter(this);
    QHBoxLayout* layout = lineLayout(line->widget);

    line->enabled = new RowCheckBox(line->widget);
    line->enabled->setObjectName(QStringLiteral("headerEnabledCheckBox"));
    line->enabled->setChecked(true);
    // Tab walks the text fields only (key, value, next key); the box is reached with the mouse.
    line->enabled->setFocusPolicy(Qt::ClickFocus);
    line->key = new HeaderField(QString(), l10n.key(), line->widget);
    line->key->setObjectName(QStringLiteral("headerKeyLineEdit"));
    line->value = new HeaderField(QString(), l10n.value(), line->widget);
    line->value->setObjectName(QStringLiteral("headerValueLineEdit"));
    // Created without a parent; fixedColumn adopts it when the layout is filled below.
    line->remove = new QToolButton();
    line->remove->setObjectName(QStringLiteral("headerRemoveButton"));
    line->remove->setToolTip(m_removeTooltip);
    line->remove->setCursor(Qt::PointingHandCursor);
    line->remove->setFocusPolicy(Qt::NoFocus);
    line->remove->setFixedSize(kRemoveButtonSize, kRemoveButtonSize);
    line->remove->setIconSize(QSize(kRemoveIconSize, kRemoveIconSize));
    line->key->installEventFilter(this);
    line->value->installEventFilter(this);

    layout->addWidget(fixedColumn(line->enabled, line->widget));
    layout->addWidget(line->key, kKeyStretch);
    // The part cells share a nested layout that takes the value column's stretch, so key and value
    // split the width just as in the title line.
    if (m_columns == Columns::multipartParts) {
        auto* valueCell = new QHBoxLayout();
        valueCell->setContentsMargins(0, 0, 0, 0);
        valueCell->setSpacing(kColumnSpacing);
        addPartColumns(*line, line->widget, valueCell);
        layout->addLayout(valueCell, kValueStretch);
    } else {
        layout->addWidget(line->value, kValueStretch);
    }
    if (m_columns == Columns::variables) {
        addSecretColumn(*line, line->widget, layout);
    }
    layout->addWidget(fixedColumn(line->remove, line->widget));

    // Handlers find their line by position at the time of the event, since lines are matched to rows by
    // position and rows move up when one above is removed.
    QWidget* lineWidget = line->widget;
    connect(line->enabled, &QCheckBox::clicked, this,
            [this, lineWidget](bool checked) { editRow(lineWidget, [checked](HeaderRow& row) { row.enabled = checked; }); });
    connect(line->key, &HeaderField::edited, this, [this, lineWidget](const QString& text) {
        editRow(lineWidget, [&text](HeaderRow& row) { row.key = text; });
    });
    connect(line->value, &HeaderField::edited, this, [this, lineWidget](const QString& text) {
        editRow(lineWidget, [&text](HeaderRow& row) { row.value = text; });
    });
    connect(line->remove, &QToolButton::clicked, this, [this, lineWidget] {
        const int i = indexOfLine(lineWidget);
        if (i >= 0 && i < m_rows.size()) {
            HeaderRows next = m_rows;
            next.remove(i);
            report(std::move(next));
        }
    });

    // A child created under a parent that is already visible starts out hidden, so the line is
    // shown explicitly.
    m_linesLayout->addWidget(line->widget);
    line->widget->show();
    if (m_fieldDecorator) {
        for (QLineEdit* field : {static_cast<QLineEdit*>(line->key), static_cast<QLineEdit*>(line->value),
                                 static_cast<QLineEdit*>(line->contentType)}) {
            if (field != nullptr) {
                m_fieldDecorator(field);
            }
        }
    }
    // The line must be in m_lines first: showLineState looks up its row by position and would
    // otherwise find none and leave an unchecked row undimmed.
    m_lines.push_back(std::move(line));
    showLineState(*m_lines.back());
}

// Fills the Line's multipart members and lays them out around the value field, which addLine must
// have created already.
void HeaderTable::addPartColumns(Line& line, QWidget* lineWidget, QHBoxLayout* valueCell) {
    const AppLocalizations& l10n = AppLocalizations::current();
    line.type = new QComboBox(lineWidget);
    line.type->setObjectName(QStringLiteral("formFieldTypeComboBox"));
    line.type->addItem(l10n.fieldTypeText());
    line.type->addItem(l10n.fieldTypeFile());
    line.type->setFixedSize(kTypeColumnWidth, HeaderField::kHeight);
    line.type->setFocusPolicy(Qt::ClickFocus);
    QFont font = line.type->font();
    font.setPixelSize(HeaderField::kFontPixelSize);
    line.type->setFont(font);
    line.pick = new QToolButton(lineWidget);
    line.pick->setObjectName(QStringLiteral("formFieldFileToolButton"));
    line.pick->setText(QStringLiteral("\u2026"));
    line.pick->setToolTip(l10n.chooseFile());
    line.pick->setCursor(Qt::PointingHandCursor);
    line.pick->setFocusPolicy(Qt::NoFocus);
    line.pick->setFixedSize(kRemoveButtonSize, kRemoveButtonSize);
    // Text rows keep the picker's room, so the value and content type columns line up down the table.
    QSizePolicy keepRoom = line.pick->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    line.pick->setSizePolicy(keepRoom);
    // Matches the type box's initial text entry; setRows shows the button for file rows.
    line.pick->hide();
    line.contentType = new HeaderField(QString(), l10n.contentTypeHint(), lineWidget);
    line.contentType->setObjectName(QStringLiteral("formFieldContentTypeLineEdit"));
    // Fixed rather than the fields' "ignored" width: the value field beside it takes the rest of the column.
    line.contentType->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line.contentType->setFixedWidth(kContentTypeColumnWidth);
    line.contentType->installEventFilter(this);
    valueCell->addWidget(line.type);
    valueCell->addWidget(line.value, 1);
    valueCell->addWidget(line.pick);
    valueCell->addWidget(line.contentType);

    connect(line.type, &QComboBox::activated, this, [this, lineWidget](int index) {
        editRow(lineWidget, [index](HeaderRow& row) { row.file = index == 1; });
    });
    connect(line.contentType, &HeaderField::edited, this, [this, lineWidget](const QString& text) {
        // An emptied field is stored as no content type rather than as an empty one. setRows shows
        // both as an empty field, so the user sees no difference.
        editRow(lineWidget, [&text](HeaderRow& row) {
            row.contentType = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        });
    });
    connect(line.pick, &QToolButton::clicked, this, [this, lineWidget] {
        const int i = indexOfLine(lineWidget);
        if (i < 0 || i >= m_rows.size()) {
            return;
        }
        // Copied because the rows may be replaced while the dialog is open. For the same reason
        // the index is not reused afterwards: editRow looks the line up again.
        const QString current = m_rows[i].value;
        const QString chosen = m_filePicker ? m_filePicker(current)
                                            : QFileDialog::getOpenFileName(this, AppLocalizations::current().chooseFile(),
                                                                           current);
        // A cancelled dialog returns an empty string, which leaves the row's present file in
        // place.
        if (!chosen.isEmpty()) {
            editRow(lineWidget, [&chosen](HeaderRow& row) { row.value = chosen; });
        }
    });
}

// Adds the eye inside the value field and a secret checkbox in a cell as wide as its title. The
// eye's icon, tooltip and visibility are left to showMasking, which setRows calls for the new
// line.
void HeaderTable::addSecretColumn(Line& line, QWidget* lineWidget, QHBoxLayout* layout) {
    line.value->setStyle(PersistentTextField::maskingStyle());
    line.reveal = new QAction(line.value);
    line.reveal->setObjectName(QStringLiteral("variableRevealAction"));
    line.value->addAction(line.reveal, QLineEdit::TrailingPosition);
    line.secret = new RowCheckBox(lineWidget);
    line.secret->setObjectName(QStringLiteral("variableSecretCheckBox"));
    line.secret->setToolTip(m_secretTooltip);
    line.secret->setFocusPolicy(Qt::ClickFocus);
    auto* cell = new QWidget(lineWidget);
    cell->setFixedWidth(kSecretColumnWidth);
    auto* cellLayout = new QHBoxLayout(cell);
    cellLayout->setContentsMargins(0, 0, 0, 0);
    line.secret->setParent(cell);
    cellLayout->addWidget(line.secret, 0, Qt::AlignCenter);
    layout->addWidget(cell);

    connect(line.secret, &QCheckBox::clicked, this,
            [this, lineWidget](bool checked) { editRow(lineWidget, [checked](HeaderRow& row) { row.secret = checked; }); });
    // Revealing is a matter of display only: it changes the Line and reports nothing, so the rows
    // never carry it. The key is noted on each click so that setRows can tell when the line shows
    // another variable.
    connect(line.reveal, &QAction::triggered, this, [this, lineWidget] {
        const int i = indexOfLine(lineWidget);
        if (i < 0 || i >= m_rows.size()) {
            return;
        }
        Line& shown = *m_lines[static_cast<size_t>(i)];
        shown.revealed = !shown.revealed;
        shown.revealedKey = m_rows[i].key;
        showMasking(shown, m_rows[i].secret);
    });
}

void HeaderTable::showMasking(Line& line, bool secret) {
    // Packs both flags into 0 to 3: a hidden secret is 1, a revealed one 1 | 2 = 3. Only state 1
    // masks the text. The initial -1 equals none of them, so the first call always draws.
    const int state = (secret ? 1 : 0) | (line.revealed ? 2 : 0);
    if (line.shownMasking == state) {
        return;
    }
    line.shownMasking = state;
    const bool masked = secret && !line.revealed;
    if (line.value->echoMode() != (masked ? QLineEdit::Password : QLineEdit::Normal)) {
        line.value->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    }
    line.reveal->setVisible(secret);
    const AuthTexts& texts = AuthTexts::current();
    line.reveal->setToolTip(line.revealed ? texts.hide : texts.show);
    line.reveal->setIcon(ThemedIcon::icon(line.revealed ? QStringLiteral("eye_off") : QStringLiteral("eye"),
                                          AppTheme::current().colors().onSurfaceVariant, kRevealIconSize));
}

// Watches the line widgets for the pointer and their text fields for focus, the inputs
// showLineState uses for the remove icon. It only looks: the event is passed on, so hovering and
// editing work as usual.
bool HeaderTable::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        for (const auto& line : m_lines) {
            if (watched == line->widget || watched == line->key || watched == line->value ||
                (line->contentType != nullptr && watched == line->contentType)) {
                showLineState(*line);
                break;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void HeaderTable::showLineState(const Line& line) {
    // The remove button shows its cross only on the row under the pointer or being edited; it keeps its place
    // (and stays clickable) so the columns never shift.
    const bool active = line.widget->underMouse() || line.key->hasFocus() || line.value->hasFocus() ||
                        (line.contentType != nullptr && line.contentType->hasFocus());
    line.remove->setIcon(active ? m_removeIcon : QIcon());
    // A line without a row, such as one not yet stored, counts as enabled and is not dimmed.
    const int i = indexOfLine(line.key);
    const bool dimmed = i >= 0 && i < m_rows.size() && !m_rows[i].enabled;
    for (HeaderField* field : {line.key, line.value, line.contentType}) {
        if (field == nullptr) {
            continue;
        }
        // Restyling is costly and this runs on every hover and focus change, so it happens only
        // when the dimmed state really flips.
        if (field->property("dimmed").toBool() != dimmed) {
            field->setProperty("dimmed", dimmed);
            field->style()->unpolish(field);
            field->style()->polish(field);
        }
    }
}

// Links the text fields line by line. Two multipart lines give key, value, content type, then key,
// value, content type of the second line, and last the add button below the table.
void HeaderTable::updateTabOrder() {
    QWidget* previous = nullptr;
    for (const auto& line : m_lines) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, line->key);
        }
        QWidget::setTabOrder(line->key, line->value);
        previous = line->value;
        if (line->contentType != nullptr) {
            QWidget::setTabOrder(line->value, line->contentType);
            previous = line->contentType;
        }
    }
    if (previous != nullptr) {
        QWidget::setTabOrder(previous, m_addButton);
    }
}

// The base class handles the event first; a style change then brings the colours and icons up to
// date.
void HeaderTable::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

// Must leave nothing in the old colours: palettes, icons, style sheet and each line's own state.
// In the sheet, the double hyphen is how Qt writes a namespace separator. The invalid rule stands
// after the focus rule so that an invalid key keeps its error border while it is edited.
void HeaderTable::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    QPalette subdued = m_emptyLabel->palette();
    subdued.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_emptyLabel->setPalette(subdued);
    m_keyTitle->setPalette(subdued);
    m_valueTitle->setPalette(subdued);
    for (QLabel* title : {m_contentTypeTitle, m_secretTitle}) {
        if (title != nullptr) {
            title->setPalette(subdued);
        }
    }
    const QIcon plus = ThemedIcon::icon(QStringLiteral("plus"), colors.primary, kAddIconSize);
    m_addButton->setIcon(plus);
    m_emptyAddButton->setIcon(plus);
    // Only stored here. The loop at the end hands it to the lines through showLineState, which
    // shows it just on the active one.
    m_removeIcon = ThemedIcon::icon(QStringLiteral("close"), colors.onSurfaceVariant, kRemoveIconSize);
    // A borderless grid: thin separators between rows, a focus ring only on the cell being edited, and the text of
    // an unchecked row dimmed, since it is not sent.
    const QString sheet =
        QStringLiteral("QWidget#headerTableLine { border: none; border-bottom: 1px solid %1; }"
                       "QWidget#headerTableTitleLine { border: none; border-bottom: 1px solid %1; }"
                       "vantiro--HeaderField { background: transparent; border: 1px solid transparent;"
                       " border-radius: 3px; padding: 0px 6px; }"
                       "vantiro--HeaderField:hover { background: %2; }"
                       "vantiro--HeaderField:focus { border: 1px solid %3; background: %4; }"
                       "vantiro--HeaderField[dimmed=\"true\"] { color: %5; }"
                       "vantiro--HeaderField[invalid=\"true\"] { border: 1px solid %6; }"
                       "QComboBox#formFieldTypeComboBox { background: transparent; border: 1px solid transparent;"
                       " border-radius: 3px; padding: 0px 6px; }"
                       "QComboBox#formFieldTypeComboBox:hover { background: %2; }")
            .arg(AppTheme::css(colors.outlineVariant), AppTheme::css(AppTheme::withOpacity(colors.onSurface, 0.04)),
                 AppTheme::css(colors.primary), AppTheme::css(colors.surface),
                 AppTheme::css(AppTheme::withOpacity(colors.onSurface, 0.45)), AppTheme::css(colors.error));
    // Setting a style sheet itself raises a style change, which leads back here through
    // changeEvent. The comparison ends that loop: the second time round the sheet is already the
    // same.
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
    }
    for (const auto& line : m_lines) {
        showLineState(*line);
        if (line->secret != nullptr) {
            // The row is looked up again because a Line does not store whether it is secret; a
            // line without a row counts as not secret.
            const int i = indexOfLine(line->key);
            line->shownMasking = -1; // the eye takes the theme's colour
            showMasking(*line, i >= 0 && i < m_rows.size() && m_rows[i].secret);
        }
    }
}

} // namespace vantiro
