#pragma once

#include "core/utils/form_encoding.h"
#include "widgets/header_table.h"

#include <QString>

#include <string>
#include <string_view>

namespace vantiro {

// The two directions between a URL and the editor's parameter table.
namespace query_rows {

// The rows of the URL's query: one enabled row per distinct name (a later pair with the same name gives
// its value), names and values form-decoded; one blank row when the URL has no query or no pair in it.
[[nodiscard]] HeaderRows fromUrl(const QString& url);

// The table's rows after the URL was edited to `url`: the URL's pairs, enabled, in its order and in the places of
// the enabled rows they follow; a disabled row stays where it was while the URL has no pair of its key (it is not
// in the URL, so editing the URL cannot have removed it); blank rows go. One blank row when nothing is left.
[[nodiscard]] HeaderRows mergeIntoRows(const QString& url, const HeaderRows& current);

// The URL with its query rewritten from the enabled rows that have a key (a later row with the same key gives
// its value); without such rows, the URL up to its "?" alone. Names and values are form-encoded, except that a
// well-formed {{name}} placeholder is kept as written so it is still filled in when the request is sent.
[[nodiscard]] QString applyToUrl(const QString& url, const HeaderRows& rows);

// Form encoding of a query component (the engine's, shared with URL-encoded bodies).
using vantiro::formEncode;

// Form decoding: "+" as space, %XX as its byte; an escape that is not two hexadecimal digits stays as typed.
[[nodiscard]] std::string formDecode(std::string_view text);

} // namespace query_rows

} // namespace vantiro
