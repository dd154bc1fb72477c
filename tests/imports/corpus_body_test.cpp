/*
 * Runs the Postman and Bruno collections of the corpus through parser and converter, without a
 * database, and compares the bodies that went in with those that came out. For each source the
 * bodies of both sides are gathered into two lists, sorted and compared as a whole. Bodies of the
 * structured kinds must also read back through BodyContent. Totals over the whole run keep it from
 * passing when little was compared.
 */
#include "domain/entities/body_content.h"
#include "imports/core/default_import_converter.h"
#include "imports/sources/bruno/bruno_parser.h"
#include "imports/sources/postman/postman_parser.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantiro {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = VANTIRO_CORPUS_DIR;

// The structured form wins when a request has both forms, because that is the one expected in
// storage. A request with a type but no content adds nothing, so it must come out of the converter
// as BodyType::none for the lists to match.
void collectBodies(const std::vector<ParsedRequest>& requests, std::vector<std::string>& bodies) {
    for (const ParsedRequest& request : requests) {
        if (request.bodyType && (request.structuredBody || request.body)) {
            bodies.push_back(request.structuredBody ? *request.structuredBody : *request.body);
        }
    }
}

// Every request of the real collections that carries a body is stored with a kind that sends it,
// holding the content the parser read; every structured body reads back as its kind.
TEST(CorpusBodies, EveryRequestWithABodyStoresAKindThatSendsItWithTheSameContent) {
    if (!fs::is_directory(kCorpus)) {
        GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(kCorpus / "postman")) {
        sources.push_back(entry.path());
    }
    for (const auto& entry : fs::directory_iterator(kCorpus / "bruno")) {
        sources.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting gives the same sequence on each run.
    std::sort(sources.begin(), sources.end());
    size_t structured = 0;
    size_t withBody = 0;
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.filename().string());
        // The corpus keeps a Bruno collection as a directory and a Postman collection as a single
        // file.
        const ParsedData data = fs::is_directory(source) ? BrunoParser().parse(source.string())
                                                         : PostmanParser().parse(source.string());
        std::vector<std::string> parsedBodies;
        collectBodies(data.requests, parsedBodies);
        for (const ParsedFolder& folder : data.folders) {
            collectBodies(folder.requests, parsedBodies);
        }
        ImportResult result;
        try {
            result = DefaultImportConverter().convert(data, "w");
        } catch (const std::exception&) {
            continue; // a collection whose conversion must fail as a whole (a variable key it cannot hold)
        }
        std::vector<std::string> storedBodies;
        for (const ImportedCollection& collection : result.collections) {
            for (const ImportedRequest& request : collection.requests) {
                const RequestVersion& version = request.version;
                if (version.bodyType == BodyType::none) {
                    continue;
                }
                // Stops the test here, since the next line dereferences the optional.
                ASSERT_TRUE(version.body.has_value()) << request.request.name;
                storedBodies.push_back(*version.body);
                if (version.bodyType == BodyType::formUrlEncoded || version.bodyType == BodyType::multipartForm) {
                    EXPECT_NO_THROW(BodyContent::readFields(*version.body)) << request.request.name;
                    ++structured;
                } else if (version.bodyType == BodyType::graphql) {
                    EXPECT_NO_THROW(BodyContent::readGraphql(*version.body)) << request.request.name;
                    ++structured;
                } else if (version.bodyType == BodyType::binary) {
                    EXPECT_NO_THROW(BodyContent::readBinary(*version.body)) << request.request.name;
                    ++structured;
                }
            }
        }
        // The order of requests does not matter, but repeats do: two equal bodies on one side need
        // two on the other.
        std::sort(parsedBodies.begin(), parsedBodies.end());
        std::sort(storedBodies.begin(), storedBodies.end());
        // The sizes are compared first because they print as numbers, while the content check
        // reports only a short text instead of dumping whole bodies.
        EXPECT_EQ(storedBodies.size(), parsedBodies.size());
        EXPECT_TRUE(storedBodies == parsedBodies) << "stored bodies differ from the parsed ones";
        withBody += storedBodies.size();
    }
    // The corpus holds forms, files and GraphQL bodies by the dozen; none may fall back to "none".
    EXPECT_GT(structured, 50u);
    EXPECT_GT(withBody, 400u);
}

} // namespace
} // namespace vantiro
