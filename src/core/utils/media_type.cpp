/*
 * Maps a file name to a media type through a fixed table of lower-case extensions. The lookup cuts
 * the name to its last path part, takes what follows the last dot, folds its case and scans the
 * table from the top. No state is kept, and a name that matches no entry ends in the generic byte
 * type, so the caller gets a usable value for any input.
 */
#include "core/utils/media_type.h"

#include "core/utils/ascii_text.h"

#include <array>
#include <utility>

namespace vantiro {

namespace {

// The types API uploads carry most often; anything else goes as bytes.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kByExtension{{
    {"avif", "image/avif"},       {"bmp", "image/bmp"},
    {"css", "text/css"},          {"csv", "text/csv"},
    {"doc", "application/msword"}, {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"gif", "image/gif"},         {"gz", "application/gzip"},
    {"htm", "text/html"},         {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"}, {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},        {"js", "text/javascript"},
    {"json", "application/json"}, {"md", "text/markdown"},
    {"mp3", "audio/mpeg"},        {"mp4", "video/mp4"},
    {"ogg", "audio/ogg"},         {"pdf", "application/pdf"},
    {"png", "image/png"},         {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"}, {"tif", "image/tiff"},
    {"tiff", "image/tiff"},       {"txt", "text/plain"},
    {"wav", "audio/wav"},         {"webm", "video/webm"},
    {"webp", "image/webp"},       {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},   {"yaml", "application/yaml"},
    {"yml", "application/yaml"},  {"zip", "application/zip"},
    {"7z", "application/x-7z-compressed"}, {"wasm", "application/wasm"},
    {"ndjson", "application/x-ndjson"},
}};

} // namespace

std::string guessMediaType(std::string_view fileName) {
    const size_t slash = fileName.find_last_of("/\\");
    // Directories go first, so that a dot in a folder name cannot pass for an extension:
    // "v1.2/readme" would otherwise be looked up as "2/readme".
    if (slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    const size_t dot = fileName.rfind('.');
    // A leading dot marks a hidden file, not an extension, so ".png" gets the generic type, while
    // "a.tar.gz" is looked up as "gz".
    if (dot != std::string_view::npos && dot > 0) {
        const std::string extension = asciiLower(fileName.substr(dot + 1));
        for (const auto& [known, type] : kByExtension) {
            if (extension == known) {
                return std::string(type);
            }
        }
    }
    return "application/octet-stream";
}

} // namespace vantiro
