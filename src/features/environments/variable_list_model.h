#pragma once

#include "domain/entities/environment_variable_value.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

/// What one variable row shows: the variable and its value record in the active environment, if it has one.
struct VariableEntry {
    std::string variableId;
    std::string key;
    std::optional<EnvironmentVariableValue> value;
};

/// The rows of the variables panel, one per variable, identified by the variable's id.
///
/// Each row keeps the text of its value field (the field's editing buffer) here rather than in the editor
/// widget, so what the user typed survives the editor closing, the view scrolling and the list reloading.
/// A reload updates rows in place, inserting and removing only what changed, so an open editor stays open.
class VariableListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableListModel)

public:
    enum Role {
        VariableIdRole = Qt::UserRole + 1,
        KeyRole,
        // The field's text (its buffer); writable.
        TextRole,
        SecretRole,
        // Whether the row has a value record for the active environment; its first edit creates one.
        HasValueRole,
    };

    struct Row {
        QString variableId;
        QString key;
        std::optional<EnvironmentVariableValue> value;
        // The value's stored text when the row was last built, and the field's current text.
        QString initialText;
        QString text;
    };

    /// Whether a row whose stored text changed must keep the text typed into its field (its edit is not written yet).
    using KeepsTypedText = std::function<bool(const Row& previous, const std::optional<EnvironmentVariableValue>&)>;

    explicit VariableListModel(QObject* parent = nullptr);
    ~VariableListModel() override;

    /// Shows `entries` in their order. A surviving row whose stored text is unchanged keeps its field's text;
    /// one whose stored text changed takes the new text, unless `keepsTypedText` says its edit is still pending.
    void setEntries(const std::vector<VariableEntry>& entries, const KeepsTypedText& keepsTypedText = {});

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Gives the row the value record created for it on its first edit; nothing happens for an unknown variable.
    void setValueRecord(const QString& variableId, const EnvironmentVariableValue& value);

    [[nodiscard]] const Row* rowAt(int row) const;
    [[nodiscard]] const Row* rowFor(const QString& variableId) const;
    /// The row number of the variable, or -1.
    [[nodiscard]] int rowOf(const QString& variableId) const;

signals:
    /// The user changed the text of a row's field; `text` is the whole new text.
    void textEdited(const QString& variableId, const QString& text);

private:
    [[nodiscard]] static Row makeRow(const VariableEntry& entry, QString variableId, const Row* previous,
                                     const KeepsTypedText& keepsTypedText);
    void reindex();

    std::vector<Row> m_rows;
    QHash<QString, int> m_indexById;
};

} // namespace vantiro
