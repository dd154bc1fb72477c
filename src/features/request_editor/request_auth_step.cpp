/*
 * Authentication for a send happens in two phases. prepare() reads the settings and any kept token
 * on the calling thread, and the step it returns authorizes the request later from those captured
 * values. A token obtained by the step goes through keepToken(), which queues its write to the
 * application's thread.
 */
#include "features/request_editor/request_auth_step.h"

#include "auth/oauth2/oauth2_client.h"
#include "auth/send/request_authorizer.h"
#include "core/di/app_context.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/request_repository.h"

#include <QCoreApplication>

#include <optional>
#include <utility>

namespace vantiro::request_auth_step {
namespace {

// A token fetched on the worker is kept for the next send; the database is written on the UI thread.
void keepToken(std::string ownerId, OAuth2Token token) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    // Queued, so the worker does not wait for the write; the lambda owns both values because the
    // parameters are gone when it runs.
    QMetaObject::invokeMethod(
        application,
        [ownerId = std::move(ownerId), token = std::move(token)] {
            try {
                SqliteAuthSettingsRepository(AppContext::instance().databaseManager()).saveToken(ownerId, token);
            } catch (const std::exception&) {
                // The token still served its send; the next one fetches again.
            }
        },
        Qt::QueuedConnection);
}

} // namespace

// A failed read is not caught here: it reaches the editor's send(), which reports it before
// anything is sent.
SendPipeline::AuthStep prepare(const std::string& requestId) {
    AppContext& context = AppContext::instance();
    SqliteAuthSettingsRepository settings(context.databaseManager());
    const auto place = settings.requestPlace(requestId);
    if (!place) {
        return {}; // an unsaved request has nothing around it
    }
    // Without a stored version both stay default, and the enclosing settings are still loaded.
    AuthSetting versionAuth;
    std::string versionId;
    if (const auto versions = context.requestRepository().getVersionsByRequestId(requestId); !versions.empty()) {
        versionAuth = versions.front().auth;
        versionId = versions.front().id;
    }
    RequestAuthContext authContext =
        RequestAuthorizer::load(settings, place->collectionId, place->folderId, versionAuth, versionId);
    // Looked up by the effective setting's owner, since an inherited setting's token is not kept
    // under the request's version.
    std::optional<OAuth2Token> kept;
    if (authContext.effective.setting.mode == AuthMode::oauth2) {
        kept = settings.token(authContext.effective.ownerId);
    }
    // The step holds a bare pointer, so the service must outlive it.
    HttpService* http = &context.httpService();
    return [authContext = std::move(authContext), kept = std::move(kept), http](
               HttpService::Request& request, const VariableScopes&) -> std::vector<std::string> {
        OAuth2Client client(*http);
        return RequestAuthorizer::authorize(request, authContext, kept, keepToken, client);
    };
}

} // namespace vantiro::request_auth_step
