#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantiro {

/// Reads the files of an import as UTF-8 text, refusing what no real export can be: files larger than
/// kMaxFileBytes, bytes that are not UTF-8 and NUL characters. Failures throw std::runtime_error with a plain message
/// that the caller places into its own exception or issue.
class ImportFileReader final {
public:
    // Real collections are a few megabytes; even a 10,000-request export stays far below this.
    static constexpr std::uintmax_t kMaxFileBytes = 100ULL * 1024 * 1024;

    static std::string readText(const std::filesystem::path& path);

    /// readText with a lower size limit for a kind of file whose parser needs far more memory than the
    /// file's size; `kind` names that kind in the message ("YAML files").
    static std::string readText(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string_view kind);

    /// The message for a file of `size` bytes over `maxBytes` (a whole number of MiB).
    static std::string tooLargeMessage(std::uintmax_t size, std::uintmax_t maxBytes, std::string_view kind = {});

    /// Reads the file in chunks with the same checks as readText, without holding it in memory: each
    /// chunk is handed to `consume` in order (chunks end on character boundaries). Used where only a
    /// few substrings of a file matter, so a large file costs no more than a small buffer.
    static void scanText(const std::filesystem::path& path, const std::function<void(std::string_view)>& consume);
    static bool isValidUtf8(std::string_view text);

    /// The 1-based line of the first NUL character in the text, or 0 when it holds none. No text format
    /// of an import carries one, and one would cut every C string the text reaches.
    static std::size_t nulCharacterLine(std::string_view text);
};

} // namespace vantiro
