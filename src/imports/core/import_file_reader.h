#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantiro {

/// Reads the files of an import as UTF-8 text, refusing what no real export can be: files larger than
/// kMaxFileBytes and bytes that are not UTF-8. Failures throw std::runtime_error with a plain message
/// that the caller places into its own exception or issue.
class ImportFileReader final {
public:
    // Real collections are a few megabytes; even a 10,000-request export stays far below this.
    static constexpr std::uintmax_t kMaxFileBytes = 100ULL * 1024 * 1024;

    static std::string readText(const std::filesystem::path& path);

    /// Reads the file in chunks with the same checks as readText, without holding it in memory: each
    /// chunk is handed to `consume` in order (chunks end on character boundaries). Used where only a
    /// few substrings of a file matter, so a large file costs no more than a small buffer.
    static void scanText(const std::filesystem::path& path, const std::function<void(std::string_view)>& consume);
    static bool isValidUtf8(std::string_view text);
};

} // namespace vantiro
