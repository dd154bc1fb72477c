#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantiro {

// Runs a jq program over a JSON text with libjq. The program runs in a child process of its own, so one that
// loops forever or builds a huge value is stopped (killed) when it passes the time or memory limit, when its
// output passes the size limit, or when the caller cancels; nothing of it stays behind in this process.
class JqFilter final {
public:
    struct Limits {
        std::chrono::milliseconds time{10000};
        std::size_t maxOutputBytes = std::size_t{64} << 20;
        // Memory of the child beyond what it shares with this process; 0 means no limit. Checked where the
        // system reports it (Linux).
        std::size_t maxMemoryBytes = std::size_t{4} << 30;
    };

    struct Result {
        enum class Status { ok, error, timedOut, tooLarge, cancelled };
        Status status = Status::ok;
        // Each result of the program as indented JSON, one after the other, each ending with a line break.
        std::string output;
        // For `error`: jq's message, e.g. "jq: error: syntax error, ..." or "null (null) cannot be parsed ...".
        std::string error;

        bool operator==(const Result&) const = default;
    };

    // `cancelled` is asked every few milliseconds while the program runs.
    static Result run(std::string_view json, std::string_view program, const Limits& limits,
                      const std::function<bool()>& cancelled = {});

    // The filter runs in a worker program started for each run (vantiro-jq, found beside the executable, in the
    // installed libexec folder or where the build made it), never in a copy of this process: forking a process
    // holding a large response stalls it. An empty path filters in processes forked from this one, as happens
    // when no worker is found or it cannot be started.
    static void setWorkerProgram(std::string path);
    [[nodiscard]] static std::string workerProgram();

    // The worker's whole main: the program and the limits as arguments, the body on descriptor
    // kWorkerBodyDescriptor; results on standard output, jq's error on standard error.
    static int workerMain(int argc, char** argv);
    static constexpr int kWorkerBodyDescriptor = 3;
};

} // namespace vantiro
