/*
 * Makes new requests and converts them, with their headers, to and from JSON and to text. Header's
 * own methods handle the single entries, and the order of the list is kept both ways. A new
 * request gets just its id, collection and name set; the rest comes from the defaults in the
 * struct.
 */
#include "domain/entities/http_request.h"

#include "domain/entities/record_fields.h"
#include "domain/entities/text_utils.h"
#include "domain/entities/uuid.h"

#include <stdexcept>

namespace vantiro {

using namespace record_fields;

HttpRequest HttpRequest::create(std::string_view collectionId, std::string_view name) {
    std::string trimmed = trimWhitespace(name);
    if (trimmed.empty()) {
        throw std::invalid_argument("HTTP request name cannot be empty");
    }
    HttpRequest request;
    request.id = generateUuid();
    request.collectionId = std::string(collectionId);
    request.name = std::move(trimmed);
    return request;
}

nlohmann::ordered_json HttpRequest::toJson() const {
    // Starting from an explicit array makes a request without headers write [], where a default
    // Json would write null and fail the array test in fromJson.
    Json headerList = Json::array();
    for (const Header& header : headers) {
        headerList.push_back(header.toJson());
    }
    return Json{{"id", id},
                {"collectionId", collectionId},
                {"name", name},
                {"historyEnabled", historyEnabled},
                {"headers", std::move(headerList)},
                {"sortOrder", sortOrder},
                {"folderId", nullable(folderId)}};
}

HttpRequest HttpRequest::fromJson(const nlohmann::ordered_json& json) {
    constexpr const char* type = "HttpRequest";
    HttpRequest request;
    request.id = stringField(json, type, "id");
    request.collectionId = stringField(json, type, "collectionId");
    request.name = stringField(json, type, "name");
    request.historyEnabled = boolField(json, type, "historyEnabled");
    const Json& headerList = field(json, type, "headers");
    // An object would otherwise be walked member by member and its values read as headers, so
    // anything but an array is turned away first.
    if (!headerList.is_array()) {
        badField(type, "headers");
    }
    for (const Json& header : headerList) {
        // Equality compares headers in order, so they must be appended in array order for a
        // request to equal itself after toJson and fromJson.
        request.headers.push_back(Header::fromJson(header));
    }
    request.sortOrder = intField(json, type, "sortOrder");
    request.folderId = nullableStringField(json, type, "folderId");
    return request;
}

std::string HttpRequest::toString() const {
    std::string headerText = "[";
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) {
            headerText += ", ";
        }
        headerText += headers[i].toString();
    }
    headerText += "]";
    return "HttpRequest(id: " + id + ", collectionId: " + collectionId + ", name: " + name +
           ", historyEnabled: " + text(historyEnabled) + ", headers: " + headerText +
           ", sortOrder: " + std::to_string(sortOrder) + ", folderId: " + text(folderId) + ")";
}

} // namespace vantiro
