#include "cli/database_location.h"

#include "data/database/database_manager.h"

#include <cstdlib>
#include <filesystem>

namespace vantiro::cli {
namespace {

namespace fs = std::filesystem;

// The directory whose parent holds the database file, exactly as the desktop app finds it, so both tools share
// one database file (…/Vantiro/vantiro.db).
fs::path defaultApplicationSupportDir() {
    const char* home = std::getenv("HOME");
    const fs::path homeDir = home != nullptr ? fs::path(home) : fs::current_path();
#ifdef __APPLE__
    return homeDir / "Library" / "Application Support" / "Vantiro" / "Vantiro";
#else
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const fs::path base =
        dataHome != nullptr && fs::path(dataHome).is_absolute() ? fs::path(dataHome) : homeDir / ".local" / "share";
    return base / "Vantiro" / "Vantiro";
#endif
}

} // namespace

std::unique_ptr<DatabaseManager> openDatabaseManager(const std::string& databaseFile) {
    if (databaseFile.empty()) {
        return std::make_unique<DatabaseManager>(defaultApplicationSupportDir());
    }
    return std::make_unique<DatabaseManager>(DatabaseManager::DatabaseFile{databaseFile});
}

} // namespace vantiro::cli
