#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QMainWindow;
class QTranslator;

namespace vantiro {

class AppRouter;
class ProviderScope;
class ThemeController;

/// The application object: settles the interface language, loads Qt's own translations for it, applies the
/// theme that follows the system's appearance, titles the main window and shows the router's page in it.
class VantiroApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantiroApp)

public:
    /// `savedLocale` is the language the user picked in the settings, if any.
    VantiroApp(QMainWindow& window, ProviderScope& scope, const AppRouter& router, std::optional<QLocale> savedLocale,
               const QLocale& systemLocale = QLocale::system());
    ~VantiroApp() override;

    /// "Vantiro".
    [[nodiscard]] static QString title();
    /// English (United States) and Spanish (Spain), in that order.
    [[nodiscard]] static QList<QLocale> supportedLocales();
    /// The saved locale unchanged when there is one; otherwise Spanish when the system's language is Spanish,
    /// English for every other system language.
    [[nodiscard]] static QLocale resolveLocale(const std::optional<QLocale>& savedLocale, const QLocale& systemLocale);
    /// The two-letter code of a locale's language ("es"), after Qt's canonicalisation ("iw" reads as "he").
    [[nodiscard]] static QString languageCode(const QLocale& locale);

    [[nodiscard]] const QLocale& locale() const { return m_locale; }
    [[nodiscard]] ThemeController& themeController() const { return *m_theme; }
    /// Whether Qt's translations of its own texts (context menus, standard buttons) were loaded.
    [[nodiscard]] bool hasQtTranslations() const { return m_qtTranslator != nullptr; }

private:
    void loadQtTranslations();

    QLocale m_locale;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<ThemeController> m_theme;
};

} // namespace vantiro
