#pragma once

#include "core/utils/content_type.h"

namespace vantiro {

/// How the response body is highlighted: JSON, XML (also for HTML), YAML, or plain text (Markdown and text).
enum class CodeLanguage { Json, Xml, Yaml, PlainText };

[[nodiscard]] constexpr CodeLanguage codeLanguageFor(ContentType type) {
    switch (type) {
    case ContentType::json:
        return CodeLanguage::Json;
    case ContentType::html:
    case ContentType::xml:
        return CodeLanguage::Xml;
    case ContentType::yaml:
        return CodeLanguage::Yaml;
    case ContentType::markdown:
    case ContentType::text:
        break;
    }
    return CodeLanguage::PlainText;
}

} // namespace vantiro
