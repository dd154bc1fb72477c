/*
 * Picks the setting a request really sends with: the request's own if its mode is not inherit,
 * otherwise the first such scope in list order.
 */
#include "auth/model/auth_inheritance.h"

namespace vantiro {

EffectiveAuth resolveEffectiveAuth(const AuthSetting& requestAuth, const std::string& requestOwnerId,
                                   const std::vector<AuthScope>& scopes) {
    if (requestAuth.mode != AuthMode::inherit) {
        return {requestAuth, AuthSourceKind::request, requestOwnerId, {}};
    }
    for (const AuthScope& scope : scopes) {
        if (scope.auth.mode != AuthMode::inherit) {
            return {scope.auth, scope.kind, scope.id, scope.name};
        }
    }
    return {};
}

} // namespace vantiro
