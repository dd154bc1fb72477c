// OAuth 2.0 token endpoint answers: any status and body give a token or an error text, never both,
// never neither, and an error never comes without saying something.
// Input: the first byte picks the status (0 = no answer), the rest is the body.
#include "fuzz_support.h"

#include "auth/model/auth_setting.h"
#include "auth/oauth2/oauth2_client.h"

using namespace vantiro;
using vantiro::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vantiro::fuzz::asText(data, size);
    HttpResponse response;
    if (!text.empty()) {
        static constexpr int kStatuses[] = {0, 200, 201, 400, 401, 500};
        response.statusCode = kStatuses[static_cast<unsigned char>(text.front()) % 6];
        if (response.statusCode != 0) {
            response.body = std::string(text.substr(1));
        }
    }
    const OAuth2Result result = OAuth2Client::parseTokenResponse(response, 1'700'000'000);
    require(result.ok() != !result.error.empty(), "exactly one of token and error");
    if (result.ok()) {
        require(!result.token->accessToken.empty(), "a token has an access token");
        require(response.statusCode >= 200 && response.statusCode < 300, "tokens come only with 2xx");
        require(!result.token->expiresAt || *result.token->expiresAt >= 1'700'000'000, "expiry not in the past");
    }

    // The stored form of authentication settings reads back what it wrote, or refuses clearly.
    try {
        const AuthSetting setting = AuthSetting::fromStorage(std::string(text));
        require(AuthSetting::fromStorage(setting.toStorage()) == setting, "stored form round trip");
    } catch (const std::invalid_argument&) {
        // refused with a message: fine
    }
    return 0;
}
