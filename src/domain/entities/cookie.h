#pragma once

#include <cstdint>
#include <string>

namespace vantiro {

/// One cookie as a jar keeps it, in the terms of the Netscape cookie file.
struct Cookie {
    // Without a leading dot; `includeSubdomains` says whether subdomains get it too (a Domain attribute).
    std::string domain;
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    // Seconds since 1970; 0 for a session cookie.
    std::int64_t expires = 0;
    std::string name;
    std::string value;

    bool operator==(const Cookie&) const = default;
};

} // namespace vantiro
