/*
 * Turns the result of a finished request into one flat row and serves those rows to a table view.
 * rowOf() does the conversion up front, so data() formats values already stored and does not go
 * back to the RequestResult. append() adds at the end and clear() drops everything, so a row's
 * index stays the same in between and a caller can keep a parallel list by row number. Colors, and
 * texts such as the one for a missing response, are looked up at each data() call and not stored
 * in the row.
 */
#include "features/runner/run_result_model.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/runner_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_status.h"

namespace vantiro {

RunResultModel::RunResultModel(QObject* parent) : QAbstractTableModel(parent) {}

RunResultModel::Row RunResultModel::rowOf(const RequestResult& result) {
    Row row;
    // The result counts iterations from 0, the list from 1: iteration 0 shows as 1.
    row.iteration = result.iteration + 1;
    row.method = QString::fromStdString(result.method);
    row.name = QString::fromStdString(result.name);
    for (const std::string& folder : result.folderNames) {
        // The separator goes before each name but the first, so folders "A" and "B" give "A / B"
        // and no folders leave the path empty.
        if (!row.folderPath.isEmpty()) {
            row.folderPath += QStringLiteral(" / ");
        }
        row.folderPath += QString::fromStdString(folder);
    }
    row.status = result.status;
    // A run error wins over the failure text, and is kept even when a response did arrive, so a
    // row with status 200 can still carry a problem.
    if (result.runError) {
        row.problem = QString::fromStdString(*result.runError);
    } else if (result.status == 0) {
        row.problem = QString::fromStdString(failureText(result.failure));
    }
    row.durationMs = result.durationMs;
    row.testsFailed = result.failedTests();
    // Passed is what remains of the total: 5 tests with 2 failed give 3.
    row.testsPassed = static_cast<int>(result.tests.size()) - row.testsFailed;
    row.failed = result.failed();
    return row;
}

void RunResultModel::append(Row row) {
    const int at = static_cast<int>(m_rows.size());
    // The view must hear of the insertion before m_rows grows; first and last are the same index
    // because one row is added.
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(row));
    endInsertRows();
}

void RunResultModel::clear() {
    beginResetModel();
    m_rows.clear();
    // clear() on a vector keeps its capacity; this asks for the memory of a long run to be given
    // back.
    m_rows.shrink_to_fit();
    endResetModel();
}

int RunResultModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RunResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RunResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    const RunnerTexts& texts = RunnerTexts::current();
    const ColorScheme& colors = AppTheme::current().colors();
    // Answered before the switch because it is the same for every column.
    if (role == FailedRole) {
        return row.failed;
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case IterationColumn:
            return row.iteration;
        case MethodColumn:
            return row.method;
        case NameColumn:
            // The explicit QString gives both arms of the conditional the same type.
            return row.folderPath.isEmpty() ? row.name : QString(row.folderPath + QStringLiteral(" / ") + row.name);
        case StatusColumn:
            if (row.status == 0) {
                return texts.noResponse;
            }
            return QString(QString::number(row.status) + u' ' +
                           ResponseStatus::text(row.status, AppLocalizations::current()));
        case TimeColumn:
            return AppLocalizations::current().durationMs(row.durationMs);
        case TestsColumn:
            if (row.testsPassed + row.testsFailed == 0) {
                return texts.noTests;
            }
            // Passed of all, as the viewer's Tests tab counts them; the tooltip says it in words.
            return QStringLiteral("%1/%2").arg(row.testsPassed).arg(row.testsPassed + row.testsFailed);
        default:
            return {};
        }
    case Qt::ForegroundRole:
        switch (index.column()) {
        case MethodColumn:
            return AppColors::methodTextColor(row.method, colors.surface);
        case StatusColumn:
            return AppColors::readableOn(ResponseStatus::color(row.status), colors.surface);
        case TestsColumn:
            if (row.testsFailed > 0) {
                return AppColors::readableOn(colors.error, colors.surface);
            }
            if (row.testsPassed > 0) {
                // Passed tests borrow the color of status 200, so success looks the same in both
                // columns.
                return AppColors::readableOn(ResponseStatus::color(200), colors.surface);
            }
            return colors.onSurfaceVariant;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        if (index.column() == StatusColumn && !row.problem.isEmpty()) {
            return row.problem;
        }
        if (index.column() == NameColumn) {
            // The view may cut the path short; the tooltip repeats the cell's text in full.
            return data(index, Qt::DisplayRole);
        }
        if (index.column() == TestsColumn && row.testsPassed + row.testsFailed > 0) {
            // Unlike the cell, which shows passed of total, this takes passed and failed: "3/4" in
            // the cell becomes 3 and 1 here.
            return texts.testsCell.arg(row.testsPassed).arg(row.testsFailed);
        }
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == IterationColumn || index.column() == TimeColumn || index.column() == TestsColumn) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant RunResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole) {
        // Over right-aligned numbers, a right-aligned title.
        const bool numbers = section == IterationColumn || section == TimeColumn || section == TestsColumn;
        // This role overrides the header view's own default alignment, so the title follows its
        // column.
        return QVariant::fromValue((numbers ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const RunnerTexts& texts = RunnerTexts::current();
    switch (section) {
    case IterationColumn:
        return texts.columnIteration;
    case MethodColumn:
        return texts.columnMethod;
    case NameColumn:
        return texts.columnRequest;
    case StatusColumn:
        return texts.columnStatus;
    case TimeColumn:
        return texts.columnTime;
    case TestsColumn:
        return texts.columnTests;
    default:
        return {};
    }
}

} // namespace vantiro
