#pragma once

// Shared by the fuzz targets: property failures abort (libFuzzer then keeps the input as a crash), and
// targets that need files write them into one scratch directory per process.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace vantiro::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "\nfuzz property broken: %s\n", what.c_str());
    std::abort();
}

inline void require(bool condition, const std::string& what) {
    if (!condition) {
        fail(what);
    }
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A directory of this process under the system temp dir, removed when the process ends normally.
class ScratchDir final {
public:
    static const std::filesystem::path& path() {
        static const ScratchDir dir;
        return dir.m_path;
    }

    static void writeFile(const std::filesystem::path& file, std::string_view content) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        require(static_cast<bool>(out), "cannot write " + file.string());
    }

    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    ScratchDir() : m_path(std::filesystem::temp_directory_path() / ("vantiro-fuzz-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }

    std::filesystem::path m_path;
};

} // namespace vantiro::fuzz
