/*
 * Converts a Postman or Bruno source into records and, unless it is a dry run or the conversion
 * has errors, writes them to the database. runImport() drives it: openDatabaseManager() and
 * chooseWorkspace() settle the target, ImportService converts the path, toJson() or printPreview()
 * shows the result, and a transaction then stores it. The result is shown before the write, so a
 * failed write still leaves it on standard output. The exit status is 1 for an exception and 2 for
 * a source that converted with errors.
 */
#include "cli/cli_commands.h"
#include "cli/database_location.h"
#include "cli/json_output.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_global_variable_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_collection_variable_repository.h"
#include "data/repositories/sqlite_script_repository.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "domain/entities/workspace.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vantiro::cli {

namespace {

namespace fs = std::filesystem;

// Filled by CLI11 during parsing and read later in the callback. An empty workspaceId or
// databaseFile selects the default described in the option's help text.
struct ImportOptions {
    std::string path;
    bool dryRun = false;
    bool json = false;
    std::string workspaceId;
    std::string databaseFile;
};

// Creates the missing directories above the database file readable by their owner only: the file
// holds secrets, and a directory made with the process umask would show its name and size to others.
void createPrivateDirectories(const fs::path& directory) {
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks upward to the first existing directory or an empty path, collecting the deepest first:
    // with just /a present, /a/b/c gives /a/b/c and then /a/b. A bare file name such as x.db has
    // an empty parent, so nothing is collected. This overload of exists() reports failure through
    // error instead of throwing, and a failed check counts as missing.
    for (fs::path at = directory; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
        missing.push_back(at);
        // The root is its own parent, so without this stop the loop would not end if even the root
        // were reported as missing.
        if (at == at.parent_path()) {
            break;
        }
    }
    // Goes backwards so that parents are made before their children: /a/b first, then /a/b/c.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because the directory may have appeared since the check above.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::runtime_error("Cannot create the directory \"" + it->string() + "\": " + std::strerror(errno));
        }
        ::chmod(it->c_str(), 0700); // the umask may have taken bits the owner needs
    }
}

const char* severityName(ImportIssueSeverity severity) {
    return severity == ImportIssueSeverity::error ? "error" : "warning";
}

// Builds one object for --json. ordered_json keeps keys in insertion order, so the output reads
// collections, environments, globals, issues rather than alphabetically.
nlohmann::ordered_json toJson(const ImportResult& result) {
    nlohmann::ordered_json collections = nlohmann::ordered_json::array();
    for (const ImportedCollection& imported : result.collections) {
        // The scripts a folder or the collection owns, shown with their owner as a request's are.
        const auto ownedBy = [&imported](const std::optional<std::string>& folderId) {
            nlohmann::ordered_json scripts = nlohmann::ordered_json::array();
            for (const Script& script : imported.scripts) {
                // With a folder id this picks the scripts of that folder. With nullopt it picks
                // scripts that have no folder but do have a collectionId, so a script owned by
                // neither is left out instead of being shown as the collection's.
                if (script.folderId == folderId && (folderId || script.collectionId)) {
                    scripts.push_back(script.toJson());
                }
            }
            return scripts;
        };
        nlohmann::ordered_json folders = nlohmann::ordered_json::array();
        // folderAuth is matched to folders by index and may be shorter: with three folders and two
        // entries, the third folder is shown as inheriting. Hence the bounds check inside the
        // loop.
        for (std::size_t i = 0; i < imported.folders.size(); ++i) {
            nlohmann::ordered_json folder = imported.folders[i].toJson();
            // Each record shows its authentication (secrets included, as in the file) so an import can be
            // checked before it is written; a request's is part of its version.
            folder["auth"] = i < imported.folderAuth.size() ? imported.folderAuth[i].toJson()
                                                            : AuthSetting::inherit().toJson();
            folder["scripts"] = ownedBy(imported.folders[i].id);
            folders.push_back(std::move(folder));
        }
        nlohmann::ordered_json requests = nlohmann::ordered_json::array();
        for (const ImportedRequest& request : imported.requests) {
            nlohmann::ordered_json scripts = nlohmann::ordered_json::array();
            for (const Script& script : request.scripts) {
                scripts.push_back(script.toJson());
            }
            nlohmann::ordered_json headers = nlohmann::ordered_json::array();
            for (const Header& header : request.headers) {
                headers.push_back(header.toJson());
            }
            // nlohmann::json turns a brace list of pairs that start with a string into an object,
            // so this appends one object with four keys, not nested arrays.
            requests.push_back({{"request", request.request.toJson()},
                                {"version", request.version.toJson()},
                                {"scripts", std::move(scripts)},
                                {"headers", std::move(headers)}});
        }
        nlohmann::ordered_json collection = imported.collection.toJson();
        collection["auth"] = imported.auth.toJson();
        collection["scripts"] = ownedBy(std::nullopt);
        collections.push_back({{"collection", std::move(collection)},
                               {"folders", std::move(folders)},
                               {"requests", std::move(requests)}});
    }
    nlohmann::ordered_json environments = nlohmann::ordered_json::array();
    for (const ImportedEnvironment& imported : result.environments) {
        nlohmann::ordered_json variables = nlohmann::ordered_json::array();
        for (const EnvironmentVariable& variable : imported.variables) {
            variables.push_back(variable.toJson());
        }
        nlohmann::ordered_json values = nlohmann::ordered_json::array();
        for (const EnvironmentVariableValue& value : imported.values) {
            values.push_back(value.toJson());
        }
        environments.push_back({{"environment", imported.environment.toJson()},
                                {"variables", std::move(variables)},
                                {"values", std::move(values)}});
    }
    nlohmann::ordered_json globals = nlohmann::ordered_json::array();
    for (const GlobalVariable& global : result.globals) {
        // Values as in the file, like the environments' values.
        globals.push_back({{"key", global.key}, {"value", global.value}, {"isSecret", global.isSecret}});
    }
    nlohmann::ordered_json issues = nlohmann::ordered_json::array();
    for (const ImportIssue& issue : result.issues) {
        issues.push_back({{"severity", severityName(issue.severity)}, {"message", issue.message}});
    }
    return {{"collections", std::move(collections)},
            {"environments", std::move(environments)},
            {"globals", std::move(globals)},
            {"issues", std::move(issues)}};
}

// The same preview the import dialog shows: outcome, the counts under the dialog's conditions, then
// every error and every warning. Nothing is written yet, so a readable source is "Ready to import"; success is
// said only once the write has happened.
void printPreview(const ImportResult& result, std::ostream& out) {
    out << (result.hasErrors() ? "Import failed" : "Ready to import") << '\n';
    std::size_t requests = 0;
    std::size_t folders = 0;
    for (const ImportedCollection& collection : result.collections) {
        requests += collection.requests.size();
        folders += collection.folders.size();
    }
    // Kinds that are absent get no line, but once there is a collection its request and folder
    // totals are printed even when they are 0. A source with a single environment shows just
    // "Environments: 1".
    if (!result.collections.empty()) {
        out << "Collections: " << result.collections.size() << '\n';
    }
    if (!result.environments.empty()) {
        out << "Environments: " << result.environments.size() << '\n';
    }
    if (!result.globals.empty()) {
        out << "Global variables: " << result.globals.size() << '\n';
    }
    if (!result.collections.empty()) {
        out << "Requests: " << requests << '\n' << "Folders: " << folders << '\n';
    }
    // Two passes over the issues put errors before warnings while keeping the order of the source
    // within each group.
    for (const ImportIssueSeverity severity : {ImportIssueSeverity::error, ImportIssueSeverity::warning}) {
        // The heading waits for the first match, so a group without issues prints no heading.
        bool headed = false;
        for (const ImportIssue& issue : result.issues) {
            if (issue.severity != severity) {
                continue;
            }
            if (!headed) {
                out << (severity == ImportIssueSeverity::error ? "Errors:" : "Warnings:") << '\n';
                headed = true;
            }
            out << "  " << issue.message << '\n';
        }
    }
}

// The workspace that receives the import: the one named, or the most recently created one, or a new
// default workspace (saved only when the import is written). Nothing here creates the database file:
// an import that fails or a dry run leaves no file behind.
Workspace chooseWorkspace(const ImportOptions& options, DatabaseManager& database,
                          std::optional<Workspace>& workspaceToCreate) {
    if (!fs::exists(database.getDatabasePath())) {
        if (!options.workspaceId.empty() && !options.dryRun) {
            throw std::invalid_argument("Workspace not found: " + options.workspaceId);
        }
        workspaceToCreate = Workspace::createDefault();
        if (!options.workspaceId.empty()) {
            workspaceToCreate->id = options.workspaceId; // a dry run previews into the named workspace
        }
        return *workspaceToCreate;
    }
    // The file exists from here on, so it is opened even for a dry run, which needs it to look up
    // the workspace.
    database.initialize();
    SqliteWorkspaceRepository workspaces(database);
    if (!options.workspaceId.empty()) {
        std::optional<Workspace> named = workspaces.getById(options.workspaceId);
        if (!named) {
            throw std::invalid_argument("Workspace not found: " + options.workspaceId);
        }
        return *named;
    }
    // Nothing is sorted here: the choice of the most recently created workspace rests on the order
    // in which getAll() returns them.
    const std::vector<Workspace> all = workspaces.getAll();
    if (!all.empty()) {
        return all.front();
    }
    // The database exists but holds no workspace. Setting workspaceToCreate tells runImport() to
    // save this one together with the import; the other paths that return a stored workspace leave
    // it unset.
    workspaceToCreate = Workspace::createDefault();
    return *workspaceToCreate;
}

// Does the whole import and reports failure by throwing CLI::RuntimeError, which main() turns into
// the exit status. result lives outside the try block because the check for status 2 comes after
// it; by then it holds a value, since the catch handler does not return normally.
void runImport(const ImportOptions& options) {
    std::optional<ImportResult> result;
    std::unique_ptr<DatabaseManager> database;
    try {
        database = openDatabaseManager(options.databaseFile);
        SqliteCollectionRepository collections(*database);
        SqliteFolderRepository folders(*database);
        SqliteRequestRepository requests(*database);
        SqliteEnvironmentRepository environments(*database);
        SqliteScriptRepository scripts(*database);
        SqliteCollectionVariableRepository collectionVariables(*database);
        SqliteGlobalVariableRepository globalVariables(*database);
        std::vector<std::unique_ptr<ImportParser>> parsers;
        parsers.push_back(std::make_unique<BrunoParser>());
        parsers.push_back(std::make_unique<PostmanParser>());
        ImportService service(std::move(parsers), std::make_unique<DefaultImportConverter>(), *database, collections,
                              folders, requests, environments, scripts);
        // The service receives the addresses of these two local repositories. They are declared
        // before it and so are destroyed after it, an order to keep when rearranging the
        // declarations.
        service.setCollectionVariableRepository(&collectionVariables);
        service.setGlobalVariableRepository(&globalVariables);

        std::optional<Workspace> workspaceToCreate;
        const Workspace workspace = chooseWorkspace(options, *database, workspaceToCreate);
        // The records are converted for workspace.id although a new workspace has not been saved
        // yet; the transaction below saves it under that same id.
        result = service.importFromPath(options.path, workspace.id);

        if (options.json) {
            // File names in issue messages are bytes from the file system and need not be UTF-8.
            std::cout << jsonText(toJson(*result), 2) << '\n';
        } else {
            printPreview(*result, std::cout);
        }
        // A result with errors is shown but not stored, not even the part that converted.
        if (!options.dryRun && !result->hasErrors()) {
            // The directories must exist before initialize() opens the file inside them. For a
            // file that was already there this creates nothing, and initialize() runs a second
            // time after the call in chooseWorkspace().
            createPrivateDirectories(database->getDatabasePath().parent_path());
            database->initialize();
            // The new default workspace and the import are one unit: both are written or neither.
            database->transaction([&] {
                // Saved before persist(), so that the workspace is there when the records that
                // refer to its id are written.
                if (workspaceToCreate) {
                    SqliteWorkspaceRepository(*database).save(*workspaceToCreate);
                }
                service.persist(*result);
            });
            // With --json, standard output has to stay a single JSON document, so these closing
            // lines are left out.
            if (!options.json) {
                std::cout << "Import completed successfully\n";
                std::cout << "Saved into workspace " << workspace.id << " in " << database->getDatabasePath().string()
                          << '\n';
            }
        }
    } catch (const std::exception& e) {
        // Flushed first so that a preview already printed appears before the error when both
        // streams go to the same terminal.
        std::cout.flush();
        std::cerr << e.what() << '\n';
        throw CLI::RuntimeError(1);
    }
    // Kept outside the try block: CLI::RuntimeError derives from std::exception, so thrown inside
    // it would be caught by the handler above and come out as status 1 instead of 2.
    if (result->hasErrors()) {
        throw CLI::RuntimeError(2);
    }
}

} // namespace

// The options are held by a shared_ptr that the callback copies, because CLI11 writes to them and
// runs the callback after this function has returned. Capturing a local by reference would leave
// both with a dangling object.
void registerImportCommand(CLI::App& app) {
    auto options = std::make_shared<ImportOptions>();
    CLI::App* command = app.add_subcommand(
        "import", "Import a Postman collection or environment file, or a Bruno collection directory");
    command->add_option("path", options->path, "The file or directory to import")->required();
    command->add_flag("--dry-run", options->dryRun, "Show what would be imported; write nothing");
    command->add_flag("--json", options->json, "Print the converted records and issues as one JSON object");
    command->add_option("--workspace", options->workspaceId,
                        "Workspace id to import into (default: the most recently created workspace)");
    command->add_option("--db", options->databaseFile,
                        "Database file, created with its missing directories when needed (default: the desktop "
                        "app's own database)");
    command->callback([options] { runImport(*options); });
}

} // namespace vantiro::cli
