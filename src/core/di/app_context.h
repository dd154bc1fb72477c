#pragma once

#include <filesystem>
#include <memory>

namespace vantiro {

class DatabaseManager;
class WorkspaceRepository;
class CollectionRepository;
class EnvironmentRepository;
class FolderRepository;
class RequestRepository;
class ScriptRepository;
class CollectionVariableRepository;
class GlobalVariableRepository;
class CookieRepository;
class NetworkSettingsRepository;
class RequestLogRepository;
class HistoryWriter;
class WorkspaceCookies;
class RuntimeVariables;
class HttpService;
class ImportService;

// The one process-wide owner of every long-lived engine service: the database and the
// repositories built on it. Built once by initialize() and kept until the process ends.
class AppContext final {
public:
    // Builds the context when it does not exist yet: opens and migrates the database file that
    // belongs to `applicationSupportDir` (it lives in that directory's parent), then creates the
    // services. Later calls return the existing context and ignore the argument. If anything
    // fails, the error propagates and no context is published.
    static AppContext& initialize(const std::filesystem::path& applicationSupportDir);

    // The context; throws StateError "AppContext not initialized. Call AppContext.initialize()
    // first." before initialize() has completed.
    static AppContext& instance();

    static bool isInitialized() noexcept;

    // Drops the context so a test can initialise a fresh one against another directory.
    static void resetForTesting();

    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    AppContext(AppContext&&) = delete;
    AppContext& operator=(AppContext&&) = delete;

    DatabaseManager& databaseManager() const { return *m_databaseManager; }
    WorkspaceRepository& workspaceRepository() const { return *m_workspaceRepository; }
    CollectionRepository& collectionRepository() const { return *m_collectionRepository; }
    EnvironmentRepository& environmentRepository() const { return *m_environmentRepository; }
    FolderRepository& folderRepository() const { return *m_folderRepository; }
    RequestRepository& requestRepository() const { return *m_requestRepository; }
    ScriptRepository& scriptRepository() const { return *m_scriptRepository; }
    CollectionVariableRepository& collectionVariableRepository() const { return *m_collectionVariableRepository; }
    GlobalVariableRepository& globalVariableRepository() const { return *m_globalVariableRepository; }
    CookieRepository& cookieRepository() const { return *m_cookieRepository; }
    RequestLogRepository& requestLogRepository() const { return *m_requestLogRepository; }
    // Writes the history of sends off the caller's thread.
    HistoryWriter& historyWriter() const { return *m_historyWriter; }
    // Each workspace's cookie jar, carried by the app's sends.
    WorkspaceCookies& workspaceCookies() const { return *m_workspaceCookies; }
    // Each workspace's network settings; the active workspace's become the HTTP service's.
    NetworkSettingsRepository& networkSettingsRepository() const { return *m_networkSettingsRepository; }
    // Values scripts set with bru.setVar and pm.variables.set; they last until the process ends.
    RuntimeVariables& runtimeVariables() const { return *m_runtimeVariables; }
    HttpService& httpService() const { return *m_httpService; }
    ImportService& importService() const { return *m_importService; }

private:
    explicit AppContext(const std::filesystem::path& applicationSupportDir);

    // Declared in creation order; members are destroyed in reverse, so every service goes
    // before the services it uses.
    std::unique_ptr<DatabaseManager> m_databaseManager;
    std::unique_ptr<WorkspaceRepository> m_workspaceRepository;
    std::unique_ptr<CollectionRepository> m_collectionRepository;
    std::unique_ptr<EnvironmentRepository> m_environmentRepository;
    std::unique_ptr<FolderRepository> m_folderRepository;
    std::unique_ptr<RequestRepository> m_requestRepository;
    std::unique_ptr<ScriptRepository> m_scriptRepository;
    std::unique_ptr<CollectionVariableRepository> m_collectionVariableRepository;
    std::unique_ptr<GlobalVariableRepository> m_globalVariableRepository;
    std::unique_ptr<CookieRepository> m_cookieRepository;
    std::unique_ptr<RequestLogRepository> m_requestLogRepository;
    std::unique_ptr<WorkspaceCookies> m_workspaceCookies;
    std::unique_ptr<NetworkSettingsRepository> m_networkSettingsRepository;
    std::unique_ptr<RuntimeVariables> m_runtimeVariables;
    std::unique_ptr<HttpService> m_httpService;
    std::unique_ptr<HistoryWriter> m_historyWriter;
    std::unique_ptr<ImportService> m_importService;
};

} // namespace vantiro
