/*
 * Feeds a flat table from a paged history source. A loader callback is set first; every read,
 * whether from a reload or from the view asking for more, goes through readPage, which appends
 * rows and keeps the cursor of the next page. That cursor alone decides whether the view may ask
 * again, so clearing it ends the paging. A failed read is caught and kept as text, and pageLoaded
 * tells listeners to look again at the row count, the skipped count and the error.
 */
#include "features/history/request_log_list_model.h"

#include "core/i18n/history_texts.h"
#include "core/utils/byte_size.h"
#include "features/response_viewer/response_status.h"

#include <algorithm>
#include <chrono>

namespace vantiro {
namespace {

// Amounts line up on the right, words on the left.
int alignmentOf(RequestLogListModel::Column column) {
    using Column = RequestLogListModel::Column;
    const bool amount = column == Column::duration || column == Column::size;
    return int((amount ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace

RequestLogListModel::RequestLogListModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

void RequestLogListModel::setLoader(PageLoader loader) {
    m_loader = std::move(loader);
    reload();
}

void RequestLogListModel::reload() {
    // Rows, cursor, skipped count and error are emptied together, so pages of two loaders never
    // mix. The first page then arrives as an ordinary insert, after the reset has ended.
    beginResetModel();
    m_rows.clear();
    m_next.reset();
    m_skipped = 0;
    m_error.clear();
    endResetModel();
    readPage(std::nullopt);
}

void RequestLogListModel::readPage(std::optional<std::int64_t> before) {
    if (!m_loader) {
        return;
    }
    RequestLogPage page;
    try {
        page = m_loader(before, kPageSize);
        m_error.clear();
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        // Without a cursor canFetchMore turns false, so a scrolling view does not ask for the
        // failing page over and over. Rows read earlier stay, and reload is the way to try again.
        m_next.reset();
        emit pageLoaded();
        return;
    }
    m_skipped += page.skipped;
    m_next = page.nextBefore;
    if (!page.rows.empty()) {
        // The range is inclusive: with 200 rows held and 200 read, it runs from 200 to 399. An
        // empty page is left out, since its last row would lie before its first.
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.rows.size()) - 1);
        m_rows.insert(m_rows.end(), std::make_move_iterator(page.rows.begin()),
                      std::make_move_iterator(page.rows.end()));
        endInsertRows();
    }
    emit pageLoaded();
}

// The pointer goes into m_rows, so it holds only until the next reload or appended page. Row -1,
// which an invalid index reports, gives null.
const RequestLogSummary* RequestLogListModel::summaryAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
}

int RequestLogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RequestLogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RequestLogListModel::data(const QModelIndex& index, int role) const {
    const RequestLogSummary* row = summaryAt(index.row());
    if (row == nullptr || index.column() < 0 || index.column() >= columnCount()) {
        return {};
    }
    const Column column = m_columns[static_cast<std::size_t>(index.column())];
    if (role == Qt::ForegroundRole && column == Column::status) {
        return ResponseStatus::color(row->statusCode);
    }
    if (role == Qt::TextAlignmentRole) {
        return alignmentOf(column);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const HistoryTexts& texts = HistoryTexts::current();
    switch (column) {
    case Column::time:
        return formatTime(row->timestamp);
    case Column::method:
        return QString::fromStdString(row->method);
    case Column::url:
        return QString::fromStdString(row->url);
    case Column::status:
        // A code of 0 or below is shown as a send that got no response.
        return row->statusCode > 0 ? QString::number(row->statusCode) : texts.noResponse;
    case Column::duration:
        return QStringLiteral("%1 ms").arg(row->durationMs);
    case Column::size:
        // A negative size is shown as 0; cast as it stands, -1 would become 18446744073709551615.
        return QString::fromStdString(
            formatByteSize(static_cast<std::uint64_t>(std::max<std::int64_t>(0, row->responseBytes))));
    case Column::source:
        return row->fromRunner ? texts.runner : texts.editor;
    }
    return {};
}

QVariant RequestLogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    // Each title sits over its values: a title centred over a wide column drifts far from them.
    if (role == Qt::TextAlignmentRole) {
        return alignmentOf(m_columns[static_cast<std::size_t>(section)]);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const HistoryTexts& texts = HistoryTexts::current();
    switch (m_columns[static_cast<std::size_t>(section)]) {
    case Column::time:
        return texts.time;
    case Column::method:
        return texts.method;
    case Column::url:
        return texts.url;
    case Column::status:
        return texts.status;
    case Column::duration:
        return texts.duration;
    case Column::size:
        return texts.size;
    case Column::source:
        return texts.source;
    }
    return {};
}

bool RequestLogListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_next.has_value();
}

void RequestLogListModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) {
        readPage(m_next);
    }
}

QDateTime RequestLogListModel::toDateTime(DateTime value) {
    using namespace std::chrono;
    // Flooring instead of truncating keeps the time of day positive before 1970: one millisecond
    // before the epoch gives 1969-12-31 and 23:59:59.999.
    const auto day = floor<days>(value);
    const year_month_day date(sys_days(day.time_since_epoch()));
    const hh_mm_ss time(duration_cast<milliseconds>(value - day));
    return QDateTime(QDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))),
                     QTime(int(time.hours().count()), int(time.minutes().count()), int(time.seconds().count()),
                           int(time.subseconds().count())));
}

QString RequestLogListModel::formatTime(DateTime value) {
    return toDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace vantiro
