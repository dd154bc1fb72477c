#pragma once

#include "runner/run_result.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace vantiro {

/// The rows of the runner's result list: per request sent, its iteration, method, name (with its folders), status,
/// time and tests. A row keeps only what the list shows, never a response body, so thousands of rows stay cheap.
class RunResultModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunResultModel)

public:
    enum Column { IterationColumn, MethodColumn, NameColumn, StatusColumn, TimeColumn, TestsColumn, ColumnCount };
    // Whether the row failed (no response, a script error, a failed test), as a bool.
    static constexpr int FailedRole = Qt::UserRole + 1;

    struct Row {
        int iteration = 0;
        QString method;
        QString name;
        // "Folder / Subfolder", empty at the collection's root.
        QString folderPath;
        int status = 0;
        // Why there is no response (status 0), or the run error met at this request.
        QString problem;
        qint64 durationMs = 0;
        int testsPassed = 0;
        int testsFailed = 0;
        bool failed = false;
    };

    explicit RunResultModel(QObject* parent = nullptr);

    [[nodiscard]] static Row rowOf(const RequestResult& result);
    void append(Row row);
    void clear();
    [[nodiscard]] const Row& row(int index) const { return m_rows.at(static_cast<std::size_t>(index)); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

private:
    std::vector<Row> m_rows;
};

} // namespace vantiro
