#pragma once

#include "auth/model/auth_setting.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace vantiro::cli {

// curl's authentication options of `vantiro-cli send`: -u, --digest, --aws-sigv4, --oauth2-bearer.
struct SendAuthOptions {
    std::optional<std::string> user;
    bool digest = false;
    std::optional<std::string> awsSigV4;
    std::optional<std::string> oauth2Bearer;
};

void addSendAuthOptions(CLI::App& send, SendAuthOptions& options);

// The setting the options ask for (none when no option is given); std::invalid_argument with the
// message to print for a combination that cannot be sent.
std::optional<AuthSetting> authFromOptions(const SendAuthOptions& options);

} // namespace vantiro::cli
