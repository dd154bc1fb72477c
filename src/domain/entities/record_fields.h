/*
 * Each reader checks one key of a JSON object and throws std::invalid_argument naming the record
 * type and the key when the value is unusable. The required readers go through field(), which
 * reports a value that is not an object separately from a missing key. The nullable readers turn
 * both a missing key and an explicit null into nullopt, but still refuse a wrong type. nullable()
 * and text() go the other way, to JSON and to diagnostic text.
 */
#pragma once

// Helpers shared by the records of this folder for their JSON and diagnostic text forms; not
// part of the public API.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace vantiro::record_fields {

using Json = nlohmann::ordered_json;

[[noreturn]] inline void badField(const char* type, const char* key) {
    throw std::invalid_argument(std::string("Invalid ") + type + " JSON: \"" + key +
                                "\" is missing or has the wrong type");
}

// The returned reference points into json, so it must not outlive it.
inline const Json& field(const Json& json, const char* type, const char* key) {
    if (!json.is_object()) {
        throw std::invalid_argument(std::string("Invalid ") + type + " JSON: not an object");
    }
    const auto it = json.find(key);
    if (it == json.end()) {
        badField(type, key);
    }
    return *it;
}

inline std::string stringField(const Json& json, const char* type, const char* key) {
    const Json& value = field(json, type, key);
    if (!value.is_string()) {
        badField(type, key);
    }
    return value.get<std::string>();
}

inline std::optional<std::string> nullableStringField(const Json& json, const char* type, const char* key) {
    // A value that is not an object falls through to field(), which throws, instead of passing as
    // an absent field.
    if (json.is_object() && !json.contains(key)) {
        return std::nullopt;
    }
    const Json& value = field(json, type, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        badField(type, key);
    }
    return value.get<std::string>();
}

inline bool boolField(const Json& json, const char* type, const char* key) {
    const Json& value = field(json, type, key);
    if (!value.is_boolean()) {
        badField(type, key);
    }
    return value.get<bool>();
}

inline std::optional<bool> nullableBoolField(const Json& json, const char* type, const char* key) {
    if (json.is_object() && !json.contains(key)) {
        return std::nullopt;
    }
    const Json& value = field(json, type, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_boolean()) {
        badField(type, key);
    }
    return value.get<bool>();
}

inline int intField(const Json& json, const char* type, const char* key) {
    const Json& value = field(json, type, key);
    // A number with a fraction part fails here, even 1.0.
    if (!value.is_number_integer()) {
        badField(type, key);
    }
    // Read wide first so the range can be tested before narrowing: 3000000000 is above 2147483647
    // and is refused.
    const auto wide = value.get<long long>();
    if (wide < INT32_MIN || wide > INT32_MAX) {
        badField(type, key);
    }
    return static_cast<int>(wide);
}

inline Json nullable(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json(nullptr);
}

inline Json nullable(const std::optional<bool>& value) {
    return value ? Json(*value) : Json(nullptr);
}

inline std::string text(bool value) {
    return value ? "true" : "false";
}

// An absent value and the string "null" print the same, so this text cannot be read back.
inline std::string text(const std::optional<std::string>& value) {
    return value ? *value : "null";
}

inline std::string text(const std::optional<bool>& value) {
    return value ? text(*value) : "null";
}

} // namespace vantiro::record_fields
