/*
 * Turns a CSV or JSON file into rows of variables for a run. Control goes from read, which loads
 * the whole file, to parse, which picks the format by the first visible character, and on to
 * parseCsv or parseJson, which can also be called directly. Bad input surfaces as
 * std::invalid_argument, and read puts the file's path in front of the message. No state is kept
 * between calls.
 */
#include "runner/run_data_file.h"

#include "imports/core/nesting_guard.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vantiro {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Text without the mark, or shorter than it, comes back unchanged, so parse and the format parsers
// can each call this.
std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    return text;
}

// RFC 4180 records: fields separated by commas, a quoted field may hold commas, line breaks and doubled quotes;
// lines end with LF or CRLF. Returns the records with their first line number.
struct CsvRecord {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

// A single pass with two states, inside and outside quotes. The text a,"b ""c""", gives one record
// of three fields: a, then b "c", then an empty one.
std::vector<CsvRecord> csvRecords(std::string_view text) {
    std::vector<CsvRecord> records;
    CsvRecord record{{}, 1};
    std::string field;
    std::size_t line = 1;
    bool quoted = false;
    // Stays set from the opening quote until the field ends, which is how text after a closing
    // quote is noticed.
    bool wasQuoted = false;
    // Tells a line that holds something, even one empty quoted field, from a blank line, which
    // yields no record.
    bool recordStarted = false;
    const auto endField = [&] {
        record.fields.push_back(std::move(field));
        // A moved-from string has unspecified content, so it must be cleared before the next field
        // is collected.
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        records.push_back(std::move(record));
        record = CsvRecord{{}, line};
        recordStarted = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Breaks inside quotes count too, so that later messages name the right line of
                // the file.
                if (c == '\n') {
                    ++line;
                }
                field += c;
            }
            continue;
        }
        // A quote is special only at the start of a field; in 5"x it is kept as an ordinary
        // character.
        if (c == '"' && field.empty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            recordStarted = true;
        } else if (c == ',') {
            endField();
            recordStarted = true;
        } else if (c == '\n' || c == '\r') {
            // CRLF counts as one break; a CR alone also ends the line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            ++line;
            if (recordStarted || !field.empty() || !record.fields.empty()) {
                endRecord();
            }
            // Needed after a blank line, where endRecord did not run and the record would keep the
            // blank line's number.
            record.line = line;
        } else if (wasQuoted) {
            throw std::invalid_argument("line " + std::to_string(line) + ": text after a closing quote");
        } else {
            field += c;
            recordStarted = true;
        }
    }
    if (quoted) {
        throw std::invalid_argument("line " + std::to_string(record.line) + ": a quoted field is never closed");
    }
    // The last line may lack a line break. Text ending in "a," still gets its empty second field
    // here.
    if (recordStarted || !field.empty() || !record.fields.empty()) {
        endRecord();
    }
    return records;
}

// Strings lose their JSON quotes and null becomes empty text; anything else is compact JSON, so 5
// gives 5 and a list [1, 2] gives [1,2].
std::string valueText(const nlohmann::json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_null()) {
        return {};
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

RunDataFile::Rows RunDataFile::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::invalid_argument("cannot read the data file '" + path + "'");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::invalid_argument("cannot read the data file '" + path + "'");
    }
    try {
        return parse(text);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("data file '" + path + "': " + e.what());
    }
}

RunDataFile::Rows RunDataFile::parse(std::string_view text) {
    // The mark has to go first, or it would count as the first visible character and a JSON list
    // would be read as CSV.
    text = withoutByteOrderMark(text);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '[') {
        return parseJson(text);
    }
    return parseCsv(text);
}

RunDataFile::Rows RunDataFile::parseCsv(std::string_view text) {
    const std::vector<CsvRecord> records = csvRecords(withoutByteOrderMark(text));
    if (records.empty()) {
        throw std::invalid_argument("the CSV file has no header row");
    }
    const std::vector<std::string>& names = records.front().fields;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) {
            throw std::invalid_argument("column " + std::to_string(i + 1) + " of the header row has no name");
        }
    }
    Rows rows;
    // Record 0 is the header, so a file with only a header gives no rows.
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        if (record.fields.size() != names.size()) {
            throw std::invalid_argument("line " + std::to_string(record.line) + ": " +
                                        std::to_string(record.fields.size()) + " values for " +
                                        std::to_string(names.size()) + " columns");
        }
        VariableScopes::Values row;
        for (std::size_t i = 0; i < names.size(); ++i) {
            row[names[i]] = record.fields[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

RunDataFile::Rows RunDataFile::parseJson(std::string_view text) {
    nlohmann::json document;
    try {
        NestingGuard::checkJson(text);
    } catch (const std::runtime_error& e) {
        // Changes the exception type, since read adds the path only to std::invalid_argument.
        throw std::invalid_argument(e.what());
    }
    try {
        document = nlohmann::json::parse(withoutByteOrderMark(text));
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for any type (out_of_range), alike.
        throw std::invalid_argument(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!document.is_array()) {
        throw std::invalid_argument("a JSON data file must be a list of objects");
    }
    Rows rows;
    for (std::size_t i = 0; i < document.size(); ++i) {
        const nlohmann::json& entry = document[i];
        if (!entry.is_object()) {
            throw std::invalid_argument("entry " + std::to_string(i + 1) + " of the list is not an object");
        }
        VariableScopes::Values row;
        for (const auto& [key, value] : entry.items()) {
            row[key] = valueText(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vantiro
