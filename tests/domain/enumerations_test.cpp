/*
 * Checks that HttpMethod, BodyType and ScriptType convert to and from text by two separate routes.
 * The value route (toValue and the FromString parsers) ignores letter case, while the name route
 * (toName and the FromName parsers) uses member names. Loops over the kAll arrays prove that both
 * routes invert each other for HTTP methods and body types, and table-driven cases cover letter
 * case. Rejected text has to raise std::invalid_argument, whose exact wording is compared through
 * messageOf.
 */
#include "domain/entities/body_type.h"
#include "domain/entities/http_method.h"
#include "domain/entities/script_type.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vantiro {
namespace {

// Runs the call and hands back the text of its std::invalid_argument. A call that doesn't throw
// yields "<no error>", which matches no expected message, so the comparison fails visibly. Other
// exception types are not caught here and fail the test by themselves.
template <class F> std::string messageOf(F&& call) {
    try {
        call();
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return "<no error>";
}

struct MethodCase {
    std::string text;
    HttpMethod expected;
};

class HttpMethodParseTest : public ::testing::TestWithParam<MethodCase> {};

TEST_P(HttpMethodParseTest, AcceptsAnyLetterCase) {
    EXPECT_EQ(httpMethodFromString(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpMethodParseTest,
                         ::testing::Values(MethodCase{"GET", HttpMethod::get}, MethodCase{"get", HttpMethod::get},
                                           MethodCase{"Get", HttpMethod::get}, MethodCase{"patch", HttpMethod::patch},
                                           MethodCase{"delete", HttpMethod::delete_},
                                           MethodCase{"TRACE", HttpMethod::trace}),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             return test_support::paramName(info.param.text);
                         });

// Coverage comes from kAllHttpMethods: a member left out of that array would not be checked here.
TEST(HttpMethod, EveryMember_RoundTripsThroughValueAndName) {
    for (HttpMethod method : kAllHttpMethods) {
        EXPECT_EQ(httpMethodFromString(toValue(method)), method);
        EXPECT_EQ(httpMethodFromName(toName(method)), method);
    }
    // The underscore in delete_ exists because delete is a C++ keyword. It must not leak into
    // either text form, so both are pinned.
    EXPECT_EQ(toValue(HttpMethod::delete_), "DELETE");
    EXPECT_EQ(toName(HttpMethod::delete_), "delete");
}

TEST(HttpMethod, UnknownMethod_MessageQuotesInputAndListsValuesInOrder) {
    EXPECT_EQ(messageOf([] { httpMethodFromString("fetch"); }),
              "Invalid HTTP method: \"fetch\". Valid methods are: GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS, "
              "CONNECT, TRACE");
    // rfind with position 0 can match only at index 0, so a result of 0 means "starts with". The
    // list of methods is already compared in full above.
    EXPECT_EQ(messageOf([] { httpMethodFromString(""); }).rfind("Invalid HTTP method: \"\". Valid", 0), 0u);
    // A leading space is not trimmed before matching, and the message quotes it as given.
    EXPECT_EQ(messageOf([] { httpMethodFromString(" GET"); }).rfind("Invalid HTTP method: \" GET\"", 0), 0u);
}

TEST(BodyType, ParsesValueInAnyCase_RejectsOthersListingTheValues) {
    EXPECT_EQ(bodyTypeFromString("JSON"), BodyType::json);
    EXPECT_EQ(bodyTypeFromString("None"), BodyType::none);
    EXPECT_EQ(bodyTypeFromString("Form-URLEncoded"), BodyType::formUrlEncoded);
    // Shared by the unknown and the empty input, which must both end with the same list in this
    // order.
    constexpr const char* kValid =
        "Valid types are: none, json, text, xml, form-urlencoded, multipart-form, graphql, binary";
    EXPECT_EQ(messageOf([] { bodyTypeFromString("yaml"); }), std::string("Invalid body type: \"yaml\". ") + kValid);
    EXPECT_EQ(messageOf([] { bodyTypeFromString(""); }), std::string("Invalid body type: \"\". ") + kValid);
    // The record forms name members; the hyphenated stored values are not member names.
    EXPECT_EQ(messageOf([] { bodyTypeFromName("form-urlencoded"); }),
              "Invalid body type name: \"form-urlencoded\"");
}

TEST(BodyType, EveryKindReadsBackFromItsValueAndItsName) {
    for (BodyType type : kAllBodyTypes) {
        // The streamed text tells which member failed, as the loop gives the cases no names of
        // their own.
        EXPECT_EQ(bodyTypeFromString(toValue(type)), type) << toValue(type);
        EXPECT_EQ(bodyTypeFromName(toName(type)), type) << toName(type);
    }
    EXPECT_EQ(toName(BodyType::multipartForm), "multipartForm");
    EXPECT_EQ(toValue(BodyType::multipartForm), "multipart-form");
}

struct ScriptCase {
    std::string text;
    ScriptType expected;
};

class ScriptTypeParseTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTypeParseTest, MatchesValueInAnyCase) {
    EXPECT_EQ(scriptTypeFromString(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptTypeParseTest,
                         ::testing::Values(ScriptCase{"pre-request", ScriptType::preRequest},
                                           ScriptCase{"Pre-Request", ScriptType::preRequest},
                                           ScriptCase{"POST-RESPONSE", ScriptType::postResponse},
                                           ScriptCase{"test", ScriptType::test}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             // GoogleTest accepts only unique names without characters such as the
                             // hyphen in "pre-request", so the raw text goes through paramName
                             // first.
                             return test_support::paramName(info.param.text);
                         });

// Ignoring case is not enough to turn "preRequest" into "pre-request": the hyphen is missing. The
// two spellings therefore stay apart in both directions, and each parser must refuse the other's
// form.
TEST(ScriptType, MemberNameIsNotAValue) {
    EXPECT_EQ(messageOf([] { scriptTypeFromString("preRequest"); }), "Invalid script type: \"preRequest\"");
    EXPECT_EQ(toValue(ScriptType::postResponse), "post-response");
    EXPECT_EQ(toName(ScriptType::postResponse), "postResponse");
    EXPECT_EQ(scriptTypeFromName("postResponse"), ScriptType::postResponse);
    EXPECT_THROW(scriptTypeFromName("post-response"), std::invalid_argument);
}

} // namespace
} // namespace vantiro
