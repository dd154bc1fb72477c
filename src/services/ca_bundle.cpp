/*
 * Builds one PEM text from the system's certificate authorities and the files or folders the
 * caller names, and keeps the latest result for the whole process. A request first stamps its
 * inputs, then compares paths and stamps with the kept ones; only a difference leads to reading
 * the files again. A named path that is missing, unreadable or without a certificate fails the
 * whole build with a reason, while a system bundle that cannot be read is left out. Callers share
 * the text through a shared pointer, so replacing the kept bundle leaves theirs intact.
 */
#include "services/ca_bundle.h"

#include "core/utils/utf8_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPemCertificate = "-----BEGIN CERTIFICATE-----";
// A folder such as the system's holds a few hundred files; far more is a wrong folder.
constexpr std::size_t kMaxFolderFiles = 4096;

HttpFailure unreadable(const std::string& path, const std::string& why) {
    return HttpFailure{HttpFailure::Kind::CertificateUnreadable,
                       "the certificate authority file \"" + Utf8Text::sanitize(path) + "\" " + why};
}

// The file's text, or nothing with `reason` set.
std::optional<std::string> readSmallFile(const fs::path& path, std::string& reason) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        reason = "cannot be read: " + error.message();
        return std::nullopt;
    }
    if (size > CaBundle::kMaxFileBytes) {
        reason = "is too large to be a certificate file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = "cannot be read";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        reason = "cannot be read";
        return std::nullopt;
    }
    return text;
}

// Ends each piece with a newline. Without it, a file whose last line is an END marker with no line
// break would run into the next file's BEGIN marker on the same line, and neither would be a
// proper PEM boundary.
void append(std::string& bundle, const std::string& pem) {
    bundle.append(pem);
    if (!pem.empty() && pem.back() != '\n') {
        bundle.push_back('\n');
    }
}

// What a bundle was made of: each file's path, size and modification time; a folder's own entry and then its
// files'. A path that cannot be read is stamped as such, so its appearing later changes the stamp.
struct FileStamp {
    std::string path;
    std::uintmax_t size = 0;
    fs::file_time_type modified{};
    bool readable = false;

    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& path) {
    FileStamp stamp{path.string()};
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        return stamp;
    }
    // Two error codes, because a successful size query clears the code it is given and would hide
    // a failed time query. A folder keeps size 0 and is judged by its time alone.
    std::error_code timeError;
    std::error_code sizeError;
    stamp.modified = fs::last_write_time(path, timeError);
    if (!fs::is_directory(status)) {
        stamp.size = fs::file_size(path, sizeError);
    }
    stamp.readable = !timeError && !sizeError;
    return stamp;
}

// The system bundle's stamp comes first, then the named paths in the caller's order. A folder's
// own time changes when entries come or go but not when a file in it is rewritten, hence the stamp
// for each entry.
std::vector<FileStamp> stampsOf(const std::vector<std::string>& paths) {
    std::vector<FileStamp> stamps{stampOf(CaBundle::systemBundlePath())};
    for (const std::string& path : paths) {
        stamps.push_back(stampOf(path));
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            continue;
        }
        std::vector<FileStamp> files;
        // Stops after 4097 entries, one past the limit, so stamping a huge folder stays bounded. A
        // listing error just ends the loop here; build is the one that reports it.
        for (fs::directory_iterator it(path, error), end; !error && it != end && files.size() <= kMaxFolderFiles;
             it.increment(error)) {
            files.push_back(stampOf(it->path()));
        }
        // Directory order is unspecified, and the stamps are compared position by position, so an
        // unsorted list could look changed when nothing was.
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        stamps.insert(stamps.end(), files.begin(), files.end());
    }
    return stamps;
}

// Holds a single bundle, so callers alternating between two path lists rebuild it each time. The
// mutex guards the other three fields, which are replaced together.
struct CachedBundle {
    std::mutex mutex;
    std::vector<std::string> paths;
    std::vector<FileStamp> stamps;
    std::shared_ptr<const std::string> bundle;
};

CachedBundle& cache() {
    static CachedBundle instance;
    return instance;
}

} // namespace

std::shared_ptr<const std::string> CaBundle::cached(const std::vector<std::string>& paths, HttpFailure& why) {
    // Stamped before reading: a file changed meanwhile leaves a stamp older than what was read, so the next send
    // reads it again rather than keeping what was read too early.
    std::vector<FileStamp> stamps = stampsOf(paths);
    CachedBundle& kept = cache();
    {
        const std::lock_guard lock(kept.mutex);
        if (kept.bundle && kept.paths == paths && kept.stamps == stamps) {
            return kept.bundle;
        }
    }
    // Built without the lock, so slow disk reads do not hold up other callers. Two threads may
    // then build the same bundle at once; the last to finish is the one kept. A failure stores
    // nothing, and the next call tries again.
    std::optional<std::string> built = build(paths, why);
    if (!built) {
        return nullptr;
    }
    auto bundle = std::make_shared<const std::string>(std::move(*built));
    const std::lock_guard lock(kept.mutex);
    kept.paths = paths;
    kept.stamps = std::move(stamps);
    kept.bundle = bundle;
    return bundle;
}

// Asks libcurl for its default bundle path once per process; the static's initialization is
// thread-safe. The result is empty when libcurl has none or cannot be asked, and build then skips
// the system part.
const std::string& CaBundle::systemBundlePath() {
    static const std::string path = [] {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
        char* found = nullptr;
        if (easy && curl_easy_getinfo(easy.get(), CURLINFO_CAINFO, &found) == CURLE_OK && found != nullptr) {
            return std::string(found);
        }
        return std::string();
    }();
    return path;
}

std::optional<std::string> CaBundle::build(const std::vector<std::string>& paths, HttpFailure& why) {
    std::string bundle;
    // The system's authorities first; a system without a bundle file still has libcurl's default folder.
    if (const std::string& system = systemBundlePath(); !system.empty()) {
        std::string ignored;
        if (auto text = readSmallFile(system, ignored)) {
            append(bundle, *text);
        }
    }
    for (const std::string& path : paths) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error || !fs::exists(status)) {
            why = unreadable(path, "does not exist");
            return std::nullopt;
        }
        if (fs::is_directory(status)) {
            std::vector<fs::path> files;
            for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
                // Kept apart from the listing's error, so one entry whose type cannot be read is
                // skipped instead of ending the loop.
                std::error_code fileError;
                if (it->is_regular_file(fileError)) {
                    files.push_back(it->path());
                }
                if (files.size() > kMaxFolderFiles) {
                    why = unreadable(path, "holds too many files to be a folder of certificates");
                    return std::nullopt;
                }
            }
            // An error also ends the loop above, so without this test a half-listed folder would
            // pass as complete.
            if (error) {
                why = unreadable(path, "cannot be listed: " + error.message());
                return std::nullopt;
            }
            // Sorted so that the same folder gives the same bundle text whatever order the file
            // system lists it in.
            std::sort(files.begin(), files.end());
            bool found = false;
            for (const fs::path& file : files) {
                std::string reason;
                // Other files in the folder (notes, keys, hash links to the same certificates) are passed over.
                if (auto text = readSmallFile(file, reason); text && text->find(kPemCertificate) != std::string::npos) {
                    append(bundle, *text);
                    found = true;
                }
            }
            if (!found) {
                why = unreadable(path, "holds no PEM certificate");
                return std::nullopt;
            }
            continue;
        }
        // Unlike a file inside a folder, one named directly must be readable and hold a
        // certificate, or the build fails.
        std::string reason;
        auto text = readSmallFile(path, reason);
        if (!text) {
            why = unreadable(path, reason);
            return std::nullopt;
        }
        if (text->find(kPemCertificate) == std::string::npos) {
            why = unreadable(path, "holds no PEM certificate (\"" + std::string(kPemCertificate) + "\")");
            return std::nullopt;
        }
        append(bundle, *text);
    }
    return bundle;
}

} // namespace vantiro
