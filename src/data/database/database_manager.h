#pragma once

#include "data/database/migration_scripts.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace vantiro {

// Owns the one connection to the user's database file "vantiro.db" and brings its schema to the
// current version. The repositories are the only other code that touches the database; they get
// it through database() for every operation and group multi-statement writes with transaction().
//
// Everything runs on one thread; the manager is not thread-safe. The one exception is a lent
// connection (lendConnection), which a worker thread uses while the lending thread waits.
class DatabaseManager final {
public:
    // Returns the text of a migration script by file name; throws std::invalid_argument
    // "Unknown migration file: <name>" for a name it does not know.
    using MigrationScriptLoader = std::function<std::string(const std::string& name)>;

    static constexpr int kSchemaVersion = kAssertionsSchemaVersion;
    static constexpr std::string_view kDatabaseFileName = "vantiro.db";

    // The file lives in the parent of `applicationSupportDir` (so "~/.local/share/vantiro" gives
    // "~/.local/share/vantiro.db"). `scriptLoader` replaces the built-in migration scripts; it
    // exists for tests that need a migration to fail.
    explicit DatabaseManager(std::filesystem::path applicationSupportDir, MigrationScriptLoader scriptLoader = {});

    // Names the database file itself, for tools that keep a database of any name in any place.
    struct DatabaseFile {
        std::filesystem::path path;
    };
    // Opens exactly that file (made absolute), in place of "vantiro.db" beside an application-support
    // directory; everything else is as above.
    explicit DatabaseManager(DatabaseFile file, MigrationScriptLoader scriptLoader = {});
    ~DatabaseManager();

    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;
    DatabaseManager(DatabaseManager&&) = delete;
    DatabaseManager& operator=(DatabaseManager&&) = delete;

    // Opens the file (creating it, readable and writable by its owner only, when missing) and
    // migrates it to kSchemaVersion inside one exclusive transaction. Returns at once when
    // already initialised. On any failure nothing of the migration remains, the connection is
    // closed, the manager stays uninitialised and the error propagates; a file that is not an
    // SQLite database or is damaged, and a file from a newer schema version than kSchemaVersion,
    // are reported as such and left exactly as they were.
    void initialize();

    bool isInitialized() const noexcept { return m_initialized; }

    // The open connection, for the storage layer only. Throws StateError
    // "DatabaseManager not initialized. Call initialize() first." before initialize() succeeds.
    SQLite::Database& database();

    // A prepared statement for `sql`, borrowed for as long as the handle lives. Statements are
    // prepared once per connection and reused; the handle resets and unbinds its statement when
    // it goes, so no finished or abandoned query keeps a read lock on the file. Asking for a
    // statement whose cached copy is still borrowed yields a fresh, uncached one. Throws
    // StateError before initialize() and the storage layer's error for invalid SQL.
    class CachedStatement {
    public:
        CachedStatement(CachedStatement&& other) noexcept;
        CachedStatement& operator=(CachedStatement&&) = delete;
        CachedStatement(const CachedStatement&) = delete;
        CachedStatement& operator=(const CachedStatement&) = delete;
        ~CachedStatement();

        SQLite::Statement& operator*() const noexcept { return *m_statement; }
        SQLite::Statement* operator->() const noexcept { return m_statement; }

    private:
        friend class DatabaseManager;
        CachedStatement(SQLite::Statement* statement, bool* borrowed, std::unique_ptr<SQLite::Statement> owned);

        SQLite::Statement* m_statement;
        bool* m_borrowed; // the cache entry's flag, or null for an uncached statement
        std::unique_ptr<SQLite::Statement> m_owned;
    };

    CachedStatement statement(const std::string& sql);

    // Full path of the database file.
    std::filesystem::path getDatabasePath() const;

    // The built-in text of a migration script from "001_initial.sql" to the last one; throws std::invalid_argument
    // "Unknown migration file: <name>" for anything else.
    static std::string loadBuiltInMigrationScript(const std::string& name);

    // Runs `work` atomically and returns its result. At the outermost level this is a real
    // transaction (BEGIN IMMEDIATE ... COMMIT); called from inside another transaction it
    // becomes a savepoint, so operations that are atomic on their own (such as an environment's
    // save) can also be grouped into a larger unit (such as an import) that commits or rolls
    // back as a whole. If `work` throws, everything it wrote is rolled back and the exception
    // is rethrown unchanged; if the commit fails, the work is rolled back and that error
    // propagates.
    template <class Work> decltype(auto) transaction(Work&& work) {
        waitWhileLent();
        TransactionScope scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<Work&&>>) {
            std::forward<Work>(work)();
            scope.commit();
        } else {
            decltype(auto) result = std::forward<Work>(work)();
            scope.commit();
            return result;
        }
    }

    // True while a transaction() is running.
    bool inTransaction() const noexcept { return m_transactionDepth > 0; }

    // While a lease lives, the connection belongs to other threads: a long write (an import) runs
    // on a worker, and any use of the manager from the thread that lent it waits until the lease
    // ends, so nothing of that thread can slip into the worker's transaction. Ending the lease
    // (destroying it, on any thread) hands the connection back.
    class ConnectionLease {
    public:
        ConnectionLease(ConnectionLease&& other) noexcept;
        ConnectionLease& operator=(ConnectionLease&&) = delete;
        ConnectionLease(const ConnectionLease&) = delete;
        ConnectionLease& operator=(const ConnectionLease&) = delete;
        ~ConnectionLease();

    private:
        friend class DatabaseManager;
        explicit ConnectionLease(DatabaseManager* manager) noexcept : m_manager(manager) {}
        DatabaseManager* m_manager;
    };

    // Lends the connection out until the returned lease ends; call it between operations (not
    // inside a transaction, with no statement borrowed). A second lend waits for the first lease to
    // end. Throws StateError before initialize() or inside a transaction.
    [[nodiscard]] ConnectionLease lendConnection();

private:
    // One level of transaction(): begins on construction, rolls back on destruction unless
    // committed.
    class TransactionScope {
    public:
        explicit TransactionScope(DatabaseManager& manager);
        ~TransactionScope();
        TransactionScope(const TransactionScope&) = delete;
        TransactionScope& operator=(const TransactionScope&) = delete;
        void commit();

    private:
        DatabaseManager& m_manager;
        int m_level;
        bool m_done = false;
    };

    void onCreate(SQLite::Database& db, int version);
    void onUpgrade(SQLite::Database& db, int oldVersion, int newVersion);
    void runMigration(SQLite::Database& db, int version);
    std::string loadMigrationScript(const std::string& name) const;
    void openAndMigrate();
    void migrate(SQLite::Database& db, const std::filesystem::path& path);

    std::filesystem::path m_applicationSupportDir;
    std::optional<std::filesystem::path> m_databaseFile; // set when the file itself was named
    MigrationScriptLoader m_scriptLoader;
    struct CacheEntry {
        SQLite::Statement statement;
        bool borrowed = false;
    };

    std::unique_ptr<SQLite::Database> m_database;
    // Declared after the connection so the statements are finalised before it closes.
    std::unordered_map<std::string, std::unique_ptr<CacheEntry>> m_statementCache;
    int m_transactionDepth = 0;
    bool m_initialized = false;

    // Blocks the lending thread while a lease lives; returns at once for every other thread.
    void waitWhileLent();
    std::mutex m_leaseMutex;
    std::condition_variable m_leaseEnded;
    bool m_lent = false; // guarded by m_leaseMutex
    std::thread::id m_lender;
};

} // namespace vantiro
