#pragma once

#include <string_view>

namespace vantiro {

/// Measures how deeply a JSON or YAML text nests before it reaches a parser whose work (or whose
/// destruction and printing) recurses once per level, so that hostile input ends with a clear error
/// instead of exhausting the stack. Both checks are single linear passes without recursion.
class NestingGuard final {
public:
    static constexpr int kMaxJsonDepth = 512;
    static constexpr int kMaxYamlDepth = 100;

    /// Throws std::runtime_error when arrays and objects nest deeper than maxDepth.
    static void checkJson(std::string_view text, int maxDepth = kMaxJsonDepth);

    /// Throws std::runtime_error when the text may nest deeper than maxDepth. An estimate from indentation
    /// levels, sequence dashes, inline keys and flow brackets that errs on the high side for real files;
    /// the YAML reader's own, much higher recursion limit stays as the last line of defence.
    static void checkYaml(std::string_view text, int maxDepth = kMaxYamlDepth);
};

} // namespace vantiro
