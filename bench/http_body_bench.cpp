// One large response body: HttpService against the floor of libcurl writing into a buffer reserved
// from Content-Length. Each fetch runs in its own process so its peak memory is its own; the
// server runs in another process for the same reason. bench/http_compare.sh drives it:
//   http_body_bench serve BYTES          prints the port, serves /body until standard input closes
//   http_body_bench fetch service|curl URL BYTES
//                                        fetches once, prints {"seconds":..,"cpuSeconds":..,"peakBytes":..}
#include "services/http_service.h"

#include <curl/curl.h>
#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// API-shaped records as text lines, mostly ASCII with some accented names (so the receiver's UTF-8
// check meets multi-byte characters); not JSON, so a client that formats bodies shows it as is.
const std::string& pattern() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; out.size() < (1U << 20); ++i) {
            out += "id=" + std::to_string(i) + " name=Jos\xC3\xA9 Mart\xC3\xADnez email=user" + std::to_string(i) +
                   "@example.com active=true score=" + std::to_string(i % 997) + " tags=alpha,beta,gamma\n";
        }
        out.resize(1U << 20);
        // Cut on a character boundary so every piece (and so the whole body) is valid UTF-8.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80U) != 0) {
            out.pop_back();
        }
        out.push_back('\n');
        return out;
    }();
    return text;
}

// Resident and peak resident memory of this process, in bytes.
long long statusField(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::atoll(line.c_str() + std::string(field).size()) * 1024;
        }
    }
    return -1;
}

int serve(size_t bytes) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/body", [bytes](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(bytes, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const std::string& text = pattern();
                                     const size_t start = offset % text.size();
                                     const size_t n = std::min(length, text.size() - start);
                                     return sink.write(text.data() + start, n);
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    std::cout << port << std::endl;
    // Runs until the driving script closes our standard input.
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    server.stop();
    thread.join();
    return 0;
}

size_t appendReserved(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    body->append(data, size * count);
    return size * count;
}

struct ReserveTarget {
    CURL* easy;
    std::string* body;
};

size_t reserveFromLength(char*, size_t size, size_t count, void* user) {
    auto* target = static_cast<ReserveTarget*>(user);
    curl_off_t length = -1;
    if (curl_easy_getinfo(target->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
        target->body->capacity() < static_cast<size_t>(length)) {
        target->body->reserve(static_cast<size_t>(length));
    }
    return size * count;
}

// The floor: one easy handle, the buffer reserved from the announced length before the first byte.
size_t fetchWithCurl(const std::string& url) {
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendReserved);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &reserveFromLength);
    ReserveTarget target{easy, &body};
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &target);
    const CURLcode result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return result == CURLE_OK ? body.size() : 0;
}

size_t fetchWithService(const std::string& url) {
    vantiro::HttpService service;
    vantiro::HttpService::Request request;
    request.method = "GET";
    request.url = url;
    request.bodyType = "none";
    const vantiro::HttpResponse response = service.executeAndWait(request);
    return response.statusCode == 200 && response.body ? response.body->size() : 0;
}

// User and system CPU time of this process so far, in seconds.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int fetch(const std::string& client, const std::string& url, size_t expected) {
    const long long before = statusField("VmRSS:");
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    const size_t received = client == "curl" ? fetchWithCurl(url) : fetchWithService(url);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;
    const long long peak = statusField("VmHWM:");
    if (received != expected) {
        std::cerr << client << ": received " << received << " bytes, expected " << expected << '\n';
        return 1;
    }
    std::printf("{\"seconds\": %.4f, \"cpuSeconds\": %.4f, \"peakBytes\": %lld}\n", seconds, cpu, peak - before);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve" && argc == 3) {
        return serve(std::stoull(argv[2]));
    }
    if (mode == "fetch" && argc == 5) {
        return fetch(argv[2], argv[3], std::stoull(argv[4]));
    }
    std::cerr << "usage: http_body_bench serve BYTES | fetch service|curl URL BYTES\n";
    return 2;
}
