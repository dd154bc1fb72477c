/*
 * Feeds script text through PostmanScriptTranslator::translate, one table row per test, and
 * compares the whole returned text with the expected text. Because the comparison is exact,
 * spacing, line breaks and the parts that no rewrite touches count as much as the rewritten calls.
 * The rows cover test openings, assertions, response access, variables and headers, along with
 * text that has to come back unchanged.
 */
#include "imports/sources/postman/postman_script_translator.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

// Holds only pointers to string literals, which live for the whole program, so the table needs no
// ownership. The name becomes part of the generated test name, so it must be unique within the
// table and use only letters, digits and underscores.
struct TranslationCase {
    const char* name;
    const char* input;
    const char* expected;
};

class PostmanScriptTranslatorTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(PostmanScriptTranslatorTest, Translate_RewritesAsExpected) {
    EXPECT_EQ(PostmanScriptTranslator::translate(GetParam().input), GetParam().expected);
}

// Some rows pin details that are easy to lose. In the json row the argument " reviver " loses its
// outer spaces and becomes the second argument after res.body. The four variable scopes all end in
// the same getVar and setVar calls, so the scope is not carried over. A header added with two
// literals becomes one call with a name and a value, while a value holding an expression keeps its
// inner lines and still has its own pm call rewritten. The pm.sendRequest row shows that a call
// without a rewrite passes through untouched.
INSTANTIATE_TEST_SUITE_P(
    Rows, PostmanScriptTranslatorTest,
    ::testing::Values(
        TranslationCase{"NoPmCall_Unchanged", "const a = 1;\nconsole.log(a);", "const a = 1;\nconsole.log(a);"},
        TranslationCase{"TestWithFunction_OpeningRewrittenClosingKept",
                        "pm.test(\"ok\", function () {\n  x();\n});",
                        "test(\"ok\", function() {\n  x();\n});"},
        TranslationCase{"TestWithArrow_OpeningRewritten", "pm.test('ok', () => {", "test('ok', () => {"},
        TranslationCase{"StatusAssertion_BecomesExpectation", "pm.response.to.have.status(404);",
                        "expect(res.status).to.equal(404);"},
        TranslationCase{"ResponseCode", "if (pm.response.code === 200) {}", "if (res.status === 200) {}"},
        TranslationCase{"JsonWithoutArgument", "const b = pm.response.json();", "const b = JSON.parse(res.body);"},
        TranslationCase{"JsonWithArgument_ArgumentTrimmedAndKept", "pm.response.json( reviver )",
                        "JSON.parse(res.body, reviver)"},
        TranslationCase{"ResponseText", "pm.response.text()", "res.body"},
        TranslationCase{"EnvironmentSetWithSpace_ArgumentsKept", "pm.environment.set ('t', v);",
                        "bru.setVar('t', v);"},
        TranslationCase{"AllVariableScopes",
                        "pm.environment.get(a);pm.globals.set(b);pm.globals.get(c);"
                        "pm.collectionVariables.set(d);pm.collectionVariables.get(e);"
                        "pm.variables.set(f);pm.variables.get(g);",
                        "bru.getVar(a);bru.setVar(b);bru.getVar(c);bru.setVar(d);bru.getVar(e);"
                        "bru.setVar(f);bru.getVar(g);"},
        TranslationCase{"ExpectAndHeaders", "pm.expect(pm.response.headers.get('a'))",
                        "expect(res.headers.get('a'))"},
        TranslationCase{"HeaderAddWithLiterals_OneSetHeaderCall",
                        "pm.request.headers.add({key: 'X-Id', value: 'abc'});",
                        "req.setHeader('X-Id', 'abc');"},
        TranslationCase{"HeaderAddWithExpression_OpeningAndClosingRewritten",
                        "pm.request.headers.add({\n  key: 'X',\n  value: pm.environment.get('t')\n});",
                        "req.setHeader(\n  key: 'X',\n  value: bru.getVar('t')\n);"},
        TranslationCase{"HeaderAddClosedWithTrailingComma", "pm.request.headers.add({key: k, value: v},\n );",
                        "req.setHeader(key: k, value: v);"},
        TranslationCase{"HeaderAddWithoutClosing_OnlyOpeningRewritten", "pm.request.headers.add({key: k",
                        "req.setHeader(key: k"},
        TranslationCase{"UncoveredPmCall_LineUnchanged", "pm.sendRequest(url, function (err, res) {});",
                        "pm.sendRequest(url, function (err, res) {});"}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
