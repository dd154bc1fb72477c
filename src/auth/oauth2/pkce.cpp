/*
 * Makes the texts that tie an authorization request to its code exchange: random verifier and
 * state values, and the challenge derived from a verifier.
 */
#include "auth/oauth2/pkce.h"

#include "core/utils/base64.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>

namespace vantiro::pkce {
namespace {

std::string randomText(size_t bytes) {
    std::string raw(bytes, '\0');
    // RAND_bytes returns 1 on success. Throwing otherwise keeps the zero-filled buffer from being
    // encoded as a verifier or state.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
        throw std::runtime_error("The system random generator failed");
    }
    return base64Encode(raw, Base64Alphabet::urlNoPadding);
}

} // namespace

std::string newVerifier() {
    return randomText(32);
}

std::string newState() {
    return randomText(16);
}

std::string challengeS256(std::string_view verifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    // Hashes the verifier's characters, not the bytes they encode, because the server repeats this
    // on the text it receives.
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()),
                        Base64Alphabet::urlNoPadding);
}

} // namespace vantiro::pkce
