#pragma once

#include "domain/entities/request_log.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vantiro {

/// Sends of a history, newest first, read a page at a time as the view scrolls (canFetchMore / fetchMore), so a
/// history of any length opens with one page read. Rows that could not be read are counted, not shown.
class RequestLogListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequestLogListModel)

public:
    enum class Column { time, method, url, status, duration, size, source };
    /// Reads the sends older than `before` (all when none), at most `limit` of them; may throw.
    using PageLoader = std::function<RequestLogPage(std::optional<std::int64_t> before, int limit)>;

    static constexpr int kPageSize = 200;

    explicit RequestLogListModel(std::vector<Column> columns, QObject* parent = nullptr);

    /// Starts over with `loader`: the rows are dropped and its first page read.
    void setLoader(PageLoader loader);
    /// Reads the first page again (after sends were recorded or cleared).
    void reload();

    [[nodiscard]] const RequestLogSummary* summaryAt(int row) const;
    /// Rows left out so far because they could not be read.
    [[nodiscard]] int skipped() const { return m_skipped; }
    /// Why the last read failed; empty when it did not.
    [[nodiscard]] const QString& error() const { return m_error; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    /// A stored moment as the user's local date and time.
    [[nodiscard]] static QDateTime toDateTime(DateTime value);
    /// "2026-12-15 21:54:25".
    [[nodiscard]] static QString formatTime(DateTime value);

signals:
    /// A page was read (or failed to be read).
    void pageLoaded();

private:
    void readPage(std::optional<std::int64_t> before);

    std::vector<Column> m_columns;
    PageLoader m_loader;
    std::vector<RequestLogSummary> m_rows;
    std::optional<std::int64_t> m_next;
    int m_skipped = 0;
    QString m_error;
};

} // namespace vantiro
