#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

/// One declarative check of a response, as Bruno writes it: `res.status: eq 200` is the expression `res.status`,
/// the operator `eq` and the value `200`. Checked after the post-response scripts and the tests, and reported with
/// the tests.
struct Assertion {
    // A script expression evaluated with `res`, `req` and `bru` in scope (`res.body.items[0].id`).
    std::string expression;
    // One of kOperators, or empty when the line names none: it then compares with `eq` against the whole value, as
    // Bruno does with `res.status: 200` and with a first word that is no operator.
    std::string operatorName;
    // The right side as written: a number, a quoted or bare text, true, false, null, a list, `{{name}}`.
    std::string value;
    bool enabled = true;

    /// Every operator Bruno documents, in its order.
    static const std::vector<std::string_view>& operators();
    /// Whether the operator takes no value (isEmpty, isNull, isJson, ...).
    static bool isUnary(std::string_view operatorName);
    static bool isOperator(std::string_view word);

    /// Splits Bruno's right side (`eq 200`, `isJson`, `hello`): a first word that is an operator becomes the operator
    /// and the rest, trimmed, the value; otherwise the whole text is the value and the operator is left empty.
    static Assertion fromRightSide(std::string expression, std::string_view rightSide, bool enabled = true);

    /// The right side as Bruno writes it: `eq 200`, `isJson`, or the value alone when no operator is named.
    [[nodiscard]] std::string rightSide() const;
    /// The name reports give it, as Bruno's do: `res.status: eq 200`.
    [[nodiscard]] std::string displayName() const;

    /// The stored form of a list: a JSON array of {"expression", "operator", "value", "enabled"}; none for an empty
    /// list, which is how a version without assertions is stored.
    static std::optional<std::string> toStorage(const std::vector<Assertion>& assertions);
    /// Reads the stored form back; nothing stored reads as no assertions. Throws std::invalid_argument for text that
    /// is not such an array.
    static std::vector<Assertion> fromStorage(const std::optional<std::string>& stored);

    bool operator==(const Assertion&) const = default;
};

} // namespace vantiro
