#pragma once

// Shared by the storage suites: a private temporary directory per test and a fixture with an
// initialised database in it.

#include "data/database/database_manager.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace vantiro::testing_support {

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A test with its own freshly initialised database file.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<DatabaseManager>(supportDir());
        ::testing::internal::CaptureStderr(); // keep the migration lines out of the test log
        manager->initialize();
        ::testing::internal::GetCapturedStderr();
        // Durability is not under test here; skipping fsync keeps the suites fast.
        db().exec("PRAGMA synchronous = OFF");
    }

    std::filesystem::path supportDir() const { return dir.path() / "support" / "vantiro"; }
    SQLite::Database& db() { return manager->database(); }

    long long scalar(const std::string& sql, const std::string& parameter = {}) {
        SQLite::Statement query(db(), sql);
        if (query.getBindParameterCount() > 0) {
            query.bind(1, parameter);
        }
        query.executeStep();
        return query.getColumn(0).getInt64();
    }

    // Makes the next matching write fail inside SQLite, the way a full disk or a constraint
    // would, so a test can check what an operation leaves behind.
    void failWrites(const std::string& event, const std::string& table, const std::string& when) {
        db().exec("CREATE TRIGGER injected_failure BEFORE " + event + " ON " + table + " WHEN " + when +
                  " BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }

    TempDirectory dir;
    std::unique_ptr<DatabaseManager> manager;
};

} // namespace vantiro::testing_support
