#pragma once

#include "auth/model/auth_setting.h"
#include "domain/entities/assertion.h"
#include "domain/entities/body_type.h"
#include "domain/entities/http_method.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// What a saved request sends: method, URL (placeholders kept as typed), body, redirect behaviour
// and authentication. A request's current version is the first by sort order.
struct RequestVersion {
    std::string id;
    std::string requestId;
    std::string versionName;
    HttpMethod method = HttpMethod::get;
    std::string url;
    std::optional<std::string> body;
    BodyType bodyType = BodyType::none;
    // The stored kind when this build does not know it (a row written by a newer release or another
    // tool). bodyType is then none and body is the stored text; saving writes this kind back, so
    // nothing the user cannot see here is overwritten.
    std::optional<std::string> unknownBodyType;
    bool followRedirects = false;
    std::optional<bool> historyEnabled;
    std::optional<std::string> markdown;
    int sortOrder = 0;
    // Inherit unless the user chose otherwise.
    AuthSetting auth;
    // Checked against the response after the scripts and tests, in this order.
    std::vector<Assertion> assertions;

    // A new version named "v1" with a fresh id, the given values, no history flag, no markdown
    // and sort order 0. The URL is not validated.
    static RequestVersion create(std::string_view requestId, HttpMethod method, std::string_view url,
                                 std::optional<std::string> body, BodyType bodyType, bool followRedirects = false);

    nlohmann::ordered_json toJson() const;
    static RequestVersion fromJson(const nlohmann::ordered_json& json);
    std::string toString() const;

    bool operator==(const RequestVersion&) const = default;
};

} // namespace vantiro
