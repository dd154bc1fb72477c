/*
 * Gathers what a saved request inherits and turns it into authentication on the outgoing request.
 * load() walks the folder chain and then the collection, and resolves the effective setting from
 * those scopes. The first authorize() looks up a stored OAuth 2.0 token and hands it, with a
 * callback that saves a new one, to the second, which does the work without touching the
 * repository itself. Token problems end up in the returned warnings, and the request still goes
 * through AuthApplier::apply().
 */
#include "auth/send/request_authorizer.h"

#include "auth/oauth2/oauth2_client.h"
#include "auth/oauth2/oauth2_token_manager.h"
#include "auth/send/auth_applier.h"

#include <iterator>

namespace vantiro {

RequestAuthContext RequestAuthorizer::load(AuthSettingsRepository& settings, const std::string& collectionId,
                                           const std::optional<std::string>& folderId, const AuthSetting& versionAuth,
                                           const std::string& versionId) {
    RequestAuthContext context;
    if (folderId) {
        for (ScopeSettings& folder : settings.folderChain(*folderId)) {
            context.scopes.push_back({AuthSourceKind::folder, folder.id, folder.name, folder.auth});
            context.inheritedHeaders.push_back(std::move(folder.headers));
        }
    }
    // Appended after the folders so that the collection stays last; scopes and inheritedHeaders
    // get their entries in the same order.
    if (std::optional<ScopeSettings> collection = settings.collectionSettings(collectionId)) {
        context.scopes.push_back({AuthSourceKind::collection, collection->id, collection->name, collection->auth});
        context.inheritedHeaders.push_back(std::move(collection->headers));
    }
    context.effective = resolveEffectiveAuth(versionAuth, versionId, context.scopes);
    return context;
}

std::vector<std::string> RequestAuthorizer::authorize(HttpService::Request& request, const RequestAuthContext& context,
                                                     AuthSettingsRepository& tokens, OAuth2Client& client) {
    std::optional<OAuth2Token> kept;
    // The token is looked up under the same ownerId that the callback below saves under; other
    // modes need no lookup.
    if (context.effective.setting.mode == AuthMode::oauth2) {
        kept = tokens.token(context.effective.ownerId);
    }
    return authorize(request, context, kept,
                     [&tokens](const std::string& ownerId, const OAuth2Token& token) { tokens.saveToken(ownerId, token); },
                     client);
}

std::vector<std::string> RequestAuthorizer::authorize(HttpService::Request& request, const RequestAuthContext& context,
                                                     const std::optional<OAuth2Token>& kept, const KeepToken& keep,
                                                     OAuth2Client& client) {
    AuthApplier::addInheritedHeaders(request.headers, context.inheritedHeaders);
    const AuthSetting& auth = context.effective.setting;
    std::vector<std::string> warnings;
    std::optional<OAuth2Token> token;
    // Checked after the inherited headers went in, so the list examined includes them. When a
    // header overrides the setting, no token is requested and no field warnings are collected.
    if (auth.mode == AuthMode::oauth2 && !AuthApplier::overriddenHeader(request.headers, auth)) {
        OAuth2TokenManager manager(client);
        OAuth2TokenManager::SendSettings settings = OAuth2TokenManager::resolveForSend(auth.oauth2, request.variables);
        if (manager.usable(kept)) {
            token = kept; // what the fields hold matters only for a new token
        } else {
            warnings = std::move(settings.warnings);
            if (settings.canRequest) {
                OAuth2TokenManager::Decision decision = manager.tokenForSend(settings.resolved, kept);
                if (decision.result.ok()) {
                    // A fresh token goes to keep() before the move below takes it away; one that
                    // is not fresh is not saved again.
                    if (decision.fresh) {
                        keep(context.effective.ownerId, *decision.result.token);
                    }
                    token = std::move(decision.result.token);
                } else {
                    warnings.push_back(decision.result.error);
                }
            }
        }
    }
    // Runs with an empty token too; its warnings follow those of the token step.
    std::vector<std::string> applied = AuthApplier::apply(request, auth, token);
    warnings.insert(warnings.end(), std::make_move_iterator(applied.begin()), std::make_move_iterator(applied.end()));
    return warnings;
}

} // namespace vantiro
