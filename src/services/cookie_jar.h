#pragma once

#include "domain/entities/cookie.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef void CURLSH; // NOLINT(modernize-use-using): libcurl's own declaration

namespace vantiro {

/// Cookies kept between sends, held by libcurl's own cookie engine: responses' Set-Cookie lines go in and later
/// requests carry the cookies that match their domain, path, scheme and the cookies' expiry, by libcurl's rules.
/// Sends that name the same jar share it (any thread); a send that names none keeps and sends no cookies.
class CookieJar final {
public:
    using Cookie = ::vantiro::Cookie;

    CookieJar();
    ~CookieJar();
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;
    CookieJar(CookieJar&&) = delete;
    CookieJar& operator=(CookieJar&&) = delete;

    /// Every cookie held now, expired ones dropped, in libcurl's order.
    [[nodiscard]] std::vector<Cookie> cookies() const;
    /// Adds a cookie, replacing one with the same domain, path and name.
    void add(const Cookie& cookie);
    void remove(const std::string& domain, const std::string& path, const std::string& name);
    void removeDomain(const std::string& domain);
    void clear();

    /// Reads a cookie file in the Netscape format curl reads and writes (comments, blank and malformed lines are
    /// skipped as curl skips them), adding its cookies. Throws std::runtime_error naming the file when it cannot be
    /// read.
    void load(const std::string& path);
    /// Writes every cookie to `path` in the same format, through a temporary file renamed over it. Throws
    /// std::runtime_error naming the file when it cannot be written.
    void save(const std::string& path) const;

    /// One line of the Netscape format ("#HttpOnly_" before the domain of an HttpOnly cookie).
    [[nodiscard]] static std::string toLine(const Cookie& cookie);
    /// The cookie of one such line; nothing for a comment, a blank or a malformed line.
    [[nodiscard]] static std::optional<Cookie> fromLine(std::string_view line);

    /// For HttpService: the libcurl share handle that holds the cookies.
    [[nodiscard]] CURLSH* share() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    // Serialises the jar's own edits (a removal reloads the rest); sends lock through libcurl's share callbacks.
    mutable std::mutex m_edit;

    // Both expect m_edit held.
    [[nodiscard]] std::vector<Cookie> listLocked() const;
    void replaceAllLocked(const std::vector<Cookie>& cookies);
};

} // namespace vantiro
