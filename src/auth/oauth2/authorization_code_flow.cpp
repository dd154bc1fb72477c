/*
 * Ties the listener and the token client into one login. Call start() first, since the
 * authorization URL needs the port it opens, then open that URL and call finish().
 */
#include "auth/oauth2/authorization_code_flow.h"

#include "auth/oauth2/pkce.h"

namespace vantiro {

// The state must be initialised before the listener, which takes it as the value to expect; the
// member order in the class ensures this.
AuthorizationCodeFlow::AuthorizationCodeFlow(OAuth2Client& client, OAuth2Settings resolved)
    : m_client(client), m_settings(std::move(resolved)), m_verifier(pkce::newVerifier()), m_state(pkce::newState()),
      m_listener(std::make_unique<LoopbackRedirectListener>(m_state)) {}

std::optional<std::string> AuthorizationCodeFlow::start() {
    if (!m_listener->start()) {
        return std::string("Could not open a local port on 127.0.0.1 to receive the authorization");
    }
    m_authorizationUrl = OAuth2Client::authorizationUrl(m_settings, m_listener->redirectUri(), m_state,
                                                        pkce::challengeS256(m_verifier));
    return std::nullopt;
}

OAuth2Result AuthorizationCodeFlow::finish(std::chrono::milliseconds timeout) {
    const LoopbackRedirectListener::Outcome outcome = m_listener->wait(timeout);
    // Without a code there is nothing to exchange, so the listener's reason is passed on.
    if (!outcome.code) {
        return {std::nullopt, outcome.error};
    }
    return m_client.exchangeCode(m_settings, *outcome.code, m_listener->redirectUri(), m_verifier);
}

void AuthorizationCodeFlow::cancel() {
    m_listener->cancel();
}

} // namespace vantiro
