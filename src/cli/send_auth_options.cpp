/*
 * Turns curl-style credential options into at most one AuthSetting. addSendAuthOptions binds the
 * options to a SendAuthOptions, and authFromOptions reads it once parsing has filled it in,
 * throwing std::invalid_argument with a printable message for combinations or formats that cannot
 * be used.
 */
#include "cli/send_auth_options.h"

#include <CLI/CLI.hpp>

#include <vector>

namespace vantiro::cli {
namespace {

// Empty parts are kept, so "aws:amz::s3" gives four parts with an empty third, and an empty text
// gives one empty part.
std::vector<std::string> splitColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', start)) {
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

// `options` is bound by reference and must outlive the parsing of `send`.
void addSendAuthOptions(CLI::App& send, SendAuthOptions& options) {
    send.add_option("-u,--user", options.user, "USER:PASSWORD for Basic (or Digest, or the AWS key pair)");
    send.add_flag("--digest", options.digest, "Use HTTP Digest with the -u credentials");
    send.add_option("--aws-sigv4", options.awsSigV4,
                    "Sign with AWS Signature v4: aws:amz:REGION:SERVICE, with -u ACCESS_KEY:SECRET_KEY");
    send.add_option("--oauth2-bearer", options.oauth2Bearer, "Send the token as 'Authorization: Bearer TOKEN'");
}

// No options at all gives nullopt. The bearer token is handled first because it is the one form
// that needs no -u.
std::optional<AuthSetting> authFromOptions(const SendAuthOptions& options) {
    if (options.oauth2Bearer) {
        if (options.user || options.digest || options.awsSigV4) {
            throw std::invalid_argument("--oauth2-bearer cannot be combined with -u, --digest or --aws-sigv4");
        }
        return AuthSetting::bearer(*options.oauth2Bearer);
    }
    if ((options.digest || options.awsSigV4) && !options.user) {
        throw std::invalid_argument(std::string(options.digest ? "--digest" : "--aws-sigv4") +
                                    " needs the credentials as -u USER:PASSWORD");
    }
    if (!options.user) {
        return std::nullopt;
    }
    // Splits at the first colon, so a password may contain more: "ann:a:b" is user "ann" with
    // password "a:b".
    const size_t colon = options.user->find(':');
    if (colon == std::string::npos) {
        throw std::invalid_argument("-u must look like USER:PASSWORD (there is no password prompt)");
    }
    const std::string user = options.user->substr(0, colon);
    const std::string password = options.user->substr(colon + 1);
    if (options.digest && options.awsSigV4) {
        throw std::invalid_argument("--digest and --aws-sigv4 cannot be combined");
    }
    if (options.awsSigV4) {
        const std::vector<std::string> parts = splitColons(*options.awsSigV4);
        // "aws:amz:eu-west-1:s3" passes, with the region and service taken from the last two
        // parts; a missing, empty or additional part is refused.
        if (parts.size() != 4 || parts[0] != "aws" || parts[1] != "amz" || parts[2].empty() || parts[3].empty()) {
            throw std::invalid_argument("--aws-sigv4 must look like aws:amz:REGION:SERVICE, got '" +
                                        *options.awsSigV4 + "'");
        }
        return AuthSetting::awsSigV4(user, password, parts[2], parts[3]);
    }
    if (options.digest) {
        return AuthSetting::digest(user, password);
    }
    return AuthSetting::basic(user, password);
}

} // namespace vantiro::cli
