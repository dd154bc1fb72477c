/*
 * Produces, prints and parses date-times as local wall-clock time with microseconds and no zone.
 * currentDateTime converts the system clock through the machine's time zone; formatDateTime and
 * parseDateTime work on the calendar fields alone. The parser accepts more forms than the
 * formatter writes, such as a bare date or a time without seconds, and reports every rejection
 * through invalid with the full text.
 */
#include "domain/entities/date_time.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace vantiro {
namespace {

using namespace std::chrono;

[[noreturn]] void invalid(std::string_view text) {
    throw std::invalid_argument("Invalid date-time: \"" + std::string(text) + "\"");
}

// Reads exactly `count` decimal digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, long long& out) {
    // On failure neither `pos` nor `out` has been changed.
    if (pos + count > text.size()) {
        return false;
    }
    long long value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

} // namespace

DateTime currentDateTime() {
    const auto now = system_clock::now();
    const auto micros = duration_cast<microseconds>(now.time_since_epoch());
    // floor rounds towards the past, so the remainder added back at the end is never negative,
    // even before 1970.
    const auto secondsPart = floor<seconds>(micros);
    const std::time_t t = static_cast<std::time_t>(secondsPart.count());
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0: 124 and 0 mean January 2024.
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    return local_days{ymd} + hours{local.tm_hour} + minutes{local.tm_min} + seconds{local.tm_sec} +
           (micros - secondsPart);
}

std::string formatDateTime(DateTime value) {
    // floor keeps the time of day between 0 and 24 hours for moments before 1970 as well;
    // truncation would make it negative.
    const auto dayPoint = floor<days>(value);
    const year_month_day ymd{dayPoint};
    const hh_mm_ss<microseconds> time{value - dayPoint};
    const int y = static_cast<int>(ymd.year());
    const long long micros = time.subseconds().count();

    char buffer[64];
    int written = 0;
    // Years outside four digits get a sign and six digits, which is how the parser tells them
    // apart: 12345 prints as +012345 and -5 as -000005.
    if (y >= 0 && y <= 9999) {
        written = std::snprintf(buffer, sizeof buffer, "%04d", y);
    } else {
        written = std::snprintf(buffer, sizeof buffer, "%c%06d", y < 0 ? '-' : '+', y < 0 ? -y : y);
    }
    // Copied out now because the buffer is reused for the rest.
    std::string out(buffer, static_cast<std::size_t>(written));
    // Whole milliseconds print three digits, anything finer six: 120000 gives .120 and 123456
    // gives .123456.
    if (micros % 1000 == 0) {
        written = std::snprintf(buffer, sizeof buffer, "-%02u-%02uT%02d:%02d:%02d.%03lld", unsigned(ymd.month()),
                                unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                                int(time.seconds().count()), micros / 1000);
    } else {
        written = std::snprintf(buffer, sizeof buffer, "-%02u-%02uT%02d:%02d:%02d.%06lld", unsigned(ymd.month()),
                                unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                                int(time.seconds().count()), micros);
    }
    out.append(buffer, static_cast<std::size_t>(written));
    return out;
}

DateTime parseDateTime(std::string_view text) {
    std::size_t pos = 0;
    long long y = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        pos = 1;
        // A sign demands exactly six digits, so +2024-01-01 is rejected.
        if (!readDigits(text, pos, 6, y)) {
            invalid(text);
        }
    } else if (!readDigits(text, pos, 4, y)) {
        invalid(text);
    }
    if (negative) {
        y = -y;
    }
    long long mo = 0;
    long long d = 0;
    // The order matters: each bounds test comes before the read that advances `pos`, and || stops
    // at the first failure.
    if (pos >= text.size() || text[pos++] != '-' || !readDigits(text, pos, 2, mo) || pos >= text.size() ||
        text[pos++] != '-' || !readDigits(text, pos, 2, d)) {
        invalid(text);
    }
    long long h = 0;
    long long mi = 0;
    long long s = 0;
    long long micros = 0;
    // A text that ends after the date means midnight.
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') {
            invalid(text);
        }
        ++pos;
        if (!readDigits(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':' || !readDigits(text, pos, 2, mi)) {
            invalid(text);
        }
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!readDigits(text, pos, 2, s)) {
                invalid(text);
            }
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                std::size_t digits = 0;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                    // Digits past the sixth are consumed but dropped, so .1234567 is cut to 123456
                    // microseconds without rounding.
                    if (digits < 6) {
                        micros = micros * 10 + (text[pos] - '0');
                    }
                    ++digits;
                    ++pos;
                }
                if (digits == 0) {
                    invalid(text);
                }
                // Scales short fractions up: .5 leaves 5 after one digit, and five more steps make
                // it 500000.
                for (std::size_t i = digits; i < 6; ++i) {
                    micros *= 10;
                }
            }
        }
    }
    // Anything left over is an error, including a zone suffix such as Z or +02:00.
    if (pos != text.size()) {
        invalid(text);
    }
    const year_month_day ymd{year{static_cast<int>(y)}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // The constructor of year_month_day accepts impossible dates, so ok() has to reject 30
    // February before the conversion below. Hour 24 and second 60 are refused as well.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) {
        invalid(text);
    }
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

} // namespace vantiro
