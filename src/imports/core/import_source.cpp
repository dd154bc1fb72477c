#include "imports/core/import_source.h"

#include <algorithm>

namespace vantiro {

std::optional<ImportSource> detectImportSourceFromFileContent(std::string_view content) {
    // Real exports reference their schema as ".../json/collection/v2.1.0/collection.json", so the markers
    // are the part every form of that reference shares.
    if (content.find("collection/v2.0") != std::string_view::npos) {
        return ImportSource::postmanV2;
    }
    if (content.find("collection/v2.1") != std::string_view::npos) {
        return ImportSource::postmanV21;
    }
    if (content.find("\"values\"") != std::string_view::npos && content.find("\"info\"") == std::string_view::npos) {
        return ImportSource::postmanEnv;
    }
    return std::nullopt;
}

std::optional<ImportSource> detectImportSourceFromDirectoryFilenames(const std::vector<std::string>& names) {
    const auto has = [&names](std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (has("bruno.json")) {
        return ImportSource::brunoLegacy;
    }
    if (has("opencollection.yml")) {
        return ImportSource::brunoV3;
    }
    return std::nullopt;
}

std::string toString(ImportSource source) {
    switch (source) {
    case ImportSource::postmanV2:
        return "ImportSource.postmanV2";
    case ImportSource::postmanV21:
        return "ImportSource.postmanV21";
    case ImportSource::postmanEnv:
        return "ImportSource.postmanEnv";
    case ImportSource::brunoLegacy:
        return "ImportSource.brunoLegacy";
    case ImportSource::brunoV3:
        return "ImportSource.brunoV3";
    }
    return "ImportSource.unknown";
}

} // namespace vantiro
