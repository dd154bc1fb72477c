// The Bruno YAML reader. Failures are limited to the YAML reader's errors, ImportTypeError and the
// refusals before reading (size, NUL, nesting); and whatever passes the nesting guard really nests no
// deeper than the guard's limit.
#include "fuzz_support.h"

#include "imports/core/import_type_error.h"
#include "imports/core/nesting_guard.h"
#include "imports/sources/bruno/bruno_yaml_parser.h"
#include "imports/sources/bruno/unsupported_request_error.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <sstream>

using namespace vantiro;

namespace {

class DepthMeter final : public YAML::EventHandler {
public:
    int deepest = 0;

    void OnDocumentStart(const YAML::Mark&) override {}
    void OnDocumentEnd() override {}
    void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
    void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
    void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t, const std::string&) override {}
    void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open();
    }
    void OnSequenceEnd() override { --m_depth; }
    void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t, YAML::EmitterStyle::value) override {
        open();
    }
    void OnMapEnd() override { --m_depth; }

private:
    void open() { deepest = std::max(deepest, ++m_depth); }
    int m_depth = 0;
};

bool isRefusalBeforeReading(const std::string& message) {
    return message.rfind("YAML is nested deeper than", 0) == 0 || message.rfind("File is too large", 0) == 0 ||
           message.rfind("YAML text contains a NUL character", 0) == 0;
}

template <typename Read> void expectContract(const Read& read) {
    try {
        read();
    } catch (const YAML::Exception&) {
    } catch (const ImportTypeError&) {
    } catch (const UnsupportedRequestError&) {
    } catch (const std::runtime_error& e) {
        fuzz::require(isRefusalBeforeReading(e.what()), std::string("unexpected runtime_error: ") + e.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(fuzz::asText(data, size));
    expectContract([&] { BrunoYamlParser::parseRequest(content); });
    expectContract([&] { BrunoYamlParser::parseEnvironment(content, std::string("fallback")); });
    expectContract([&] { BrunoYamlParser::parseCollectionConfig(content); });

    bool passesGuard = content.find('\0') == std::string::npos;
    try {
        NestingGuard::checkYaml(content);
    } catch (const std::runtime_error&) {
        passesGuard = false;
    }
    if (passesGuard) {
        // The first document, as the parser reads it; the events stop at the first error, so a broken
        // document counts as deep as it got.
        DepthMeter meter;
        std::istringstream stream(content);
        try {
            YAML::Parser parser(stream);
            parser.HandleNextDocument(meter);
        } catch (const YAML::Exception&) {
        }
        fuzz::require(meter.deepest <= NestingGuard::kMaxYamlDepth,
                      "text nesting " + std::to_string(meter.deepest) + " levels passed the nesting guard");
    }
    return 0;
}
