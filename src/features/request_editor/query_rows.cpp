/*
 * Keeps the query part of a URL and the editor's parameter rows in step. fromUrl() turns a query
 * into enabled rows, applyToUrl() writes enabled rows back, and mergeIntoRows() takes up an edited
 * URL without losing the disabled rows, which the URL cannot hold. In both directions a repeated
 * name keeps its first place and its last value: a=1&b=2&a=3 becomes a=3, b=2.
 */
#include "features/request_editor/query_rows.h"

#include "core/utils/variable_resolver.h"

#include <QSet>

#include <utility>
#include <vector>

namespace vantiro::query_rows {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Name/value pairs with a later name replacing the value of an earlier one in its place.
void putPair(std::vector<std::pair<std::string, std::string>>& pairs, std::string name, std::string value) {
    for (auto& pair : pairs) {
        if (pair.first == name) {
            pair.second = std::move(value);
            return;
        }
    }
    pairs.emplace_back(std::move(name), std::move(value));
}

QString baseOf(const QString& url) {
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    return question < 0 ? url : url.left(question);
}

} // namespace

std::string formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

HeaderRows mergeIntoRows(const QString& url, const HeaderRows& current) {
    HeaderRows parsed = fromUrl(url);
    // fromUrl() returns one blank row when there are no parameters; it must not count as one here.
    if (parsed.size() == 1 && parsed.front().key.isEmpty()) {
        parsed.clear();
    }
    QSet<QString> parsedKeys;
    for (const HeaderRow& row : parsed) {
        parsedKeys.insert(row.key);
    }
    HeaderRows rows;
    qsizetype next = 0;
    for (const HeaderRow& row : current) {
        if (row.key.isEmpty()) {
            continue;
        }
        // Enabled rows are slots filled in URL order, not matched by name. With rows a, x
        // (disabled), b and the URL ?a=1&c=3&d=4, the result is a, x, c, then d from the loop
        // below. A disabled row whose name is in the URL gives way to the enabled one, and surplus
        // enabled rows drop out.
        if (!row.enabled && !parsedKeys.contains(row.key)) {
            rows.push_back(row);
        } else if (row.enabled && next < parsed.size()) {
            rows.push_back(parsed[next++]);
        }
    }
    for (; next < parsed.size(); ++next) {
        rows.push_back(parsed[next]);
    }
    if (rows.isEmpty()) {
        rows.push_back(HeaderRow{});
    }
    return rows;
}

HeaderRows fromUrl(const QString& url) {
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    const std::string query = question < 0 ? std::string() : url.mid(question + 1).toStdString();
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    // The start may equal the size after a trailing "&"; that last element is empty and is
    // skipped.
    while (start <= query.size() && !query.empty()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string_view element = std::string_view(query).substr(start, end - start);
        // Only the first "=" separates, so "a=b=c" is the name a with the value "b=c".
        const size_t equals = element.find('=');
        const std::string_view name = equals == std::string_view::npos ? element : element.substr(0, equals);
        // Empty elements ("a=1&&b=2") and pairs without a name carry nothing to edit.
        if (!name.empty()) {
            putPair(pairs, formDecode(name),
                    equals == std::string_view::npos ? std::string() : formDecode(element.substr(equals + 1)));
        }
        start = end + 1;
    }
    HeaderRows rows;
    for (auto& [name, value] : pairs) {
        rows.push_back(HeaderRow{QString::fromStdString(name), QString::fromStdString(value), true});
    }
    // One blank row at least, so the result is not an empty list.
    if (rows.isEmpty()) {
        rows.push_back(HeaderRow{});
    }
    return rows;
}

QString applyToUrl(const QString& url, const HeaderRows& rows) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const HeaderRow& row : rows) {
        if (row.enabled && !row.key.isEmpty()) {
            putPair(pairs, row.key.toStdString(), row.value.toStdString());
        }
    }
    // The old query is dropped whole and rebuilt; with no enabled, named row the question mark
    // goes too.
    const QString base = baseOf(url);
    if (pairs.empty()) {
        return base;
    }
    std::string query;
    for (const auto& [name, value] : pairs) {
        if (!query.empty()) {
            query.push_back('&');
        }
        query += VariableResolver::encodeAroundPlaceholders(name, formEncode);
        // Written even for an empty value, so "?flag" comes back as "?flag=".
        query.push_back('=');
        query += VariableResolver::encodeAroundPlaceholders(value, formEncode);
    }
    return base + QLatin1Char('?') + QString::fromStdString(query);
}

} // namespace vantiro::query_rows
