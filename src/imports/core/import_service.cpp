/*
 * Runs an import in two separate steps. The first detects the source format of a path, lets the
 * first matching parser read it, cleans the parsed texts and has the converter build the new
 * entities; it stores nothing itself. The second, persist, writes such a result inside one
 * database transaction: collections first, then environments, then globals. Imported environments
 * and variables are merged into records the workspace already holds, so their identifiers are
 * remapped before the values are written. An unknown path or format comes back as an error issue
 * in the result, while unreadable input surfaces as an exception.
 */
#include "imports/core/import_service.h"

#include "core/utils/utf8_text.h"
#include "data/database/database_manager.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/collection_repository.h"
#include "domain/repositories/collection_variable_repository.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/folder_repository.h"
#include "domain/repositories/global_variable_repository.h"
#include "domain/repositories/request_repository.h"
#include "domain/repositories/script_repository.h"
#include "imports/core/import_file_reader.h"
#include "imports/core/import_parse_exception.h"
#include "imports/core/nul_character_filter.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

namespace vantiro {

namespace fs = std::filesystem;

namespace {

// Reports the failure as data: the result holds no entities and one error issue, so hasErrors() is
// true and the caller needs no exception handling for it.
ImportResult failedResult(std::string message) {
    ImportResult result;
    result.issues.push_back(ImportIssue::error(std::move(message)));
    return result;
}

// Picks the source from the file names directly inside a directory, without descending into
// subfolders, or from the markers found in a single file.
std::optional<ImportSource> detectSource(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error); // follows symbolic links
    if (fs::is_directory(status)) {
        std::vector<std::string> names;
        // This form of the iterator takes no error code, so a directory that cannot be opened
        // raises a filesystem_error, which passes through to the caller.
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        return detectImportSourceFromDirectoryFilenames(names);
    }
    if (fs::is_regular_file(status)) {
        // The whole file is read and checked, but in chunks: only the markers matter here, and the
        // parser reads the file again by itself. The markers found make a text that detects alike.
        constexpr std::string_view kMarkers[] = {kPostmanV20Marker, kPostmanV21Marker, kValuesMarker, kInfoMarker};
        bool found[std::size(kMarkers)] = {};
        std::string window;
        try {
            ImportFileReader::scanText(path, [&](std::string_view piece) {
                window.append(piece);
                for (std::size_t i = 0; i < std::size(kMarkers); ++i) {
                    // A hit is remembered, because the text that held it is trimmed from the
                    // window before the next piece arrives.
                    found[i] = found[i] || window.find(kMarkers[i]) != std::string::npos;
                }
                // Keep enough of the end for a marker that the next chunk completes.
                window.erase(0, window.size() > 16 ? window.size() - 16 : 0);
            });
        } catch (const std::runtime_error& e) {
            // The reader throws a plain runtime_error that does not name the file; this adds the
            // path and gives callers the same exception type that a parser raises.
            throw ImportParseException(e.what(), path);
        }
        std::string markers;
        for (std::size_t i = 0; i < std::size(kMarkers); ++i) {
            if (found[i]) {
                // The space keeps neighbouring markers from running together in the text that is
                // examined next.
                markers.append(kMarkers[i]).append(" ");
            }
        }
        return detectImportSourceFromFileContent(markers);
    }
    return std::nullopt; // missing, or a device, socket or pipe
}

} // namespace

// Repositories for collection variables and for globals are not among the arguments. Their
// pointers may be null, and the persist methods test them before use.
ImportService::ImportService(std::vector<std::unique_ptr<ImportParser>> parsers,
                             std::unique_ptr<ImportConverter> converter, DatabaseManager& databaseManager,
                             CollectionRepository& collectionRepository, FolderRepository& folderRepository,
                             RequestRepository& requestRepository, EnvironmentRepository& environmentRepository,
                             ScriptRepository& scriptRepository)
    : m_parsers(std::move(parsers)),
      m_converter(std::move(converter)),
      m_databaseManager(databaseManager),
      m_collectionRepository(collectionRepository),
      m_folderRepository(folderRepository),
      m_requestRepository(requestRepository),
      m_environmentRepository(environmentRepository),
      m_scriptRepository(scriptRepository) {}

ImportService::~ImportService() = default;

ImportResult ImportService::importFromPath(const std::string& path, const std::string& workspaceId) const {
    return convertImportPath(m_parsers, *m_converter, path, workspaceId);
}

// Works without a database, from just the parsers and a converter. The order of the parsers
// matters: the first one that accepts the source is used and later ones are not asked. Exceptions
// from detection, parsing and conversion are not caught here.
ImportResult convertImportPath(const std::vector<std::unique_ptr<ImportParser>>& parsers,
                               const ImportConverter& converter, const std::string& path,
                               const std::string& workspaceId) {
    std::error_code error;
    // Only a path known to be missing is reported as not found. If the query itself fails, for
    // instance for lack of permission, the code goes on to detection, which then reports an
    // undetectable format.
    if (!fs::exists(path, error) && !error) {
        return failedResult("File not found: " + Utf8Text::sanitize(path));
    }
    const std::optional<ImportSource> source = detectSource(path);
    if (!source) {
        // The path may come from a command line in any encoding; messages are UTF-8.
        return failedResult("Unable to detect import format from path: " + Utf8Text::sanitize(path));
    }
    for (const std::unique_ptr<ImportParser>& parser : parsers) {
        if (parser->canParse(*source)) {
            ParsedData parsed = parser->parse(path);
            // Messages quote the readers' errors, which may cut a character of the input in half.
            for (ImportIssue& issue : parsed.issues) {
                issue.message = Utf8Text::sanitize(std::move(issue.message));
            }
            // Has to run before the conversion, since the converter builds the entities from these
            // parsed texts.
            NulCharacterFilter::apply(parsed);
            return converter.convert(parsed, workspaceId);
        }
    }
    return failedResult("No parser registered for source: " + toString(*source));
}

void ImportService::persist(const ImportResult& result) const {
    // One transaction for the whole import: a failure part-way must not leave half an import behind,
    // and confirming again after a failure must not store rows twice.
    m_databaseManager.transaction([&] {
        for (const ImportedCollection& imported : result.collections) {
            persistCollection(imported);
        }
        if (!result.environments.empty()) {
            persistEnvironments(result.environments);
        }
        if (!result.globals.empty()) {
            // Globals without a repository stop the import instead of being dropped. The exception
            // is thrown inside the transaction callback, after the collections and environments
            // were written in it.
            if (m_globalVariableRepository == nullptr) {
                throw std::logic_error("Global variables cannot be stored by this import");
            }
            for (const GlobalVariable& global : result.globals) {
                m_globalVariableRepository->setValue(global.workspaceId, global.key, global.value, global.isSecret);
            }
        }
    });
}

// Writes parents before the records that refer to them: the collection, its folders, then requests
// with their versions, scripts and headers. A collection whose id is already stored is left as it
// is, and the imported content is added to it.
void ImportService::persistCollection(const ImportedCollection& imported) const {
    if (!m_collectionRepository.getById(imported.collection.id)) {
        m_collectionRepository.save(imported.collection);
    }
    for (const Folder& folder : imported.folders) {
        m_folderRepository.save(folder);
    }
    // Needs the collection and folder rows to exist, because it loads their stored settings and
    // changes only the authentication in them.
    persistAuth(imported);
    for (const Script& script : imported.scripts) {
        m_scriptRepository.save(script);
    }
    // An empty list makes no call, so an import without variables does not replace those the
    // collection already has.
    if (m_collectionVariableRepository != nullptr && !imported.variables.empty()) {
        m_collectionVariableRepository->replaceAll(imported.collection.id, imported.variables);
    }
    for (const ImportedRequest& request : imported.requests) {
        m_requestRepository.save(request.request);
        m_requestRepository.saveVersion(request.version);
        for (const Script& script : request.scripts) {
            m_scriptRepository.save(script);
        }
        for (const Header& header : request.headers) {
            m_requestRepository.saveRequestHeader(request.request.id, header);
        }
    }
}

void ImportService::persistAuth(const ImportedCollection& imported) const {
    // Only settings that differ from what an unset column reads as are written.
    SqliteAuthSettingsRepository settings(m_databaseManager);
    // The mode none is the default for a collection, while for a folder it is inherit. A folder
    // set explicitly to none is therefore written, as it must not take over its parent's
    // authentication.
    if (imported.auth.mode != AuthMode::none) {
        if (auto stored = settings.collectionSettings(imported.collection.id)) {
            stored->auth = imported.auth;
            settings.saveCollectionSettings(*stored);
        }
    }
    // Both lists are matched by position, and the shorter one ends the loop: with three folders
    // and one setting, only the first folder is looked at.
    for (std::size_t i = 0; i < imported.folders.size() && i < imported.folderAuth.size(); ++i) {
        if (imported.folderAuth[i].mode != AuthMode::inherit) {
            if (auto stored = settings.folderSettings(imported.folders[i].id)) {
                stored->auth = imported.folderAuth[i];
                settings.saveFolderSettings(*stored);
            }
        }
    }
}

// Merges in three passes: environments by name, variables by key, then the values that join them.
// The list must not be empty, and its first entry supplies the workspace for all lookups.
void ImportService::persistEnvironments(const std::vector<ImportedEnvironment>& environments) const {
    const std::string& workspaceId = environments.front().environment.workspaceId;
    // Read once before anything is inserted, so matches are made against what the workspace held
    // before this call and not against rows added by it.
    const std::vector<Environment> existingEnvironments = m_environmentRepository.getByWorkspaceId(workspaceId);
    const std::vector<EnvironmentVariable> existingVariables =
        m_environmentRepository.getVariablesByWorkspaceId(workspaceId);

    // Imported id -> id of the existing record that absorbs it (same name, or same key).
    std::unordered_map<std::string, std::string> environmentIds;
    for (const ImportedEnvironment& imported : environments) {
        const auto existing = std::find_if(existingEnvironments.begin(), existingEnvironments.end(),
                                           [&](const Environment& e) { return e.name == imported.environment.name; });
        if (existing != existingEnvironments.end()) {
            // A matching environment keeps its stored record unchanged; only its id is noted, so
            // that the imported values can be attached to it.
            environmentIds[imported.environment.id] = existing->id;
        } else {
            m_environmentRepository.insertEnvironment(imported.environment);
        }
    }

    std::unordered_map<std::string, std::string> existingVariableIdByKey;
    // Walks backwards so that the earliest entry is written last and stays. If v1 and v2 share a
    // key, v2 is stored first and then overwritten by v1.
    for (auto it = existingVariables.rbegin(); it != existingVariables.rend(); ++it) {
        existingVariableIdByKey[it->key] = it->id; // the first variable of a key wins
    }
    std::unordered_map<std::string, std::string> variableIds;
    std::unordered_set<std::string> handled;
    for (const ImportedEnvironment& imported : environments) {
        for (const EnvironmentVariable& variable : imported.variables) {
            // Environments can share a variable, which then appears under the same id in several
            // lists. Only its first appearance is handled; otherwise it would be inserted again
            // for each environment.
            if (!handled.insert(variable.id).second) {
                continue;
            }
            const auto existing = existingVariableIdByKey.find(variable.key);
            if (existing != existingVariableIdByKey.end()) {
                variableIds[variable.id] = existing->second;
            } else {
                m_environmentRepository.insertVariable(variable);
            }
        }
    }

    for (const ImportedEnvironment& imported : environments) {
        // Copied on purpose, since the ids are rewritten while the import result stays const. If
        // environment e9 was absorbed by e1 and variable v7 by v2, the value for v7 in e9 is
        // stored for v2 in e1. Ids missing from the maps belong to records inserted above and stay
        // as they are.
        for (EnvironmentVariableValue value : imported.values) {
            if (const auto it = variableIds.find(value.variableId); it != variableIds.end()) {
                value.variableId = it->second;
            }
            if (const auto it = environmentIds.find(value.environmentId); it != environmentIds.end()) {
                value.environmentId = it->second;
            }
            // An absorbed pair may already have a stored value, so a plain insert would not be
            // enough here.
            m_environmentRepository.upsertVariableValue(value);
        }
    }
}

} // namespace vantiro
