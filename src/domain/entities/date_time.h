#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vantiro {

// A wall-clock moment in the user's local time zone, with microsecond precision. It carries no
// zone: records store local times and read them back as local times.
using DateTime = std::chrono::local_time<std::chrono::microseconds>;

// The current local time.
DateTime currentDateTime();

// ISO 8601 extended text without a zone designator, e.g. "2024-03-05T09:07:01.250000". The
// fraction has six digits, or three when the sub-millisecond part is zero ("...01.250").
// Years outside 0..9999 are written with a sign and six digits.
std::string formatDateTime(DateTime value);

// Reads the text written by formatDateTime back. Also accepts a space instead of "T", a missing
// seconds or fraction part and a fraction of any length (digits beyond the sixth are dropped).
// Anything else, a zone designator included, throws std::invalid_argument.
DateTime parseDateTime(std::string_view text);

} // namespace vantiro
