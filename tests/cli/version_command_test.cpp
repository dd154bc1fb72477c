/*
 * Runs the command-line program with its version flag and checks the exit code and the exact line
 * printed.
 */
#include "cli_process.h"

#include <gtest/gtest.h>

namespace vantiro::testing {
namespace {

TEST(VersionCommandTest, Version_PrintsTheBuildsVersion) {
    const CliResult result = runCli({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string(VANTIRO_VERSION) + "\n");
    EXPECT_EQ(std::string(VANTIRO_VERSION), "0.1.0");
}

} // namespace
} // namespace vantiro::testing
