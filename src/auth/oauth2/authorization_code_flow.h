#pragma once

#include "auth/oauth2/loopback_redirect_listener.h"
#include "auth/oauth2/oauth2_client.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vantiro {

// One run of the authorization-code grant with PKCE (S256): a fresh verifier and state, a loopback
// listener for the redirect, the URL for the system browser, then the code traded for a token.
class AuthorizationCodeFlow final {
public:
    static constexpr std::chrono::minutes kDefaultTimeout{5};

    AuthorizationCodeFlow(OAuth2Client& client, OAuth2Settings resolved);

    // Opens the listener; returns the failure when no loopback port could be opened.
    std::optional<std::string> start();
    // The URL to open in the browser; valid after start().
    const std::string& authorizationUrl() const { return m_authorizationUrl; }
    // Waits for the redirect (or the time-out, or cancel()) and exchanges the code. Blocks.
    OAuth2Result finish(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Ends finish() early from another thread.
    void cancel();

private:
    OAuth2Client& m_client;
    OAuth2Settings m_settings;
    std::string m_verifier;
    std::string m_state;
    std::unique_ptr<LoopbackRedirectListener> m_listener;
    std::string m_authorizationUrl;
};

} // namespace vantiro
