#pragma once

#include "services/http_response.h"

#include <QColor>
#include <QString>

namespace vantiro {

class AppLocalizations;

/// What the response viewer's status bar says about a status code, and why a send without a response failed.
class ResponseStatus final {
public:
    ResponseStatus() = delete;

    /// Orange for informational codes, redirects and failures (0), green for success, red for client errors, a
    /// darker red for server errors.
    [[nodiscard]] static QColor color(int statusCode);
    /// The tint of the status bar over `surface`: the code's colour, faint.
    [[nodiscard]] static QColor barColor(int statusCode, const QColor& surface);
    /// The fill of the code's badge, which carries white text: the code's colour darkened until white reads on it.
    [[nodiscard]] static QColor badgeColor(int statusCode);
    /// The status text on the bar: the code's colour, darkened or lightened until it reads on the bar's tint.
    [[nodiscard]] static QColor textColor(int statusCode, const QColor& surface);
    /// The short meaning of the code in the current language; codes without a name of their own are "Unknown".
    [[nodiscard]] static QString text(int statusCode, const AppLocalizations& texts);
    /// A sentence for the failure's kind in the current language, then ": " and the technical detail if any.
    [[nodiscard]] static QString failureReason(const HttpFailure& failure, const AppLocalizations& texts);
    /// Width of the line-number gutter: 36 plus 8 per digit of the line count, at least 44.
    [[nodiscard]] static int gutterWidth(qsizetype lineCount);
};

} // namespace vantiro
