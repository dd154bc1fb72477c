#pragma once

#include "domain/entities/collection_variable.h"
#include "widgets/header_table.h"

#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace vantiro {

// The Variables tab of a collection's settings: the collection's variables as a table of name, value, whether it is
// used and whether its value is secret (masked until revealed). It reports every edit; its owner stores variables()
// a moment later. A name that breaks the rule for variable names is framed and named below the table, and that row
// is left out of what is stored until its name is fixed.
class CollectionVariablesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectionVariablesPage)

public:
    explicit CollectionVariablesPage(QWidget* parent = nullptr);

    // Shows stored variables without reporting an edit.
    void setVariables(const std::vector<CollectionVariable>& variables);
    // What the rows say now, in their order, for the collection: rows without a valid name are left out.
    [[nodiscard]] std::vector<CollectionVariable> variables(const std::string& collectionId) const;
    // The names typed that break the rule, in row order.
    [[nodiscard]] QStringList invalidKeys() const;
    // Whether every row is one variables() stores: none lacks a name or has one that breaks the rule.
    [[nodiscard]] bool showsOnlyStoredRows() const;
    [[nodiscard]] HeaderTable* table() const { return m_table; }

signals:
    void edited();

private:
    void showRows(const HeaderRows& rows);

    HeaderRows m_rows;
    HeaderTable* m_table = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace vantiro
