#pragma once

#include <QColor>
#include <QString>

namespace vantiro {

/// The colour of each HTTP method, shared by the method badges of the sidebar and the request editor.
class AppColors final {
public:
    AppColors() = delete;

    /// The method's colour; the text is compared in upper case and unknown methods are grey.
    [[nodiscard]] static QColor methodColor(const QString& method);
};

} // namespace vantiro
