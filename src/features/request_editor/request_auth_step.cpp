#include "features/request_editor/request_auth_step.h"

#include "auth/oauth2/oauth2_client.h"
#include "auth/oauth2/oauth2_token_manager.h"
#include "auth/send/auth_applier.h"
#include "auth/send/request_authorizer.h"
#include "core/di/app_context.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/request_repository.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrent>

#include <memory>

namespace vantiro::request_auth_step {

void run(HttpService::Request request, const std::string& requestId, Send send, Fail fail) {
    AppContext& context = AppContext::instance();
    SqliteAuthSettingsRepository settings(context.databaseManager());
    const auto place = settings.requestPlace(requestId);
    if (!place) {
        send(std::move(request)); // an unsaved request has nothing around it
        return;
    }
    AuthSetting versionAuth;
    std::string versionId;
    if (const auto versions = context.requestRepository().getVersionsByRequestId(requestId); !versions.empty()) {
        versionAuth = versions.front().auth;
        versionId = versions.front().id;
    }
    RequestAuthContext authContext =
        RequestAuthorizer::load(settings, place->collectionId, place->folderId, versionAuth, versionId);
    AuthApplier::addInheritedHeaders(request.headers, authContext.inheritedHeaders);
    const AuthSetting& auth = authContext.effective.setting;

    if (auth.mode != AuthMode::oauth2 || AuthApplier::overriddenHeader(request.headers, auth)) {
        if (auto failure = AuthApplier::apply(request, auth)) {
            fail(*failure);
        } else {
            send(std::move(request));
        }
        return;
    }

    OAuth2Settings resolved;
    if (auto failure = OAuth2TokenManager::resolve(auth.oauth2, request.variables, resolved)) {
        fail(*failure);
        return;
    }
    const std::string ownerId = authContext.effective.ownerId;
    const std::optional<OAuth2Token> kept = settings.token(ownerId);
    if (kept && !kept->accessToken.empty() &&
        !kept->expiresWithin(OAuth2Client::systemNow(), OAuth2TokenManager::kRefreshMarginSeconds)) {
        if (auto failure = AuthApplier::apply(request, auth, kept)) {
            fail(*failure);
        } else {
            send(std::move(request));
        }
        return;
    }

    // The token endpoint is on the network: ask it off the UI thread, continue back on it.
    HttpService* http = &context.httpService();
    (void)QtConcurrent::run([http, resolved, kept, ownerId, auth, request = std::move(request),
                             send = std::move(send), fail = std::move(fail)]() mutable {
        OAuth2Client client(*http);
        OAuth2TokenManager manager(client);
        OAuth2TokenManager::Decision decision = manager.tokenForSend(resolved, kept);
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [decision = std::move(decision), ownerId, auth, request = std::move(request), send = std::move(send),
             fail = std::move(fail)]() mutable {
                if (!decision.result.ok()) {
                    fail(decision.result.error);
                    return;
                }
                if (decision.fresh) {
                    try {
                        SqliteAuthSettingsRepository(AppContext::instance().databaseManager())
                            .saveToken(ownerId, *decision.result.token);
                    } catch (const std::exception&) {
                        // The token still serves this send; the next one fetches again.
                    }
                }
                if (auto failure = AuthApplier::apply(request, auth, decision.result.token)) {
                    fail(*failure);
                } else {
                    send(std::move(request));
                }
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantiro::request_auth_step
