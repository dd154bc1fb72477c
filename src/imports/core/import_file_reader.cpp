/*
 * Loads files from disk as checked text, in two ways. readText returns the whole content in one
 * string, while scanText passes it on in pieces through one reused buffer. Both first make sure
 * that the path is a regular file, then open it in binary mode, enforce a size limit, validate the
 * UTF-8 and drop a leading byte order mark. The functions keep no state between calls, and a
 * refusal leaves them as a std::runtime_error whose text is ready to be shown.
 */
#include "imports/core/import_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vantiro {

std::string ImportFileReader::readText(const std::filesystem::path& path) {
    return readText(path, kMaxFileBytes, {});
}

// The limit is printed through an integer division, which is why it has to be a whole number of
// MiB. A limit of 10485760 bytes with the kind "YAML files" reads "the limit for YAML files is 10
// MiB"; without a kind the middle part falls away.
std::string ImportFileReader::tooLargeMessage(std::uintmax_t size, std::uintmax_t maxBytes, std::string_view kind) {
    std::string message = "File is too large to import (" + std::to_string(size) + " bytes; the limit ";
    if (!kind.empty()) {
        message.append("for ").append(kind).append(" ");
    }
    return message + "is " + std::to_string(maxBytes / (1024 * 1024)) + " MiB)";
}

std::string ImportFileReader::readText(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                       std::string_view kind) {
    std::error_code error;
    // The result is false both when the query fails and when the path is a directory or a device;
    // only the error code tells the two apart.
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error(error ? "Cannot read file: " + error.message() : "Not a regular file");
    }
    // Binary mode keeps line endings untranslated, so the size measured below equals the number of
    // bytes that read delivers.
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error(std::string("Cannot open file: ") + std::strerror(errno));
    }
    // The size is taken from the open stream, so a file that grows after a size check cannot slip past.
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0) {
        throw std::runtime_error("Cannot read file: size unknown");
    }
    if (static_cast<std::uintmax_t>(size) > maxBytes) {
        throw std::runtime_error(tooLargeMessage(static_cast<std::uintmax_t>(size), maxBytes, kind));
    }
    stream.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(size), '\0');
    // A read that delivers fewer bytes than asked for sets the fail bit, so a file that shrinks
    // after the measurement is refused. An empty file skips the read.
    if (size > 0 && !stream.read(text.data(), size)) {
        throw std::runtime_error(std::string("Cannot read file: ") + std::strerror(errno));
    }
    if (!isValidUtf8(text)) {
        throw std::runtime_error("File is not valid UTF-8 text");
    }
    // A zero byte is valid UTF-8, so the check above lets it through and it needs a test of its
    // own.
    if (const std::size_t line = nulCharacterLine(text); line > 0) {
        throw std::runtime_error("File contains a NUL character (line " + std::to_string(line) + ")");
    }
    // A byte order mark is an encoding detail, not content: without this, the first line of a .bru file
    // would never open a block.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    return text;
}

// The view given to consume points into a buffer that the next round overwrites, so the callback
// must copy what it wants to keep. Pieces already handed over are not taken back when a later
// chunk fails, and a piece may be empty, as for an empty file.
void ImportFileReader::scanText(const std::filesystem::path& path,
                                const std::function<void(std::string_view)>& consume) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error(error ? "Cannot read file: " + error.message() : "Not a regular file");
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw std::runtime_error(std::string("Cannot open file: ") + std::strerror(errno));
    }
    constexpr std::size_t kChunk = 1 << 20;
    std::string buffer;
    std::uintmax_t total = 0;
    std::size_t carried = 0; // bytes of a character cut by the previous chunk's end
    bool first = true;
    while (true) {
        // Resizing keeps the carried bytes at the front, and the new chunk is read in right behind
        // them.
        buffer.resize(carried + kChunk);
        stream.read(buffer.data() + carried, static_cast<std::streamsize>(kChunk));
        const auto got = static_cast<std::size_t>(stream.gcount());
        if (got == 0 && stream.bad()) {
            throw std::runtime_error(std::string("Cannot read file: ") + std::strerror(errno));
        }
        total += got;
        if (total > kMaxFileBytes) {
            throw std::runtime_error("File is too large to import (more than 100 MiB)");
        }
        std::size_t size = carried + got;
        // A short read marks the end. A file of exactly 1 MiB therefore takes a second round that
        // reads nothing and only hands over the carried bytes.
        const bool last = got < kChunk;
        // Keep an unfinished multi-byte character back for the next chunk.
        std::size_t end = size;
        if (!last) {
            // Steps back over continuation bytes to the lead byte. If the chunk ends in E2 82,
            // start stops behind E2 and end becomes size - 2, so both bytes wait for the next
            // round. A complete character at the end is held back too, which only delays it. The
            // last chunk holds nothing back, so a character cut off by the end of the file fails
            // the validation.
            std::size_t start = size;
            while (start > 0 && size - start < 4 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80) {
                --start;
            }
            if (start > 0 && static_cast<unsigned char>(buffer[start - 1]) >= 0xC0) {
                end = start - 1;
            }
        }
        std::string_view piece(buffer.data(), end);
        if (!isValidUtf8(piece)) {
            throw std::runtime_error("File is not valid UTF-8 text");
        }
        if (first && piece.substr(0, 3) == "\xEF\xBB\xBF") {
            piece.remove_prefix(3);
        }
        first = false;
        consume(piece);
        carried = size - end;
        if (last) {
            return;
        }
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(end), buffer.begin() + static_cast<std::ptrdiff_t>(size),
                  buffer.begin());
    }
}

// Decodes each character to its code point, because the bit patterns alone do not rule out every
// invalid form. E2 82 AC starts with 2 from the lead byte and grows to 0x82 and then to 0x20AC.
bool ImportFileReader::isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned int codePoint = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Refuses characters written with more bytes than they need, such as C0 80 for zero, as
        // well as surrogates and values above the Unicode range.
        const bool overlong = (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
                              (length == 4 && codePoint < 0x10000);
        if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t ImportFileReader::nulCharacterLine(std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) {
        return 0;
    }
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
           1;
}

} // namespace vantiro
