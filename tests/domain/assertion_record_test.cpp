/*
 * Checks that a request version's assertions survive the trip to JSON and back, and that the
 * "assertions" member is left out when there are none.
 */
#include "domain/entities/request_version.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

TEST(AssertionRecordTest, VersionJson_CarriesItsAssertionsAndOnlyWhenItHasSome) {
    RequestVersion version = RequestVersion::create("r1", HttpMethod::get, "https://x", std::nullopt, BodyType::none);
    EXPECT_FALSE(version.toJson().contains("assertions"));
    EXPECT_TRUE(RequestVersion::fromJson(version.toJson()).assertions.empty());

    // The second assertion is disabled and has an empty value; both must still be written out in
    // full.
    version.assertions = {Assertion{"res.status", "eq", "200", true}, Assertion{"res.body", "isJson", "", false}};
    const nlohmann::ordered_json json = version.toJson();
    ASSERT_TRUE(json.contains("assertions"));
    EXPECT_EQ(json["assertions"][1], (nlohmann::ordered_json{
                                         {"expression", "res.body"}, {"operator", "isJson"}, {"value", ""}, {"enabled", false}}));
    EXPECT_EQ(RequestVersion::fromJson(json), version);
}

} // namespace
} // namespace vantiro
