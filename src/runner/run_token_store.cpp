/*
 * Looks an owner's token up with find, so an unknown owner yields nullopt and adds no empty entry.
 */
#include "runner/run_token_store.h"

namespace vantiro {

std::optional<OAuth2Token> RunTokenStore::token(const std::string& ownerId) {
    const auto found = m_tokens.find(ownerId);
    return found == m_tokens.end() ? std::nullopt : std::optional<OAuth2Token>(found->second);
}

} // namespace vantiro
