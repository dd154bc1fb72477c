#include "domain/entities/uuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vantiro {

namespace {

// libuuid's uuid_generate_random makes six system calls per identifier (it stirs getpid, getuid
// and friends into its own generator before asking the kernel). A large import creates tens of
// thousands of ids, so we draw the same kernel randomness in 4 KiB blocks instead, and keep
// libuuid for the canonical text form.
constexpr std::size_t kPoolSize = 4096;

// Bumped in a forked child so that parent and child never hand out the same buffered bytes.
std::atomic<unsigned> s_forkGeneration{0};

void onFork() { s_forkGeneration.fetch_add(1, std::memory_order_relaxed); }

struct RandomPool {
    std::array<unsigned char, kPoolSize> bytes{};
    std::size_t used = kPoolSize;
    unsigned generation = 0;

    void take(unsigned char* out, std::size_t count) {
        const unsigned current = s_forkGeneration.load(std::memory_order_relaxed);
        if (used + count > bytes.size() || generation != current) {
            refill();
            generation = current;
        }
        std::memcpy(out, bytes.data() + used, count);
        // Bytes handed out are wiped so that a later memory dump cannot predict past ids.
        std::memset(bytes.data() + used, 0, count);
        used += count;
    }

    void refill() {
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::runtime_error(std::string("Cannot read random bytes: ") + std::strerror(errno));
            }
            filled += static_cast<std::size_t>(got);
        }
        used = 0;
    }
};

RandomPool& threadPool() {
    static const int registered = pthread_atfork(nullptr, nullptr, onFork);
    (void)registered;
    thread_local RandomPool pool;
    return pool;
}

} // namespace

std::string generateUuid() {
    uuid_t raw;
    threadPool().take(raw, sizeof raw);
    raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40); // version 4
    raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[37];
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

bool isCanonicalUuid(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return false;
            }
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace vantiro
