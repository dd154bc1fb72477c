#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace vantiro::test_support {

/// A loopback HTTP server on a free port that answers every method on /echo... with a JSON object of what it
/// received (method, path with query, headers with lower-case names, body), and /status/<code> with that status.
/// /set-cookie?name=value sets that cookie. It counts the requests it answered, so a test can tell that nothing was sent.
class EchoServer {
public:
    EchoServer() {
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            ++m_requests;
            nlohmann::json headers = nlohmann::json::object();
            for (const auto& [name, value] : req.headers) {
                std::string lower;
                for (const char c : name) {
                    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                headers[lower] = value;
            }
            std::string target = req.path;
            if (!req.params.empty()) {
                target += '?';
                bool first = true;
                for (const auto& [key, value] : req.params) {
                    target += (first ? "" : "&") + key + "=" + value;
                    first = false;
                }
            }
            const nlohmann::json out{{"method", req.method}, {"path", target}, {"headers", headers}, {"body", req.body}};
            res.set_header("X-Served-By", "echo");
            res.set_content(out.dump(), "application/json");
        };
        for (const char* path : {"/echo", R"(/echo/.*)"}) {
            m_server.Get(path, echo);
            m_server.Post(path, echo);
            m_server.Put(path, echo);
            m_server.Patch(path, echo);
            m_server.Delete(path, echo);
        }
        m_server.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_requests;
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        // /set-cookie?name=value answers with that cookie for the whole server.
        m_server.Get("/set-cookie", [this](const httplib::Request& req, httplib::Response& res) {
            ++m_requests;
            for (const auto& [name, value] : req.params) {
                res.set_header("Set-Cookie", name + "=" + value + "; Path=/");
            }
            res.set_content("set", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~EchoServer() {
        m_server.stop();
        m_thread.join();
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    [[nodiscard]] int requests() const { return m_requests; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
};

} // namespace vantiro::test_support
