#include "core/utils/jq_filter.h"

extern "C" {
#include <jq.h>
#include <jv.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantiro {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 10;
constexpr int kExitOk = 0;
constexpr int kExitError = 2;

class Pipe {
public:
    Pipe() {
        if (::pipe(m_fds) != 0) {
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    [[nodiscard]] bool valid() const { return m_fds[0] >= 0; }
    [[nodiscard]] int readEnd() const { return m_fds[0]; }
    [[nodiscard]] int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeFd(m_fds[0]); }
    void closeWrite() { closeFd(m_fds[1]); }

private:
    static void closeFd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int m_fds[2] = {-1, -1};
};

// In the child: writes all of `text`, giving up when the parent has gone.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void collectError(void* data, jv message) {
    auto* errors = static_cast<std::string*>(data);
    if (jv_get_kind(message) == JV_KIND_STRING) {
        *errors += jv_string_value(message);
    } else {
        jv dumped = jv_dump_string(jv_copy(message), 0);
        *errors += jv_string_value(dumped);
        jv_free(dumped);
    }
    *errors += '\n';
    jv_free(message);
}

// The message of an invalid jv, as jq's command line prints it.
std::string messageOf(jv invalid) {
    jv message = jv_invalid_get_msg(invalid);
    std::string text;
    if (jv_get_kind(message) == JV_KIND_STRING) {
        text = jv_string_value(message);
    } else if (jv_get_kind(message) != JV_KIND_NULL) {
        jv dumped = jv_dump_string(jv_copy(message), 0);
        text = std::string(jv_string_value(dumped)) + " (not a string)";
        jv_free(dumped);
    }
    jv_free(message);
    return text;
}

// Runs in the forked child; never returns.
[[noreturn]] void runChild(std::string_view json, std::string_view program, int out, int err) {
    std::string errors;
    jq_state* jq = jq_init();
    if (jq == nullptr) {
        writeAll(err, "jq could not start");
        ::_exit(kExitError);
    }
    jq_set_error_cb(jq, collectError, &errors);
    const std::string programText(program);
    if (!jq_compile(jq, programText.c_str())) {
        writeAll(err, errors.empty() ? std::string("jq: the filter does not compile") : errors);
        ::_exit(kExitError);
    }
    jv input = jv_parse_sized(json.data(), static_cast<int>(json.size()));
    if (!jv_is_valid(input)) {
        writeAll(err, "The body is not valid JSON: " + messageOf(input));
        ::_exit(kExitError);
    }
    jq_start(jq, input, 0);
    std::string buffer;
    constexpr std::size_t kFlushBytes = std::size_t{64} << 10;
    while (true) {
        jv result = jq_next(jq);
        if (!jv_is_valid(result)) {
            if (jv_invalid_has_msg(jv_copy(result))) {
                writeAll(out, buffer);
                writeAll(err, "jq: error: " + messageOf(result));
                ::_exit(kExitError);
            }
            jv_free(result);
            break;
        }
        jv dumped = jv_dump_string(result, JV_PRINT_INDENT_FLAGS(2));
        buffer += jv_string_value(dumped);
        buffer += '\n';
        jv_free(dumped);
        if (buffer.size() >= kFlushBytes) {
            if (!writeAll(out, buffer)) {
                ::_exit(kExitError);
            }
            buffer.clear();
        }
    }
    writeAll(out, buffer);
    ::_exit(kExitOk);
}

// Memory the child has written to since the fork (its private resident pages), in bytes; 0 when unknown.
std::size_t privateMemoryOf(pid_t pid) {
#ifdef __linux__
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    std::size_t shared = 0;
    if (statm >> size >> resident >> shared) {
        return (resident > shared ? resident - shared : 0) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    }
#else
    (void)pid;
#endif
    return 0;
}

// Reads what is there without blocking; false at end of stream.
bool drain(int fd, std::string& into) {
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            return false;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

} // namespace

JqFilter::Result JqFilter::run(std::string_view json, std::string_view program, const Limits& limits,
                               const std::function<bool()>& cancelled) {
    Result result;
    if (json.size() > static_cast<std::size_t>(INT_MAX)) {
        result.status = Result::Status::tooLarge;
        return result;
    }
    Pipe out;
    Pipe err;
    if (!out.valid() || !err.valid()) {
        result.status = Result::Status::error;
        result.error = "jq could not start: no pipe";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.status = Result::Status::error;
        result.error = "jq could not start: no process";
        return result;
    }
    if (pid == 0) {
        ::close(out.readEnd());
        ::close(err.readEnd());
        runChild(json, program, out.writeEnd(), err.writeEnd());
    }
    out.closeWrite();
    err.closeWrite();
    for (const int fd : {out.readEnd(), err.readEnd()}) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }

    const auto started = Clock::now();
    bool outOpen = true;
    bool errOpen = true;
    std::optional<Result::Status> stopped;
    while ((outOpen || errOpen) && !stopped) {
        pollfd fds[2] = {{out.readEnd(), POLLIN, 0}, {err.readEnd(), POLLIN, 0}};
        ::poll(fds, 2, kPollMs);
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            outOpen = drain(out.readEnd(), result.output);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            errOpen = drain(err.readEnd(), result.error);
        }
        if (cancelled && cancelled()) {
            stopped = Result::Status::cancelled;
        } else if (result.output.size() > limits.maxOutputBytes) {
            stopped = Result::Status::tooLarge;
        } else if (Clock::now() - started > limits.time) {
            stopped = Result::Status::timedOut;
        } else if (limits.maxMemoryBytes > 0 && privateMemoryOf(pid) > limits.maxMemoryBytes) {
            stopped = Result::Status::tooLarge;
        }
    }
    if (stopped) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped) {
        result.status = *stopped;
        result.output.clear();
        result.error.clear();
        return result;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != kExitOk) {
        result.status = Result::Status::error;
        result.output.clear();
        if (result.error.empty()) {
            result.error = WIFSIGNALED(status) ? "jq stopped unexpectedly" : "jq failed";
        }
        while (!result.error.empty() && result.error.back() == '\n') {
            result.error.pop_back();
        }
        return result;
    }
    result.error.clear();
    return result;
}

} // namespace vantiro
