/*
 * Checks, repairs and trims UTF-8 held as raw bytes, with every position a byte offset. Repair
 * alternates two scanners: validPrefixLength says how far the text is well formed, and
 * invalidRunLength measures the broken piece that one replacement character stands for. Both
 * scanners use the same lead-byte ranges and second-byte limits, and validSequenceLength repeats
 * the lead ranges, so a change to one must be made in all. Trimming is separate and compares
 * against encoded white-space characters. No state is kept between calls.
 */
#include "core/utils/utf8_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantiro {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// How many bytes at the start of text form a valid prefix of the sequence its lead byte announces
// (at least 1): this is the "maximal subpart" replaced by one U+FFFD.
size_t invalidRunLength(std::string_view text, size_t pos) {
    // Read without a bounds check, so pos must be below text.size().
    const auto lead = static_cast<unsigned char>(text[pos]);
    // These limits apply to the second byte only; later bytes take the full 0x80 to 0xBF. For the
    // surrogate ED A0 80, hi is 0x9F, so A0 fails at once and the run is 1. The two bytes left
    // cannot lead a sequence, so sanitize writes three replacements in all.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    size_t need = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Continuation bytes, C0, C1 and anything above F4 can never start a sequence, so they are
        // consumed singly.
        return 1;
    }
    size_t i = 1;
    for (; i <= need && pos + i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        const bool ok = i == 1 ? (c >= lo && c <= hi) : isContinuation(c);
        if (!ok) {
            break;
        }
    }
    // E2 82 41 gives 2: the 41 fails as third byte and stays in the text as "A". A complete
    // sequence gives its full length, which validSequenceLength relies on.
    return i;
}

// Length of the Unicode white-space character at text[pos], or 0.
size_t whitespaceAt(std::string_view text, size_t pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
        return 1;
    }
    const auto rest = text.substr(pos);
    static constexpr std::string_view kSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                                                   "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                                                   "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF"};
    for (const auto space : kSpaces) {
        if (rest.starts_with(space)) {
            return space.size();
        }
    }
    // U+2000 to U+200A.
    if (rest.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(rest[1]) == 0x80 &&
        static_cast<unsigned char>(rest[2]) >= 0x80 && static_cast<unsigned char>(rest[2]) <= 0x8A) {
        // U+200B (E2 80 8B) lies just past this range, so a zero-width space is not trimmed.
        return 3;
    }
    return 0;
}

} // namespace

size_t Utf8Text::validSequenceLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return 1;
    }
    const size_t run = invalidRunLength(text, pos);
    size_t need = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
    }
    // A sequence cut short has a run below need: E2 82 at the end of the text gives 2 against 3,
    // hence 0.
    return need != 0 && run == need ? need : 0;
}

size_t Utf8Text::validPrefixLength(std::string_view text) {
    // Unsigned bytes keep the range comparisons right on platforms where char is signed.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Most text is mostly ASCII: skip it eight bytes at a time, straight to the next byte
        // with its high bit set.
        while (i + 8 <= n) {
            uint64_t word = 0;
            // Copying avoids an unaligned read through a uint64_t pointer.
            std::memcpy(&word, bytes + i, 8);
            const uint64_t high = word & 0x8080808080808080ULL;
            if (high == 0) {
                i += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                // In little-endian order the lowest set bit belongs to the earliest byte. With two
                // ASCII bytes before C3 it is bit 23, and 23 / 8 skips 2. Other byte orders leave
                // i alone and step through the ASCII bytes singly below.
                i += static_cast<size_t>(std::countr_zero(high)) / 8;
            }
            break;
        }
        // The word loop can end exactly at the end of the text, where bytes[i] must not be read.
        if (i >= n) {
            break;
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // A sequence cut off by the end stops the scan at its lead byte, just as a malformed
            // one does.
            if (i + 1 >= n || !isContinuation(bytes[i + 1])) {
                return i;
            }
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            const unsigned char hi = lead == 0xED ? 0x9F : 0xBF; // no surrogates
            if (i + 2 >= n || bytes[i + 1] < lo || bytes[i + 1] > hi || !isContinuation(bytes[i + 2])) {
                return i;
            }
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80; // no overlong forms
            const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
            if (i + 3 >= n || bytes[i + 1] < lo || bytes[i + 1] > hi || !isContinuation(bytes[i + 2]) ||
                !isContinuation(bytes[i + 3])) {
                return i;
            }
            i += 4;
        } else {
            return i;
        }
    }
    return n;
}

std::string Utf8Text::sanitize(std::string bytes) {
    const std::string_view text(bytes);
    const size_t n = text.size();
    size_t pos = validPrefixLength(text);
    if (pos == n) {
        return bytes;
    }
    std::string out;
    // A bad byte can grow into three, so the result may outgrow the input; the 16 is slack, not a
    // limit.
    out.reserve(n + 16);
    out.append(text.substr(0, pos));
    while (pos < n) {
        // The sequence at pos is malformed or cut short: one U+FFFD for its maximal subpart.
        out.append(kReplacement);
        // The run is at least 1, so the loop always advances. For "a", FF, "b" the prefix is 1,
        // one replacement follows, and the scan resumes at 2 to copy "b".
        pos += invalidRunLength(text, pos);
        const size_t valid = validPrefixLength(text.substr(pos));
        out.append(text.substr(pos, valid));
        pos += valid;
    }
    return out;
}

// The result points into the caller's buffer and is usable only as long as that is. Text that is
// all white space gives an empty view, since begin reaches the end and the second loop never runs.
std::string_view Utf8Text::trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t len = whitespaceAt(text, begin);
        if (len == 0) {
            break;
        }
        begin += len;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character, then test it.
        size_t start = end - 1;
        // Three steps back at most, because a sequence has no more than four bytes, and never into
        // what was already trimmed at the front.
        while (start > begin && isContinuation(static_cast<unsigned char>(text[start])) && end - start < 4) {
            --start;
        }
        const size_t len = whitespaceAt(text, start);
        // The character must reach exactly to end. For a space followed by a stray 80, the step
        // back lands on the space, whose length 1 falls short, so trimming stops and both bytes
        // stay.
        if (len == 0 || start + len != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace vantiro
