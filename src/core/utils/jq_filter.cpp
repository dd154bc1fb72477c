#include "core/utils/jq_filter.h"

extern "C" {
#include <jq.h>
#include <jv.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef __APPLE__
#include <crt_externs.h>
#include <mach-o/dyld.h>
#endif

namespace vantiro {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 10;
constexpr int kExitOk = 0;
constexpr int kExitError = 2;
// The program called `halt`: what came before is the result, nothing after it runs.
constexpr int kExitHalted = 3;
// An element is not JSON on its own, or the per-element program does not compile: the whole text is filtered
// in one piece instead, so errors read exactly as they would then.
constexpr int kExitWholeNeeded = 4;

// Bodies smaller than this are filtered by one process; larger arrays are shared among a few.
constexpr std::size_t kSplitFromBytes = std::size_t{1} << 20;
constexpr unsigned kMostProcesses = 4;
// An array of more elements than this (tiny ones: two bytes each at the least) is filtered whole: their places
// alone would take 16 bytes each, and where no worker runs they would be held by the app itself.
constexpr std::size_t kMostElements = std::size_t{1} << 22;
constexpr int kChildNiceness = 10;

class Pipe {
public:
    Pipe() {
        // Close-on-exec: a program another thread starts meanwhile must not hold the write end open.
        if (::pipe(m_fds) != 0) {
            m_fds[0] = m_fds[1] = -1;
            return;
        }
        for (const int fd : m_fds) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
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

// In the child: the program's results as indented JSON, sent to the parent in blocks as they come.
class ResultWriter {
public:
    explicit ResultWriter(int fd) : m_fd(fd) {}

    // Runs the started program to its end. Returns jq's error when it stopped on one.
    std::optional<std::string> drain(jq_state* jq) {
        while (true) {
            jv result = jq_next(jq);
            if (!jv_is_valid(result)) {
                if (jv_invalid_has_msg(jv_copy(result))) {
                    return "jq: error: " + messageOf(result);
                }
                jv_free(result);
                return std::nullopt;
            }
            jv dumped = jv_dump_string(result, JV_PRINT_INDENT_FLAGS(2));
            m_buffer += jv_string_value(dumped);
            m_buffer += '\n';
            jv_free(dumped);
            if (m_buffer.size() >= kFlushBytes && !flush()) {
                ::_exit(kExitError);
            }
        }
    }

    bool flush() {
        const bool written = writeAll(m_fd, m_buffer);
        m_buffer.clear();
        return written;
    }

private:
    static constexpr std::size_t kFlushBytes = std::size_t{64} << 10;
    int m_fd;
    std::string m_buffer;
};

// The body is the only input: `input` and `inputs` find no more.
jv noMoreInputs(jq_state*, void*) {
    return jv_invalid();
}

// `debug` messages have nowhere to be shown.
void dropDebugMessage(void*, jv message) {
    jv_free(message);
}

jq_state* startJq(std::string* errors, int err) {
    jq_state* jq = jq_init();
    if (jq == nullptr) {
        writeAll(err, "jq could not start");
        ::_exit(kExitError);
    }
    jq_set_error_cb(jq, collectError, errors);
    // This libjq leaves both callbacks unset (whatever the memory held): `input` or `debug` would call through a
    // wild pointer.
    jq_set_input_cb(jq, noMoreInputs, nullptr);
    jq_set_debug_cb(jq, dropDebugMessage, nullptr);
    return jq;
}

// Runs in the forked child; never returns.
[[noreturn]] void runWhole(std::string_view json, std::string_view program, int out, int err) {
    std::string errors;
    jq_state* jq = startJq(&errors, err);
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
    ResultWriter writer(out);
    const std::optional<std::string> failure = writer.drain(jq);
    writer.flush();
    if (failure) {
        writeAll(err, *failure);
        ::_exit(kExitError);
    }
    ::_exit(kExitOk);
}

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Runs in the forked child; never returns. Filters the array elements `elements` of `json` one at a time with
// the per-element program. After an error or a halt the rest are still parsed, since filtering the whole text
// would have refused it for an element that is not JSON before running anything.
[[noreturn]] void runElements(std::string_view json, std::span<const Span> elements, const std::string& program,
                              int out, int err) {
    std::string errors;
    jq_state* jq = startJq(&errors, err);
    if (!jq_compile(jq, program.c_str())) {
        ::_exit(kExitWholeNeeded);
    }
    ResultWriter writer(out);
    std::optional<std::string> failure;
    bool halted = false;
    for (const Span& element : elements) {
        jv input = jv_parse_sized(json.data() + element.begin, static_cast<int>(element.end - element.begin));
        if (!jv_is_valid(input)) {
            jv_free(input);
            ::_exit(kExitWholeNeeded);
        }
        if (failure || halted) {
            jv_free(input);
            continue;
        }
        jq_start(jq, input, 0);
        failure = writer.drain(jq);
        halted = jq_halted(jq) != 0;
    }
    writer.flush();
    if (failure) {
        writeAll(err, *failure);
        ::_exit(kExitError);
    }
    ::_exit(halted ? kExitHalted : kExitOk);
}

bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierPart(char c) {
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

// When `program` begins by taking each element of its input (`.[]`, `.[] | f`, `.[].a.b`, `.[].a | f`), the
// program that gives, for one element, what the whole gives for that element; otherwise nothing. `|` binds
// loosest, so `f` applies to each element alone and the results are those of each element in turn: the array
// can then be parsed and filtered an element at a time, most of jq's time on a large array being spent
// building it whole. The text taken off is blanked rather than removed so lines and columns stay where they
// were (`$__loc__`). Comments are left to the whole program: `.[] | # x` must stay the syntax error it is.
std::optional<std::string> perElementProgram(std::string_view program) {
    std::size_t i = 0;
    while (i < program.size() && isJsonSpace(program[i])) {
        ++i;
    }
    if (program.substr(i, 3) != ".[]" || program.find('#') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t chainBegin = i + 3;
    std::size_t chainEnd = chainBegin;
    while (chainEnd + 1 < program.size() && program[chainEnd] == '.' && isIdentifierStart(program[chainEnd + 1])) {
        chainEnd += 2;
        while (chainEnd < program.size() && isIdentifierPart(program[chainEnd])) {
            ++chainEnd;
        }
    }
    std::size_t next = chainEnd;
    while (next < program.size() && isJsonSpace(program[next])) {
        ++next;
    }
    if (next < program.size()) {
        const bool pipe = program[next] == '|' && (next + 1 == program.size() || program[next + 1] != '=');
        const std::string_view rest = program.substr(next + 1);
        const bool restEmpty = std::all_of(rest.begin(), rest.end(), isJsonSpace);
        if (!pipe || restEmpty) {
            return std::nullopt;
        }
    }
    std::string perElement(program);
    for (std::size_t k = 0; k < chainBegin; ++k) {
        if (perElement[k] != '\n') {
            perElement[k] = ' ';
        }
    }
    if (chainEnd == chainBegin) {
        perElement[chainBegin - 1] = '.';
    }
    return perElement;
}

// The elements of `json` when it is one array and nothing else, found without parsing them: brackets and
// commas are counted outside strings only. An element that is not JSON on its own is found when it is parsed.
// Nothing when the text is not an array or the scan is cancelled.
std::optional<std::vector<Span>> arrayElements(std::string_view json, const std::function<bool()>& cancelled) {
    const std::size_t size = json.size();
    std::size_t i = 0;
    while (i < size && isJsonSpace(json[i])) {
        ++i;
    }
    if (i == size || json[i] != '[') {
        return std::nullopt;
    }
    std::vector<Span> elements;
    std::size_t depth = 0;
    std::size_t start = ++i;
    std::size_t nextCheck = i + (std::size_t{16} << 20);
    for (; i < size; ++i) {
        if (i >= nextCheck) {
            if (cancelled && cancelled()) {
                return std::nullopt;
            }
            nextCheck = i + (std::size_t{16} << 20);
        }
        switch (json[i]) {
        case '"':
            // To the closing quote: one preceded by an odd run of backslashes is escaped.
            while (true) {
                const void* quote = std::memchr(json.data() + i + 1, '"', size - i - 1);
                if (quote == nullptr) {
                    return std::nullopt;
                }
                i = static_cast<std::size_t>(static_cast<const char*>(quote) - json.data());
                std::size_t backslashes = 0;
                while (json[i - 1 - backslashes] == '\\') {
                    ++backslashes;
                }
                if (backslashes % 2 == 0) {
                    break;
                }
            }
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (depth > 0) {
                --depth;
                break;
            }
            if (json[i] != ']') {
                return std::nullopt;
            }
            {
                const std::string_view last = json.substr(start, i - start);
                if (!elements.empty() || !std::all_of(last.begin(), last.end(), isJsonSpace)) {
                    elements.push_back({start, i});
                }
                const std::string_view after = json.substr(i + 1);
                if (!std::all_of(after.begin(), after.end(), isJsonSpace)) {
                    return std::nullopt;
                }
            }
            return elements;
        case ',':
            if (depth == 0) {
                if (elements.size() == kMostElements) {
                    return std::nullopt;
                }
                elements.push_back({start, i});
                start = i + 1;
            }
            break;
        default:
            break;
        }
    }
    return std::nullopt;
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

// One filtering process and what it has sent.
struct Child {
    pid_t pid = -1;
    // A started worker leads a process group of its own, with the processes it forks: stopping it stops them.
    bool leadsGroup = false;
    Pipe out;
    Pipe err;
    bool outOpen = true;
    bool errOpen = true;
    std::string output;
    std::string error;
    int status = 0;
};

using Result = JqFilter::Result;

void setReadNonBlocking(Child& child) {
    child.out.closeWrite();
    child.err.closeWrite();
    for (const int fd : {child.out.readEnd(), child.err.readEnd()}) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
}

std::optional<Result::Status> superviseChildren(std::vector<std::unique_ptr<Child>>& children,
                                                const JqFilter::Limits& limits, const std::function<bool()>& cancelled,
                                                Clock::time_point started, bool failedToStart);

// Forks the children `bodies` describe (each runs in its process and never returns) and reads what they send
// until all have ended or a limit or the caller stops them all. Returns the reason they were stopped, if any.
std::optional<Result::Status> runChildren(std::vector<std::unique_ptr<Child>>& children,
                                          const std::vector<std::function<void(int, int)>>& bodies,
                                          const JqFilter::Limits& limits, const std::function<bool()>& cancelled,
                                          Clock::time_point started, std::string& failure) {
    for (const auto& body : bodies) {
        auto child = std::make_unique<Child>();
        if (!child->out.valid() || !child->err.valid()) {
            failure = "jq could not start: no pipe";
            break;
        }
        child->pid = ::fork();
        if (child->pid < 0) {
            failure = "jq could not start: no process";
            break;
        }
        if (child->pid == 0) {
            // Below the window's threads, so a filter busy on every core leaves the interface responsive.
            (void)::setpriority(PRIO_PROCESS, 0, kChildNiceness);
#ifdef __linux__
            (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
            body(child->out.writeEnd(), child->err.writeEnd());
            ::_exit(kExitError);
        }
        setReadNonBlocking(*child);
        children.push_back(std::move(child));
    }
    return superviseChildren(children, limits, cancelled, started, !failure.empty());
}

std::optional<Result::Status> superviseChildren(std::vector<std::unique_ptr<Child>>& children,
                                                const JqFilter::Limits& limits, const std::function<bool()>& cancelled,
                                                Clock::time_point started, bool failedToStart) {
    std::optional<Result::Status> stopped;
    if (failedToStart) {
        stopped = Result::Status::error;
    }
    std::vector<pollfd> fds;
    while (!stopped) {
        fds.clear();
        for (const auto& child : children) {
            fds.push_back({child->outOpen ? child->out.readEnd() : -1, POLLIN, 0});
            fds.push_back({child->errOpen ? child->err.readEnd() : -1, POLLIN, 0});
        }
        const bool open = std::any_of(children.begin(), children.end(),
                                      [](const auto& child) { return child->outOpen || child->errOpen; });
        if (!open) {
            break;
        }
        ::poll(fds.data(), fds.size(), kPollMs);
        std::size_t output = 0;
        std::size_t memory = 0;
        for (std::size_t c = 0; c < children.size(); ++c) {
            Child& child = *children[c];
            constexpr short kReady = POLLIN | POLLHUP | POLLERR;
            if (child.outOpen && (fds[2 * c].revents & kReady) != 0) {
                child.outOpen = drain(child.out.readEnd(), child.output);
            }
            if (child.errOpen && (fds[2 * c + 1].revents & kReady) != 0) {
                child.errOpen = drain(child.err.readEnd(), child.error);
            }
            output += child.output.size();
            if (limits.maxMemoryBytes > 0 && (child.outOpen || child.errOpen)) {
                memory += privateMemoryOf(child.pid);
            }
        }
        if (cancelled && cancelled()) {
            stopped = Result::Status::cancelled;
        } else if (output > limits.maxOutputBytes) {
            stopped = Result::Status::tooLarge;
        } else if (Clock::now() - started > limits.time) {
            stopped = Result::Status::timedOut;
        } else if (limits.maxMemoryBytes > 0 && memory > limits.maxMemoryBytes) {
            stopped = Result::Status::tooLarge;
        }
    }
    for (const auto& child : children) {
        if (stopped) {
            ::kill(child->leadsGroup ? -child->pid : child->pid, SIGKILL);
        }
        while (::waitpid(child->pid, &child->status, 0) < 0 && errno == EINTR) {
        }
    }
    return stopped;
}

bool exitedWith(const Child& child, int code) {
    return WIFEXITED(child.status) && WEXITSTATUS(child.status) == code;
}

Result failedWith(const Child& child) {
    Result result;
    result.status = Result::Status::error;
    result.error = child.error;
    if (result.error.empty()) {
        result.error = WIFSIGNALED(child.status) ? "jq stopped unexpectedly" : "jq failed";
    }
    while (!result.error.empty() && result.error.back() == '\n') {
        result.error.pop_back();
    }
    return result;
}

Result stoppedWith(Result::Status status, std::string error = {}) {
    Result result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

Result filterWhole(std::string_view json, std::string_view program, const JqFilter::Limits& limits,
                   const std::function<bool()>& cancelled, Clock::time_point started) {
    std::vector<std::unique_ptr<Child>> children;
    std::string failure;
    const std::vector<std::function<void(int, int)>> bodies{
        [&](int out, int err) { runWhole(json, program, out, err); }};
    if (const auto stopped = runChildren(children, bodies, limits, cancelled, started, failure)) {
        return stoppedWith(*stopped, failure);
    }
    const Child& child = *children.front();
    if (!exitedWith(child, kExitOk)) {
        return failedWith(child);
    }
    Result result;
    result.output = child.output;
    return result;
}

// Shares the elements among up to `processes` children by size, in order.
std::vector<std::span<const Span>> shares(const std::vector<Span>& elements, std::size_t bytes, unsigned processes) {
    std::vector<std::span<const Span>> parts;
    const std::size_t perPart = bytes / processes + 1;
    std::size_t first = 0;
    std::size_t taken = 0;
    for (std::size_t e = 0; e < elements.size(); ++e) {
        taken += elements[e].end - elements[e].begin + 1;
        if (taken >= perPart * (parts.size() + 1) || e + 1 == elements.size()) {
            parts.emplace_back(elements.data() + first, e + 1 - first);
            first = e + 1;
        }
    }
    return parts;
}

// Filters an array an element at a time, in a few processes at once for a large one. Nothing when the whole
// text must be filtered in one piece instead.
std::optional<Result> filterElements(std::string_view json, const std::string& program,
                                     const std::vector<Span>& elements, const JqFilter::Limits& limits,
                                     const std::function<bool()>& cancelled, Clock::time_point started) {
    const unsigned processes =
        json.size() < kSplitFromBytes ? 1U : std::clamp(std::thread::hardware_concurrency(), 1U, kMostProcesses);
    std::vector<std::function<void(int, int)>> bodies;
    for (const std::span<const Span> part : shares(elements, json.size(), processes)) {
        bodies.emplace_back([json, part, &program](int out, int err) { runElements(json, part, program, out, err); });
    }
    std::vector<std::unique_ptr<Child>> children;
    std::string failure;
    if (const auto stopped = runChildren(children, bodies, limits, cancelled, started, failure)) {
        return stoppedWith(*stopped, failure);
    }
    if (std::any_of(children.begin(), children.end(),
                    [](const auto& child) { return exitedWith(*child, kExitWholeNeeded); })) {
        return std::nullopt;
    }
    Result result;
    for (const auto& child : children) {
        if (!exitedWith(*child, kExitOk) && !exitedWith(*child, kExitHalted)) {
            return failedWith(*child);
        }
        result.output += child->output;
        if (exitedWith(*child, kExitHalted)) {
            break;
        }
    }
    return result;
}

// Filtering in processes forked from this one (the worker does so, and so does the app when it has no worker).
Result filterHere(std::string_view json, std::string_view program, const JqFilter::Limits& limits,
                  const std::function<bool()>& cancelled) {
    const auto started = Clock::now();
    if (const std::optional<std::string> perElement = perElementProgram(program)) {
        if (const auto elements = arrayElements(json, cancelled)) {
            if (auto result = filterElements(json, *perElement, *elements, limits, cancelled, started)) {
                return std::move(*result);
            }
        }
        if (cancelled && cancelled()) {
            return stoppedWith(Result::Status::cancelled);
        }
    }
    return filterWhole(json, program, limits, cancelled, started);
}

// How the worker's exit tells the status; its output and error come on its standard output and error.
constexpr int kWorkerOk = 0;
constexpr int kWorkerError = 2;
constexpr int kWorkerTimedOut = 5;
constexpr int kWorkerTooLarge = 6;
constexpr const char* kWorkerName = "vantiro-jq";

// The environment the worker inherits (a shared library on macOS cannot name `environ`).
char** environment() {
#ifdef __APPLE__
    return *_NSGetEnviron();
#else
    return environ;
#endif
}

bool executable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

// The folder of this process's executable, or empty.
std::string executableFolder() {
    std::string path;
#ifdef __linux__
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) {
        path.assign(buffer, static_cast<std::size_t>(length));
    }
#elif defined(__APPLE__)
    char buffer[4096];
    std::uint32_t size = sizeof buffer;
    if (_NSGetExecutablePath(buffer, &size) == 0) {
        path = buffer;
    }
#endif
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Where the worker is found when none was set: beside the executable, in the installed libexec folder, or where
// this build made it.
std::string findWorker() {
    const std::string folder = executableFolder();
    std::vector<std::string> candidates;
    if (!folder.empty()) {
        candidates.push_back(folder + "/" + kWorkerName);
        candidates.push_back(folder + "/../libexec/vantiro/" + kWorkerName);
    }
#if defined(VANTIRO_JQ_WORKER_BUILD_PATH) && defined(VANTIRO_BUILD_DIR)
    // Only for programs of the same build tree (the tests, the benchmarks): an installed app must never run
    // whatever someone may later put at the path where it was built.
    std::string buildDir = VANTIRO_BUILD_DIR;
    if (char* real = ::realpath(buildDir.c_str(), nullptr)) {
        buildDir = real;
        std::free(real);
    }
    if (!folder.empty() && folder.compare(0, buildDir.size() + 1, buildDir + "/") == 0) {
        candidates.emplace_back(VANTIRO_JQ_WORKER_BUILD_PATH);
    }
#endif
    for (const std::string& candidate : candidates) {
        if (executable(candidate)) {
            return candidate;
        }
    }
    return {};
}

struct WorkerSetting {
    std::mutex mutex;
    std::optional<std::string> path;
};

WorkerSetting& workerSetting() {
    static WorkerSetting setting;
    return setting;
}

// A descriptor holding `json`, for the worker to map: memory only where the system offers it.
int bodyDescriptor(std::string_view json) {
#ifdef __linux__
    int fd = static_cast<int>(::memfd_create("vantiro-jq-body", MFD_CLOEXEC));
#else
    int fd = -1;
    char pattern[] = "/tmp/vantiro-jq-XXXXXX";
    fd = ::mkstemp(pattern);
    if (fd >= 0) {
        ::unlink(pattern);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
#endif
    if (fd < 0) {
        return -1;
    }
    if (!writeAll(fd, json) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Filters in a started worker, which forks its own filtering processes. Forking this process instead would copy
// its page tables, the window's thread waiting meanwhile, and make its every first write to a page a copy for as
// long as a child lives: with a large body shown, stalls of tens of milliseconds. Nothing when the worker cannot
// be started.
std::optional<Result> filterInWorker(const std::string& worker, std::string_view json, std::string_view program,
                                     const JqFilter::Limits& limits, const std::function<bool()>& cancelled) {
    const auto started = Clock::now();
    const int body = bodyDescriptor(json);
    if (body < 0) {
        return std::nullopt;
    }
    auto child = std::make_unique<Child>();
    if (!child->out.valid() || !child->err.valid()) {
        ::close(body);
        return std::nullopt;
    }
    const std::string programText(program);
    const std::string time = std::to_string(limits.time.count());
    const std::string output = std::to_string(limits.maxOutputBytes);
    const std::string memory = std::to_string(limits.maxMemoryBytes);
    std::vector<char*> argv{const_cast<char*>(worker.c_str()), const_cast<char*>(programText.c_str()),
                            const_cast<char*>(time.c_str()),   const_cast<char*>(output.c_str()),
                            const_cast<char*>(memory.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_adddup2(&actions, child->out.writeEnd(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, child->err.writeEnd(), STDERR_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, body, JqFilter::kWorkerBodyDescriptor);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    const int spawned = ::posix_spawn(&child->pid, worker.c_str(), &actions, &attributes, argv.data(), environment());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    ::close(body);
    if (spawned != 0) {
        return std::nullopt;
    }
    child->leadsGroup = true;
    setReadNonBlocking(*child);
    std::vector<std::unique_ptr<Child>> children;
    children.push_back(std::move(child));
    if (const auto stopped = superviseChildren(children, limits, cancelled, started, false)) {
        return stoppedWith(*stopped);
    }
    const Child& worked = *children.front();
    if (exitedWith(worked, kWorkerOk)) {
        Result result;
        result.output = worked.output;
        return result;
    }
    if (exitedWith(worked, kWorkerTimedOut)) {
        return stoppedWith(Result::Status::timedOut);
    }
    if (exitedWith(worked, kWorkerTooLarge)) {
        return stoppedWith(Result::Status::tooLarge);
    }
    return failedWith(worked);
}

} // namespace

void JqFilter::setWorkerProgram(std::string path) {
    WorkerSetting& setting = workerSetting();
    const std::lock_guard lock(setting.mutex);
    setting.path = std::move(path);
}

std::string JqFilter::workerProgram() {
    WorkerSetting& setting = workerSetting();
    const std::lock_guard lock(setting.mutex);
    if (!setting.path) {
        setting.path = findWorker();
    }
    return *setting.path;
}

int JqFilter::workerMain(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "%s: started by Vantiro to filter a response with jq; not for use by hand\n", kWorkerName);
        return kWorkerError;
    }
    (void)::setpriority(PRIO_PROCESS, 0, kChildNiceness);
#ifdef __linux__
    (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    Limits limits;
    try {
        limits.time = std::chrono::milliseconds(std::stoll(argv[2]));
        limits.maxOutputBytes = std::stoull(argv[3]);
        limits.maxMemoryBytes = std::stoull(argv[4]);
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s: the limits are not numbers\n", kWorkerName);
        return kWorkerError;
    }
    struct stat status {};
    if (::fstat(kWorkerBodyDescriptor, &status) != 0) {
        std::fprintf(stderr, "%s: no body to filter\n", kWorkerName);
        return kWorkerError;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, kWorkerBodyDescriptor, 0);
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "%s: the body cannot be read\n", kWorkerName);
        return kWorkerError;
    }
    const std::string_view json(static_cast<const char*>(mapped), size);
    const Result result = filterHere(json, argv[1], limits, {});
    switch (result.status) {
    case Result::Status::ok:
        return writeAll(STDOUT_FILENO, result.output) ? kWorkerOk : kWorkerError;
    case Result::Status::timedOut:
        return kWorkerTimedOut;
    case Result::Status::tooLarge:
        return kWorkerTooLarge;
    case Result::Status::error:
    case Result::Status::cancelled:
        break;
    }
    writeAll(STDERR_FILENO, result.error);
    return kWorkerError;
}

JqFilter::Result JqFilter::run(std::string_view json, std::string_view program, const Limits& limits,
                               const std::function<bool()>& cancelled) {
    if (json.size() > static_cast<std::size_t>(INT_MAX)) {
        return stoppedWith(Result::Status::tooLarge);
    }
    if (const std::string worker = workerProgram(); !worker.empty()) {
        if (auto result = filterInWorker(worker, json, program, limits, cancelled)) {
            return std::move(*result);
        }
    }
    return filterHere(json, program, limits, cancelled);
}

} // namespace vantiro
