#include "imports/core/import_file_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vantiro {

std::string ImportFileReader::readText(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw std::runtime_error(error ? "Cannot read file: " + error.message() : "Not a regular file");
    }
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
    if (static_cast<std::uintmax_t>(size) > kMaxFileBytes) {
        throw std::runtime_error("File is too large to import (" + std::to_string(size) +
                                 " bytes; the limit is 100 MiB)");
    }
    stream.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !stream.read(text.data(), size)) {
        throw std::runtime_error(std::string("Cannot read file: ") + std::strerror(errno));
    }
    if (!isValidUtf8(text)) {
        throw std::runtime_error("File is not valid UTF-8 text");
    }
    // A byte order mark is an encoding detail, not content: without this, the first line of a .bru file
    // would never open a block.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    return text;
}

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
        const bool overlong = (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
                              (length == 4 && codePoint < 0x10000);
        if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace vantiro
