#include "services/ca_bundle.h"

#include "core/utils/utf8_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

void append(std::string& bundle, const std::string& pem) {
    bundle.append(pem);
    if (!pem.empty() && pem.back() != '\n') {
        bundle.push_back('\n');
    }
}

} // namespace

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
                std::error_code fileError;
                if (it->is_regular_file(fileError)) {
                    files.push_back(it->path());
                }
                if (files.size() > kMaxFolderFiles) {
                    why = unreadable(path, "holds too many files to be a folder of certificates");
                    return std::nullopt;
                }
            }
            if (error) {
                why = unreadable(path, "cannot be listed: " + error.message());
                return std::nullopt;
            }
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
