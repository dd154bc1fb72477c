/*
 * Builds new request versions and converts them to JSON, back from JSON and to a diagnostic line.
 * toJson() and fromJson() share their key names as plain literals, so a key renamed in one must be
 * renamed in the other. Reading is strict for the core fields and lenient for body,
 * historyEnabled, markdown, auth and assertions, which may be missing or null.
 */
#include "domain/entities/request_version.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

namespace {
constexpr std::string_view kFirstVersionName = "v1";
}

RequestVersion RequestVersion::create(std::string_view requestId, HttpMethod method, std::string_view url,
                                      std::optional<std::string> body, BodyType bodyType, bool followRedirects) {
    // "v1" passes this check; a blank constant would throw here, before an id is generated.
    std::string versionName = trimWhitespace(kFirstVersionName);
    if (versionName.empty()) {
        throw std::invalid_argument("Version name cannot be empty");
    }
    // Members not assigned below keep the defaults from the struct, which is where the inherited
    // authentication and the empty assertion list come from.
    RequestVersion version;
    version.id = generateUuid();
    version.requestId = std::string(requestId);
    version.versionName = std::move(versionName);
    version.method = method;
    version.url = std::string(url);
    version.body = std::move(body);
    version.bodyType = bodyType;
    version.followRedirects = followRedirects;
    return version;
}

nlohmann::ordered_json RequestVersion::toJson() const {
    // ordered_json keeps insertion order, so this list fixes the order of the keys. An absent
    // body, history flag or markdown is written as null and keeps its key.
    Json json{{"id", id},
                {"requestId", requestId},
                {"versionName", versionName},
                {"method", toName(method)},
                {"url", url},
                {"body", nullable(body)},
                {"bodyType", toName(bodyType)},
                {"followRedirects", followRedirects},
                {"historyEnabled", nullable(historyEnabled)},
                {"markdown", nullable(markdown)},
                {"sortOrder", sortOrder},
                {"auth", auth.toJson()}};
    // Only versions that have assertions name them, so the form of every other version stays as it was.
    if (const std::optional<std::string> stored = Assertion::toStorage(assertions)) {
        // The storage form is text; parsing it nests the assertions as real JSON instead of a
        // quoted string.
        json["assertions"] = Json::parse(*stored);
    }
    return json;
}

RequestVersion RequestVersion::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "RequestVersion";
    RequestVersion version;
    // Fields are read in turn into a local value, so the first bad one decides the error and the
    // caller never sees a half-filled version.
    version.id = stringField(json, type, "id");
    version.requestId = stringField(json, type, "requestId");
    version.versionName = stringField(json, type, "versionName");
    version.method = httpMethodFromName(stringField(json, type, "method"));
    version.url = stringField(json, type, "url");
    version.body = nullableStringField(json, type, "body");
    version.bodyType = bodyTypeFromName(stringField(json, type, "bodyType"));
    version.followRedirects = boolField(json, type, "followRedirects");
    version.historyEnabled = nullableBoolField(json, type, "historyEnabled");
    version.markdown = nullableStringField(json, type, "markdown");
    version.sortOrder = intField(json, type, "sortOrder");
    // Written before versions carried authentication: such a version inherits.
    if (const auto auth = json.find("auth"); auth != json.end() && !auth->is_null()) {
        // A missing or null "auth" skips this and leaves the default setting in place.
        version.auth = AuthSetting::fromJson(*auth);
    }
    // Written before versions carried assertions: none.
    if (const auto assertions = json.find("assertions"); assertions != json.end() && !assertions->is_null()) {
        // fromStorage() takes text, so the parsed value is dumped again, the reverse of the parse
        // in toJson().
        version.assertions = Assertion::fromStorage(assertions->dump());
    }
    return version;
}

std::string RequestVersion::toString() const {
    // Body and markdown are printed whole, while authentication is reduced to its mode and
    // assertions are left out.
    return "RequestVersion(id: " + id + ", requestId: " + requestId + ", versionName: " + versionName +
           ", method: HttpMethod." + std::string(toName(method)) + ", url: " + url + ", body: " + text(body) +
           ", bodyType: BodyType." + std::string(toName(bodyType)) + ", followRedirects: " + text(followRedirects) +
           ", historyEnabled: " + text(historyEnabled) + ", markdown: " + text(markdown) +
           ", sortOrder: " + std::to_string(sortOrder) + ", auth: " + std::string(toValue(auth.mode)) + ")";
}

} // namespace vantiro
