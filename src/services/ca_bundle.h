#pragma once

#include "services/http_response.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// The certificate authorities a send trusts when extra ones are configured: the system's bundle followed by the
// extra PEM files (a folder contributes every PEM file in it), as one PEM text for libcurl. libcurl's own option
// for a CA file replaces the system's authorities; joining them keeps public servers trusted too.
class CaBundle final {
public:
    // The PEM text, or nothing with the reason in `why` (kind CertificateUnreadable) when a path cannot be read or
    // holds no PEM certificate: a send never goes out trusting less or more than the user asked for.
    [[nodiscard]] static std::optional<std::string> build(const std::vector<std::string>& paths, HttpFailure& why);

    // As build(), read afresh only when the list or one of the files it is made of has changed (its size or
    // modification time; a folder's files listed again): every send with extra authorities configured would
    // otherwise read the system's bundle and the extra files anew. Failures are not kept.
    [[nodiscard]] static std::shared_ptr<const std::string> cached(const std::vector<std::string>& paths,
                                                                   HttpFailure& why);

    // libcurl's default CA file, or empty when it has none (then only its default folder is used).
    [[nodiscard]] static const std::string& systemBundlePath();

    // Files larger than this are not certificate files; they fail rather than fill memory.
    static constexpr std::size_t kMaxFileBytes = std::size_t{8} << 20;
};

} // namespace vantiro
