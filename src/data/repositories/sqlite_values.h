#pragma once

// Value encodings shared by the SQLite repositories; not part of the public API.
//
// Booleans are stored as 1 and 0 and read back as true exactly when the stored value is the
// integer 1; integers read NULL as 0; text reads NULL as the empty text; optional values are NULL
// when absent.

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

namespace vantiro::sqlite_values {

inline bool readBool(const SQLite::Column& column) {
    return column.isInteger() && column.getInt64() == 1;
}

inline std::optional<bool> readNullableBool(const SQLite::Column& column) {
    if (column.isNull()) {
        return std::nullopt;
    }
    return readBool(column);
}

inline int readInt(const SQLite::Column& column) {
    return column.isNull() ? 0 : column.getInt();
}

inline std::string readText(const SQLite::Column& column) {
    return column.isNull() ? std::string() : column.getString();
}

inline std::optional<std::string> readNullableText(const SQLite::Column& column) {
    if (column.isNull()) {
        return std::nullopt;
    }
    return column.getString();
}

inline void bindBool(SQLite::Statement& statement, int index, bool value) {
    statement.bind(index, value ? 1 : 0);
}

inline void bindNullable(SQLite::Statement& statement, int index, const std::optional<std::string>& value) {
    if (value) {
        statement.bind(index, *value);
    } else {
        statement.bind(index);
    }
}

inline void bindNullable(SQLite::Statement& statement, int index, const std::optional<bool>& value) {
    if (value) {
        bindBool(statement, index, *value);
    } else {
        statement.bind(index);
    }
}

} // namespace vantiro::sqlite_values
