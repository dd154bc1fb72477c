#include "auth/send/request_authorizer.h"

#include "auth/oauth2/oauth2_client.h"
#include "auth/oauth2/oauth2_token_manager.h"
#include "auth/send/auth_applier.h"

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
    if (std::optional<ScopeSettings> collection = settings.collectionSettings(collectionId)) {
        context.scopes.push_back({AuthSourceKind::collection, collection->id, collection->name, collection->auth});
        context.inheritedHeaders.push_back(std::move(collection->headers));
    }
    context.effective = resolveEffectiveAuth(versionAuth, versionId, context.scopes);
    return context;
}

std::optional<std::string> RequestAuthorizer::authorize(HttpService::Request& request,
                                                        const RequestAuthContext& context,
                                                        AuthSettingsRepository& tokens, OAuth2Client& client) {
    std::optional<OAuth2Token> kept;
    if (context.effective.setting.mode == AuthMode::oauth2) {
        kept = tokens.token(context.effective.ownerId);
    }
    return authorize(request, context, kept,
                     [&tokens](const std::string& ownerId, const OAuth2Token& token) { tokens.saveToken(ownerId, token); },
                     client);
}

std::optional<std::string> RequestAuthorizer::authorize(HttpService::Request& request,
                                                        const RequestAuthContext& context,
                                                        const std::optional<OAuth2Token>& kept, const KeepToken& keep,
                                                        OAuth2Client& client) {
    HttpService::Request authorized = request;
    AuthApplier::addInheritedHeaders(authorized.headers, context.inheritedHeaders);
    const AuthSetting& auth = context.effective.setting;
    std::optional<OAuth2Token> token;
    if (auth.mode == AuthMode::oauth2 && !AuthApplier::overriddenHeader(authorized.headers, auth)) {
        OAuth2Settings resolved;
        if (auto failure = OAuth2TokenManager::resolve(auth.oauth2, authorized.variables, resolved)) {
            return failure;
        }
        OAuth2TokenManager manager(client);
        OAuth2TokenManager::Decision decision = manager.tokenForSend(resolved, kept);
        if (!decision.result.ok()) {
            return decision.result.error;
        }
        if (decision.fresh) {
            keep(context.effective.ownerId, *decision.result.token);
        }
        token = std::move(decision.result.token);
    }
    if (auto failure = AuthApplier::apply(authorized, auth, token)) {
        return failure;
    }
    request = std::move(authorized);
    return std::nullopt;
}

} // namespace vantiro
