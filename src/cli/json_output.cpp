/*
 * Dumps JSON with non-ASCII characters left unescaped and malformed bytes replaced.
 */
#include "cli/json_output.h"

namespace vantiro::cli {

std::string jsonText(const nlohmann::ordered_json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace vantiro::cli
