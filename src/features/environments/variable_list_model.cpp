/*
 * Turns a list of variable entries into rows for a Qt view and merges each later list into the
 * rows already there. setEntries builds rows through makeRow, which decides whether typed or
 * stored text wins, and then either resets the model or removes, updates and inserts rows one at a
 * time. m_rows holds the order and m_indexById maps an id to its position, so reindex has to
 * follow a change of order. Edits enter through setData, which announces them with textEdited; a
 * reload emits only model signals.
 */
#include "features/environments/variable_list_model.h"

#include <QSet>

#include <utility>

namespace vantiro {

namespace {

// Beyond this many inserted or removed rows a reset is cheaper than moving rows one by one; it only happens
// when a list changes wholesale (an import), never while typing.
constexpr int kMaxIncrementalChanges = 64;

// Compares what data() returns apart from the id; a missing record counts as not secret.
// initialText is left out, so a reload that changes only the stored text beneath a kept edit
// causes no dataChanged.
bool sameLook(const VariableListModel::Row& a, const VariableListModel::Row& b) {
    const bool aSecret = a.value && a.value->isSecret;
    const bool bSecret = b.value && b.value->isSecret;
    return a.key == b.key && a.text == b.text && aSecret == bSecret && a.value.has_value() == b.value.has_value();
}

} // namespace

VariableListModel::VariableListModel(QObject* parent) : QAbstractListModel(parent) {}

VariableListModel::~VariableListModel() = default;

// Picks the field's text by comparing the stored text with that of the previous build. With "a"
// stored and "ab" typed, a reload bringing "a" keeps "ab", while one bringing "c" shows "c" unless
// keepsTypedText returns true. In that case initialText still becomes "c", so the next reload with
// "c" keeps "ab" without asking. An entry with no record counts as empty stored text.
VariableListModel::Row VariableListModel::makeRow(const VariableEntry& entry, QString variableId, const Row* previous,
                                                  const KeepsTypedText& keepsTypedText) {
    Row row;
    row.variableId = std::move(variableId);
    row.key = QString::fromStdString(entry.key);
    row.value = entry.value;
    row.initialText = entry.value ? QString::fromStdString(entry.value->value) : QString();
    if (previous == nullptr) {
        row.text = row.initialText;
    } else if (row.initialText == previous->initialText) {
        // Unchanged stored text: the field keeps whatever the user typed.
        row.text = previous->text;
    } else if (keepsTypedText && keepsTypedText(*previous, entry.value)) {
        row.text = previous->text;
    } else {
        row.text = row.initialText;
    }
    return row;
}

void VariableListModel::setEntries(const std::vector<VariableEntry>& entries, const KeepsTypedText& keepsTypedText) {
    std::vector<QString> newIds;
    newIds.reserve(entries.size());
    QSet<QString> newIdSet;
    for (const VariableEntry& entry : entries) {
        newIds.push_back(QString::fromStdString(entry.variableId));
        newIdSet.insert(newIds.back());
    }

    // Rows that go and rows that come; kept rows must stay in the same relative order to be updated in place.
    int removals = 0;
    for (const Row& row : m_rows) {
        if (!newIdSet.contains(row.variableId)) {
            ++removals;
        }
    }
    std::vector<QString> keptOld;
    keptOld.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        if (newIdSet.contains(row.variableId)) {
            keptOld.push_back(row.variableId);
        }
    }
    std::vector<QString> keptNew;
    keptNew.reserve(newIds.size());
    for (const QString& id : newIds) {
        if (m_indexById.contains(id)) {
            keptNew.push_back(id);
        }
    }
    const int insertions = int(newIds.size()) - int(keptNew.size());
    // Going from A B C to A C D keeps A C in both lists and costs one removal and one insertion,
    // so it is done in place. Going from A C to C A keeps the same ids in another order, which
    // removing and inserting alone can't produce, so it resets, as does filling an empty model.
    const bool incremental =
        keptOld == keptNew && (m_rows.empty() ? false : removals + insertions <= kMaxIncrementalChanges);

    if (!incremental) {
        std::vector<Row> rows;
        rows.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            // A reset carries typed text over too. The new rows are finished before m_rows is
            // replaced, because makeRow reads the old ones through these pointers.
            const int old = m_indexById.value(newIds[i], -1);
            rows.push_back(makeRow(entries[i], newIds[i], old >= 0 ? &m_rows[size_t(old)] : nullptr, keepsTypedText));
        }
        beginResetModel();
        m_rows = std::move(rows);
        reindex();
        endResetModel();
        return;
    }

    // Removals, from the bottom so row numbers above stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!newIdSet.contains(m_rows[size_t(i)].variableId)) {
            beginRemoveRows(QModelIndex(), i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Kept rows are now in the new order; walk the new list, updating kept rows and inserting new ones.
    int firstChanged = -1;
    int lastChanged = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const VariableEntry& entry = entries[i];
        // The rows before i already match the new list, so a different id here means a new
        // variable. Going from A B to A X B, X is inserted at 1, which moves B to 2, where the
        // next pass finds it.
        const bool exists = i < m_rows.size() && m_rows[i].variableId == newIds[i];
        if (!exists) {
            Row row = makeRow(entry, newIds[i], nullptr, keepsTypedText);
            beginInsertRows(QModelIndex(), int(i), int(i));
            m_rows.insert(m_rows.begin() + qsizetype(i), std::move(row));
            endInsertRows();
            continue;
        }
        Row updated = makeRow(entry, newIds[i], &m_rows[i], keepsTypedText);
        const bool changed = !sameLook(updated, m_rows[i]);
        m_rows[i] = std::move(updated);
        if (changed) {
            if (firstChanged < 0) {
                firstChanged = int(i);
            }
            lastChanged = int(i);
        }
    }
    // One rebuild covers all removals and insertions; the loops above work by position and don't
    // need the map.
    reindex();
    if (firstChanged >= 0) {
        // One range spans the first to the last changed row and may include unchanged ones. Later
        // insertions happen below firstChanged, so both numbers still hold here.
        emit dataChanged(index(firstChanged), index(lastChanged));
    }
}

void VariableListModel::reindex() {
    m_indexById.clear();
    m_indexById.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_indexById.insert(m_rows[i].variableId, int(i));
    }
}

int VariableListModel::rowCount(const QModelIndex& parent) const {
    // A list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VariableListModel::data(const QModelIndex& index, int role) const {
    const Row* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case VariableIdRole:
        return row->variableId;
    case KeyRole:
    case Qt::DisplayRole:
        return row->key;
    case TextRole:
    case Qt::EditRole:
        return row->text;
    case SecretRole:
        return row->value && row->value->isSecret;
    case HasValueRole:
        return row->value.has_value();
    default:
        return {};
    }
}

bool VariableListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= int(m_rows.size()) || (role != TextRole && role != Qt::EditRole)) {
        return false;
    }
    Row& row = m_rows[size_t(index.row())];
    const QString text = value.toString();
    // Committing the same text succeeds without signals, so closing an untouched editor doesn't
    // count as an edit.
    if (text == row.text) {
        return true;
    }
    row.text = text;
    emit dataChanged(index, index, {TextRole});
    emit textEdited(row.variableId, text);
    return true;
}

Qt::ItemFlags VariableListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// Only the record is replaced; text and initialText stay. The next setEntries therefore still
// compares the stored text with the one from before the record existed, and asks keepsTypedText if
// they differ.
void VariableListModel::setValueRecord(const QString& variableId, const EnvironmentVariableValue& value) {
    const int row = rowOf(variableId);
    if (row < 0) {
        return;
    }
    m_rows[size_t(row)].value = value;
    emit dataChanged(index(row), index(row), {HasValueRole, SecretRole});
}

// The pointer leads into m_rows, so it must not be kept across a setEntries call, which may move
// or drop the row.
const VariableListModel::Row* VariableListModel::rowAt(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

const VariableListModel::Row* VariableListModel::rowFor(const QString& variableId) const {
    return rowAt(rowOf(variableId));
}

int VariableListModel::rowOf(const QString& variableId) const {
    return m_indexById.value(variableId, -1);
}

} // namespace vantiro
