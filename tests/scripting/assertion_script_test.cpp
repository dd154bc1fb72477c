/*
 * Builds scripts from assertion lines, runs them and checks that verdicts and failure messages
 * match a table recorded from Bruno's own runner. The fixture supplies the response, request and
 * variables that the table was recorded against. Each list of assertions goes through evaluate,
 * which makes one script of it, runs it in the test phase and hands back the results collected in
 * the shared report. The table test pairs results with rows by position, so the script has to
 * yield one result per enabled line, in the order given. The other tests cover disabled lines, a
 * line without an operator and a value made of script syntax.
 */
#include "execution/assertion_script.h"
#include "script_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantiro {
namespace {

// One assertion line and what Bruno's command-line runner (4.3) made of it against the response below: whether it
// passed and, when it failed, its message (none where the message is the script engine's own wording, such as a
// ReferenceError's, which differs between engines while the outcome does not).
struct OperatorCase {
    // Script source rather than a plain path, so the table can hold calls and arithmetic such as
    // bru.getVar('who') or res.body.arr[0] + 1, and even text that cannot be parsed, such as
    // "res.body.(".
    const char* expression;
    // Operator and value in one text, as a user types them. Text that does not begin with a known
    // operator is compared for equality as a whole: "200" passes against the status 200, while
    // "foo 200" fails with "expected 200 to equal 'foo 200'". Operator names are case-sensitive,
    // so "EQ 200" is treated the same way.
    const char* rightSide;
    // Compared for every row, including the failing ones whose message is left out.
    bool passes;
    // Compared whole, so it also fixes how values are printed: strings in single quotes, zero as
    // +0, arrays as [ 1, 2, 3 ]. The startsWith and endsWith messages differ and print their
    // values without quotes, as in "expected hello world to start with world".
    const char* message;
};

// Recorded by running each line under `bru run` against a loopback server answering with this body.
const std::vector<OperatorCase> kBrunoCases = {
    {"res.status", "eq 200", true, nullptr},
    {"res.status", "eq \"200\"", false, "expected 200 to equal '200'"},
    {"res.status", "eq '200'", false, "expected 200 to equal '200'"},
    {"res.status", "200", true, nullptr},
    {"res.status", "eq 200.0", true, nullptr},
    {"res.body.str", "eq 200", false, "expected '200' to equal 200"},
    {"res.body.str", "eq \"200\"", true, nullptr},
    {"res.body.num", "eq \"200\"", false, "expected 200 to equal '200'"},
    {"res.body.s", "eq hello world", true, nullptr},
    {"res.body.s", "eq \"hello world\"", true, nullptr},
    {"res.body.s", "hello world", true, nullptr},
    {"res.body.b", "eq true", true, nullptr},
    {"res.body.b", "eq \"true\"", false, "expected true to equal 'true'"},
    {"res.body.tstr", "eq true", false, "expected 'true' to equal true"},
    {"res.body.n", "eq null", true, nullptr},
    {"res.body.nstr", "eq null", false, "expected 'null' to equal null"},
    {"res.body.missing", "eq undefined", true, nullptr},
    {"res.body.arr", "eq [1,2,3]", false, "expected [ 1, 2, 3 ] to equal '[1,2,3]'"},
    {"res.body.arr", "eq [1, 2, 3]", false, "expected [ 1, 2, 3 ] to equal '[1, 2, 3]'"},
    {"res.body.obj", "eq {\"a\":1}", false, "expected { a: 1 } to equal '{\"a\":1}'"},
    {"res.body.obj", "eq {\"a\": 1}", false, "expected { a: 1 } to equal '{\"a\": 1}'"},
    {"res.body.sarr", "eq [\"a\",\"b\"]", false, "expected [ 'a', 'b' ] to equal '[\"a\",\"b\"]'"},
    {"res.body.float", "eq 1.5", true, nullptr},
    {"res.body.neg", "eq -5", true, nullptr},
    {"res.body.zero", "eq 0", true, nullptr},
    {"res.body.empty", "eq \"\"", true, nullptr},
    {"res.body.empty", "eq", true, nullptr},
    {"res.body.q", "eq \"quoted\"", false, "expected '\"quoted\"' to equal 'quoted'"},
    {"res.body.q", "eq \"\\\"quoted\\\"\"", true, nullptr},
    {"res.body.sp", "eq a b", true, nullptr},
    {"res.body.s", "eq {{who}}", true, nullptr},
    {"res.body.num", "eq {{twohundred}}", true, nullptr},
    {"res.status", "eq 201", false, "expected 200 to equal 201"},
    {"res.body.list[1].x", "eq second", true, nullptr},
    {"res.body['s']", "eq hello world", true, nullptr},
    {"res.headers[\"x-num\"]", "eq 5", false, "expected '5' to equal 5"},
    {"res.headers.x-num", "eq 5", false, nullptr},
    {"res.headers[\"content-type\"]", "eq application/json", true, nullptr},
    {"res.body.num", "eq 2e2", false, "expected 200 to equal 2"},
    {"res.body.num", "eq 0xC8", false, "expected 200 to equal +0"},
    {"res.body.s", "eq  hello world", true, nullptr},
    {"res.status", "neq 404", true, nullptr},
    {"res.status", "neq 200", false, "expected 200 to not equal 200"},
    {"res.body.n", "neq null", false, "expected null to not equal null"},
    {"res.body.s", "neq \"x\"", true, nullptr},
    {"res.body.arr", "neq [1,2,3]", true, nullptr},
    {"res.status", "gt 199", true, nullptr},
    {"res.status", "gt 200", false, "expected 200 to be above 200"},
    {"res.status", "gte 200", true, nullptr},
    {"res.status", "lt 300", true, nullptr},
    {"res.status", "lt 200", false, "expected 200 to be below 200"},
    {"res.status", "lte 200", true, nullptr},
    {"res.body.str", "gt 100", false, "expected '200' to be a number or a date"},
    {"res.body.str", "lt 1000", false, "expected '200' to be a number or a date"},
    {"res.body.s", "gt 5", false, "expected 'hello world' to be a number or a date"},
    {"res.body.s", "gt a", false, "expected 'hello world' to be a number or a date"},
    {"res.responseTime", "lt 5000", true, nullptr},
    {"res.responseTime", "gte 0", true, nullptr},
    {"res.body.n", "gt -1", false, "expected null to be a number or a date"},
    {"res.body.missing", "lt 5", false, "expected undefined to be a number or a date"},
    {"res.body.float", "gt 1.4", true, nullptr},
    {"res.status", "gt \"100\"", false, "the argument to above must be a number"},
    {"res.status", "in 200,201", true, nullptr},
    {"res.status", "in [200, 201]", true, nullptr},
    {"res.status", "in 201,202", false, "expected 200 to be one of [ 201, 202 ]"},
    {"res.body.s", "in hello world,x", true, nullptr},
    {"res.body.sp", "in a b, c", true, nullptr},
    {"res.body.str", "in 200,201", false, "expected '200' to be one of [ 200, 201 ]"},
    {"res.body.str", "in \"200\",\"201\"", true, nullptr},
    {"res.status", "notIn 400,500", true, nullptr},
    {"res.status", "notIn 200,500", false, "expected 200 to not be one of [ 200, 500 ]"},
    {"res.body.b", "in true,false", true, nullptr},
    {"res.body.s", "in [\"hello world\"]", true, nullptr},
    {"res.status", "in 200", true, nullptr},
    {"res.body.n", "in null,1", true, nullptr},
    {"res.body.s", "contains world", true, nullptr},
    {"res.body.s", "contains \"world\"", true, nullptr},
    {"res.body.s", "contains xyz", false, "expected 'hello world' to include 'xyz'"},
    {"res.body.arr", "contains 2", true, nullptr},
    {"res.body.arr", "contains \"2\"", false, "expected [ 1, 2, 3 ] to include '2'"},
    {"res.body.sarr", "contains a", true, nullptr},
    {"res.body.obj", "contains a", false, "the given combination of arguments (object and string) is invalid for this assertion. You can use an array, a map, an object, a set, a string, or a weakset instead of a string"},
    {"res.body.s", "notContains xyz", true, nullptr},
    {"res.body.s", "notContains world", false, "expected 'hello world' to not include 'world'"},
    {"res.status", "contains 20", false, "the given combination of arguments (number and number) is invalid for this assertion. You can use an array, a map, an object, a set, a string, or a weakset instead of a number"},
    {"res.body", "contains hello", false, "the given combination of arguments (object and string) is invalid for this assertion. You can use an array, a map, an object, a set, a string, or a weakset instead of a string"},
    {"res.body.arr", "notContains 5", true, nullptr},
    {"res.body.num", "contains 2", false, "the given combination of arguments (number and number) is invalid for this assertion. You can use an array, a map, an object, a set, a string, or a weakset instead of a number"},
    {"res.body.arr", "length 3", true, nullptr},
    {"res.body.arr", "length 2", false, "expected [ 1, 2, 3 ] to have a length of 2 but got 3"},
    {"res.body.s", "length 11", true, nullptr},
    {"res.body.s", "length \"11\"", true, nullptr},
    {"res.body.obj", "length 1", false, "expected { a: 1 } to have property 'length'"},
    {"res.body.num", "length 3", false, "expected 200 to have property 'length'"},
    {"res.body.missing", "length 0", false, "Target cannot be null or undefined."},
    {"res.body.s", "matches ^hello", true, nullptr},
    {"res.body.s", "matches /^hello/", true, nullptr},
    {"res.body.s", "matches ^world", false, "expected 'hello world' to match /^world/"},
    {"res.body.s", "notMatches ^world", true, nullptr},
    {"res.body.s", "notMatches ^hello", false, "expected 'hello world' not to match /^hello/"},
    {"res.status", "matches ^2\\d\\d$", true, nullptr},
    {"res.body.s", "matches \"hello\"", false, "expected 'hello world' to match /\"hello\"/"},
    {"res.body.s", "matches [a-z]+ [a-z]+", true, nullptr},
    {"res.body.missing", "matches x", false, "expected undefined to match /x/"},
    {"res.body.s", "matches (", false, nullptr},
    {"res.body.s", "startsWith hello", true, nullptr},
    {"res.body.s", "startsWith world", false, "expected hello world to start with world"},
    {"res.body.s", "endsWith world", true, nullptr},
    {"res.body.s", "endsWith hello", false, "expected hello world to end with hello"},
    {"res.body.s", "startsWith \"hello\"", true, nullptr},
    {"res.status", "startsWith 2", false, "expected 200 to start with 2"},
    {"res.body.arr", "startsWith 1", false, "expected 1,2,3 to start with 1"},
    {"res.body.missing", "startsWith x", false, "expected undefined to start with x"},
    {"res.status", "between 100, 300", true, nullptr},
    {"res.status", "between 100,300", true, nullptr},
    {"res.status", "between 200, 200", true, nullptr},
    {"res.status", "between 300, 400", false, "expected 200 to be within 300..400"},
    {"res.body.str", "between 100, 300", false, "expected '200' to be a number or a date"},
    {"res.body.float", "between 1, 2", true, nullptr},
    {"res.status", "between 100", false, "the arguments to within must be numbers"},
    {"res.status", "between [100, 300]", false, "the arguments to within must be numbers"},
    {"res.body.s", "between 1, 5", false, "expected 'hello world' to be a number or a date"},
    {"res.body.empty", "isEmpty", true, nullptr},
    {"res.body.earr", "isEmpty", true, nullptr},
    {"res.body.eobj", "isEmpty", true, nullptr},
    {"res.body.s", "isEmpty", false, "expected 'hello world' to be empty"},
    {"res.body.n", "isEmpty", false, ".empty was passed non-string primitive null"},
    {"res.body.missing", "isEmpty", false, ".empty was passed non-string primitive undefined"},
    {"res.body.zero", "isEmpty", false, ".empty was passed non-string primitive +0"},
    {"res.body.s", "isNotEmpty", true, nullptr},
    {"res.body.empty", "isNotEmpty", false, "expected '' not to be empty"},
    {"res.body.arr", "isNotEmpty", true, nullptr},
    {"res.body.num", "isNotEmpty", false, ".empty was passed non-string primitive 200"},
    {"res.body.n", "isNull", true, nullptr},
    {"res.body.missing", "isNull", false, "expected undefined to be null"},
    {"res.body.s", "isNull", false, "expected 'hello world' to be null"},
    {"res.body.missing", "isUndefined", true, nullptr},
    {"res.body.n", "isUndefined", false, "expected null to be undefined"},
    {"res.body.s", "isDefined", true, nullptr},
    {"res.body.missing", "isDefined", false, "expected undefined not to be undefined"},
    {"res.body.n", "isDefined", true, nullptr},
    {"res.body.s", "isTruthy", false, "expected 'hello world' to be true"},
    {"res.body.zero", "isTruthy", false, "expected +0 to be true"},
    {"res.body.empty", "isFalsy", false, "expected '' to be false"},
    {"res.body.zero", "isFalsy", false, "expected +0 to be false"},
    {"res.body.s", "isFalsy", false, "expected 'hello world' to be false"},
    {"res.body.n", "isFalsy", false, "expected null to be false"},
    {"res.body.obj", "isJson", true, nullptr},
    {"res.body.arr", "isJson", true, nullptr},
    {"res.body.jsonstr", "isJson", false, "expected '{\"a\":1}' to be JSON"},
    {"res.body.s", "isJson", false, "expected 'hello world' to be JSON"},
    {"res.body", "isJson", true, nullptr},
    {"res.body.n", "isJson", false, "expected null to be JSON"},
    {"res.body.num", "isNumber", true, nullptr},
    {"res.body.str", "isNumber", false, "expected '200' to be a number"},
    {"res.body.s", "isString", true, nullptr},
    {"res.body.num", "isString", false, "expected 200 to be a string"},
    {"res.body.b", "isBoolean", true, nullptr},
    {"res.body.tstr", "isBoolean", false, "expected 'true' to be a boolean"},
    {"res.body.arr", "isArray", true, nullptr},
    {"res.body.obj", "isArray", false, "expected { a: 1 } to be an array"},
    {"res.body.s", "isNumber 5", false, "expected 'hello world' to be a number"},
    {"res.status", "isNumber", true, nullptr},
    {"res('list[0].x')", "eq first", true, nullptr},
    {"res('s')", "eq hello world", true, nullptr},
    {"res.body.arr.length", "eq 3", true, nullptr},
    {"res.body.arr[0] + 1", "eq 2", true, nullptr},
    {"req.getMethod()", "eq GET", true, nullptr},
    {"bru.getVar('who')", "eq hello world", true, nullptr},
    {"bru.getEnvVar('x')", "isUndefined", true, nullptr},
    {"res.body.s.toUpperCase()", "eq HELLO WORLD", true, nullptr},
    {"res.status", "foo 200", false, "expected 200 to equal 'foo 200'"},
    {"res.status", "EQ 200", false, "expected 200 to equal 'EQ 200'"},
    {"res.body.obj.a", "eq 1", true, nullptr},
    {"res.body.(", "eq 1", false, nullptr},
    {"res.body.arr.includes(2)", "isTruthy", true, nullptr},
    {"res.body.num", "eq 200abc", false, "expected 200 to equal '200abc'"},
    {"res.body.s", "eq 200abc", false, "expected 'hello world' to equal '200abc'"},
    {"res.body.float", "eq 1.5.3", false, "expected 1.5 to equal '1.5.3'"},
    {"res.body.num", "eq +200", true, nullptr},
    {"res.body.num", "eq 200.", true, nullptr},
    {"res.body.float", "eq .5", false, "expected 1.5 to equal 0.5"},
    {"res.body.num", "eq \"200", false, "expected 200 to equal '\"200'"},
    {"res.body.s", "matches /HELLO/i", false, "expected 'hello world' to match /\\/HELLO\\/i/"},
    {"res.body.s", "eq 'hello world'", true, nullptr},
    {"res.body.num", "in 200.0, 3", true, nullptr},
    {"res.body.neg", "in -5", true, nullptr},
    {"res.body.num", "neq \"200\"", true, nullptr},
    {"res.body.missing", "eq null", false, "expected undefined to equal null"},
    {"res.body.s", "in \"hello world\", \"x,y\"", true, nullptr},
    {"res.body.num", "between 1.5, 300abc", false, "the arguments to within must be numbers"},
    {"res.body.s", "length 11abc", false, "expected 'hello world' to have a length of '11abc' but got 11"},
    {"res.body.str", "eq \"{{twohundred}}\"", true, nullptr},
    {"res.body.num", "eq {{nope}}", false, "expected 200 to equal '{{nope}}'"},
    {"res.body.b", "eq TRUE", false, "expected true to equal 'TRUE'"},
    {"res.body.num", "eq Infinity", false, "expected 200 to equal 'Infinity'"},
    {"res.body.num", "gt {{twohundred}}", false, "expected 200 to be above 200"},
    {"res.responseTime", "isNumber", true, nullptr},
    {"res.body.arr", "eq {{arr}}", false, "expected [ 1, 2, 3 ] to equal '[1,2,3]'"},
    {"res.body.s", "neq", true, nullptr},
    {"res.body.s", "isEmpty extra", false, "expected 'hello world' to be empty"},
};

// Sets up the world the recorded rows refer to. The response, request, variables and report belong
// to the base fixture; this class fills them in and adds the step from assertions to results.
// GoogleTest makes a new fixture object for each test, so the constructor runs again before each
// one.
class AssertionScriptTest : public test_support::ScriptFixture {
protected:
    // The values here and the rows of the table depend on each other. Changing "s", for instance,
    // would alter the verdict or the message of each row that reads res.body.s, so new rows are
    // better served by new members than by edited ones.
    AssertionScriptTest() {
        // Many rows use the status as a plain number, including the edges of ranges: "gt 200" must
        // fail while "gte 200" and "between 200, 200" must pass.
        response.statusCode = 200;
        // The names are in mixed case here, but the table looks them up as "content-type" and
        // "x-num", so a lookup in lower case has to find them. Header values stay text, which is
        // why "eq 5" fails on X-Num with "expected '5' to equal 5".
        response.headers = {{"Content-Type", "application/json"}, {"X-Num", "5"}, {"X-Multi", "a"}};
        // Holds look-alike pairs that differ only in type: 200 and "200", true and "true", null
        // and "null". They show that a comparison does not convert the response's value. There
        // must be no member called "missing", since the rows that use that name expect undefined.
        // The adjacent literals join into a single JSON text.
        response.body = R"({"num": 200, "str": "200", "s": "hello world", "b": true, "f": false, "n": null, )"
                        R"("arr": [1, 2, 3], "sarr": ["a", "b"], "obj": {"a": 1}, "empty": "", "earr": [], "eobj": {}, )"
                        R"("zero": 0, "float": 1.5, "jsonstr": "{\"a\":1}", "neg": -5, )"
                        R"("list": [{"x": "first"}, {"x": "second"}], "sp": "a b", "q": "\"quoted\"", "tstr": "true", )"
                        R"("nstr": "null"})";
        // Has to be a number from 0 up to but not including 5000 to satisfy the rows on
        // res.responseTime.
        response.durationMs = 4;
        // Read back by the row that calls req.getMethod().
        request.method = "GET";
        // What the pre-request script of the recorded collection set.
        runtime.set("who", "hello world");
        // Stored as text, yet "eq {{twohundred}}" passes against the number 200 and "eq
        // \"{{twohundred}}\"" against the string "200". The placeholder is therefore filled in
        // before the type of the value is decided, and quotes around it keep the value a string.
        runtime.set("twohundred", "200");
        // Stays a string after it is filled in, so comparing it with the real array fails with
        // "expected [ 1, 2, 3 ] to equal '[1,2,3]'". The name "nope" must stay unset, because its
        // row expects the placeholder to remain as written.
        runtime.set("arr", "[1,2,3]");
    }

    // Runs all enabled assertions as one script and returns their results in order. The list comes
    // back empty when there is nothing to run, so callers check its size before they index into
    // it.
    std::vector<TestResult> evaluate(const std::vector<Assertion>& assertions) {
        // Clears what an earlier call left behind; otherwise old results would come first and
        // shift the positions that the tests rely on.
        report = {};
        // The second argument names the origin of the script. It returns in each result as
        // "assertions of request Create item", which the test on disabled assertions checks.
        const std::optional<ScriptSource> source = AssertionScript::build(assertions, "request Create item");
        if (!source) {
            return {};
        }
        // Uses the test phase and passes a response because the expressions read res. The run
        // writes its results into report, from which they are returned below.
        ScriptRunContext context{ScriptPhase::test, "Create item", request, &response, scopes, report};
        // An error here means that the script as a whole failed. An assertion that does not hold
        // is an entry in the report instead, even when its expression cannot be parsed.
        // ADD_FAILURE is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a list.
        if (const auto error = s_runtime->run(*source, context)) {
            ADD_FAILURE() << "the assertion script failed: " << error->text();
        }
        // Returns a copy, so a caller's results outlast the reset at the start of the next call.
        return report.tests;
    }
};

// Puts the whole table into one script. Rows that cannot be evaluated, such as "res.body.(" or
// "matches (", must therefore fail on their own and let the rows after them run.
TEST_F(AssertionScriptTest, EveryOperator_DecidesAndExplainsAsBrunosRunnerDid) {
    std::vector<Assertion> assertions;
    for (const OperatorCase& entry : kBrunoCases) {
        // Goes through the parsing of a typed line instead of filling the fields directly, so the
        // split into operator and value is tested too. For example, "between 100, 300" has to be
        // read as the operator between with two bounds.
        assertions.push_back(Assertion::fromRightSide(entry.expression, entry.rightSide));
    }
    const std::vector<TestResult> results = evaluate(assertions);
    // Stops the test on a mismatch, because the loop indexes both lists with the same i and a lost
    // result would set each later row against the wrong expectation.
    ASSERT_EQ(results.size(), kBrunoCases.size());
    for (std::size_t i = 0; i < kBrunoCases.size(); ++i) {
        const OperatorCase& entry = kBrunoCases[i];
        // Rebuilds the name a result should carry, for example "res.status: eq 200". It also
        // labels the failure output, so a differing row can be found in the table.
        const std::string name = std::string(entry.expression) + ": " + entry.rightSide;
        // Bruno names a line by its text as written; the stored form keeps one blank between operator and value.
        if (name.find("  ") == std::string::npos) {
            // The row "eq  hello world", with two blanks, skips only this check; its verdict is
            // still compared.
            EXPECT_EQ(results[i].name, name);
        }
        // EXPECT lets the loop go on, so one run lists all rows that differ. The actual message is
        // printed as well, since it usually tells why the verdict changed.
        EXPECT_EQ(results[i].passed, entry.passes) << name << " — " << results[i].message;
        // The null check is required: comparing a std::string with a null character pointer is
        // undefined behaviour.
        if (!entry.passes && entry.message != nullptr) {
            EXPECT_EQ(results[i].message, entry.message) << name;
        }
    }
}

TEST_F(AssertionScriptTest, DisabledAssertions_AreNotCheckedAndNoneEnabledMeansNoScript) {
    // The last field is the enabled flag. With no enabled assertion, build returns no value, so a
    // caller has nothing to run.
    EXPECT_FALSE(AssertionScript::build({Assertion{"res.status", "eq", "500", false}}, "request X").has_value());
    EXPECT_FALSE(AssertionScript::build({}, "request X").has_value());
    // The disabled line expects 500 and would fail against the status 200. A single passing result
    // therefore shows that it was left out, not merely that it was checked and ignored.
    const std::vector<TestResult> results =
        evaluate({Assertion{"res.status", "eq", "500", false}, Assertion{"res.status", "eq", "200", true}});
    // Guards the access to results[0] below.
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].name, "res.status: eq 200");
    EXPECT_TRUE(results[0].passed);
    EXPECT_EQ(results[0].script, "assertions of request Create item");
}

TEST_F(AssertionScriptTest, LineKeptWithoutOperator_FailsWithTheReasonItCannotBeRead) {
    // The whole line sits in the expression field, with operator and value empty. As script
    // source, "res.status eq 200" puts two names side by side, which is a syntax error.
    const std::vector<TestResult> results = evaluate({Assertion{"res.status eq 200", "", "", true}});
    ASSERT_EQ(results.size(), 1U);
    EXPECT_FALSE(results[0].passed);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. What
    // follows "SyntaxError" is the engine's own wording and is left open.
    EXPECT_EQ(results[0].message.rfind("could not evaluate res.status eq 200: SyntaxError", 0), 0U) << results[0].message;
}

TEST_F(AssertionScriptTest, TextOfAnAssertion_CannotBreakOutOfTheScript) {
    // Placed unescaped into a generated string literal, this value could close the literal and a
    // bracket, throw, and comment out the rest of its line. The ordinary assertion after it shows
    // that the script still runs to its end.
    const std::vector<TestResult> results =
        evaluate({Assertion{"res.status", "eq", "\"]; throw 1; //", true}, Assertion{"res.status", "eq", "200", true}});
    ASSERT_EQ(results.size(), 2U);
    EXPECT_FALSE(results[0].passed);
    // The value comes back character for character as text. Its opening quote is kept too because
    // no closing quote matches it, just as in the table row that compares with '"200'.
    EXPECT_EQ(results[0].message, "expected 200 to equal '\"]; throw 1; //'");
    EXPECT_TRUE(results[1].passed);
}

} // namespace
} // namespace vantiro
