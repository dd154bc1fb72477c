#pragma once

#include <string>

namespace vantiro {

// The schema version that adds the workspaces' global variables.
inline constexpr int kGlobalVariablesSchemaVersion = 9;
// The schema version that adds each workspace's network settings.
inline constexpr int kNetworkSettingsSchemaVersion = 10;
// The schema version that gives the history of sends its workspace, its runner mark and the full response size.
inline constexpr int kRequestHistorySchemaVersion = 11;
// The schema version that stores each request version's assertions.
inline constexpr int kAssertionsSchemaVersion = 12;

// The file name of the script that brings the schema to `version` ("001_initial.sql" for 1,
// "002_folders.sql" for 2), or an empty text when there is none.
std::string migrationScriptName(int version);

// The text of a built-in migration script; throws std::invalid_argument
// "Unknown migration file: <name>" for a name that is not one.
std::string builtInMigrationScript(const std::string& name);

} // namespace vantiro
