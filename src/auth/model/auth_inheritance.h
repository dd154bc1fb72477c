#pragma once

#include "auth/model/auth_setting.h"

#include <string>
#include <vector>

namespace vantiro {

// Where an effective authentication was defined.
enum class AuthSourceKind { request, folder, collection, nowhere };

// One place that can hold authentication and headers: a folder or the collection.
struct AuthScope {
    AuthSourceKind kind = AuthSourceKind::folder;
    std::string id;
    std::string name;
    AuthSetting auth;

    bool operator==(const AuthScope&) const = default;
};

// The authentication a request sends with, and the place it comes from; `setting.mode` is never
// inherit. `ownerId` keys the OAuth 2.0 token kept for that place.
struct EffectiveAuth {
    AuthSetting setting = AuthSetting::none();
    AuthSourceKind source = AuthSourceKind::nowhere;
    std::string ownerId;
    std::string ownerName;

    bool operator==(const EffectiveAuth&) const = default;
};

// Walks from the request outwards: the request's own setting unless it inherits, then each folder
// from the innermost, then the collection. The first setting that does not inherit wins (None
// included, which stops inheritance); a collection that "inherits" has nothing above it and sends
// nothing. `scopes` lists the enclosing folders innermost first, then the collection.
EffectiveAuth resolveEffectiveAuth(const AuthSetting& requestAuth, const std::string& requestOwnerId,
                                   const std::vector<AuthScope>& scopes);

} // namespace vantiro
