/*
 * Finds double-brace placeholders and replaces them with variables or freshly generated values.
 * findPlaceholder decides what counts as a placeholder for resolving, for encoding around
 * placeholders and for reading the first name, so these agree with one another. The placeholders
 * template in the header repeats the same scan and has to change together with it. Replacing and
 * encoding both walk the original text with a mark of how far it has been copied, and resume
 * searching behind each match. The only state that outlives a call is one random engine per
 * thread.
 */
#include "core/utils/variable_resolver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>

namespace vantiro {

namespace {

struct Placeholder {
    size_t open = 0; // position of the first opening brace
    size_t end = 0;  // position just behind the closing braces
};

// The next well-formed placeholder at or after `pos`: a name, or `$` and a name for a dynamic value.
// Name characters can never be braces, so the name run is scanned once and a failed match resumes
// right behind the first brace; "{{{host}}}" therefore matches from its second brace.
std::optional<Placeholder> findPlaceholder(std::string_view text, size_t pos) {
    const size_t n = text.size();
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        // The dollar sign is stepped over, not counted as part of the name, so "{{$}}" has an
        // empty name and is rejected. Elsewhere in a name it is not allowed either.
        const size_t nameStart = open + 2 < n && text[open + 2] == '$' ? open + 3 : open + 2;
        size_t end = nameStart;
        while (end < n && VariableResolver::isNameCharacter(text[end])) {
            ++end;
        }
        if (end > nameStart && end + 1 < n && text[end] == '}' && text[end + 1] == '}') {
            return Placeholder{open, end + 2};
        }
        pos = open + 1;
    }
}

// Each thread seeds its own engine on first use, so drawing numbers needs no lock.
std::mt19937_64& randomEngine() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    return engine;
}

// The bound itself is never returned. It must be at least 1, because 0 - 1 wraps to the largest
// 64-bit value.
std::uint64_t randomBelow(std::uint64_t bound) {
    return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(randomEngine());
}

// A version 4 (random) UUID in its lower-case text form.
std::string randomUuid() {
    std::array<unsigned char, 16> bytes{};
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(randomBelow(256));
    }
    // The high half of byte 6 holds the version, so AB becomes 4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 must be 10, so FF becomes BF and the digit there is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4
        // dashes fill the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string isoTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // gmtime_r fills a local struct, where gmtime would share one buffer between threads. The time
    // is UTC, as the final Z states.
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char fraction[8];
    // Padding keeps the fraction three digits wide: 7 ms becomes ".007Z".
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
    return std::string(text, length) + fraction;
}

} // namespace

bool VariableResolver::isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool VariableResolver::isValidName(std::string_view name) {
    // all_of is true for an empty range, so emptiness needs its own test. Dynamic names fail here
    // because of their dollar sign.
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameCharacter);
}

std::optional<std::string_view> VariableResolver::firstPlaceholder(std::string_view text) {
    if (const auto found = findPlaceholder(text, 0)) {
        // Drops two braces at each side: "{{host}}" has open 0 and end 8, so 4 characters from
        // offset 2. The view points into the caller's text.
        return text.substr(found->open + 2, found->end - found->open - 4);
    }
    return std::nullopt;
}

std::optional<std::string> VariableResolver::dynamicValue(std::string_view name) {
    if (name == "$guid" || name == "$uuid" || name == "$randomUUID") {
        return randomUuid();
    }
    if (name == "$timestamp") {
        return std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    if (name == "$isoTimestamp") {
        return isoTimestamp();
    }
    if (name == "$randomInt") {
        // The bound is exclusive, so this gives 0 to 1000.
        return std::to_string(randomBelow(1001));
    }
    if (name == "$randomBoolean") {
        return randomBelow(2) == 0 ? "false" : "true";
    }
    if (name == "$randomAlphaNumeric") {
        static constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
        return std::string(1, kCharacters[randomBelow(kCharacters.size())]);
    }
    if (name == "$randomIP") {
        return std::to_string(randomBelow(256)) + "." + std::to_string(randomBelow(256)) + "." +
               std::to_string(randomBelow(256)) + "." + std::to_string(randomBelow(256));
    }
    if (name == "$randomPort") {
        return std::to_string(randomBelow(65536));
    }
    return std::nullopt;
}

std::string VariableResolver::encodeAroundPlaceholders(std::string_view text,
                                                       const std::function<std::string(std::string_view)>& encode) {
    std::string out;
    size_t copiedUpTo = 0;
    for (auto found = findPlaceholder(text, 0); found; found = findPlaceholder(text, found->end)) {
        // The piece is empty when a placeholder starts the text or directly follows another, so
        // encode must accept empty input. It sees each piece alone: "a b{{x}}c" is passed as "a b"
        // and then "c".
        out += encode(text.substr(copiedUpTo, found->open - copiedUpTo));
        out.append(text.substr(found->open, found->end - found->open));
        copiedUpTo = found->end;
    }
    out += encode(text.substr(copiedUpTo));
    return out;
}

std::string VariableResolver::resolve(std::string_view text, const Variables& variables) {
    std::string out;
    if (text.find("{{") == std::string_view::npos) {
        return std::string(text);
    }
    out.reserve(text.size());
    // The map is keyed by std::string and cannot be searched with a view; one reused string saves
    // building a new one per match.
    std::string name;
    size_t copiedUpTo = 0;
    for (auto found = findPlaceholder(text, 0); found; found = findPlaceholder(text, found->end)) {
        name.assign(text.substr(found->open + 2, found->end - found->open - 4));
        std::optional<std::string> dynamic;
        const auto it = variables.find(name);
        // Looking in the variables first is what lets them override dynamic values. front() is
        // valid because a match never has an empty name.
        if (it == variables.end() && name.front() == '$') {
            dynamic = dynamicValue(name);
        }
        // An unknown name leaves the mark where it was, so its text goes out with the next copy.
        // In "{{a}}-{{b}}" with only b known, the first match copies nothing and the second copies
        // "{{a}}-" before the value.
        if (it != variables.end() || dynamic) {
            out.append(text.substr(copiedUpTo, found->open - copiedUpTo));
            // Values go to out while the search runs over text, so braces inside a value are not
            // expanded.
            out.append(dynamic ? *dynamic : it->second);
            copiedUpTo = found->end;
        }
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

} // namespace vantiro
