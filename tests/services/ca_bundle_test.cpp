/*
 * Checks that CaBundle::cached keeps the bundle made for a list of paths and makes it anew once a
 * file behind that list changes. The fixture lays out one certificate file and a folder holding
 * another in a fresh temporary directory. One test covers unchanged files and a different list; a
 * table of changes, each applied between two calls with the same list, covers the rest.
 */
#include "services/ca_bundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// The bundle only looks for the PEM header; the tests' "certificates" are that header and a name.
std::string pem(const std::string& name) {
    return "-----BEGIN CERTIFICATE-----\nvantiro-test-" + name + "\n-----END CERTIFICATE-----\n";
}

class CaBundleCacheTest : public ::testing::Test {
public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vantiro-ca-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and pattern
        // holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "folder");
        write("one.pem", pem("one"));
        write("folder/two.pem", pem("two"));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes a file and moves its time on, so even a change within the file system's time resolution shows.
    void write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of this statement, before the time is set;
        // data flushed later would overwrite that time.
        std::ofstream(m_dir / name, std::ios::binary | std::ios::trunc) << text;
        // The two writes in SetUp use ticks 1 and 2, so a rewrite in a test uses tick 3 and gets a
        // later time.
        const auto when = fs::file_time_type::clock::now() + std::chrono::seconds(++m_tick);
        fs::last_write_time(m_dir / name, when);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    int m_tick = 0;
};

struct ChangeCase {
    const char* name;
    std::function<void(CaBundleCacheTest&)> change;
    // Empty: the bundle can no longer be made.
    std::string expectedPart;
};

class CaBundleChangeTest : public CaBundleCacheTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_F(CaBundleCacheTest, UnchangedFiles_AreNotReadAgain) {
    HttpFailure why;
    const auto first = CaBundle::cached({path("one.pem"), path("folder")}, why);
    ASSERT_TRUE(first) << why.detail;
    EXPECT_NE(first->find("vantiro-test-one"), std::string::npos);
    EXPECT_NE(first->find("vantiro-test-two"), std::string::npos);
    EXPECT_EQ(CaBundle::cached({path("one.pem"), path("folder")}, why), first);
    // Another list is another bundle.
    const auto other = CaBundle::cached({path("one.pem")}, why);
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->find("vantiro-test-two"), std::string::npos);
}

TEST_P(CaBundleChangeTest, ChangedFiles_AreReadAgainAndAMissingOneFails) {
    HttpFailure why;
    const std::vector<std::string> paths{path("one.pem"), path("folder")};
    // Fills the cache first; without this call the second one would have nothing outdated to hand
    // back, and the test would prove nothing about reading again.
    ASSERT_TRUE(CaBundle::cached(paths, why)) << why.detail;
    GetParam().change(*this);
    const auto again = CaBundle::cached(paths, why);
    if (GetParam().expectedPart.empty()) {
        EXPECT_FALSE(again);
        EXPECT_EQ(why.kind, HttpFailure::Kind::CertificateUnreadable);
    } else {
        ASSERT_TRUE(again) << why.detail;
        EXPECT_NE(again->find(GetParam().expectedPart), std::string::npos) << *again;
    }
}

// The names uno and dos are as long as one and two, so a rewritten file keeps its size and only
// its time and content differ. An emptied folder fails the whole bundle just as a removed file
// does, although one.pem is still there.
INSTANTIATE_TEST_SUITE_P(
    Changes, CaBundleChangeTest,
    ::testing::Values(
        ChangeCase{"FileRewritten", [](CaBundleCacheTest& t) { t.write("one.pem", pem("uno")); }, "vantiro-test-uno"},
        ChangeCase{"FileAddedToTheFolder", [](CaBundleCacheTest& t) { t.write("folder/three.pem", pem("three")); },
                   "vantiro-test-three"},
        ChangeCase{"FileInTheFolderRewritten", [](CaBundleCacheTest& t) { t.write("folder/two.pem", pem("dos")); },
                   "vantiro-test-dos"},
        ChangeCase{"FileRemoved", [](CaBundleCacheTest& t) { fs::remove(t.path("one.pem")); }, ""},
        ChangeCase{"FolderEmptied", [](CaBundleCacheTest& t) { fs::remove(t.path("folder/two.pem")); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantiro
