/*
 * Keeps cookies in a libcurl share handle and reads, edits and stores them as lines of a Netscape
 * cookie file. A cookie goes in through toLine() and CURLOPT_COOKIELIST and comes out through
 * CURLINFO_COOKIELIST and fromLine(), both on one control handle attached to the share. A removal
 * lists the cookies, filters them, empties the store and puts the rest back, with m_edit held
 * throughout. Sends that use the share are serialised by the lock callbacks in State, not by
 * m_edit.
 */
#include "services/cookie_jar.h"

#include <curl/curl.h>

#include <array>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vantiro {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// N tabs give N + 1 fields and empty ones are kept, so "a\t\tb" splits into "a", "" and "b". The
// fields are views into `line`, whose text must outlive them.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

} // namespace

struct CookieJar::State {
    CURLSH* share = nullptr;
    // The handle the jar's own reads and edits go through; it never sends anything.
    CURL* control = nullptr;
    // One mutex per kind of data libcurl can share, picked by the curl_lock_data value. libcurl
    // keeps this State's address as its user pointer, so the object must stay in place until the
    // share is gone.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    // The access kind is ignored, so readers exclude each other too; unlock() is not told the kind
    // and could not release a shared lock differently.
    static void lock(CURL* /*handle*/, curl_lock_data data, curl_lock_access /*access*/, void* state) {
        static_cast<State*>(state)->locks.at(static_cast<size_t>(data)).lock();
    }
    static void unlock(CURL* /*handle*/, curl_lock_data data, void* state) {
        static_cast<State*>(state)->locks.at(static_cast<size_t>(data)).unlock();
    }
};

CookieJar::CookieJar() : m_state(std::make_unique<State>()) {
    m_state->share = curl_share_init();
    m_state->control = curl_easy_init();
    if (m_state->share == nullptr || m_state->control == nullptr) {
        // The destructor does not run when a constructor throws, so whichever handle was made is
        // freed here.
        curl_easy_cleanup(m_state->control);
        curl_share_cleanup(m_state->share);
        throw std::runtime_error("libcurl could not create a cookie jar");
    }
    // libcurl refuses changes to a share that a handle uses, so these are set before the control
    // handle joins it.
    curl_share_setopt(m_state->share, CURLSHOPT_LOCKFUNC, &State::lock);
    curl_share_setopt(m_state->share, CURLSHOPT_UNLOCKFUNC, &State::unlock);
    curl_share_setopt(m_state->share, CURLSHOPT_USERDATA, m_state.get());
    curl_share_setopt(m_state->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_easy_setopt(m_state->control, CURLOPT_SHARE, m_state->share);
}

CookieJar::~CookieJar() {
    // Sends hold the jar while they run, so by now only the control handle uses the share.
    curl_easy_cleanup(m_state->control);
    // Last, as libcurl does not free a share that a handle still uses. The mutexes in m_state
    // outlive both calls.
    curl_share_cleanup(m_state->share);
}

CURLSH* CookieJar::share() const {
    return m_state->share;
}

std::vector<CookieJar::Cookie> CookieJar::cookies() const {
    // Waits out a removal in progress, so the caller never sees the jar half refilled. The mutex
    // is not recursive: code already holding it calls listLocked().
    std::lock_guard guard(m_edit);
    return listLocked();
}

std::vector<CookieJar::Cookie> CookieJar::listLocked() const {
    curl_slist* lines = nullptr;
    std::vector<Cookie> out;
    if (curl_easy_getinfo(m_state->control, CURLINFO_COOKIELIST, &lines) != CURLE_OK) {
        return out;
    }
    const std::int64_t now = std::time(nullptr);
    for (const curl_slist* line = lines; line != nullptr; line = line->next) {
        // Expiry 0 marks a session cookie and is kept. With now = 1000, a cookie expiring at 1000
        // is dropped and one at 1001 stays.
        if (std::optional<Cookie> cookie = fromLine(line->data); cookie && (cookie->expires == 0 || cookie->expires > now)) {
            out.push_back(std::move(*cookie));
        }
    }
    curl_slist_free_all(lines);
    return out;
}

void CookieJar::add(const Cookie& cookie) {
    std::lock_guard guard(m_edit);
    curl_easy_setopt(m_state->control, CURLOPT_COOKIELIST, toLine(cookie).c_str());
}

void CookieJar::remove(const std::string& domain, const std::string& path, const std::string& name) {
    std::lock_guard guard(m_edit);
    std::vector<Cookie> kept = listLocked();
    // Domains are compared without a leading dot, as fromLine() strips it, and includeSubdomains
    // is not compared: host-only and subdomain cookies both go.
    std::erase_if(kept, [&](const Cookie& c) { return c.domain == domain && c.path == path && c.name == name; });
    replaceAllLocked(kept);
}

void CookieJar::removeDomain(const std::string& domain) {
    std::lock_guard guard(m_edit);
    std::vector<Cookie> kept = listLocked();
    // An exact match: "example.com" leaves the cookies of "api.example.com" in the jar.
    std::erase_if(kept, [&](const Cookie& c) { return c.domain == domain; });
    replaceAllLocked(kept);
}

void CookieJar::clear() {
    std::lock_guard guard(m_edit);
    replaceAllLocked({});
}

// libcurl can drop all cookies but not one, so an edit that removes some puts the rest back.
void CookieJar::replaceAllLocked(const std::vector<Cookie>& cookies) {
    curl_easy_setopt(m_state->control, CURLOPT_COOKIELIST, "ALL");
    for (const Cookie& cookie : cookies) {
        curl_easy_setopt(m_state->control, CURLOPT_COOKIELIST, toLine(cookie).c_str());
    }
}

void CookieJar::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the cookie file '" + path + "'");
    }
    std::string line;
    while (std::getline(in, line)) {
        // getline takes off only the '\n'; the '\r' of a CRLF file would otherwise end up in the
        // cookie's value.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (const std::optional<Cookie> cookie = fromLine(line)) {
            add(*cookie);
        }
    }
    if (in.bad()) {
        throw std::runtime_error("cannot read the cookie file '" + path + "'");
    }
}

void CookieJar::save(const std::string& path) const {
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "# Netscape HTTP Cookie File\n# Written by Vantiro; the format curl reads with -b.\n\n";
        for (const Cookie& cookie : cookies()) {
            out << toLine(cookie) << '\n';
        }
        out.flush();
        // Tested after the flush, so buffered writes that fail are noticed; a file that could not
        // be opened fails here too.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write the cookie file '" + path + "'");
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("cannot write the cookie file '" + path + "': " + error.message());
    }
}

std::string CookieJar::toLine(const Cookie& cookie) {
    std::string line;
    if (cookie.httpOnly) {
        line += kHttpOnlyPrefix;
    }
    if (cookie.includeSubdomains) {
        line += '.';
    }
    line += cookie.domain;
    line += cookie.includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    // fromLine() refuses an empty path, so it is written as the root.
    line += cookie.path.empty() ? std::string("/") : cookie.path;
    line += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(cookie.expires);
    line += '\t';
    line += cookie.name;
    line += '\t';
    line += cookie.value;
    return line;
}

std::optional<CookieJar::Cookie> CookieJar::fromLine(std::string_view line) {
    Cookie cookie;
    // Tested before the comment check below, because this prefix also starts with '#'.
    if (line.starts_with(kHttpOnlyPrefix)) {
        cookie.httpOnly = true;
        line.remove_prefix(kHttpOnlyPrefix.size());
    } else if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = splitTabs(line);
    // Six fields: a cookie without a value, as curl writes one.
    if (fields.size() != 6 && fields.size() != 7) {
        return std::nullopt;
    }
    std::string_view domain = fields[0];
    if (domain.starts_with('.')) {
        domain.remove_prefix(1);
    }
    const auto isFlag = [](std::string_view text) { return text == "TRUE" || text == "FALSE"; };
    if (domain.empty() || fields[5].empty() || !isFlag(fields[1]) || !isFlag(fields[3]) || fields[2].empty()) {
        return std::nullopt;
    }
    const std::string_view expires = fields[4];
    // The whole field must be a number: "12x" stops early, an empty field or a number too large is
    // an error, and "-1" parses but is refused as negative.
    const auto [end, error] = std::from_chars(expires.data(), expires.data() + expires.size(), cookie.expires);
    if (error != std::errc() || end != expires.data() + expires.size() || cookie.expires < 0) {
        return std::nullopt;
    }
    cookie.domain = std::string(domain);
    cookie.includeSubdomains = fields[1] == "TRUE";
    cookie.path = std::string(fields[2]);
    cookie.secure = fields[3] == "TRUE";
    cookie.name = std::string(fields[5]);
    cookie.value = fields.size() == 7 ? std::string(fields[6]) : std::string();
    return cookie;
}

} // namespace vantiro
