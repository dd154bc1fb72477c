#pragma once

#include "core/di/app_context.h"
#include "data/database/database_manager.h"
#include "domain/repositories/folder_repository.h"
#include "imports/core/default_import_converter.h"
#include "imports/core/import_service.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "test_paths.h"

#include <QString>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantiro {

inline QString testDataPath(const char* relative) {
    return QStringLiteral(VANTIRO_TEST_DATA_DIR "/imports/") + QString::fromUtf8(relative);
}

// Holds a worker thread at one point until the test lets it go.
class Gate {
public:
    explicit Gate(bool open = false) : m_open(open) {}

    void pass() {
        m_entered = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    [[nodiscard]] bool entered() const { return m_entered; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::atomic<bool> m_entered{false};
};

// Folder writes that succeed, fail, or wait at a gate first, over the real repository. An import writes its
// collection before its folders, so a failure here comes after a write that must not stay.
class ControlledFolderRepository final : public FolderRepository {
public:
    enum class Mode { Pass, Fail, WaitThenPass, WaitThenFail };

    explicit ControlledFolderRepository(FolderRepository& real) : m_real(real) {}

    void save(const Folder& folder) override {
        if (m_mode == Mode::WaitThenPass || m_mode == Mode::WaitThenFail) {
            m_gate.pass();
        }
        if (m_mode == Mode::Fail || m_mode == Mode::WaitThenFail) {
            throw std::runtime_error("disk I/O error");
        }
        m_real.save(folder);
    }
    // Everything else goes to the real repository unchanged.
    std::vector<Folder> getByCollectionId(const std::string& collectionId) override {
        return m_real.getByCollectionId(collectionId);
    }
    std::vector<Folder> getByWorkspaceId(const std::string& workspaceId) override {
        return m_real.getByWorkspaceId(workspaceId);
    }
    std::vector<RequestSummary> getRequestSummaries(const std::string& workspaceId) override {
        return m_real.getRequestSummaries(workspaceId);
    }
    std::optional<RequestPlace> findRequestPlace(const std::string& requestId) override {
        return m_real.findRequestPlace(requestId);
    }
    Folder create(const std::string& collectionId, const std::optional<std::string>& parentFolderId,
                  const std::string& name) override {
        return m_real.create(collectionId, parentFolderId, name);
    }
    void rename(const std::string& folderId, const std::string& name) override { m_real.rename(folderId, name); }
    int countRequestsWithin(const std::string& folderId) override { return m_real.countRequestsWithin(folderId); }
    std::vector<std::string> removeWithContents(const std::string& folderId) override {
        return m_real.removeWithContents(folderId);
    }
    void moveRequest(const std::string& requestId, const TreePlace& place) override {
        m_real.moveRequest(requestId, place);
    }
    void moveFolder(const std::string& folderId, const TreePlace& place) override { m_real.moveFolder(folderId, place); }

    std::atomic<Mode> m_mode{Mode::Pass};
    Gate m_gate;

private:
    FolderRepository& m_real;
};

// A parser that waits at a gate before the real Postman parser reads the file.
class GatedPostmanParser final : public ImportParser {
public:
    explicit GatedPostmanParser(Gate& gate) : m_gate(gate) {}
    bool canParse(ImportSource source) const override { return m_real.canParse(source); }
    ParsedData parse(const std::string& path) const override {
        m_gate.pass();
        return m_real.parse(path);
    }

private:
    Gate& m_gate;
    PostmanParser m_real;
};

// An import service on the application context's database whose folder writes and parser the test controls.
struct ControlledImportService {
    explicit ControlledImportService(AppContext& context, bool holdParsing = false)
        : parseGate(!holdParsing), folders(context.folderRepository()),
          service(parsers(parseGate), std::make_unique<DefaultImportConverter>(), context.databaseManager(),
                  context.collectionRepository(), folders, context.requestRepository(), context.environmentRepository(),
                  context.scriptRepository()) {}

    static std::vector<std::unique_ptr<ImportParser>> parsers(Gate& gate) {
        std::vector<std::unique_ptr<ImportParser>> list;
        list.push_back(std::make_unique<BrunoParser>());
        list.push_back(std::make_unique<GatedPostmanParser>(gate));
        return list;
    }

    Gate parseGate;
    ControlledFolderRepository folders;
    ImportService service;
};

// Row counts of every table that an import writes, to tell whether the database changed.
inline std::vector<int> tableCounts(DatabaseManager& manager) {
    std::vector<int> counts;
    for (const char* table :
         {"collections", "folders", "http_requests", "request_headers", "request_versions", "scripts", "environments",
          "environment_variables", "environment_variable_values", "workspaces"}) {
        SQLite::Statement query(manager.database(), std::string("SELECT COUNT(*) FROM ") + table);
        query.executeStep();
        counts.push_back(query.getColumn(0).getInt());
    }
    return counts;
}

} // namespace vantiro
