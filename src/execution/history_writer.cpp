/*
 * Runs a single background thread that stores request logs in batches. record() puts work on
 * m_queue and wakes run(), which swaps the whole queue out under m_mutex and passes it to write()
 * with the lock released. write() stores the batch in one transaction and then tells the listener
 * each outcome. flush() and the destructor rely on m_writing and m_stopping, which change only
 * under that same mutex.
 */
#include "execution/history_writer.h"

#include "data/database/database_manager.h"
#include "data/repositories/sqlite_request_log_repository.h"

#include <exception>
#include <utility>
#include <vector>

namespace vantiro {

HistoryWriter::HistoryWriter(std::filesystem::path databaseFile)
    : m_databaseFile(std::move(databaseFile)), m_thread([this] { run(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        // Set under the lock so run() cannot test its condition, miss the notification and sleep
        // on, which would leave join() waiting forever.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void HistoryWriter::record(RequestLog log, int keepPerRequest) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(Pending{std::move(log), keepPerRequest});
    }
    m_wake.notify_one();
}

void HistoryWriter::flush() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough, since run() empties it before the batch is written. Records
    // queued during the wait prolong it.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void HistoryWriter::setListener(Listener listener) {
    const std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void HistoryWriter::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // The queue is tested rather than m_stopping, so a stop request still drains what is
        // queued.
        if (m_queue.empty()) {
            return; // stopping with nothing left
        }
        std::deque<Pending> batch;
        batch.swap(m_queue);
        // Raised under the same lock as the swap, so flush() never sees an empty queue with the
        // batch still unwritten.
        m_writing = true;
        lock.unlock();
        write(batch);
        lock.lock();
        m_writing = false;
        if (m_queue.empty()) {
            m_idle.notify_all();
        }
    }
}

void HistoryWriter::write(std::deque<Pending>& batch) {
    std::vector<Written> outcomes;
    outcomes.reserve(batch.size());
    for (const Pending& pending : batch) {
        outcomes.push_back(Written{pending.log.requestId, pending.log.workspaceId, std::nullopt});
    }
    const auto failAll = [&outcomes](const std::string& why) {
        for (Written& outcome : outcomes) {
            if (!outcome.error) {
                outcome.error = why;
            }
        }
    };
    try {
        if (!m_database) {
            // Kept local until initialize() succeeds: if opening throws, m_database stays null and
            // the next batch tries again.
            auto database = std::make_unique<DatabaseManager>(DatabaseManager::DatabaseFile{m_databaseFile});
            database->initialize();
            m_repository = std::make_unique<SqliteRequestLogRepository>(*database);
            m_database = std::move(database);
        }
        // Each record is a savepoint of the batch's transaction: one that fails (its request was deleted meanwhile)
        // takes only itself back.
        m_database->transaction([&] {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                try {
                    m_repository->add(batch[i].log, batch[i].keep);
                } catch (const std::exception& e) {
                    outcomes[i].error = e.what();
                }
            }
        });
    } catch (const std::exception& e) {
        // Reached when opening or the transaction itself fails; records that already have their
        // own error keep it.
        failAll(e.what());
    }
    Listener listener;
    {
        // The listener is copied and called unlocked, so it may call record() or setListener(). It
        // must not call flush(), because m_writing stays true until write() returns.
        const std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener) {
        for (const Written& outcome : outcomes) {
            try {
                listener(outcome);
            } catch (...) {
                // A listener's failure must not end the writer.
            }
        }
    }
}

} // namespace vantiro
