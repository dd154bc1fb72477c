/*
 * Builds the light and dark themes and records which one is in use. Each theme starts as a
 * ColorScheme of literal colours plus tones computed from them; the AppTheme constructor then
 * derives a palette from it and fills the placeholders of one shared style sheet template. light()
 * and dark() build their theme on first use and keep it until the program exits, which is why
 * setCurrent() can store a plain pointer for current() to read. Nothing here touches the running
 * application: installing the palette and the style sheet is left to the caller.
 */
#include "core/theme/app_theme.h"

#include <QHash>

#include <atomic>
#include <utility>

namespace vantiro {

namespace {

// fromRgb() ignores the alpha byte, so the six-digit literals below give opaque colours;
// fromRgba() would read their missing alpha as 0 and make them invisible.
QColor rgb(QRgb value) {
    return QColor::fromRgb(value);
}

// Linear blend of two colours: amount 0 gives `base`, 1 gives `other`.
QColor mix(const QColor& base, const QColor& other, double amount) {
    // Adding 0.5 makes the truncating cast round to the nearest integer. Going from 255 towards 0
    // by 0.02 gives 249.9, then 250.4, stored as 250. The amount has to stay within 0 to 1 for the
    // result to remain a valid channel.
    const auto channel = [amount](int a, int b) { return int(a + (b - a) * amount + 0.5); };
    // The three-argument constructor gives an opaque colour, so an alpha in either input is lost
    // in the blend.
    return QColor(channel(base.red(), other.red()), channel(base.green(), other.green()),
                  channel(base.blue(), other.blue()));
}

// Raised surfaces are the surface shaded towards black (light) or white (dark) with a little of the primary
// colour blended in: the tint keeps panels of one hue with the accent without drawing attention.
QColor container(const ColorScheme& s, double shade, double tint) {
    // Reads surface, dark and primary from the scheme, so these three must be assigned before the
    // first call while a scheme is being filled in.
    const QColor shaded = mix(s.surface, s.dark ? rgb(0xFFFFFF) : rgb(0x000000), shade);
    // The tint goes over the already shaded colour. For the light scheme with 0.02 and 0.03, white
    // is shaded to 250, 250, 250, and 3 % of the primary #4A7C2E then turns it into 245, 246, 244.
    return mix(shaded, s.primary, tint);
}

// The order of assignments matters: the container tones are computed from surface and primary, and
// later roles such as tabStrip, activeTab and onAppBar copy fields set above them. Moving one of
// those lines up would copy or blend a colour that has not been set yet.
ColorScheme lightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = rgb(0x4A7C2E);
    s.onPrimary = rgb(0xFFFFFF);
    s.primaryContainer = rgb(0xCEE9B4);
    s.onPrimaryContainer = rgb(0x0E2000);
    s.secondary = rgb(0x52634A);
    s.onSecondary = rgb(0xFFFFFF);
    s.secondaryContainer = rgb(0xD5E8CC);
    s.onSecondaryContainer = rgb(0x101F0C);
    s.tertiary = rgb(0x6D5130);
    s.onTertiary = rgb(0xFFFFFF);
    s.tertiaryContainer = rgb(0xF2DEC6);
    s.onTertiaryContainer = rgb(0x271904);
    s.error = rgb(0xBA1A1A);
    s.onError = rgb(0xFFFFFF);
    s.errorContainer = rgb(0xFFDAD6);
    s.onErrorContainer = rgb(0x410002);
    s.background = rgb(0xF5F5F5);
    s.surface = rgb(0xFFFFFF);
    s.onSurface = rgb(0x1A1C18);
    s.onSurfaceVariant = rgb(0x44483E);
    s.surfaceContainerLowest = s.surface;
    // Shade and tint both grow from step to step, so each container is a little darker than the
    // one before it, starting from the plain white of the lowest.
    s.surfaceContainerLow = container(s, 0.02, 0.03);
    s.surfaceContainer = container(s, 0.04, 0.04);
    s.surfaceContainerHigh = container(s, 0.06, 0.05);
    s.surfaceContainerHighest = container(s, 0.09, 0.06);
    s.outline = rgb(0x74796D);
    s.outlineVariant = rgb(0xC4C8BB);
    s.divider = s.outlineVariant;
    s.tabStrip = s.surfaceContainerLow;
    s.activeTab = s.surface;
    // Translucent, so the row blends with whatever the list has painted beneath it: over the white
    // surface the result is about 240, 248, 232.
    s.selectedRow = AppTheme::withOpacity(s.primaryContainer, 0.30);
    s.appBar = rgb(0xFFFFFF);
    s.onAppBar = s.onSurface;
    s.inverseSurface = rgb(0x2F312D);
    s.onInverseSurface = rgb(0xF1F1EA);
    return s;
}

// Accents are light here and the text on them dark, the reverse of the light scheme. The light
// scheme's primary, secondary, tertiary and error container colours return as the text colours on
// this scheme's containers. The same order of assignments applies as in lightScheme().
ColorScheme darkScheme() {
    ColorScheme s;
    // Has to be set before container() is called: it turns the shading towards white, so higher
    // containers become lighter here instead of darker.
    s.dark = true;
    s.primary = rgb(0xA9D98E);
    s.onPrimary = rgb(0x173800);
    s.primaryContainer = rgb(0x1A3A00);
    s.onPrimaryContainer = rgb(0xCEE9B4);
    s.secondary = rgb(0xB9CCB0);
    s.onSecondary = rgb(0x243423);
    s.secondaryContainer = rgb(0x2A3A2A);
    s.onSecondaryContainer = rgb(0xD5E8CC);
    s.tertiary = rgb(0xDCBE99);
    s.onTertiary = rgb(0x3E2D16);
    s.tertiaryContainer = rgb(0x3A2A1A);
    s.onTertiaryContainer = rgb(0xF2DEC6);
    s.error = rgb(0xFFB4AB);
    s.onError = rgb(0x690005);
    s.errorContainer = rgb(0x93000A);
    s.onErrorContainer = rgb(0xFFDAD6);
    s.background = rgb(0x121212);
    s.surface = rgb(0x1A1C1E);
    s.onSurface = rgb(0xE2E3DC);
    s.onSurfaceVariant = rgb(0xC4C8BA);
    // The lowest tone lies below the surface, which container() cannot give in a dark scheme
    // because it only lightens. Mixing 30 % black into 26, 28, 30 gives 18, 20, 21.
    s.surfaceContainerLowest = mix(s.surface, rgb(0x000000), 0.3);
    s.surfaceContainerLow = container(s, 0.02, 0.03);
    s.surfaceContainer = container(s, 0.04, 0.05);
    s.surfaceContainerHigh = container(s, 0.07, 0.06);
    s.surfaceContainerHighest = container(s, 0.10, 0.07);
    s.outline = rgb(0x8E9286);
    s.outlineVariant = rgb(0x44483E);
    s.divider = s.outlineVariant;
    // On a dark surface the light theme's roles nearly vanish: the surface is barely darker than the
    // strip and the primary container at 30 % is barely lighter than the list. The active tab is
    // raised instead, and the selected row tinted with the (light) primary colour, so both stand
    // out as clearly as they do in the light theme.
    s.tabStrip = s.surfaceContainerLow;
    // Shaded as far as surfaceContainerHighest with slightly more primary, against only 2 % of
    // shade in the strip behind it.
    s.activeTab = container(s, 0.10, 0.08);
    s.selectedRow = AppTheme::withOpacity(s.primary, 0.14);
    s.appBar = rgb(0x1A1C1E);
    s.onAppBar = s.onSurface;
    // The inverse pair flips with the theme: tooltips are light here and dark in the light theme.
    s.inverseSurface = rgb(0xE2E3DC);
    s.onInverseSurface = rgb(0x2F312D);
    return s;
}

// Works in two passes: setAll() writes a role to the active, inactive and disabled groups alike,
// then the lines at the end replace single entries for disabled and inactive widgets. Those
// exceptions must stay after the setAll() calls, which would otherwise overwrite them.
QPalette buildPalette(const ColorScheme& s) {
    QPalette p;
    const auto setAll = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, color);
    };
    // ThemeController::isDarkPalette() compares the lightness of Window and WindowText. With this
    // palette installed it would report the application's own theme, so the controller exposes the
    // system palette before asking.
    setAll(QPalette::Window, s.background);
    setAll(QPalette::WindowText, s.onSurface);
    setAll(QPalette::Base, s.surface);
    setAll(QPalette::AlternateBase, s.surfaceContainerLow);
    setAll(QPalette::Text, s.onSurface);
    setAll(QPalette::BrightText, s.error);
    setAll(QPalette::Button, s.surfaceContainer);
    setAll(QPalette::ButtonText, s.onSurface);
    setAll(QPalette::Highlight, s.primary);
    setAll(QPalette::HighlightedText, s.onPrimary);
    setAll(QPalette::ToolTipBase, s.inverseSurface);
    setAll(QPalette::ToolTipText, s.onInverseSurface);
    // Weaker than the muted text colour, so a hint in an empty field is not mistaken for typed
    // text.
    setAll(QPalette::PlaceholderText, AppTheme::withOpacity(s.onSurfaceVariant, 0.7));
    setAll(QPalette::Link, s.primary);
    setAll(QPalette::LinkVisited, s.tertiary);
    setAll(QPalette::Light, mix(s.surface, rgb(0xFFFFFF), 0.5));
    setAll(QPalette::Midlight, s.surfaceContainerHigh);
    setAll(QPalette::Mid, s.outlineVariant);
    setAll(QPalette::Dark, s.outline);
    setAll(QPalette::Shadow, rgb(0x000000));

    // Disabled content is drawn at 38 % like the rest of the look, so it reads as unavailable in both themes.
    const QColor disabledText = AppTheme::withOpacity(s.onSurface, 0.38);
    // HighlightedText belongs in this list because the disabled highlight set below is only a
    // faint tint of onSurface; text in onPrimary, white in the light theme, would hardly show on
    // it.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        p.setColor(QPalette::Disabled, role, disabledText);
    }
    p.setColor(QPalette::Disabled, QPalette::Highlight, AppTheme::withOpacity(s.onSurface, 0.12));
    // A selection in an inactive window moves 35 % of the way to the surface but stays opaque: in
    // the light theme 74, 124, 46 becomes 137, 170, 119.
    p.setColor(QPalette::Inactive, QPalette::Highlight, mix(s.primary, s.surface, 0.35));
    return p;
}

// The style sheet is written with {name} placeholders so it reads like a style sheet; buildStyleSheet fills in
// the scheme's colours.
constexpr auto kStyleSheetTemplate = uR"(
QToolTip {
    color: {onInverseSurface};
    background-color: {inverseSurface};
    border: none;
    border-radius: 4px;
    padding: 4px 8px;
}
QMenu {
    background-color: {surfaceContainer};
    color: {onSurface};
    border: 1px solid {outlineVariant};
    border-radius: 8px;
    padding: 4px;
}
QMenu::item {
    min-height: 18px;
    padding: 7px 20px 7px 12px;
    border-radius: 4px;
}
QMenu::item:selected {
    background-color: {hover};
}
QMenu::item:disabled {
    color: {disabledText};
}
QMenu::separator {
    height: 1px;
    background: {outlineVariant};
    margin: 4px 8px;
}
QMenu::icon {
    padding-left: 8px;
}
vantiro--SelectorMenu {
    background-color: {surfaceContainer};
    border: 1px solid {outlineVariant};
    border-radius: 8px;
}
vantiro--SelectorMenu QListWidget {
    background: transparent;
    border: none;
    padding: 0;
}
vantiro--SelectorMenu QListWidget::item {
    color: {onSurface};
    padding: 0 8px;
    border-radius: 4px;
}
vantiro--SelectorMenu QListWidget::item:hover, vantiro--SelectorMenu QListWidget::item:selected {
    background-color: {hover};
    color: {onSurface};
}
vantiro--SelectorMenu QFrame#menuDivider {
    background: transparent;
    border: none;
    border-top: 1px solid {outlineVariant};
    margin-top: 4px;
}
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    background-color: {surface};
    color: {onSurface};
    border: 1px solid {outline};
    border-radius: 4px;
    padding: 4px 6px;
    selection-background-color: {primary};
    selection-color: {onPrimary};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus {
    border: 1px solid {primary};
}
QAbstractSpinBox {
    padding-right: 24px;
}
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border;
    width: 20px;
    border: none;
    border-radius: 3px;
    background: transparent;
}
QAbstractSpinBox::up-button {
    subcontrol-position: top right;
    margin: 3px 3px 0 0;
}
QAbstractSpinBox::down-button {
    subcontrol-position: bottom right;
    margin: 0 3px 3px 0;
}
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background-color: {hover};
}
QAbstractSpinBox::up-arrow {
    image: url(:/vantiro/theme/spin-up-{mode}.svg);
    width: 10px;
    height: 6px;
}
QAbstractSpinBox::down-arrow {
    image: url(:/vantiro/theme/spin-down-{mode}.svg);
    width: 10px;
    height: 6px;
}
QAbstractSpinBox::up-arrow:off, QAbstractSpinBox::down-arrow:off,
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled {
    image: none;
}
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled {
    color: {disabledText};
    border-color: {outlineVariant};
}
QPlainTextEdit[readOnly="true"], QTextEdit[readOnly="true"] {
    border: none;
}
QPushButton {
    background-color: transparent;
    color: {primary};
    border: 1px solid {outline};
    border-radius: 16px;
    padding: 6px 16px;
    min-height: 20px;
}
QPushButton:hover {
    background-color: {hover};
}
QPushButton:pressed {
    background-color: {pressed};
}
QPushButton:disabled {
    color: {disabledText};
    border-color: {outlineVariant};
}
QPushButton[kind="filled"] {
    background-color: {primary};
    color: {onPrimary};
    border: none;
}
QPushButton[kind="filled"]:hover {
    background-color: {primaryHover};
}
QPushButton[kind="danger"] {
    background-color: {error};
    color: {onError};
    border: none;
}
QPushButton[kind="danger"]:hover {
    background-color: {errorHover};
}
QPushButton[kind="tonal"] {
    background-color: {secondaryContainer};
    color: {onSecondaryContainer};
    border: none;
}
QPushButton[kind="tonal"]:hover {
    background-color: {secondaryContainerHover};
}
QPushButton[kind="chip"] {
    background-color: transparent;
    color: {onSurfaceVariant};
    border: 1px solid {outline};
    border-radius: 8px;
    padding: 4px 14px;
    min-height: 18px;
}
QPushButton[kind="chip"]:hover {
    background-color: {chipHover};
}
QPushButton[kind="chip"]:checked {
    background-color: {secondaryContainer};
    color: {onSecondaryContainer};
    border-color: {secondaryContainer};
}
QPushButton[kind="text"] {
    border: none;
    padding: 6px 12px;
}
QPushButton[kind="filled"]:disabled, QPushButton[kind="danger"]:disabled, QPushButton[kind="tonal"]:disabled {
    background-color: {disabledFill};
    color: {disabledText};
}
QToolButton {
    background-color: transparent;
    color: {onSurfaceVariant};
    border: none;
    border-radius: 6px;
    padding: 4px;
}
QToolButton:hover {
    background-color: {hover};
}
QToolButton:pressed {
    background-color: {pressed};
}
QToolButton::menu-indicator {
    image: none;
}
QWidget[role="appBar"] {
    background-color: {appBar};
    color: {onAppBar};
    min-height: 40px;
    max-height: 40px;
    border-bottom: 1px solid {outlineVariant};
}
QTabBar::tab {
    background: transparent;
    color: {onSurfaceVariant};
    padding: 8px 16px;
    border: none;
    border-bottom: 2px solid transparent;
}
QTabBar::tab:selected {
    color: {primary};
    border-bottom: 2px solid {primary};
}
QTabBar::tab:hover:!selected {
    background-color: {hover};
}
QTabWidget::pane {
    border: none;
    border-top: 1px solid {outlineVariant};
}
QScrollBar:vertical {
    background: transparent;
    width: 10px;
    margin: 0;
}
QScrollBar:horizontal {
    background: transparent;
    height: 10px;
    margin: 0;
}
QScrollBar::handle:vertical {
    background: {scrollHandle};
    border-radius: 4px;
    min-height: 28px;
    margin: 1px;
}
QScrollBar::handle:horizontal {
    background: {scrollHandle};
    border-radius: 4px;
    min-width: 28px;
    margin: 1px;
}
QScrollBar::handle:hover {
    background: {scrollHandleHover};
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0;
    height: 0;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
QAbstractItemView {
    background-color: {surface};
    color: {onSurface};
    border: none;
    selection-background-color: {selection};
    selection-color: {onSurface};
    outline: 0;
}
QHeaderView::section {
    background-color: {surfaceContainerLow};
    color: {onSurfaceVariant};
    border: none;
    border-bottom: 1px solid {outlineVariant};
    padding: 4px 8px;
}
QSplitter::handle {
    background-color: {outlineVariant};
}
QDialog {
    background-color: {surfaceContainerHigh};
}
QProgressBar {
    background-color: {primaryContainer};
    border: none;
    border-radius: 2px;
    max-height: 4px;
    text-align: center;
}
QProgressBar::chunk {
    background-color: {primary};
    border-radius: 2px;
}
)";

// Turns the template into a finished sheet by plain text replacement. A placeholder without an
// entry in the table below stays in the sheet as literal text, so a new {name} in the template
// needs a matching key here, spelled with the same case.
QString buildStyleSheet(const ColorScheme& s) {
    // A hover rule replaces the background colour instead of painting over it. Filled, danger and
    // tonal buttons therefore need an opaque hover colour blended from their own pair, such as 96,
    // 140, 71 from the light primary and 12 % white. Buttons with a transparent background can use
    // a translucent tint of onSurface and let what lies behind them show through.
    const QHash<QString, QColor> colors{
        {QStringLiteral("primary"), s.primary},
        {QStringLiteral("onPrimary"), s.onPrimary},
        {QStringLiteral("primaryContainer"), s.primaryContainer},
        {QStringLiteral("primaryHover"), mix(s.primary, s.onPrimary, 0.12)},
        {QStringLiteral("secondaryContainer"), s.secondaryContainer},
        {QStringLiteral("onSecondaryContainer"), s.onSecondaryContainer},
        {QStringLiteral("secondaryContainerHover"), mix(s.secondaryContainer, s.onSecondaryContainer, 0.08)},
        {QStringLiteral("error"), s.error},
        {QStringLiteral("onError"), s.onError},
        {QStringLiteral("errorHover"), mix(s.error, s.onError, 0.12)},
        {QStringLiteral("surface"), s.surface},
        {QStringLiteral("onSurface"), s.onSurface},
        {QStringLiteral("onSurfaceVariant"), s.onSurfaceVariant},
        {QStringLiteral("surfaceContainer"), s.surfaceContainer},
        {QStringLiteral("surfaceContainerLow"), s.surfaceContainerLow},
        {QStringLiteral("surfaceContainerHigh"), s.surfaceContainerHigh},
        {QStringLiteral("outline"), s.outline},
        {QStringLiteral("outlineVariant"), s.outlineVariant},
        {QStringLiteral("appBar"), s.appBar},
        {QStringLiteral("onAppBar"), s.onAppBar},
        {QStringLiteral("inverseSurface"), s.inverseSurface},
        {QStringLiteral("onInverseSurface"), s.onInverseSurface},
        {QStringLiteral("hover"), AppTheme::withOpacity(s.onSurface, 0.08)},
        {QStringLiteral("pressed"), AppTheme::withOpacity(s.onSurface, 0.12)},
        {QStringLiteral("chipHover"), AppTheme::withOpacity(s.onSurface, 0.06)},
        {QStringLiteral("selection"), AppTheme::withOpacity(s.primaryContainer, s.dark ? 0.8 : 0.6)},
        {QStringLiteral("disabledText"), AppTheme::withOpacity(s.onSurface, 0.38)},
        {QStringLiteral("disabledFill"), AppTheme::withOpacity(s.onSurface, 0.12)},
        {QStringLiteral("scrollHandle"), AppTheme::withOpacity(s.onSurfaceVariant, 0.35)},
        {QStringLiteral("scrollHandleHover"), AppTheme::withOpacity(s.onSurfaceVariant, 0.55)},
    };
    // Copies the template into a new string, so the replacements below leave the shared constant
    // intact for the other theme.
    QString sheet = QString::fromUtf16(kStyleSheetTemplate);
    // Images cannot take a colour from the sheet: each scheme has its own.
    sheet.replace(QStringLiteral("{mode}"), s.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // QHash iterates in no fixed order, which does no harm here: the key is matched together with
    // both braces, so {surface} cannot hit part of {surfaceContainer}, and the inserted colour
    // text contains no braces that a later pass could match.
    for (auto it = colors.cbegin(); it != colors.cend(); ++it) {
        // For example, {hover} in the light theme becomes rgba(26, 28, 24, 20), and {primary}
        // becomes #4a7c2e.
        sheet.replace(u'{' + it.key() + u'}', AppTheme::css(it.value()));
    }
    return sheet;
}

// Points at the theme in use without owning it; null means that setCurrent() has not been called
// yet.
std::atomic<const AppTheme*> s_current{nullptr};

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// m_colors has to stay declared first, because the palette and the style sheet are built from the
// member after the parameter has been moved from.
AppTheme::AppTheme(ColorScheme colors)
    : m_colors(std::move(colors)), m_palette(buildPalette(m_colors)), m_styleSheet(buildStyleSheet(m_colors)) {}

// The local static is built once, on the first call, and the language makes that initialisation
// safe across threads. Every call returns the same object, which ThemeController::apply() relies
// on when it compares addresses to see whether the theme has switched.
const AppTheme& AppTheme::light() {
    static const AppTheme theme(lightScheme());
    return theme;
}

const AppTheme& AppTheme::dark() {
    static const AppTheme theme(darkScheme());
    return theme;
}

const AppTheme& AppTheme::current() {
    // The acquire load pairs with the release store in setCurrent(), so a thread that sees the new
    // pointer also sees the completed theme behind it.
    const AppTheme* theme = s_current.load(std::memory_order_acquire);
    return theme != nullptr ? *theme : light();
}

// Only the address is kept, so the theme has to outlive its use as the current one. The objects
// from light() and dark() do; a temporary would leave current() with a dangling reference.
void AppTheme::setCurrent(const AppTheme& theme) {
    s_current.store(&theme, std::memory_order_release);
}

// The alpha is replaced, not scaled: 0.5 applied to a colour already at 0.3 gives 0.5, not 0.15.
QColor AppTheme::withOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlphaF(float(opacity));
    return result;
}

QString AppTheme::css(const QColor& color) {
    // The short form carries no alpha, so it is used only when the 8-bit alpha is full.
    if (color.alpha() == 255) {
        return color.name(QColor::HexRgb);
    }
    // The fourth number is the alpha as an integer on the 0 to 255 scale, which Qt style sheets
    // accept, and not as a fraction: an opacity of 0.38 is written as 97.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace vantiro
