/*
 * Converts assertions between their written right side (`eq 200`), the Assertion struct and the
 * JSON text kept in storage. The operator table decides how fromRightSide splits a line, and
 * rightSide and displayName join the parts again. toStorage and fromStorage carry a whole list;
 * reading is strict, so an entry with a missing or wrongly typed member throws instead of being
 * given a default.
 */
#include "domain/entities/assertion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace vantiro {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only narrows the view, so the result still points into the caller's text and must be copied to
// outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The result refers into `entry` and is valid only as long as it. The lookup goes through find
// because operator[] on a const object has no defined result for a missing key.
const nlohmann::json& member(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
        throw std::invalid_argument(std::string("Invalid assertions: an entry has no \"") + key + "\"");
    }
    return *it;
}

std::string textMember(const nlohmann::json& entry, const char* key) {
    const nlohmann::json& value = member(entry, key);
    if (!value.is_string()) {
        throw std::invalid_argument(std::string("Invalid assertions: \"") + key + "\" is not a text");
    }
    return value.get<std::string>();
}

} // namespace

const std::vector<std::string_view>& Assertion::operators() {
    // Built once on first use and kept for the life of the program, so callers may hold the
    // reference.
    static const std::vector<std::string_view> kOperators = {
        "eq",       "neq",        "gt",         "gte",       "lt",        "lte",     "in",
        "notIn",    "contains",   "notContains", "length",   "matches",   "notMatches", "startsWith",
        "endsWith", "between",    "isEmpty",    "isNotEmpty", "isNull",   "isUndefined", "isDefined",
        "isTruthy", "isFalsy",    "isJson",     "isNumber",  "isString",  "isBoolean", "isArray"};
    return kOperators;
}

bool Assertion::isOperator(std::string_view word) {
    const auto& all = operators();
    return std::find(all.begin(), all.end(), word) != all.end();
}

// Relies on a naming rule: every operator in the table that takes no value starts with "is", and
// no other does. A new operator has to keep to it. `in` fails the prefix test.
bool Assertion::isUnary(std::string_view operatorName) {
    return operatorName.size() > 2 && operatorName.substr(0, 2) == "is";
}

Assertion Assertion::fromRightSide(std::string expression, std::string_view rightSide, bool enabled) {
    Assertion assertion;
    assertion.expression = std::move(expression);
    assertion.enabled = enabled;
    const std::string_view text = trimmed(rightSide);
    const std::size_t space = text.find_first_of(" \t");
    // Without a blank, `space` is npos and substr takes the whole text, so `isJson` is still
    // tested as one word.
    const std::string_view first = text.substr(0, space);
    if (isOperator(first)) {
        assertion.operatorName = std::string(first);
        if (space != std::string_view::npos) {
            // For `eq   200`, `space` is 2 and the remainder is `   200`, trimmed to `200`.
            assertion.value = std::string(trimmed(text.substr(space)));
        }
    } else {
        // For `hello world` the first word is no operator, so both words stay together as the
        // value.
        assertion.value = std::string(text);
    }
    return assertion;
}

std::string Assertion::rightSide() const {
    if (operatorName.empty()) {
        return value;
    }
    // A valueless operator is returned alone, without a trailing blank.
    return value.empty() ? operatorName : operatorName + " " + value;
}

std::string Assertion::displayName() const {
    return expression + ": " + rightSide();
}

std::optional<std::string> Assertion::toStorage(const std::vector<Assertion>& assertions) {
    if (assertions.empty()) {
        return std::nullopt;
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Assertion& assertion : assertions) {
        list.push_back({{"expression", assertion.expression},
                        {"operator", assertion.operatorName},
                        {"value", assertion.value},
                        {"enabled", assertion.enabled}});
    }
    // A byte that is not UTF-8 becomes U+FFFD rather than failing the save of the whole version.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<Assertion> Assertion::fromStorage(const std::optional<std::string>& stored) {
    std::vector<Assertion> assertions;
    if (!stored || stored->empty()) {
        return assertions;
    }
    // With exceptions turned off, malformed text yields a discarded value, which is not an array
    // either, so the check below covers both cases.
    const nlohmann::json list = nlohmann::json::parse(*stored, nullptr, false);
    if (!list.is_array()) {
        throw std::invalid_argument("Invalid assertions: not a JSON array");
    }
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object()) {
            throw std::invalid_argument("Invalid assertions: an entry is not an object");
        }
        // The list is returned only once every entry has passed; one bad entry throws and discards
        // those already read.
        Assertion assertion;
        assertion.expression = textMember(entry, "expression");
        assertion.operatorName = textMember(entry, "operator");
        assertion.value = textMember(entry, "value");
        const nlohmann::json& enabled = member(entry, "enabled");
        if (!enabled.is_boolean()) {
            throw std::invalid_argument("Invalid assertions: \"enabled\" is not true or false");
        }
        assertion.enabled = enabled.get<bool>();
        assertions.push_back(std::move(assertion));
    }
    return assertions;
}

} // namespace vantiro
