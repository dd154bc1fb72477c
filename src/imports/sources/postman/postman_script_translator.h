#pragma once

#include <string>

namespace vantiro {

/// Rewrites a Postman pre-request or test script into the scripting dialect stored with requests
/// (bru.setVar, req, res, test, expect) by a fixed sequence of regular-expression replacements. A
/// best-effort text rewrite: it never fails and leaves unmatched text as it is.
class PostmanScriptTranslator final {
public:
    static std::string translate(const std::string& code);

private:
    static std::string translateResponseJson(const std::string& code);
    static std::string translateHeadersAdd(const std::string& code);
};

} // namespace vantiro
