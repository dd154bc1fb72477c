#pragma once

#include <QPalette>
#include <QString>

class QColor;
class QLabel;
class QPushButton;
class QWidget;

namespace vantiro {

/// Widgets both environment editor panels build the same way, so the two keep one look. Each is created with the
/// given parent and object name; the caller places it and connects it.
class PanelParts final {
public:
    PanelParts() = delete;

    /// A page holding only a centred progress spinner.
    [[nodiscard]] static QWidget* progressPage(const QString& pageName, const QString& spinnerName, QWidget* parent);
    /// A centred, word-wrapped plain-text label for a load failure; applyTheme() gives it the error colour.
    [[nodiscard]] static QLabel* errorLabel(const QString& objectName, QWidget* parent);
    /// The one-pixel line under a panel's header; its colour is the palette's Window colour.
    [[nodiscard]] static QWidget* headerDivider(QWidget* parent);
    /// An outlined "new ..." button with room for an 18-pixel icon.
    [[nodiscard]] static QPushButton* newButton(const QString& text, const QString& objectName, QWidget* parent);

    /// Makes a header label's text semi-bold at the given pixel size.
    static void setHeaderFont(QLabel* header, int pixelSize);
    /// Sets one colour of a widget's own palette, leaving the rest as it is.
    static void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
};

} // namespace vantiro
