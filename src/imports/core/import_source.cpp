/*
 * Guesses the import format from text evidence alone: marker substrings for a file, entry names
 * for a directory. Both detectors test in a fixed order and the first hit wins; an empty optional
 * means that nothing matched.
 */
#include "imports/core/import_source.h"

#include <algorithm>

namespace vantiro {

std::optional<ImportSource> detectImportSourceFromFileContent(std::string_view content) {
    if (content.find(kPostmanV20Marker) != std::string_view::npos) {
        return ImportSource::postmanV2;
    }
    if (content.find(kPostmanV21Marker) != std::string_view::npos) {
        return ImportSource::postmanV21;
    }
    // An info key rules out an environment, so text with both keys but neither schema marker stays
    // undetected.
    if (content.find(kValuesMarker) != std::string_view::npos && content.find(kInfoMarker) == std::string_view::npos) {
        return ImportSource::postmanEnv;
    }
    return std::nullopt;
}

std::optional<ImportSource> detectImportSourceFromDirectoryFilenames(const std::vector<std::string>& names) {
    const auto has = [&names](std::string_view name) {
        // Names compare exactly and case-sensitively, so "Bruno.json" does not match.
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
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "ImportSource.unknown";
}

} // namespace vantiro
