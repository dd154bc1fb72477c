#pragma once

#include <memory>
#include <string>

namespace vantiro {
class DatabaseManager;
}

namespace vantiro::cli {

// The database the commands share with the desktop app: the file given with --db, or the app's own one (in Qt's
// application-data location for organisation and application "Vantiro"). Nothing is opened or created yet.
std::unique_ptr<DatabaseManager> openDatabaseManager(const std::string& databaseFile);

} // namespace vantiro::cli
