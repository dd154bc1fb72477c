#include "execution/assertion_script.h"

#include <nlohmann/json.hpp>

namespace vantiro {
namespace {

// Runs with the parameters every script gets. The left side is evaluated with a direct eval, so it sees `req`,
// `bru` and the `res` made here: the response's members, and callable as `res('a.b[0]')` for a query of the body,
// which is how Bruno's assertions are often written. The right side is read as Bruno reads it, after its
// placeholders are resolved: "true"/"false"/"null"/"undefined", a number (Bruno's reading: a text that is a finite
// number, taken up to its first character that is no digit or point, so "2e2" is 2), a quoted text, or the text as
// written; a list for in/notIn, two numbers for between, a pattern for matches. Operators map to chai as Bruno's do,
// so the messages are chai's.
constexpr const char* kEvaluator = R"js(
(function () {
    var chai = require('chai');
    var response = res;
    function query(value, path) {
        var parts = [];
        String(path).replace(/\[(\d+)\]|\.\.([^.\[]+)|([^.\[\]]+)/g, function (all, index, deep, key) {
            parts.push(index !== undefined ? { key: Number(index) } : deep !== undefined ? { deep: deep } : { key: key });
            return all;
        });
        var found = [value];
        var many = false;
        parts.forEach(function (part) {
            var next = [];
            found.forEach(function (item) {
                if (part.deep !== undefined) {
                    many = true;
                    (function walk(node) {
                        if (node === null || typeof node !== 'object') return;
                        if (Object.prototype.hasOwnProperty.call(node, part.deep)) next.push(node[part.deep]);
                        Object.keys(node).forEach(function (k) { walk(node[k]); });
                    })(item);
                } else if (item !== null && item !== undefined) {
                    next.push(item[part.key]);
                }
            });
            found = next;
        });
        return many ? found : found[0];
    }
    var assertionRes = function (path) { return query(response ? response.body : undefined, path); };
    if (response) {
        Object.keys(response).forEach(function (key) {
            try {
                Object.defineProperty(assertionRes, key, { get: function () { return response[key]; }, enumerable: true });
            } catch (e) {}
        });
    }
    function evaluateLeft(vantiroExpression, res) {
        return eval(vantiroExpression);
    }
    function literal(text) {
        var last = text.length - 1;
        if (last > 0 && text[0] === '"' && text[last] === '"') {
            try { return JSON.parse(text); } catch (e) { return text.substring(1, last); }
        }
        if (last > 0 && text[0] === "'" && text[last] === "'") return text.substring(1, last);
        if (text === 'true') return true;
        if (text === 'false') return false;
        if (text === 'null') return null;
        if (text === 'undefined') return undefined;
        if (text !== '' && isFinite(Number(text))) {
            var leading = /[+-]?\d*\.?\d+/.exec(text);
            return leading ? Number(leading[0]) : Number(text);
        }
        return text;
    }
    // Commas inside quotes do not split.
    function pieces(text) {
        var out = [], current = '', quote = null;
        for (var i = 0; i < text.length; i++) {
            var c = text[i];
            if (quote) {
                if (c === quote) quote = null;
            } else if (c === '"' || c === "'") {
                quote = c;
            } else if (c === ',') {
                out.push(current.trim());
                current = '';
                continue;
            }
            current += c;
        }
        out.push(current.trim());
        return out;
    }
    function list(text) {
        if (text.length > 1 && text[0] === '[' && text[text.length - 1] === ']') text = text.substring(1, text.length - 1);
        return pieces(text).map(literal);
    }
    function pattern(text) {
        if (text.length > 1 && text[0] === '/' && text[text.length - 1] === '/') text = text.substring(1, text.length - 1);
        return new RegExp(text);
    }
    function plain(condition, message) {
        if (!condition) throw new Error(message);
    }
    function check(operator, left, text) {
        var e = chai.expect(left);
        switch (operator) {
        case 'eq': return e.to.equal(literal(text));
        case 'neq': return e.to.not.equal(literal(text));
        case 'gt': return e.to.be.above(literal(text));
        case 'gte': return e.to.be.at.least(literal(text));
        case 'lt': return e.to.be.below(literal(text));
        case 'lte': return e.to.be.at.most(literal(text));
        case 'in': return e.to.be.oneOf(list(text));
        case 'notIn': return e.to.not.be.oneOf(list(text));
        case 'contains': return e.to.include(literal(text));
        case 'notContains': return e.to.not.include(literal(text));
        case 'length': return e.to.have.lengthOf(literal(text));
        case 'matches': return e.to.match(pattern(text));
        case 'notMatches': return e.to.not.match(pattern(text));
        case 'startsWith': {
            var prefix = literal(text);
            return plain(typeof left === 'string' && typeof prefix === 'string' && left.indexOf(prefix) === 0,
                'expected ' + left + ' to start with ' + prefix);
        }
        case 'endsWith': {
            var suffix = literal(text);
            return plain(typeof left === 'string' && typeof suffix === 'string' &&
                left.length >= suffix.length && left.substring(left.length - suffix.length) === suffix,
                'expected ' + left + ' to end with ' + suffix);
        }
        case 'between': {
            var bounds = pieces(text).map(literal);
            return e.to.be.within(bounds[0], bounds[1]);
        }
        case 'isEmpty': return e.to.be.empty;
        case 'isNotEmpty': return e.to.not.be.empty;
        case 'isNull': return e.to.be.null;
        case 'isUndefined': return e.to.be.undefined;
        case 'isDefined': return e.to.not.be.undefined;
        case 'isTruthy': return e.to.be.true;
        case 'isFalsy': return e.to.be.false;
        case 'isJson':
            return new chai.Assertion(left).assert(left !== null && typeof left === 'object',
                'expected #{this} to be JSON', 'expected #{this} not to be JSON');
        case 'isNumber': return e.to.be.a('number');
        case 'isString': return e.to.be.a('string');
        case 'isBoolean': return e.to.be.a('boolean');
        case 'isArray': return e.to.be.an('array');
        }
        throw new Error('unknown operator ' + operator);
    }
    VANTIRO_ASSERTIONS.forEach(function (assertion) {
        test(assertion.name, function () {
            var left;
            try {
                left = evaluateLeft(assertion.expression, assertionRes);
            } catch (error) {
                var reason = error && error.message !== undefined ? (error.name ? error.name + ': ' : '') + error.message
                                                                   : String(error);
                throw new Error('could not evaluate ' + assertion.expression + ': ' + reason);
            }
            try {
                check(assertion.operator, left, bru.interpolate(assertion.value).trim());
            } catch (error) {
                throw new Error(error && error.message !== undefined ? error.message : String(error));
            }
        });
    });
})();
)js";

} // namespace

std::optional<ScriptSource> AssertionScript::build(const std::vector<Assertion>& assertions, const std::string& owner) {
    nlohmann::json list = nlohmann::json::array();
    for (const Assertion& assertion : assertions) {
        if (!assertion.enabled) {
            continue;
        }
        // A stored operator this build does not know is read as Bruno reads its text: part of an eq's value.
        Assertion effective = Assertion::fromRightSide(assertion.expression, assertion.rightSide());
        list.push_back({{"name", assertion.displayName()},
                        {"expression", effective.expression},
                        {"operator", effective.operatorName.empty() ? "eq" : effective.operatorName},
                        {"value", effective.value}});
    }
    if (list.empty()) {
        return std::nullopt;
    }
    // The list goes in as a JSON literal, so no text of an assertion can end it early.
    std::string code = "var VANTIRO_ASSERTIONS = " + list.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
                       ";\n" + kEvaluator;
    return ScriptSource{"assertions of " + owner, std::move(code)};
}

} // namespace vantiro
