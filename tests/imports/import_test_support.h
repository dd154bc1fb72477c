#pragma once

#include "test_paths.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vantiro::testing {

// A fresh directory under the system temp dir, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() / ("vantiro-import-" + std::to_string(device()) + "-" +
                                                           std::to_string(device()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes a file (creating its directories) and returns its full path.
    std::filesystem::path write(const std::string& relative, const std::string& content) const {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path m_path;
};

inline std::string testData(const std::string& relative) {
    return std::string(VANTIRO_TEST_DATA_DIR) + "/imports/" + relative;
}

} // namespace vantiro::testing
