/*
 * Shows the settings screen against in-memory preferences and an app context set up in a temporary
 * directory, then reads its state through widget object names. The fixture prepares context and
 * scope; a test sets the stored or interface language and then calls start(), which shows the
 * screen and waits until it has loaded. Loading finishes asynchronously, so checks made before
 * that wait see the placeholder state. App context and interface language are global to the
 * process, so TearDown resets them for the next test.
 */
#include "core/di/app_context.h"
#include "core/i18n/app_localizations.h"
#include "core/preferences/in_memory_preferences.h"
#include "core/preferences/preference_keys.h"
#include "core/utils/app_info.h"
#include "data/database/database_manager.h"
#include "features/settings/settings_screen.h"
#include "providers/provider_scope.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QString's own
// namespace, the global one, and not in vantiro. With it a failed comparison prints the quoted
// text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vantiro {
namespace {

class SettingsScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppContext::resetForTesting();
        // The context gets a "support" folder below the temporary directory, yet the database path
        // test expects vantiro.db directly in the temporary directory, beside that folder.
        AppContext::initialize(std::filesystem::path(dir.path().toStdString()) / "support");
        scope = std::make_unique<ProviderScope>();
        scope->provide<Preferences>(preferences);
    }

    void TearDown() override {
        // The screen was built from *scope, so it is destroyed while the scope still exists.
        screen.reset();
        // Objects given to deleteLater() wait for an event loop, and none runs between tests.
        // Sending the events here deletes them before the scope and the context go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scope.reset();
        AppContext::resetForTesting();
        AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    }

    // The locale is passed in so that results do not depend on the machine running the test. A
    // failed ASSERT returns from start() but not from the calling test, which then goes on with a
    // screen that may not be loaded.
    void start(const QString& systemLocale = QStringLiteral("en_US")) {
        screen = std::make_unique<SettingsScreen>(*scope, nullptr, systemLocale);
        screen->resize(700, 600);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 3000));
    }

    QRadioButton* radio(const char* name) const { return screen->findChild<QRadioButton*>(QString::fromUtf8(name)); }
    // The label must exist under this object name, because the result of findChild is used
    // directly.
    QString label(const char* name) const { return screen->findChild<QLabel*>(QString::fromUtf8(name))->text(); }
    // A missing and a hidden label both give an empty string, so comparing with a text also proves
    // that the message is showing. isVisible() needs a shown window, hence start() must have run.
    QString transientMessage() const {
        auto* message = screen->findChild<QLabel*>(QStringLiteral("transientMessageLabel"));
        return message != nullptr && message->isVisible() ? message->text() : QString();
    }

    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<SettingsScreen> screen;
};

TEST_F(SettingsScreenTest, BeforeLoading_EnglishIsMarkedAndThePathReadsLoading) {
    preferences.setString(PreferenceKeys::kLanguage, QStringLiteral("es"));
    // Built without start(), which would wait for loading and so skip the state under test.
    // Spanish is both stored and the system's language, so English can be marked here only as the
    // placeholder.
    screen = std::make_unique<SettingsScreen>(*scope, nullptr, QStringLiteral("es_ES"));
    EXPECT_TRUE(radio("englishRadioButton")->isChecked());
    EXPECT_EQ(label("databasePathLabel"), QStringLiteral("Loading..."));
    // Waiting processes events, which lets the load finish and move the mark from English to
    // Spanish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 3000));
    EXPECT_TRUE(radio("spanishRadioButton")->isChecked());
}

struct LocaleCase {
    const char* name;
    const char* systemLocale;
    // Empty means that the language key is never written, which is not the same as storing an
    // unknown code.
    std::optional<const char*> stored;
    bool englishMarked;
    bool spanishMarked;
};

class LanguageLoadingTest : public SettingsScreenTest, public testing::WithParamInterface<LocaleCase> {};

TEST_P(LanguageLoadingTest, MarksTheStoredLanguageElseTheSystemsAndWritesNothing) {
    const LocaleCase& c = GetParam();
    if (c.stored) {
        preferences.setString(PreferenceKeys::kLanguage, QString::fromUtf8(*c.stored));
    }
    // Forgets the write made by the setup above, so that the last check counts writes by the
    // screen alone.
    preferences.clearWrites();
    start(QString::fromUtf8(c.systemLocale));
    EXPECT_EQ(radio("englishRadioButton")->isChecked(), c.englishMarked);
    EXPECT_EQ(radio("spanishRadioButton")->isChecked(), c.spanishMarked);
    EXPECT_TRUE(preferences.writes().isEmpty());
}

// A stored code beats the system's: "fr" on es_ES marks neither button instead of falling back to
// Spanish. With nothing stored, es_MX counts as Spanish by its language part, and de_DE, which has
// no button, marks English.
INSTANTIATE_TEST_SUITE_P(Cases, LanguageLoadingTest,
                         testing::Values(LocaleCase{"SpanishSystemNothingStored", "es_MX", std::nullopt, false, true},
                                         LocaleCase{"EnglishSystemNothingStored", "en_GB", std::nullopt, true, false},
                                         LocaleCase{"OtherSystemNothingStored", "de_DE", std::nullopt, true, false},
                                         LocaleCase{"StoredEnglishOnSpanishSystem", "es_ES", "en", true, false},
                                         LocaleCase{"StoredSpanishOnEnglishSystem", "en_US", "es", false, true},
                                         LocaleCase{"StoredUnknownCode", "es_ES", "fr", false, false}),
                         [](const testing::TestParamInfo<LocaleCase>& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    const char* interfaceLanguage;
    const char* pick;
    const char* written;
    const char* message;
};

class LanguageChoiceTest : public SettingsScreenTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoiceTest, WritesTheCodeMarksItAndTellsInTheRunningLanguage) {
    const ChoiceCase& c = GetParam();
    // Set before the screen is built, since the expected message is in this language and not in
    // the one being picked.
    AppLocalizations::setCurrentLanguage(QString::fromUtf8(c.interfaceLanguage));
    start();
    preferences.clearWrites();
    QRadioButton* picked = radio(c.pick);
    // QRadioButton reacts to clicks on its indicator and text, not across its whole width. In a
    // wide layout the centre may miss both, so the click lands 10 pixels from the left edge at
    // half height.
    QTest::mouseClick(picked, Qt::LeftButton, {}, QPoint(10, picked->height() / 2));
    // The whole list is compared, so a second write, even of the same key, fails the test.
    EXPECT_EQ(preferences.writes(), QStringList{PreferenceKeys::kLanguage});
    EXPECT_EQ(preferences.getString(PreferenceKeys::kLanguage), QString::fromUtf8(c.written));
    EXPECT_TRUE(picked->isChecked());
    EXPECT_EQ(screen->selectedLanguage(), QString::fromUtf8(c.written));
    EXPECT_EQ(transientMessage(), QString::fromUtf8(c.message));
    // The running interface keeps its language.
    EXPECT_EQ(AppLocalizations::current().languageCode(), QString::fromUtf8(c.interfaceLanguage));
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageChoiceTest,
                         testing::Values(ChoiceCase{"SpanishPickedInEnglish", "en", "spanishRadioButton", "es",
                                                    "Language changed. Restart the app to apply changes."},
                                         ChoiceCase{"EnglishPickedInSpanish", "es", "englishRadioButton", "en",
                                                    "Idioma cambiado. Reinicia la app para aplicar los cambios."}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, DatabasePath_IsTheManagersFileAndSelectable) {
    start();
    const QString expected =
        QString::fromStdU16String(AppContext::instance().databaseManager().getDatabasePath().u16string());
    EXPECT_EQ(screen->databasePath(), expected);
    auto* path = screen->findChild<QLabel*>(QStringLiteral("databasePathLabel"));
    EXPECT_EQ(path->text(), expected);
    EXPECT_TRUE(path->text().endsWith(QStringLiteral("/vantiro.db")));
    EXPECT_EQ(path->text(), dir.path() + QStringLiteral("/vantiro.db"));
    EXPECT_TRUE(path->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_FALSE(path->textInteractionFlags().testFlag(Qt::TextEditable));
    EXPECT_EQ(label("sqliteDatabaseLabel"), QStringLiteral("SQLite database"));
}

TEST_F(SettingsScreenTest, About_ShowsTheProductAndTheBuildsVersion) {
    AppLocalizations::setCurrentLanguage(QStringLiteral("es"));
    start();
    // Pins the version constant. A new version has to be entered here and in the label text below.
    EXPECT_EQ(std::string(kAppVersion), "0.1.0");
    EXPECT_EQ(label("productNameLabel"), QStringLiteral("Vantiro"));
    // The accented letter is given as UTF-8 bytes. A hex escape takes in following hex digits,
    // which works here because "n" is not one.
    EXPECT_EQ(label("versionLabel"), QString::fromUtf8("Versi\xC3\xB3n 0.1.0"));
    EXPECT_EQ(label("languageHeaderLabel"), QStringLiteral("Idioma"));
    EXPECT_EQ(label("databasePathHeaderLabel"), QStringLiteral("Ruta de la base de datos"));
    EXPECT_EQ(label("aboutHeaderLabel"), QStringLiteral("Acerca de"));
    EXPECT_EQ(radio("spanishRadioButton")->text(), QString::fromUtf8("Espa\xC3\xB1ol"));
}

} // namespace
} // namespace vantiro
