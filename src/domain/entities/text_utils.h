#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantiro {

// Removes leading and trailing white space from UTF-8 text: the ASCII spaces and controls
// (tab, line feed, vertical tab, form feed, carriage return) and the Unicode white space
// characters, including the no-break space and the byte order mark. Inner white space stays.
// Bytes that are not valid UTF-8 are never treated as white space.
std::string trimWhitespace(std::string_view text);

// The length of UTF-8 text in UTF-16 code units, which is how name limits are counted: a
// character outside the basic plane counts twice. An invalid byte counts as one unit.
std::size_t utf16Length(std::string_view text);

} // namespace vantiro
