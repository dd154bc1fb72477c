#pragma once

#include <cstdint>
#include <filesystem>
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
    static bool isValidUtf8(std::string_view text);
};

} // namespace vantiro
