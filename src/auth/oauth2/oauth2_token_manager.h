#pragma once

#include "auth/model/auth_setting.h"
#include "auth/oauth2/oauth2_client.h"
#include "core/utils/variable_resolver.h"

#include <optional>
#include <string>
#include <vector>

namespace vantiro {

// Decides which access token a send uses: the kept one while it is valid, a refreshed one shortly
// before it expires (when there is a refresh token), or a new one fetched without the user for the
// grants that need no browser. Storage stays with the caller, so this runs on any thread.
class OAuth2TokenManager final {
public:
    // A token this close to its expiry is refreshed before a send.
    static constexpr int64_t kRefreshMarginSeconds = 60;

    struct Decision {
        OAuth2Result result;
        // Set when the token is new and should replace the kept one.
        bool fresh = false;
    };

    explicit OAuth2TokenManager(OAuth2Client& client, OAuth2Client::Clock now = OAuth2Client::systemNow);

    // Resolves every field with the variables and checks those the grant needs; returns the failure
    // naming the field, or nothing with `resolved` filled.
    static std::optional<std::string> resolve(const OAuth2Settings& settings,
                                              const VariableResolver::Variables& variables, OAuth2Settings& resolved);

    // The settings of a send, resolved: a field left empty or holding a placeholder without a value is a
    // warning naming it, never a failure, as the request goes out whatever the token step gives.
    struct SendSettings {
        OAuth2Settings resolved;
        std::vector<std::string> warnings;
        // Whether a token endpoint can be asked at all: the token URL resolved to an http(s) URL.
        bool canRequest = false;
    };
    static SendSettings resolveForSend(const OAuth2Settings& settings, const VariableResolver::Variables& variables);

    // Whether the kept token serves a send as it is, with no refresh.
    [[nodiscard]] bool usable(const std::optional<OAuth2Token>& kept) const;

    Decision tokenForSend(const OAuth2Settings& resolved, const std::optional<OAuth2Token>& kept);

    // "Get New Access Token" for the grants without a browser.
    OAuth2Result fetchNew(const OAuth2Settings& resolved);

private:
    OAuth2Client& m_client;
    OAuth2Client::Clock m_now;
};

} // namespace vantiro
