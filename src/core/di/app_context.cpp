/*
 * Builds the engine's long-lived services in dependency order and publishes them as one
 * process-wide object. The constructor opens the database, puts the repositories on it, then the
 * services on those, wiring them together by reference. initialize() must complete before
 * instance() is called, and both reach the object through the same static pointer. That pointer
 * has no lock, so initialize() and resetForTesting() need to run while no other thread uses the
 * context.
 */
#include "core/di/app_context.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_collection_repository.h"
#include "data/repositories/sqlite_environment_repository.h"
#include "data/repositories/sqlite_folder_repository.h"
#include "data/repositories/sqlite_request_repository.h"
#include "data/repositories/sqlite_collection_variable_repository.h"
#include "data/repositories/sqlite_global_variable_repository.h"
#include "data/repositories/sqlite_cookie_repository.h"
#include "data/repositories/sqlite_network_settings_repository.h"
#include "data/repositories/sqlite_request_log_repository.h"
#include "execution/history_writer.h"
#include "data/repositories/sqlite_script_repository.h"
#include "execution/runtime_variables.h"
#include "execution/workspace_cookies.h"
#include "data/repositories/sqlite_workspace_repository.h"
#include "domain/errors/state_error.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "services/http_service.h"

namespace vantiro {
namespace {

// Holds the one context, null until initialize() succeeds. As a local static it is created on
// first use, so it does not depend on the order in which other files' statics are set up.
std::unique_ptr<AppContext>& published() {
    static std::unique_ptr<AppContext> context;
    return context;
}

} // namespace

// If a step throws, the members built so far are destroyed in reverse order and the exception
// reaches the caller of initialize().
AppContext::AppContext(const std::filesystem::path& applicationSupportDir) {
    // 1. The database, opened and migrated before anything can use it.
    m_databaseManager = std::make_unique<DatabaseManager>(applicationSupportDir);
    m_databaseManager->initialize();

    // 2. The repositories, all sharing the one database manager.
    m_workspaceRepository = std::make_unique<SqliteWorkspaceRepository>(*m_databaseManager);
    m_collectionRepository = std::make_unique<SqliteCollectionRepository>(*m_databaseManager);
    m_environmentRepository = std::make_unique<SqliteEnvironmentRepository>(*m_databaseManager);
    m_folderRepository = std::make_unique<SqliteFolderRepository>(*m_databaseManager);
    m_requestRepository = std::make_unique<SqliteRequestRepository>(*m_databaseManager);
    m_scriptRepository = std::make_unique<SqliteScriptRepository>(*m_databaseManager);
    m_collectionVariableRepository = std::make_unique<SqliteCollectionVariableRepository>(*m_databaseManager);
    m_globalVariableRepository = std::make_unique<SqliteGlobalVariableRepository>(*m_databaseManager);
    m_cookieRepository = std::make_unique<SqliteCookieRepository>(*m_databaseManager);
    m_requestLogRepository = std::make_unique<SqliteRequestLogRepository>(*m_databaseManager);
    // Built on the cookie repository rather than on the database manager, so it has to come after
    // it.
    m_workspaceCookies = std::make_unique<WorkspaceCookies>(*m_cookieRepository);
    m_networkSettingsRepository = std::make_unique<SqliteNetworkSettingsRepository>(*m_databaseManager);
    // Gets no database: these values are kept apart from the stored variables.
    m_runtimeVariables = std::make_unique<RuntimeVariables>();

    // 3. Services built on the repositories follow here.

    // The HTTP service; its network thread starts now and idles until the first send.
    m_httpService = std::make_unique<HttpService>();
    // Takes the database file's path, not the shared manager the repositories use.
    m_historyWriter = std::make_unique<HistoryWriter>(m_databaseManager->getDatabasePath());

    // The import service; the Bruno parser comes first, so it is asked first.
    std::vector<std::unique_ptr<ImportParser>> importParsers;
    importParsers.push_back(std::make_unique<BrunoParser>());
    importParsers.push_back(std::make_unique<PostmanParser>());
    // Takes over the parsers and the converter, but borrows the database manager and repositories
    // by reference; they are declared before it and so outlive it.
    m_importService = std::make_unique<ImportService>(
        std::move(importParsers), std::make_unique<DefaultImportConverter>(), *m_databaseManager,
        *m_collectionRepository, *m_folderRepository, *m_requestRepository, *m_environmentRepository,
        *m_scriptRepository);
    // The variable repositories are handed over as plain pointers and remain owned by the context.
    m_importService->setCollectionVariableRepository(m_collectionVariableRepository.get());
    m_importService->setGlobalVariableRepository(m_globalVariableRepository.get());
}

// Defined here because the header only forward-declares the services, and unique_ptr needs their
// complete types to delete them.
AppContext::~AppContext() = default;

AppContext& AppContext::initialize(const std::filesystem::path& applicationSupportDir) {
    std::unique_ptr<AppContext>& context = published();
    if (!context) {
        // Published only once every service exists, so instance() never sees half a context.
        context.reset(new AppContext(applicationSupportDir));
    }
    return *context;
}

AppContext& AppContext::instance() {
    std::unique_ptr<AppContext>& context = published();
    if (!context) {
        throw StateError("AppContext not initialized. Call AppContext.initialize() first.");
    }
    return *context;
}

bool AppContext::isInitialized() noexcept {
    return published() != nullptr;
}

// References obtained from the old context dangle after this. The next initialize() builds a new
// one and uses its argument again.
void AppContext::resetForTesting() {
    published().reset();
}

} // namespace vantiro
