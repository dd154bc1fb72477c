/*
 * Edits a collection's variables as table rows and turns them back into CollectionVariable values.
 * The rows held in m_rows are the state that the checks and the conversion read. Both loading
 * through setVariables and a change in the table go through showRows, which replaces m_rows,
 * refreshes the table and marks bad keys; only the table path then emits edited. Rows with an
 * empty or invalid key stay on screen but are left out of what variables returns.
 */
#include "features/scope_settings/collection_variables_page.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/auth_texts.h"
#include "core/utils/variable_resolver.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace vantiro {

namespace {

// An empty name is a line still being filled in, not a mistake.
bool breaksKeyRule(const QString& key) {
    return !key.isEmpty() && !VariableResolver::isValidName(key.toStdString());
}

} // namespace

CollectionVariablesPage::CollectionVariablesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("collectionVariablesPage"));
    const AuthTexts& texts = AuthTexts::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QScrollArea(this);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(page);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 4, 8);
    column->setSpacing(8);
    auto* explained = new QLabel(texts.variablesExplained, content);
    explained->setObjectName(QStringLiteral("collectionVariablesExplainedLabel"));
    explained->setProperty("authRole", QStringLiteral("muted"));
    explained->setWordWrap(true);
    explained->setTextFormat(Qt::PlainText);
    column->addWidget(explained);
    const AppLocalizations& appTexts = AppLocalizations::current();
    m_table = new HeaderTable({texts.noVariables, texts.addVariable, texts.removeVariable, appTexts.variableKey(),
                               std::nullopt, texts.secretColumn, texts.secretTooltip},
                              content, HeaderTable::Columns::variables);
    m_table->setObjectName(QStringLiteral("collectionVariablesHeaderTable"));
    // The rows are stored before edited is emitted, so a slot that calls variables in answer reads
    // the new state.
    connect(m_table, &HeaderTable::rowsChanged, this, [this](const HeaderRows& rows) {
        showRows(rows);
        emit edited();
    });
    column->addWidget(m_table);
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("collectionVariablesErrorLabel"));
    m_error->setProperty("authRole", QStringLiteral("error"));
    m_error->setWordWrap(true);
    // The message quotes keys as typed, so plain text keeps markup in a key from being rendered.
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);
    column->addStretch(1);
    page->setWidget(content);
    layout->addWidget(page);
}

void CollectionVariablesPage::setVariables(const std::vector<CollectionVariable>& variables) {
    HeaderRows rows;
    for (const CollectionVariable& variable : variables) {
        HeaderRow row;
        row.key = QString::fromStdString(variable.key);
        row.value = QString::fromStdString(variable.value);
        row.enabled = variable.enabled;
        row.secret = variable.secret;
        rows.push_back(std::move(row));
    }
    showRows(rows);
}

// Copies the rows first, because the marks below and invalidKeys both read m_rows. The marks are
// row indexes, so they are set after the table has the rows they refer to.
void CollectionVariablesPage::showRows(const HeaderRows& rows) {
    m_rows = rows;
    m_table->setRows(m_rows);
    QSet<int> invalidLines;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (breaksKeyRule(m_rows[i].key)) {
            invalidLines.insert(i);
        }
    }
    m_table->setInvalidKeyLines(invalidLines);
    const QStringList invalid = invalidKeys();
    m_error->setVisible(!invalid.isEmpty());
    if (!invalid.isEmpty()) {
        // Both values go in with one arg call, so a key such as "%2" is shown literally and not
        // taken for the second placeholder.
        m_error->setText(AuthTexts::current().invalidVariableKeys.arg(invalid.join(QStringLiteral(", ")),
                                                                      AppLocalizations::current().variableKeyHelp()));
    }
}

std::vector<CollectionVariable> CollectionVariablesPage::variables(const std::string& collectionId) const {
    std::vector<CollectionVariable> variables;
    for (const HeaderRow& row : m_rows) {
        if (row.key.isEmpty() || breaksKeyRule(row.key)) {
            continue;
        }
        CollectionVariable variable =
            CollectionVariable::create(collectionId, row.key.toStdString(), row.value.toStdString());
        variable.enabled = row.enabled;
        variable.secret = row.secret;
        // Counts only the variables kept so far, so skipped rows leave no gap: of three rows where
        // just the middle one has no key, the outer two get 0 and 1.
        variable.sortOrder = static_cast<int>(variables.size());
        variables.push_back(std::move(variable));
    }
    return variables;
}

// Uses the same test as the skip in variables, and the two must stay in step. It is false while
// any row would be dropped, and true for an empty table.
bool CollectionVariablesPage::showsOnlyStoredRows() const {
    return std::none_of(m_rows.begin(), m_rows.end(),
                        [](const HeaderRow& row) { return row.key.isEmpty() || breaksKeyRule(row.key); });
}

// Keys come in row order, and an invalid key used twice is listed twice.
QStringList CollectionVariablesPage::invalidKeys() const {
    QStringList keys;
    for (const HeaderRow& row : m_rows) {
        if (breaksKeyRule(row.key)) {
            keys.push_back(row.key);
        }
    }
    return keys;
}

} // namespace vantiro
