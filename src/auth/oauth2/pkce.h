#pragma once

#include <string>
#include <string_view>

namespace vantiro::pkce {

// A fresh code verifier: 32 random bytes as unpadded Base64url (43 characters).
std::string newVerifier();
// The S256 challenge of a verifier: unpadded Base64url of its SHA-256.
std::string challengeS256(std::string_view verifier);
// An unguessable `state` value for one authorization request.
std::string newState();

} // namespace vantiro::pkce
