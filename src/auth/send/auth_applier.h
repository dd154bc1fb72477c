#pragma once

#include "auth/model/auth_inheritance.h"
#include "auth/model/oauth2_token.h"
#include "domain/entities/header.h"
#include "services/http_service.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// The send-time step of authentication: adds to a request what its effective setting sends.
// Fields are resolved with the request's variables; a field that is empty where a value is
// needed, or that still holds a placeholder without a value, ends the send with a failure naming
// the field. Failures never quote a field's value, so no secret reaches an error text.
class AuthApplier final {
public:
    // Changes `request` in place and returns nothing, or returns the failure and leaves the request
    // as it was. A header the request already carries (compared without case) wins over the one the
    // setting would add. For OAuth 2.0 `token` is the access token to send; without one the send fails.
    static std::optional<std::string> apply(HttpService::Request& request, const AuthSetting& auth,
                                            const std::optional<OAuth2Token>& token = std::nullopt);

    // The header the setting would add that `headers` already sets, for the note that it is
    // overridden; absent when nothing is overridden (or the setting adds no header).
    static std::optional<std::string> overriddenHeader(const HeaderList& headers, const AuthSetting& auth);

    // Puts the enabled headers of the enclosing folders and collection in front of the request's
    // own, skipping any name the request (or a nearer scope) already sets. `scopes` is innermost first.
    static void addInheritedHeaders(HeaderList& headers, const std::vector<std::vector<Header>>& scopes);

    // "Basic " + Base64 of "user:password".
    static std::string basicCredentials(const std::string& user, const std::string& password);
};

} // namespace vantiro
