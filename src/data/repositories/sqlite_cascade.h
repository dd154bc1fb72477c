#pragma once

// Deletes that take everything belonging to a row with it; not part of the public API.
//
// The schema declares its references ON DELETE CASCADE, but the connection runs without foreign
// key enforcement (saves are INSERT OR REPLACE, which with enforcement would delete a replaced
// row's children), so the dependent rows are deleted here, explicitly. Without this, a deleted
// collection's requests, headers (tokens included) and versions would stay in the file forever.

#include <string>
#include <string_view>

namespace vantiro {

class DatabaseManager;

namespace sqlite_cascade {

// Each `condition` is fixed SQL text with exactly one "?" (never outside input), e.g. "id = ?";
// `parameter` is bound to it. None of these opens a transaction: callers group them into one.

// The requests matching `condition` on http_requests, with their headers, versions, scripts and logs.
void deleteRequestsWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter);

// The folders matching `condition` on folders, with their headers, scripts and OAuth 2.0 tokens (not the folders
// below them nor their requests: callers name the whole subtree and delete its requests first).
void deleteFoldersWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter);

// The collections matching `condition` on collections, with their headers, variables, scripts, folders and
// requests (and everything of those).
void deleteCollectionsWhere(DatabaseManager& db, std::string_view condition, const std::string& parameter);

// A workspace's environments and variables, with every value of them, and its global variables.
void deleteEnvironmentsOfWorkspace(DatabaseManager& db, const std::string& workspaceId);

// One environment with its value of every variable.
void deleteEnvironment(DatabaseManager& db, const std::string& environmentId);

// One variable with its value in every environment.
void deleteVariable(DatabaseManager& db, const std::string& variableId);

// Runs `sql` (fixed text), binding `parameter` to every one of its "?".
void run(DatabaseManager& db, const std::string& sql, const std::string& parameter);

} // namespace sqlite_cascade
} // namespace vantiro
