/*
 * Splits a command line into words in one left-to-right pass, without expanding anything. The main
 * loop looks at the current character and hands it to the rule for escapes, blanks, quotes,
 * comments or command ends; each rule appends to the word being built and moves the index past
 * what it used. A word can be pieced together from several quoted and bare parts, and ends only at
 * an unquoted blank, a command end or the end of the text. An unclosed quote raises an error that
 * gives its position.
 */
#include "core/utils/shell_words.h"

#include <cstdint>
#include <optional>

namespace vantiro {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Looks at unquoted text only, because the quote rules consume their content before this is asked.
// The size check keeps a final & from reading past the end.
bool endsCommand(std::string_view text, std::size_t i) {
    const char c = text[i];
    return c == '|' || c == ';' || c == '<' || c == '>' || (c == '&' && i + 1 < text.size() && text[i + 1] == '&');
}

// Turns a zero-based index into the one-based position shown to the user.
std::string where(std::size_t index) {
    return "character " + std::to_string(index + 1);
}

// Surrogates and values above the Unicode range become U+FFFD, so the output stays valid UTF-8.
// For example 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xFFFD;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Accepts a digit only if it fits the base, so "8" ends an octal number and "g" a hexadecimal one.
std::optional<unsigned> digitValue(char c, unsigned base) {
    unsigned value = 0;
    if (c >= '0' && c <= '9') {
        value = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A' + 10);
    } else {
        return std::nullopt;
    }
    return value < base ? std::optional<unsigned>(value) : std::nullopt;
}

// Reads up to `maxDigits` digits of `base` from text[i]; advances i past them.
std::optional<std::uint32_t> readNumber(std::string_view text, std::size_t& i, unsigned base, int maxDigits) {
    // Cannot overflow with the limits used here: eight hex digits fill exactly 32 bits, and three
    // octal digits reach at most 511.
    std::uint32_t value = 0;
    int digits = 0;
    while (digits < maxDigits && i < text.size()) {
        const auto digit = digitValue(text[i], base);
        if (!digit) {
            break;
        }
        value = value * base + *digit;
        ++i;
        ++digits;
    }
    // No digit at all gives nullopt and leaves i where it was, which is how the caller tells "\x"
    // without digits from a value of zero.
    return digits > 0 ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// The body of $'...' from just after the opening quote; returns the index just after the closing quote.
std::size_t readAnsiC(std::string_view text, std::size_t i, std::size_t opening, std::string& out) {
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'') {
            return i + 1;
        }
        // A backslash as the very last character is taken as text; the loop then ends and the
        // unclosed quote is reported.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const char e = text[i + 1];
        i += 2;
        switch (e) {
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'e':
        case 'E': out += '\x1B'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case '\\': out += '\\'; break;
        case '\'': out += '\''; break;
        case '"': out += '"'; break;
        case '?': out += '?'; break;
        case 'x':
        case 'u':
        case 'U': {
            const int maxDigits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
            if (const auto code = readNumber(text, i, 16, maxDigits)) {
                if (*code == 0) {
                    // bash ends the word's text at a NUL; an argument cannot hold one anyway.
                } else if (e == 'x') {
                    out += static_cast<char>(*code); // a byte, as bash writes it
                } else {
                    appendUtf8(out, *code);
                }
            } else {
                // Without a digit after it, the escape is kept as written, backslash included.
                out += '\\';
                out += e;
            }
            break;
        }
        case 'c':
            if (i < text.size()) {
                // Keeps the low five bits, which gives the control character: "\cA" is 0x41 & 0x1F
                // = 1.
                out += static_cast<char>(text[i] & 0x1F);
                ++i;
            } else {
                out += "\\c";
            }
            break;
        default:
            if (e >= '0' && e <= '7') {
                // The first octal digit was already consumed as the escape letter, so step back to
                // read it as part of the number: "\101" gives 65, "A".
                --i;
                const auto code = readNumber(text, i, 8, 3);
                // bash ends the word's text at a NUL; an argument cannot hold one anyway.
                if (code && (*code & 0xFF) != 0) {
                    out += static_cast<char>(*code & 0xFF);
                }
            } else {
                out += '\\';
                out += e;
            }
            break;
        }
    }
    throw ShellSyntaxError("Unclosed quote: the $' at " + where(opening) + " is never closed.");
}

} // namespace

ShellWords::Result ShellWords::split(std::string_view text) {
    Result result;
    std::string word;
    // Kept apart from word.empty(), because '' and "" are words too, though they add no
    // characters.
    bool inWord = false;
    const auto endWord = [&] {
        if (inWord) {
            result.words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // starts.
            word.clear();
            inWord = false;
        }
    };

    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                // A line continuation adds nothing and does not end the word: "ab", a backslash, a
                // line end and "cd" give "abcd".
                i += 2;
            } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
                i += 3;
            } else if (i + 1 < text.size()) {
                word += text[i + 1];
                inWord = true;
                i += 2;
            } else {
                ++i; // a stray backslash at the very end: a continuation with nothing after it
            }
        } else if (isBlank(c)) {
            endWord();
            ++i;
        } else if (c == '\'') {
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos) {
                throw ShellSyntaxError("Unclosed quote: the ' at " + where(i) + " is never closed.");
            }
            word.append(text.substr(i + 1, close - i - 1));
            inWord = true;
            i = close + 1;
        } else if (c == '"') {
            const std::size_t opening = i;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char d = text[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\' && i + 1 < text.size()) {
                    const char e = text[i + 1];
                    if (e == '\n') {
                        i += 2;
                        continue;
                    }
                    // Before any other character the backslash is itself text, so "\n" in double
                    // quotes stays two characters.
                    if (e == '$' || e == '`' || e == '"' || e == '\\') {
                        word += e;
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
            if (!closed) {
                throw ShellSyntaxError("Unclosed quote: the \" at " + where(opening) + " is never closed.");
            }
            inWord = true;
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '\'') {
            // Reading starts after the two opening characters; the index of the $ goes along only
            // for the error message.
            i = readAnsiC(text, i + 2, i, word);
            inWord = true;
        } else if (c == '#' && !inWord) {
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (endsCommand(text, i)) {
            // The pending word is closed first, so "a|b" gives the word "a" and the rest "|b",
            // operator included.
            endWord();
            std::size_t begin = i;
            std::size_t end = text.size();
            while (end > begin && isBlank(text[end - 1])) {
                --end;
            }
            result.rest = std::string(text.substr(begin, end - begin));
            return result;
        } else {
            word += c;
            inWord = true;
            ++i;
        }
    }
    // The last word has no blank after it, so it is closed here.
    endWord();
    return result;
}

} // namespace vantiro
