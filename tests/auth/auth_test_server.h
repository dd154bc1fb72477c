#pragma once

// A local HTTP server for the authentication suites: handlers are registered per test, and the
// headers and query of the last request are kept for the test to inspect.

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <chrono>
#include <thread>

namespace vantiro::auth_test {

class TestServer {
public:
    TestServer() = default;
    ~TestServer() { stop(); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    httplib::Server& server() { return m_server; }

    void start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop() that comes before the accept loop runs is lost and the join would wait for ever.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void stop() {
        m_server.stop();
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    std::string url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // Keeps what a handler saw; call it from the handlers.
    void record(const httplib::Request& request) {
        std::lock_guard lock(m_mutex);
        m_headers.clear();
        for (const auto& [name, value] : request.headers) {
            m_headers[name] = value;
        }
        m_params.clear();
        for (const auto& [name, value] : request.params) {
            m_params[name] = value;
        }
        m_body = request.body;
        m_target = request.target;
        ++m_requests;
    }
    std::string header(const std::string& name) {
        std::lock_guard lock(m_mutex);
        for (const auto& [key, value] : m_headers) {
            if (strcasecmp(key.c_str(), name.c_str()) == 0) {
                return value;
            }
        }
        return "<absent>";
    }
    std::string param(const std::string& name) {
        std::lock_guard lock(m_mutex);
        const auto it = m_params.find(name);
        return it == m_params.end() ? "<absent>" : it->second;
    }
    std::string body() {
        std::lock_guard lock(m_mutex);
        return m_body;
    }
    // The request line's target as it arrived: path and query, still encoded.
    std::string target() {
        std::lock_guard lock(m_mutex);
        return m_target;
    }
    int requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_headers;
    std::map<std::string, std::string> m_params;
    std::string m_body;
    std::string m_target;
    int m_requests = 0;
};

} // namespace vantiro::auth_test
