/*
 * Settles everything process-wide before any page exists: default locale, interface language, Qt's
 * translations, then the theme. The router's page is built last, so widgets that read texts or
 * colours while being constructed find the final ones.
 */
#include "app/vantiro_app.h"

#include "core/i18n/app_localizations.h"
#include "core/router/app_router.h"
#include "core/theme/theme_controller.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QTranslator>

namespace vantiro {

VantiroApp::VantiroApp(QMainWindow& window, ProviderScope& scope, const AppRouter& router,
                       std::optional<QLocale> savedLocale, const QLocale& systemLocale)
    : m_locale(resolveLocale(savedLocale, systemLocale)) {
    QLocale::setDefault(m_locale);
    // A saved language other than English or Spanish keeps its locale for formatting, with English texts.
    AppLocalizations::setCurrentLanguage(languageCode(m_locale));
    loadQtTranslations();
    m_theme = std::make_unique<ThemeController>(*qApp);

    window.setWindowTitle(title());
    window.setCentralWidget(router.buildInitialPage(scope, &window));
}

VantiroApp::~VantiroApp() = default;

QString VantiroApp::title() {
    return QStringLiteral("Vantiro");
}

QList<QLocale> VantiroApp::supportedLocales() {
    return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Spanish, QLocale::Spain)};
}

QString VantiroApp::languageCode(const QLocale& locale) {
    return QLocale::languageToCode(locale.language());
}

QLocale VantiroApp::resolveLocale(const std::optional<QLocale>& savedLocale, const QLocale& systemLocale) {
    if (savedLocale) {
        return *savedLocale;
    }
    // Only the language counts, so a Mexican system locale (es_MX) also gives Spanish (Spain).
    if (languageCode(systemLocale) == u"es") {
        return QLocale(QLocale::Spanish, QLocale::Spain);
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

void VantiroApp::loadQtTranslations() {
    if (languageCode(m_locale) == u"en") {
        return; // Qt's own texts are English already
    }
    auto translator = std::make_unique<QTranslator>();
    // Qt looks for the most specific file first, such as qtbase_es_ES before qtbase_es. If loading
    // or installing fails, the translator is dropped and Qt's texts stay English.
    if (translator->load(m_locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        // Installing does not transfer ownership; a destroyed translator is removed from the
        // application, so it is kept as a member.
        m_qtTranslator = std::move(translator);
    }
}

} // namespace vantiro
