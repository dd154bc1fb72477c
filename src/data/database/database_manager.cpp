#include "data/database/database_manager.h"

#include "data/database/migration_scripts.h"
#include "domain/entities/text_utils.h"
#include "domain/errors/state_error.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace vantiro {
namespace {

std::string quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Creates the database file with owner-only permissions before SQLite sees it, because SQLite
// would create it with the process umask (usually world-readable) and the file holds secrets.
// SQLite gives its journal files the permissions of the database file, so they follow.
void createPrivateFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST) {
        return;
    }
    throw std::runtime_error("Cannot create the database file " + quoted(path) + ": " + std::strerror(errno));
}

// Reads the whole file structure without writing: a file that is not an SQLite database fails
// with SQLITE_NOTADB, a damaged one yields problem descriptions instead of "ok".
void checkIntegrity(SQLite::Database& db, const std::filesystem::path& path) {
    std::string problem;
    try {
        SQLite::Statement check(db, "PRAGMA quick_check(1)");
        if (check.executeStep()) {
            const std::string verdict = check.getColumn(0).getString();
            if (verdict != "ok") {
                problem = verdict;
            }
        }
    } catch (const SQLite::Exception& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        throw std::runtime_error("The database file " + quoted(path) + " is not an SQLite database or is damaged (" +
                                 problem + "); it was left unchanged");
    }
}

int readUserVersion(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

// A newer release may have changed the schema in ways this program cannot read or would damage;
// relabelling the file to our version would also make that release run its migrations again.
void refuseNewerSchema(int version, const std::filesystem::path& path) {
    if (version > DatabaseManager::kSchemaVersion) {
        throw std::runtime_error("The database file " + quoted(path) + " was written by a newer version of Vantiro " +
                                 "(schema version " + std::to_string(version) +
                                 "); this program reads schema version " +
                                 std::to_string(DatabaseManager::kSchemaVersion) +
                                 " and did not open it. The file was left unchanged; use a newer version of Vantiro.");
    }
}

// Every autosave used to fsync a rollback journal and the file; with a write-ahead log a commit is one append, and
// with synchronous=NORMAL the log is synced only at checkpoints. A committed write survives the program being killed
// (the log is in the file system, which outlives the process); only a power loss can take the last commits back,
// never leaving the file damaged. Readers and one writer no longer block each other, so the command-line tool and
// the desktop app can share the file. The mode is stored in the file; the "-wal" and "-shm" files beside it exist
// while a connection is open, and the last connection to close folds the log back and removes them.
void useWriteAheadLog(SQLite::Database& db, const std::filesystem::path& path) {
    try {
        const std::string mode = db.execAndGet("PRAGMA journal_mode = WAL").getString();
        if (mode != "wal") {
            std::cerr << "The database file " << quoted(path) << " stays in journal mode \"" << mode
                      << "\"; saves will be slower" << std::endl;
        }
    } catch (const SQLite::Exception& e) {
        // Switching needs the file to itself for a moment; another program holding it longer than the busy time-out
        // leaves it in the mode it had, which still works.
        std::cerr << "The database file " << quoted(path) << " could not switch to write-ahead logging: " << e.what()
                  << std::endl;
    }
    db.exec("PRAGMA synchronous = NORMAL");
}

} // namespace

DatabaseManager::DatabaseManager(std::filesystem::path applicationSupportDir, MigrationScriptLoader scriptLoader)
    : m_applicationSupportDir(std::move(applicationSupportDir)), m_scriptLoader(std::move(scriptLoader)) {}

DatabaseManager::DatabaseManager(DatabaseFile file, MigrationScriptLoader scriptLoader)
    : m_databaseFile(std::filesystem::absolute(file.path).lexically_normal()), m_scriptLoader(std::move(scriptLoader)) {
}

DatabaseManager::~DatabaseManager() = default;

std::filesystem::path DatabaseManager::getDatabasePath() const {
    if (m_databaseFile) {
        return *m_databaseFile;
    }
    std::filesystem::path dir = std::filesystem::absolute(m_applicationSupportDir).lexically_normal();
    // "a/b/" normalises to "a/b/" with an empty file name; its parent is still "a/b".
    if (!dir.has_filename() && dir.has_parent_path() && dir != dir.root_path()) {
        dir = dir.parent_path();
    }
    return dir.parent_path() / std::string(kDatabaseFileName);
}

void DatabaseManager::initialize() {
    if (m_initialized) {
        return;
    }
    try {
        openAndMigrate();
    } catch (...) {
        m_statementCache.clear();
        m_database.reset();
        throw;
    }
    m_initialized = true;
}

void DatabaseManager::openAndMigrate() {
    const std::filesystem::path path = getDatabasePath();
    std::filesystem::create_directories(path.parent_path());
    createPrivateFile(path);

    try {
        m_database = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE);
    } catch (const SQLite::Exception& e) {
        throw std::runtime_error("Cannot open the database file " + quoted(path) + ": " + e.what());
    }
    // The desktop app and vantiro-cli may share the file; wait for the other's write instead
    // of failing at once.
    m_database->setBusyTimeout(5000);
    SQLite::Database& db = *m_database;

    checkIntegrity(db, path);
    migrate(db, path);
    // Only now, so a file refused above is left byte for byte as it was.
    useWriteAheadLog(db, path);
}

void DatabaseManager::migrate(SQLite::Database& db, const std::filesystem::path& path) {
    if (const int version = readUserVersion(db); version == kSchemaVersion) {
        return;
    } else if (version < 0) {
        throw std::runtime_error("The database file " + quoted(path) + " has an invalid schema version " +
                                 std::to_string(version) + "; it was left unchanged");
    } else {
        refuseNewerSchema(version, path);
    }

    db.exec("BEGIN EXCLUSIVE");
    try {
        // Read again under the lock: another process may have migrated the file meanwhile.
        const int version = readUserVersion(db);
        refuseNewerSchema(version, path);
        if (version == 0) {
            onCreate(db, kSchemaVersion);
        } else if (version > 0 && version < kSchemaVersion) {
            onUpgrade(db, version, kSchemaVersion);
        }
        if (version != kSchemaVersion) {
            db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
        }
        db.exec("COMMIT");
    } catch (...) {
        if (sqlite3_get_autocommit(db.getHandle()) == 0) {
            db.tryExec("ROLLBACK");
        }
        throw;
    }
}

DatabaseManager::CachedStatement::CachedStatement(SQLite::Statement* statement, bool* borrowed,
                                                  std::unique_ptr<SQLite::Statement> owned)
    : m_statement(statement), m_borrowed(borrowed), m_owned(std::move(owned)) {}

DatabaseManager::CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : m_statement(other.m_statement), m_borrowed(std::exchange(other.m_borrowed, nullptr)),
      m_owned(std::move(other.m_owned)) {
    other.m_statement = nullptr;
}

DatabaseManager::CachedStatement::~CachedStatement() {
    if (m_statement == nullptr || m_owned) {
        return;
    }
    m_statement->tryReset();
    try {
        m_statement->clearBindings();
    } catch (const SQLite::Exception&) {
        // Never fails for a valid statement; the next user rebinds every parameter anyway.
    }
    if (m_borrowed != nullptr) {
        *m_borrowed = false;
    }
}

DatabaseManager::CachedStatement DatabaseManager::statement(const std::string& sql) {
    SQLite::Database& db = database();
    auto it = m_statementCache.find(sql);
    if (it == m_statementCache.end()) {
        auto entry = std::unique_ptr<CacheEntry>(new CacheEntry{SQLite::Statement(db, sql), false});
        it = m_statementCache.emplace(sql, std::move(entry)).first;
    }
    CacheEntry& entry = *it->second;
    if (entry.borrowed) {
        auto fresh = std::make_unique<SQLite::Statement>(db, sql);
        SQLite::Statement* raw = fresh.get();
        return CachedStatement(raw, nullptr, std::move(fresh));
    }
    entry.borrowed = true;
    return CachedStatement(&entry.statement, &entry.borrowed, nullptr);
}

SQLite::Database& DatabaseManager::database() {
    waitWhileLent();
    if (!m_initialized || !m_database) {
        throw StateError("DatabaseManager not initialized. Call initialize() first.");
    }
    return *m_database;
}

void DatabaseManager::onCreate(SQLite::Database& db, int version) {
    for (int v = 1; v <= version; ++v) {
        runMigration(db, v);
    }
}

void DatabaseManager::onUpgrade(SQLite::Database& db, int oldVersion, int newVersion) {
    for (int v = oldVersion + 1; v <= newVersion; ++v) {
        runMigration(db, v);
    }
}

void DatabaseManager::runMigration(SQLite::Database& db, int version) {
    const std::string name = migrationScriptName(version);
    if (name.empty()) {
        std::cerr << "DatabaseManager: No migration file for version " << version << ", skipping" << std::endl;
        return;
    }
    std::cerr << "DatabaseManager: Running migration " << name << std::endl;
    const std::string script = loadMigrationScript(name);
    // Scripts use ';' only to end statements, so splitting on it is exact.
    std::size_t start = 0;
    while (start <= script.size()) {
        std::size_t end = script.find(';', start);
        if (end == std::string::npos) {
            end = script.size();
        }
        const std::string statement = trimWhitespace(std::string_view(script).substr(start, end - start));
        if (!statement.empty()) {
            db.exec(statement + ";");
        }
        start = end + 1;
    }
}

std::string DatabaseManager::loadMigrationScript(const std::string& name) const {
    return m_scriptLoader ? m_scriptLoader(name) : loadBuiltInMigrationScript(name);
}

std::string DatabaseManager::loadBuiltInMigrationScript(const std::string& name) {
    return builtInMigrationScript(name);
}

DatabaseManager::TransactionScope::TransactionScope(DatabaseManager& manager)
    : m_manager(manager), m_level(manager.m_transactionDepth) {
    SQLite::Database& db = manager.database();
    if (m_level == 0) {
        // IMMEDIATE takes the write lock up front, so a transaction never fails half-way
        // because another connection (vantiro-cli) started writing first.
        db.exec("BEGIN IMMEDIATE");
    } else {
        db.exec("SAVEPOINT vantiro_level_" + std::to_string(m_level));
    }
    ++manager.m_transactionDepth;
}

void DatabaseManager::TransactionScope::commit() {
    SQLite::Database& db = m_manager.database();
    if (m_level == 0) {
        db.exec("COMMIT");
    } else {
        db.exec("RELEASE vantiro_level_" + std::to_string(m_level));
    }
    m_done = true;
    --m_manager.m_transactionDepth;
}

DatabaseManager::TransactionScope::~TransactionScope() {
    if (m_done) {
        return;
    }
    --m_manager.m_transactionDepth;
    SQLite::Database& db = *m_manager.m_database;
    // Some errors (a full disk, an I/O error) make SQLite roll the whole transaction back by
    // itself; then there is nothing left to undo at any level.
    if (sqlite3_get_autocommit(db.getHandle()) != 0) {
        return;
    }
    if (m_level == 0) {
        db.tryExec("ROLLBACK");
    } else {
        const std::string name = "vantiro_level_" + std::to_string(m_level);
        db.tryExec("ROLLBACK TO " + name);
        db.tryExec("RELEASE " + name);
    }
}

DatabaseManager::ConnectionLease DatabaseManager::lendConnection() {
    waitWhileLent();
    if (!m_initialized || !m_database) {
        throw StateError("DatabaseManager not initialized. Call initialize() first.");
    }
    if (m_transactionDepth > 0) {
        throw StateError("DatabaseManager: the connection cannot be lent inside a transaction.");
    }
    const std::lock_guard<std::mutex> lock(m_leaseMutex);
    m_lent = true;
    m_lender = std::this_thread::get_id();
    return ConnectionLease(this);
}

void DatabaseManager::waitWhileLent() {
    std::unique_lock<std::mutex> lock(m_leaseMutex);
    if (m_lent && std::this_thread::get_id() == m_lender) {
        m_leaseEnded.wait(lock, [this] { return !m_lent; });
    }
}

DatabaseManager::ConnectionLease::ConnectionLease(ConnectionLease&& other) noexcept
    : m_manager(std::exchange(other.m_manager, nullptr)) {}

DatabaseManager::ConnectionLease::~ConnectionLease() {
    if (m_manager == nullptr) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(m_manager->m_leaseMutex);
        m_manager->m_lent = false;
    }
    m_manager->m_leaseEnded.notify_all();
}

} // namespace vantiro
