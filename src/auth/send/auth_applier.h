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
// Fields are resolved with the request's variables and nothing stops the send: a field left empty or
// still holding a placeholder without a value goes out as other clients send it (an empty bearer
// token adds no header, an empty user name still makes a Basic header, an undefined {{name}} is sent
// as typed), and a warning names the field. Warnings never quote a field's value, so no secret
// reaches them.
class AuthApplier final {
public:
    // Changes `request` in place and returns the warnings about what went out as it was. A header the
    // request already carries (compared without case) wins over the one the setting would add, and
    // the setting's fields are then not looked at. For OAuth 2.0 `token` is the access token to send;
    // without one the request goes without an Authorization header.
    static std::vector<std::string> apply(HttpService::Request& request, const AuthSetting& auth,
                                          const std::optional<OAuth2Token>& token = std::nullopt);

    // The warnings a send with these variables would give about the setting's own fields, for the
    // editor to show beside them (an OAuth 2.0 token is not looked for).
    static std::vector<std::string> fieldWarnings(const AuthSetting& auth,
                                                  const VariableResolver::Variables& variables);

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
