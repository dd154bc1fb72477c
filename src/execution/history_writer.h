#pragma once

#include "domain/entities/request_log.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantiro {

class DatabaseManager;
class RequestLogRepository;

/// Writes the history of sends on a thread of its own, through a connection of its own to the database file, so a
/// send never waits for its record and a record that cannot be written never fails its send. Records queued while
/// one is written go in together, in one transaction.
class HistoryWriter final {
public:
    // One record's fate, told on the writer's thread once it is stored or has failed.
    struct Written {
        std::string requestId;
        std::string workspaceId;
        // Why it was not stored.
        std::optional<std::string> error;
    };
    using Listener = std::function<void(const Written&)>;

    // The connection opens with the first record.
    explicit HistoryWriter(std::filesystem::path databaseFile);
    // Writes what is queued, then stops.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;
    HistoryWriter(HistoryWriter&&) = delete;
    HistoryWriter& operator=(HistoryWriter&&) = delete;

    // Queues the record and returns at once; the request then keeps its newest `keepPerRequest` sends.
    void record(RequestLog log, int keepPerRequest);
    // Waits until everything queued before the call is written (or has failed).
    void flush();
    // Replaces the listener; from any thread.
    void setListener(Listener listener);

private:
    struct Pending {
        RequestLog log;
        int keep = 0;
    };

    void run();
    void write(std::deque<Pending>& batch);

    std::filesystem::path m_databaseFile;
    // Used only on the writer's thread.
    std::unique_ptr<DatabaseManager> m_database;
    std::unique_ptr<RequestLogRepository> m_repository;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Pending> m_queue;
    bool m_writing = false;
    bool m_stopping = false;
    Listener m_listener;
    std::thread m_thread; // last, so it starts after everything it uses exists
};

} // namespace vantiro
