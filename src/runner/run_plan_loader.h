#pragma once

#include "runner/run_plan.h"

#include <string>

namespace vantiro {

class DatabaseManager;
struct ImportedCollection;

// Builds a run's plan from a collection: one read in memory from a file (the import parsers' converted records,
// nothing written) or one stored in the database. Both give the same order and the same scripts and authentication
// as a send from the app.
class RunPlanLoader final {
public:
    static RunPlan fromImport(const ImportedCollection& collection);
    // Throws std::invalid_argument "Collection not found: <id>" when there is no such collection.
    static RunPlan fromDatabase(DatabaseManager& database, const std::string& collectionId);
};

} // namespace vantiro
