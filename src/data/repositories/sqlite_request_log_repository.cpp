/*
 * Stores sends as rows of request_logs and reads them back either as light summaries, in pages, or
 * whole, by id. Header lists and the edited request pass through JSON text, written by the encode
 * helpers and checked by the decode helpers. Pages run from the newest rowid to the oldest, and
 * the last rowid of a full page is the cursor for the next. Adding a send also trims its request's
 * history in the same transaction. A row that cannot be read is skipped and counted in a page,
 * while reading it by id throws.
 */
#include "data/repositories/sqlite_request_log_repository.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_values.h"
#include "domain/entities/uuid.h"

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace vantiro {
namespace {

using Json = nlohmann::json;

// readSummary takes these columns by position, so the two change together. Without a stored size
// the body is measured through a BLOB cast, since LENGTH of text counts characters: an é in UTF-8
// is 1 character but 2 bytes. The trailing space lets callers append their WHERE.
constexpr const char* kSummaryColumns =
    "SELECT rowid, id, request_id, timestamp, method, url, status_code, duration_ms, "
    "COALESCE(response_size, LENGTH(CAST(response_body AS BLOB)), 0), from_runner FROM request_logs ";

// Headers keep their order and repeats: a list of [name, value] pairs. Rows from before the history was written
// hold the column's default, an object, which reads as its members.
std::string encodeHeaders(const HeaderList& headers) {
    Json list = Json::array();
    for (const auto& [name, value] : headers) {
        list.push_back(Json::array({name, value}));
    }
    // Bytes that are not valid UTF-8 become the replacement character; with the default handler
    // dump would throw and the send could not be stored. Two Accept headers give
    // [["Accept","a"],["Accept","b"]].
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// NULL or empty text means no headers. Any shape other than a list of string pairs or an object of
// strings throws, and the column name in the message tells which part failed.
HeaderList decodeHeaders(const std::optional<std::string>& text, const char* column) {
    HeaderList headers;
    if (!text || text->empty()) {
        return headers;
    }
    // With exceptions off, malformed text yields a discarded value that is neither object nor
    // array, so it ends in the same error as a wrong shape.
    const Json parsed = Json::parse(*text, nullptr, false);
    const auto damaged = [column] { return std::runtime_error(std::string("its ") + column + " are not readable"); };
    if (parsed.is_object()) {
        for (const auto& [name, value] : parsed.items()) {
            if (!value.is_string()) {
                throw damaged();
            }
            headers.emplace_back(name, value.get<std::string>());
        }
        return headers;
    }
    if (!parsed.is_array()) {
        throw damaged();
    }
    for (const Json& pair : parsed) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
            throw damaged();
        }
        headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return headers;
}

std::string encodeEdit(const RequestLogEdit& edit) {
    // The headers are encoded and parsed again so they nest as a JSON array, not as a string
    // holding JSON, and share one format with the header columns.
    Json object = {{"method", edit.method}, {"url", edit.url}, {"headers", Json::parse(encodeHeaders(edit.headers))},
                   {"bodyType", edit.bodyType}};
    // Leaving the key out lets decodeEdit tell a missing body from an empty one.
    if (edit.body) {
        object["body"] = *edit.body;
    }
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<RequestLogEdit> decodeEdit(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    const Json parsed = Json::parse(*text, nullptr, false);
    const auto isText = [&parsed](const char* key) { return parsed.contains(key) && parsed[key].is_string(); };
    // The object test comes first and each contains check precedes its lookup, because operator[]
    // on a const Json needs the key to exist.
    if (!parsed.is_object() || !isText("method") || !isText("url") || !isText("bodyType") ||
        !parsed.contains("headers") || (parsed.contains("body") && !parsed["body"].is_string())) {
        throw std::runtime_error("its request as edited is not readable");
    }
    RequestLogEdit edit;
    edit.method = parsed["method"].get<std::string>();
    edit.url = parsed["url"].get<std::string>();
    edit.headers = decodeHeaders(parsed["headers"].dump(), "request headers");
    edit.bodyType = parsed["bodyType"].get<std::string>();
    if (parsed.contains("body")) {
        edit.body = parsed["body"].get<std::string>();
    }
    return edit;
}

// NULL reads as 0, and the failed filter in pageByWorkspace treats the two alike. Text throws
// instead of being converted silently.
int readStatus(const SQLite::Column& column) {
    if (column.isNull()) {
        return 0;
    }
    if (!column.isInteger()) {
        throw std::runtime_error("its status is not a number");
    }
    return column.getInt();
}

std::string readRequired(const SQLite::Column& column, const char* what) {
    if (!column.isText()) {
        throw std::runtime_error(std::string("its ") + what + " is missing");
    }
    return column.getString();
}

RequestLogSummary readSummary(SQLite::Statement& query) {
    RequestLogSummary row;
    row.sequence = query.getColumn(0).getInt64();
    row.id = readRequired(query.getColumn(1), "id");
    row.requestId = readRequired(query.getColumn(2), "request");
    row.timestamp = parseDateTime(readRequired(query.getColumn(3), "time"));
    row.method = readRequired(query.getColumn(4), "method");
    row.url = readRequired(query.getColumn(5), "URL");
    row.statusCode = readStatus(query.getColumn(6));
    row.durationMs = query.getColumn(7).getInt64();
    row.responseBytes = query.getColumn(8).getInt64();
    row.fromRunner = sqlite_values::readBool(query.getColumn(9));
    return row;
}

// Reads the rows of a query over kSummaryColumns; a row that cannot be read is counted instead of ending the list.
RequestLogPage readPage(SQLite::Statement& query, int limit) {
    RequestLogPage page;
    int read = 0;
    std::int64_t last = 0;
    while (query.executeStep()) {
        ++read;
        // Taken before the row is parsed, so a skipped row still moves the cursor and the next
        // page does not return it again.
        last = query.getColumn(0).getInt64();
        try {
            page.rows.push_back(readSummary(query));
        } catch (const std::exception&) {
            ++page.skipped;
        }
    }
    // A full page may have more behind it. With limit 50 and rowids 120 down to 71, one of them
    // unreadable, the page has 49 rows, skipped 1 and nextBefore 71. If nothing older remains, the
    // next page is empty. A limit of 0 must not produce a cursor.
    if (read == limit && limit > 0) {
        page.nextBefore = last;
    }
    return page;
}

// LIKE treats % and _ as wildcards; the user's text is matched literally.
std::string likePattern(const std::string& text) {
    // The backslash is escaped too, as it is the ESCAPE character of the query: 50%_a becomes
    // %50\%\_a%.
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\') {
            pattern.push_back('\\');
        }
        pattern.push_back(c);
    }
    pattern.push_back('%');
    return pattern;
}

// Exactly three ASCII digits, so std::stoi on the text cannot throw. 404 passes, 40 and 4040 do
// not.
bool isStatusCode(const std::string& text) {
    return text.size() == 3 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // A first character was found, so a last one exists as well. With first at 2 and last at 3 the
    // length is 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

// Checks the request, inserts the row and prunes in one transaction. The new row counts towards
// keepPerRequest, so a value of 0 or less removes it again with the rest.
void SqliteRequestLogRepository::add(const RequestLog& log, int keepPerRequest) {
    m_databaseManager.transaction([&] {
        // The file does not enforce its foreign keys; a send that outlived its request leaves nothing behind.
        auto exists = m_databaseManager.statement("SELECT 1 FROM http_requests WHERE id = ?");
        exists->bind(1, log.requestId);
        if (!exists->executeStep()) {
            throw std::runtime_error("the request no longer exists");
        }
        auto insert = m_databaseManager.statement(
            "INSERT INTO request_logs (id, request_id, version_id, timestamp, method, url, headers_sent, body_sent, "
            "status_code, response_headers, response_body, duration_ms, workspace_id, from_runner, response_size, "
            "failure, request_as_edited) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert->bind(1, log.id.empty() ? generateUuid() : log.id);
        insert->bind(2, log.requestId);
        sqlite_values::bindNullable(*insert, 3, log.versionId);
        insert->bind(4, formatDateTime(log.timestamp));
        insert->bind(5, log.method);
        insert->bind(6, log.url);
        insert->bind(7, encodeHeaders(log.headersSent));
        sqlite_values::bindNullable(*insert, 8, log.bodySent);
        insert->bind(9, log.statusCode);
        insert->bind(10, encodeHeaders(log.responseHeaders));
        sqlite_values::bindNullable(*insert, 11, log.responseBody);
        insert->bind(12, static_cast<int64_t>(log.durationMs));
        insert->bind(13, log.workspaceId);
        sqlite_values::bindBool(*insert, 14, log.fromRunner);
        insert->bind(15, static_cast<int64_t>(log.responseBytes));
        sqlite_values::bindNullable(*insert, 16, log.failure);
        sqlite_values::bindNullable(*insert, 17, log.edited ? std::optional(encodeEdit(*log.edited)) : std::nullopt);
        insert->exec();
        prune(log.requestId, keepPerRequest);
    });
}

RequestLogPage SqliteRequestLogRepository::pageByRequest(const std::string& requestId,
                                                         std::optional<std::int64_t> before, int limit) {
    // Paging by rowid instead of by offset keeps pages steady while new sends arrive at the top.
    // The bound is exclusive, so the last rowid of one page starts the next without being
    // repeated.
    auto query = m_databaseManager.statement(std::string(kSummaryColumns) +
                                             "WHERE request_id = ? AND rowid < ? ORDER BY rowid DESC LIMIT ?");
    query->bind(1, requestId);
    query->bind(2, before.value_or(INT64_MAX));
    query->bind(3, limit);
    return readPage(*query, limit);
}

RequestLogPage SqliteRequestLogRepository::pageByWorkspace(const std::string& workspaceId,
                                                           const RequestLogFilter& filter,
                                                           std::optional<std::int64_t> before, int limit) {
    std::string sql = std::string(kSummaryColumns) + "WHERE workspace_id = ? AND rowid < ?";
    const std::string text = trimmed(filter.text);
    if (!text.empty()) {
        // The parentheses keep the OR inside the other conditions, as AND binds tighter. Text 404
        // finds URLs containing 404 as well as rows with that status.
        sql += isStatusCode(text) ? " AND (url LIKE ? ESCAPE '\\' OR status_code = ?)" : " AND url LIKE ? ESCAPE '\\'";
    }
    switch (filter.status) {
    case RequestLogFilter::Status::any:
        break;
    case RequestLogFilter::Status::informational:
        sql += " AND status_code BETWEEN 100 AND 199";
        break;
    case RequestLogFilter::Status::success:
        sql += " AND status_code BETWEEN 200 AND 299";
        break;
    case RequestLogFilter::Status::redirect:
        sql += " AND status_code BETWEEN 300 AND 399";
        break;
    case RequestLogFilter::Status::clientError:
        sql += " AND status_code BETWEEN 400 AND 499";
        break;
    case RequestLogFilter::Status::serverError:
        sql += " AND status_code BETWEEN 500 AND 599";
        break;
    case RequestLogFilter::Status::failed:
        sql += " AND (status_code IS NULL OR status_code = 0)";
        break;
    }
    sql += " ORDER BY rowid DESC LIMIT ?";
    auto query = m_databaseManager.statement(sql);
    // Binds follow the placeholders from left to right, so the tests on text have to match those
    // that built the SQL. The limit is parameter 5 for the text 404, 4 for other text and 3
    // without text; the status clauses add no placeholders.
    int index = 1;
    query->bind(index++, workspaceId);
    query->bind(index++, before.value_or(INT64_MAX));
    if (!text.empty()) {
        query->bind(index++, likePattern(text));
        if (isStatusCode(text)) {
            query->bind(index++, std::stoi(text));
        }
    }
    query->bind(index, limit);
    return readPage(*query, limit);
}

// Column numbers follow the SELECT list below. An unknown id gives nullopt, which keeps it apart
// from a damaged row, which throws.
std::optional<RequestLog> SqliteRequestLogRepository::getById(const std::string& id) {
    auto query = m_databaseManager.statement(
        "SELECT id, request_id, version_id, timestamp, method, url, headers_sent, body_sent, status_code, "
        "response_headers, response_body, duration_ms, workspace_id, from_runner, response_size, failure, "
        "request_as_edited FROM request_logs WHERE id = ?");
    query->bind(1, id);
    if (!query->executeStep()) {
        return std::nullopt;
    }
    RequestLog log;
    log.id = readRequired(query->getColumn(0), "id");
    log.requestId = readRequired(query->getColumn(1), "request");
    log.versionId = sqlite_values::readNullableText(query->getColumn(2));
    try {
        log.timestamp = parseDateTime(readRequired(query->getColumn(3), "time"));
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("its time is not readable");
    }
    log.method = readRequired(query->getColumn(4), "method");
    log.url = readRequired(query->getColumn(5), "URL");
    log.headersSent = decodeHeaders(sqlite_values::readNullableText(query->getColumn(6)), "headers sent");
    log.bodySent = sqlite_values::readNullableText(query->getColumn(7));
    log.statusCode = readStatus(query->getColumn(8));
    log.responseHeaders = decodeHeaders(sqlite_values::readNullableText(query->getColumn(9)), "response headers");
    log.responseBody = sqlite_values::readNullableText(query->getColumn(10));
    log.durationMs = query->getColumn(11).getInt64();
    log.workspaceId = sqlite_values::readText(query->getColumn(12));
    log.fromRunner = sqlite_values::readBool(query->getColumn(13));
    // Falls back to the stored body's length in bytes, or 0, as kSummaryColumns does, so list and
    // detail agree.
    log.responseBytes = query->getColumn(14).isNull()
                            ? static_cast<std::int64_t>(log.responseBody ? log.responseBody->size() : 0)
                            : query->getColumn(14).getInt64();
    log.failure = sqlite_values::readNullableText(query->getColumn(15));
    log.edited = decodeEdit(sqlite_values::readNullableText(query->getColumn(16)));
    return log;
}

// With keep 3 and rowids 10, 9, 8, 7, 6 the subquery gives 7, so 7 and 6 go. With 3 rows or fewer
// it gives NULL, the comparison is not true and nothing is deleted. A keep of 0 or less picks the
// newest row, so all go.
void SqliteRequestLogRepository::prune(const std::string& requestId, int keep) {
    // Everything at or below the first send past the newest `keep` goes; one walk down the request's index.
    auto remove = m_databaseManager.statement(
        "DELETE FROM request_logs WHERE request_id = ? AND rowid <= (SELECT rowid FROM request_logs "
        "WHERE request_id = ? ORDER BY rowid DESC LIMIT 1 OFFSET ?)");
    remove->bind(1, requestId);
    remove->bind(2, requestId);
    remove->bind(3, std::max(keep, 0));
    remove->exec();
}

void SqliteRequestLogRepository::pruneAll(int keep) {
    m_databaseManager.transaction([&] {
        // The ids are collected first and the query is closed by its scope, so no SELECT is still
        // stepping through the table while prune deletes from it.
        std::vector<std::string> requests;
        {
            auto query = m_databaseManager.statement("SELECT DISTINCT request_id FROM request_logs");
            while (query->executeStep()) {
                requests.push_back(query->getColumn(0).getString());
            }
        }
        for (const std::string& request : requests) {
            prune(request, keep);
        }
    });
}

void SqliteRequestLogRepository::deleteByRequest(const std::string& requestId) {
    auto remove = m_databaseManager.statement("DELETE FROM request_logs WHERE request_id = ?");
    remove->bind(1, requestId);
    remove->exec();
}

// The lookup through collections needs the request and its collection to exist still, so this has
// to run before those are deleted, or rows without a workspace stay behind.
void SqliteRequestLogRepository::deleteByWorkspace(const std::string& workspaceId) {
    // Rows from before the history named its workspace are found through their request.
    auto remove = m_databaseManager.statement(
        "DELETE FROM request_logs WHERE workspace_id = ? OR (workspace_id IS NULL AND request_id IN (SELECT r.id FROM "
        "http_requests r JOIN collections c ON c.id = r.collection_id WHERE c.workspace_id = ?))");
    remove->bind(1, workspaceId);
    remove->bind(2, workspaceId);
    remove->exec();
}

} // namespace vantiro
