#pragma once

#include "domain/entities/script.h"

namespace vantiro {

// Storage of imported scripts; nothing reads them back yet.
class ScriptRepository {
public:
    virtual ~ScriptRepository() = default;

    // Inserts, or replaces the stored script with the same id.
    virtual void save(const Script& script) = 0;

protected:
    ScriptRepository() = default;
    ScriptRepository(const ScriptRepository&) = default;
    ScriptRepository& operator=(const ScriptRepository&) = default;
};

} // namespace vantiro
