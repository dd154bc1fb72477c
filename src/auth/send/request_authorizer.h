#pragma once

#include "auth/model/auth_inheritance.h"
#include "domain/entities/header.h"
#include "domain/repositories/auth_settings_repository.h"
#include "services/http_service.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantiro {

class OAuth2Client;

// What the enclosing folders and the collection give one saved request at send time.
struct RequestAuthContext {
    EffectiveAuth effective;
    // The enabled and disabled headers of each enclosing scope, innermost folder first, collection last.
    std::vector<std::vector<Header>> inheritedHeaders;
    // Innermost first, the collection last: where an inherited setting would come from.
    std::vector<AuthScope> scopes;
};

// The authentication step of sending a saved request: loads the settings around it, then adds
// headers, query parameter or libcurl authentication, fetching or refreshing an OAuth 2.0 token
// when needed. The send pipeline calls it between the pre-request scripts and the send.
class RequestAuthorizer final {
public:
    // Reads the folder chain and collection of a request. A missing folder ends the chain; a missing
    // collection gives no inherited setting.
    static RequestAuthContext load(AuthSettingsRepository& settings, const std::string& collectionId,
                                   const std::optional<std::string>& folderId, const AuthSetting& versionAuth,
                                   const std::string& versionId);

    // Adds the inherited headers and the effective authentication to `request` (whose variables
    // are those of the send). For OAuth 2.0 the kept token is used, refreshed or fetched through
    // `client`, and a new one is kept in `tokens`. Nothing stops the send: returns the warnings about
    // what went out as it was (a field left empty, a token that could not be had), none quoting a value.
    static std::vector<std::string> authorize(HttpService::Request& request, const RequestAuthContext& context,
                                              AuthSettingsRepository& tokens, OAuth2Client& client);

    // The same with the token kept for the effective setting read beforehand and a new one handed to `keep`, for
    // callers that authorize away from the thread that owns the database.
    using KeepToken = std::function<void(const std::string& ownerId, const OAuth2Token& token)>;
    static std::vector<std::string> authorize(HttpService::Request& request, const RequestAuthContext& context,
                                              const std::optional<OAuth2Token>& kept, const KeepToken& keep,
                                              OAuth2Client& client);
};

} // namespace vantiro
