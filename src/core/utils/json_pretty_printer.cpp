/*
 * Checks JSON text and lays it out with indentation in a single pass driven by a small state
 * machine. One template scanner holds all the grammar rules and hands its output to one of three
 * interchangeable targets: a counter, a buffer of fixed size, or a chunked stream. Helpers for
 * strings and numbers return the position behind the token or npos, and the scanner then copies
 * the token's bytes unchanged. Formatting to a string scans the same input twice, first to count
 * and then to fill, so both passes must emit exactly the same bytes.
 */
#include "core/utils/json_pretty_printer.h"

#include "core/utils/utf8_text.h"

#include <array>
#include <cstring>
#include <vector>

namespace vantiro {

namespace {

enum CharClass : unsigned char { kPlain = 0, kQuote, kBackslash, kControl, kHigh };

// Built at compile time so that the string scan needs one table lookup per byte instead of several
// comparisons.
constexpr std::array<unsigned char, 256> makeStringClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        if (c < 0x20) {
            classes[c] = kControl;
        } else if (c == '"') {
            classes[c] = kQuote;
        } else if (c == '\\') {
            classes[c] = kBackslash;
        } else if (c >= 0x80) {
            // Bytes from 0x80 up are only valid as part of a multi-byte UTF-8 sequence, so they
            // must leave the fast path.
            classes[c] = kHigh;
        } else {
            classes[c] = kPlain;
        }
    }
    return classes;
}

constexpr auto kStringClasses = makeStringClasses();

constexpr char kSpaces[] =
    "                                                                                                    "
    "                                                                                                    ";
// Minus 1 leaves out the terminating null, which must not end up in the output.
constexpr size_t kSpaceRun = sizeof(kSpaces) - 1;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Output that only counts, to validate and size the result before anything is allocated.
class CountingOut {
public:
    // The limit is inclusive: a result of exactly this many bytes still fits.
    explicit CountingOut(size_t limit) : m_limit(limit) {}
    void put(const char*, size_t n) { m_size += n; }
    void put(char) { ++m_size; }
    // Lines are where output grows without bound on deep nesting, so the limit is checked here.
    bool newline(size_t depth) {
        // One line break plus two spaces per level, so depth 3 adds 7 bytes. This must match what
        // the other outputs write for a new line.
        m_size += 1 + 2 * depth;
        return m_size <= m_limit;
    }
    // Needed once more at the end, because a closing bracket or a lone top-level value adds bytes
    // with no line break after them.
    bool withinLimit() const { return m_size <= m_limit; }
    size_t size() const { return m_size; }

private:
    size_t m_limit;
    size_t m_size = 0;
};

// Output into a buffer that is already exactly as large as the result.
class BufferOut {
public:
    // Writes go unchecked, so the buffer must have the size that CountingOut found for the same
    // input.
    explicit BufferOut(char* data) : m_cursor(data) {}
    void put(const char* p, size_t n) {
        std::memcpy(m_cursor, p, n);
        m_cursor += n;
    }
    void put(char c) { *m_cursor++ = c; }
    bool newline(size_t depth) {
        *m_cursor++ = '\n';
        std::memset(m_cursor, ' ', 2 * depth);
        m_cursor += 2 * depth;
        return true;
    }
    bool withinLimit() const { return true; }

private:
    char* m_cursor;
};

// Output handed on in chunks.
class ChunkOut {
public:
    // Keeps only a reference to the sink, which therefore has to outlive this object.
    explicit ChunkOut(const std::function<void(std::string_view)>& sink) : m_sink(sink) { m_buffer.reserve(kChunk); }
    ~ChunkOut() = default;
    ChunkOut(const ChunkOut&) = delete;
    ChunkOut& operator=(const ChunkOut&) = delete;

    void put(const char* p, size_t n) {
        // Flushing first keeps the order of the output. A piece of at least a whole chunk then
        // goes to the sink directly, without a copy through the buffer.
        if (m_buffer.size() + n > kChunk) {
            flush();
            if (n >= kChunk) {
                m_sink(std::string_view(p, n));
                return;
            }
        }
        m_buffer.append(p, n);
    }
    void put(char c) {
        if (m_buffer.size() + 1 > kChunk) {
            flush();
        }
        m_buffer.push_back(c);
    }
    bool newline(size_t depth) {
        put('\n');
        // An indent longer than kSpaces is put out in several pieces.
        size_t spaces = 2 * depth;
        while (spaces > 0) {
            const size_t n = spaces < kSpaceRun ? spaces : kSpaceRun;
            put(kSpaces, n);
            spaces -= n;
        }
        return true;
    }
    bool withinLimit() const { return true; }
    // The destructor does not do this, so the caller has to flush after the last put or the tail
    // is lost. The sink is not called for an empty buffer.
    void flush() {
        if (!m_buffer.empty()) {
            m_sink(m_buffer);
            m_buffer.clear();
        }
    }

private:
    static constexpr size_t kChunk = size_t{1} << 20;
    const std::function<void(std::string_view)>& m_sink;
    std::string m_buffer;
};

// Returns the position behind the closing quote of the string starting at pos, or npos.
size_t scanString(std::string_view in, size_t pos) {
    const size_t n = in.size();
    const auto* data = reinterpret_cast<const unsigned char*>(in.data());
    // Starts behind the opening quote, which the caller has already seen at pos.
    size_t i = pos + 1;
    while (true) {
        while (i < n && kStringClasses[data[i]] == kPlain) {
            ++i;
        }
        if (i >= n) {
            return std::string_view::npos;
        }
        switch (kStringClasses[data[i]]) {
        case kQuote:
            return i + 1;
        case kBackslash: {
            if (i + 1 >= n) {
                return std::string_view::npos;
            }
            const char e = in[i + 1];
            if (e == 'u') {
                // With the backslash at i, the four hex digits sit at i + 2 to i + 5, so i + 5
                // must still be inside the input. Only the digits are checked, not the code unit
                // they form.
                if (i + 5 >= n || !isHex(in[i + 2]) || !isHex(in[i + 3]) || !isHex(in[i + 4]) || !isHex(in[i + 5])) {
                    return std::string_view::npos;
                }
                i += 6;
            } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                       e == 't') {
                i += 2;
            } else {
                return std::string_view::npos;
            }
            break;
        }
        case kHigh: {
            // A length of 0 marks a malformed sequence; otherwise the whole character is skipped
            // at once.
            const size_t len = Utf8Text::validSequenceLength(in, i);
            if (len == 0) {
                return std::string_view::npos;
            }
            i += len;
            break;
        }
        // Only control characters get here, since the loop above consumes plain bytes. JSON
        // requires them to be escaped inside strings.
        default:
            return std::string_view::npos;
        }
    }
}

// Returns i unchanged when there is no digit, which is how scanNumber notices an empty fraction or
// exponent.
size_t scanDigits(std::string_view in, size_t i) {
    while (i < in.size() && isDigit(in[i])) {
        ++i;
    }
    return i;
}

// Returns the position behind the number starting at pos, or npos.
size_t scanNumber(std::string_view in, size_t pos) {
    const size_t n = in.size();
    size_t i = pos;
    if (in[i] == '-') {
        ++i;
    }
    if (i >= n || !isDigit(in[i])) {
        return std::string_view::npos;
    }
    // A leading zero ends the integer part. For 012 the number ends behind the 0, and the scanner
    // then rejects the 1 as unexpected text after a value.
    i = in[i] == '0' ? i + 1 : scanDigits(in, i);
    if (i < n && in[i] == '.') {
        const size_t end = scanDigits(in, i + 1);
        if (end == i + 1) {
            return std::string_view::npos;
        }
        i = end;
    }
    if (i < n && (in[i] == 'e' || in[i] == 'E')) {
        ++i;
        if (i < n && (in[i] == '+' || in[i] == '-')) {
            ++i;
        }
        const size_t end = scanDigits(in, i);
        if (end == i) {
            return std::string_view::npos;
        }
        i = end;
    }
    return i;
}

size_t skipWhitespace(std::string_view in, size_t i) {
    while (i < in.size()) {
        const char c = in[i];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            break;
        }
        ++i;
    }
    return i;
}

// The one scanner behind validation, measuring and writing. Containers open on a stack of their
// own kinds instead of recursing, so nesting depth costs one byte of heap per level.
template <class Out>
JsonPrettyPrinter::Outcome run(std::string_view in, Out& out) {
    using Outcome = JsonPrettyPrinter::Outcome;
    const size_t n = in.size();
    // Holds the opening bracket of each container still open; its size is the current indentation
    // depth.
    std::vector<char> stack;
    size_t pos = 0;
    // A UTF-8 byte order mark is accepted but not copied to the output.
    if (in.starts_with("\xEF\xBB\xBF")) {
        pos = 3;
    }
    enum class Next { value, key, afterValue };
    Next next = Next::value;
    pos = skipWhitespace(in, pos);
    while (true) {
        switch (next) {
        case Next::key: {
            pos = skipWhitespace(in, pos);
            // A key is mandatory here, so the trailing comma in {"a":1,} fails on the closing
            // brace.
            if (pos >= n || in[pos] != '"') {
                return Outcome::invalid;
            }
            const size_t end = scanString(in, pos);
            if (end == std::string_view::npos) {
                return Outcome::invalid;
            }
            out.put(in.data() + pos, end - pos);
            pos = skipWhitespace(in, end);
            if (pos >= n || in[pos] != ':') {
                return Outcome::invalid;
            }
            out.put(": ", 2);
            pos = skipWhitespace(in, pos + 1);
            next = Next::value;
            break;
        }
        case Next::value: {
            // Every path into this state has already skipped white space, so pos is at the value
            // itself or at the end of the input.
            if (pos >= n) {
                return Outcome::invalid;
            }
            const char c = in[pos];
            if (c == '{' || c == '[') {
                const char close = c == '{' ? '}' : ']';
                const size_t inner = skipWhitespace(in, pos + 1);
                // Empty containers stay on one line and never reach the stack. Since they are
                // handled here, a closing bracket where a value is expected, as in [1,], is always
                // an error.
                if (inner < n && in[inner] == close) {
                    const char empty[2] = {c, close};
                    out.put(empty, 2);
                    pos = inner + 1;
                    next = Next::afterValue;
                    break;
                }
                out.put(c);
                // Pushed before the line break so that the first member is indented one level
                // deeper than its container.
                stack.push_back(c);
                if (!out.newline(stack.size())) {
                    return Outcome::tooLarge;
                }
                pos = inner;
                next = c == '{' ? Next::key : Next::value;
                break;
            }
            size_t end = std::string_view::npos;
            if (c == '"') {
                end = scanString(in, pos);
            } else if (c == '-' || isDigit(c)) {
                end = scanNumber(in, pos);
            } else if (in.substr(pos, 4) == "true" || in.substr(pos, 4) == "null") {
                // What follows the literal is not checked here; truex fails in the next state,
                // which finds the x.
                end = pos + 4;
            } else if (in.substr(pos, 5) == "false") {
                end = pos + 5;
            }
            if (end == std::string_view::npos) {
                return Outcome::invalid;
            }
            out.put(in.data() + pos, end - pos);
            pos = end;
            next = Next::afterValue;
            break;
        }
        case Next::afterValue: {
            pos = skipWhitespace(in, pos);
            if (stack.empty()) {
                // With no container open the top-level value is complete, and anything left but
                // white space makes the text invalid.
                if (pos != n) {
                    return Outcome::invalid;
                }
                return out.withinLimit() ? Outcome::formatted : Outcome::tooLarge;
            }
            if (pos >= n) {
                return Outcome::invalid;
            }
            const char c = in[pos];
            if (c == ',') {
                out.put(',');
                if (!out.newline(stack.size())) {
                    return Outcome::tooLarge;
                }
                pos = skipWhitespace(in, pos + 1);
                next = stack.back() == '{' ? Next::key : Next::value;
                break;
            }
            if ((c == '}' && stack.back() == '{') || (c == ']' && stack.back() == '[')) {
                // Popped before the line break so that the closing bracket lines up with the line
                // that opened the container.
                stack.pop_back();
                if (!out.newline(stack.size())) {
                    return Outcome::tooLarge;
                }
                out.put(c);
                // The state stays afterValue, because the closed container is itself a finished
                // value of its parent.
                ++pos;
                break;
            }
            return Outcome::invalid;
        }
        }
    }
}

} // namespace

bool JsonPrettyPrinter::isValid(std::string_view json) {
    // The largest size_t as limit, so size plays no part and only the syntax decides.
    CountingOut counter(static_cast<size_t>(-1));
    return run(json, counter) == Outcome::formatted;
}

JsonPrettyPrinter::Outcome JsonPrettyPrinter::measure(std::string_view json, size_t maxOutput, size_t& formattedSize) {
    CountingOut counter(maxOutput);
    const Outcome outcome = run(json, counter);
    // Set for every outcome, but it is the full size only for formatted; otherwise it counts what
    // was put out before the scan stopped.
    formattedSize = counter.size();
    return outcome;
}

std::optional<std::string> JsonPrettyPrinter::format(std::string_view json, size_t maxOutput) {
    size_t size = 0;
    // For {"a":[1,2]} this pass counts 29 bytes: six lines of 1, 8, 6, 5, 3 and 1 characters plus
    // five line breaks.
    if (measure(json, maxOutput, size) != Outcome::formatted) {
        return std::nullopt;
    }
    std::string result(size, '\0');
    BufferOut out(result.data());
    // The outcome can be ignored, since the same input has just passed the same scanner and
    // BufferOut never reports a limit.
    run(json, out);
    return result;
}

bool JsonPrettyPrinter::write(std::string_view json, const std::function<void(std::string_view)>& sink) {
    ChunkOut out(sink);
    const bool ok = run(json, out) == Outcome::formatted;
    // Runs on failure too, so the sink also receives what was buffered before the error.
    out.flush();
    return ok;
}

} // namespace vantiro
