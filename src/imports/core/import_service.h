#pragma once

#include "imports/core/import_converter.h"
#include "imports/core/import_parser.h"
#include "imports/core/import_result.h"

#include <memory>
#include <string>
#include <vector>

namespace vantiro {

class DatabaseManager;
class CollectionRepository;
class FolderRepository;
class RequestRepository;
class EnvironmentRepository;
class GlobalVariableRepository;
class ScriptRepository;
class CollectionVariableRepository;

/// Detects the source of a path, lets the first parser that accepts it read the path and the converter build new
/// entities of the workspace, without any storage: what importFromPath does, for callers that only read a
/// collection (a run of a collection file). Errors as importFromPath.
ImportResult convertImportPath(const std::vector<std::unique_ptr<ImportParser>>& parsers,
                               const ImportConverter& converter, const std::string& path,
                               const std::string& workspaceId);

/// Runs an import: detects the source of a path, lets the first parser that accepts it read the path,
/// lets the converter build new entities (nothing is written), and on confirmation writes a result into
/// the database as one transaction. Keeps no state between imports.
class ImportService final {
public:
    ImportService(std::vector<std::unique_ptr<ImportParser>> parsers, std::unique_ptr<ImportConverter> converter,
                  DatabaseManager& databaseManager, CollectionRepository& collectionRepository,
                  FolderRepository& folderRepository, RequestRepository& requestRepository,
                  EnvironmentRepository& environmentRepository, ScriptRepository& scriptRepository);
    ~ImportService();

    ImportService(const ImportService&) = delete;
    ImportService& operator=(const ImportService&) = delete;

    /// An undetectable path or a source without a parser gives a result with one error issue. A file
    /// that cannot be read, parser exceptions and entity validation errors propagate.
    ImportResult importFromPath(const std::string& path, const std::string& workspaceId) const;

    /// Writes the result: each collection with its folders, its own and its folders' scripts and its requests, then the environments merged
    /// into the workspace's own by exact name and their variables by exact key, values overwritten.
    /// All or nothing: when any write fails, the database is left exactly as it was and the error
    /// propagates.
    void persist(const ImportResult& result) const;

    const std::vector<std::unique_ptr<ImportParser>>& parsers() const { return m_parsers; }

    /// Where persist() writes the collections' variables; without one they are not stored.
    void setCollectionVariableRepository(CollectionVariableRepository* repository) {
        m_collectionVariableRepository = repository;
    }
    /// Where persist() writes imported global variables; a result with globals cannot be written without one.
    void setGlobalVariableRepository(GlobalVariableRepository* repository) { m_globalVariableRepository = repository; }

private:
    void persistCollection(const ImportedCollection& imported) const;
    void persistAuth(const ImportedCollection& imported) const;
    void persistEnvironments(const std::vector<ImportedEnvironment>& environments) const;

    const std::vector<std::unique_ptr<ImportParser>> m_parsers;
    const std::unique_ptr<ImportConverter> m_converter;
    DatabaseManager& m_databaseManager;
    CollectionRepository& m_collectionRepository;
    FolderRepository& m_folderRepository;
    RequestRepository& m_requestRepository;
    EnvironmentRepository& m_environmentRepository;
    ScriptRepository& m_scriptRepository;
    CollectionVariableRepository* m_collectionVariableRepository = nullptr;
    GlobalVariableRepository* m_globalVariableRepository = nullptr;
};

} // namespace vantiro
