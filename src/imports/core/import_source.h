#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

/// The export formats that can be imported.
enum class ImportSource { postmanV2, postmanV21, postmanEnv, brunoLegacy, brunoV3 };

/// The substrings file detection looks for. Real exports reference their schema as
/// ".../json/collection/v2.1.0/collection.json", so the schema markers are the part every form of that
/// reference shares.
inline constexpr std::string_view kPostmanV20Marker = "collection/v2.0";
inline constexpr std::string_view kPostmanV21Marker = "collection/v2.1";
inline constexpr std::string_view kValuesMarker = "\"values\"";
inline constexpr std::string_view kInfoMarker = "\"info\"";

/// Recognises a Postman file by plain substring tests on its raw text (no parsing).
std::optional<ImportSource> detectImportSourceFromFileContent(std::string_view content);

/// Recognises a Bruno collection directory by the names of its direct entries.
std::optional<ImportSource> detectImportSourceFromDirectoryFilenames(const std::vector<std::string>& names);

/// "ImportSource.postmanV21" and so on, as shown in messages.
std::string toString(ImportSource source);

} // namespace vantiro
