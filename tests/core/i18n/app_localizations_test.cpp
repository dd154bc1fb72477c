/*
 * Checks which language is picked for a code and the exact English and Spanish texts that come
 * out. Whole strings are compared, so a changed wording has to be changed here as well. One test
 * switches the process-wide current language; the others name the language they want through
 * forLanguage. Accented letters and symbols are written as UTF-8 byte escapes and decoded with
 * fromUtf8.
 */
#include "core/i18n/app_localizations.h"

#include "support/param_name.h"

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct LanguageCase {
    const char* code;
    const char* expectedLanguage;
    // Kept apart from the expected language because the fallback hides the difference: "fr" yields
    // English texts yet is not supported, while "en" yields the same texts and is.
    bool supported;
};

class ForLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ForLanguageTest, PicksSpanishOnlyForEs) {
    const auto& param = GetParam();
    const QString code = QString::fromUtf8(param.code);
    EXPECT_EQ(AppLocalizations::forLanguage(code).languageCode(), QString::fromUtf8(param.expectedLanguage));
    EXPECT_EQ(AppLocalizations::isSupported(code), param.supported);
}

// Letter case is ignored, so "ES" gives Spanish, but the code must match whole: "es_ES" falls back
// to English and counts as unsupported, as does an empty code.
INSTANTIATE_TEST_SUITE_P(Codes, ForLanguageTest,
                         ::testing::Values(LanguageCase{"es", "es", true}, LanguageCase{"ES", "es", true},
                                           LanguageCase{"en", "en", true}, LanguageCase{"fr", "en", false},
                                           LanguageCase{"", "en", false}, LanguageCase{"es_ES", "en", false}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // Googletest wants unique, non-empty test names of letters, digits
                             // and underscores, and one of the codes is empty, so the raw code
                             // cannot serve as the name.
                             return test_support::paramName(info.param.code);
                         });

// The language set here is shared by the whole process. The test ends on English, so later tests
// in the same run do not start in Spanish.
TEST(AppLocalizationsTest, SetCurrentLanguage_SwitchesTheCurrentTexts) {
    AppLocalizations::setCurrentLanguage(QStringLiteral("es"));
    EXPECT_EQ(AppLocalizations::current().settings(), QString::fromUtf8("Configuraci\xC3\xB3n"));
    AppLocalizations::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(AppLocalizations::current().settings(), QStringLiteral("Settings"));
}

// The delete and confirm messages put the name in double quotes, and the workspace one sets it on
// its own line after a blank one. A clone's name gets an unquoted, translated suffix instead.
TEST(AppLocalizationsTest, ComposedMessages_QuoteTheNameAsShownInDialogs) {
    const auto& en = AppLocalizations::forLanguage(QStringLiteral("en"));
    const auto& es = AppLocalizations::forLanguage(QStringLiteral("es"));
    EXPECT_EQ(en.confirmDeleteMessage(QStringLiteral("Users")), QStringLiteral("Confirm this action \"Users\"?"));
    EXPECT_EQ(es.confirmDeleteMessage(QStringLiteral("Users")),
              QString::fromUtf8("Confirmar acci\xC3\xB3n \"Users\"?"));
    EXPECT_EQ(en.deleteWorkspaceMessage(QStringLiteral("Team")),
              QStringLiteral("Are you sure you want to delete this workspace?\n\n\"Team\""));
    EXPECT_EQ(en.deleteEnvironmentMessage(QStringLiteral("Dev")),
              QStringLiteral("Are you sure you want to delete \"Dev\"?"));
    EXPECT_EQ(es.cloneName(QStringLiteral("Dev")), QStringLiteral("Dev (copia)"));
    EXPECT_EQ(en.cloneName(QStringLiteral("Dev")), QStringLiteral("Dev (copy)"));
}

struct FolderDeleteCase {
    const char* language;
    // Selects among three wordings: none, exactly one, and many, where only the last prints the
    // number in both languages.
    int count;
    const char* expected;
};

class FolderDeleteMessageTest : public ::testing::TestWithParam<FolderDeleteCase> {};

TEST_P(FolderDeleteMessageTest, NamesTheFolderAndHowManyRequestsGoWithIt) {
    const FolderDeleteCase& c = GetParam();
    EXPECT_EQ(AppLocalizations::forLanguage(QString::fromUtf8(c.language))
                  .deleteFolderMessage(QStringLiteral("Users"), c.count),
              QString::fromUtf8(c.expected));
}

// The opening question mark's bytes stand in a separate literal because a hex escape takes in
// every hex digit that follows: joined to "Eliminar", the E would be read as part of \xBF.
INSTANTIATE_TEST_SUITE_P(Counts, FolderDeleteMessageTest,
                         ::testing::Values(FolderDeleteCase{"en", 0, "Delete \"Users\"? It holds no requests."},
                                           FolderDeleteCase{"en", 1, "Delete \"Users\" and the 1 request it holds?"},
                                           FolderDeleteCase{"en", 12, "Delete \"Users\" and the 12 requests it holds?"},
                                           FolderDeleteCase{"es", 0,
                                                            "\xC2\xBF"
                                                            "Eliminar \"Users\"? No contiene peticiones."},
                                           FolderDeleteCase{"es", 1,
                                                            "\xC2\xBF"
                                                            "Eliminar \"Users\" y la petici\xC3\xB3n que contiene?"},
                                           FolderDeleteCase{"es", 12,
                                                            "\xC2\xBF"
                                                            "Eliminar \"Users\" y las 12 peticiones que contiene?"}),
                         [](const ::testing::TestParamInfo<FolderDeleteCase>& info) {
                             // Language and count together make the name unique, for example
                             // "es_12"; the count alone would repeat across languages.
                             return std::string(info.param.language) + "_" + std::to_string(info.param.count);
                         });

// An absent environment is passed as nullopt and shown as a translated placeholder, while a given
// name is shown unchanged in either language.
TEST(AppLocalizationsTest, VariablesHeader_ShowsNoEnvironmentWhenNoneIsActive) {
    const auto& en = AppLocalizations::forLanguage(QStringLiteral("en"));
    const auto& es = AppLocalizations::forLanguage(QStringLiteral("es"));
    EXPECT_EQ(en.variablesHeader(std::nullopt), QString::fromUtf8("Variables \xE2\x80\x94 No Environment"));
    EXPECT_EQ(es.variablesHeader(QStringLiteral("Prod")), QString::fromUtf8("Variables \xE2\x80\x94 Prod"));
    EXPECT_EQ(es.variablesHeader(std::nullopt), QString::fromUtf8("Variables \xE2\x80\x94 Sin entorno"));
}

// Pins the texts that the Spanish set leaves in English, so translating one of them fails here.
// The version label at the end is the contrast: it is translated.
TEST(AppLocalizationsTest, TextsThatStayEnglish_AreEnglishInSpanishToo) {
    const auto& es = AppLocalizations::forLanguage(QStringLiteral("es"));
    EXPECT_EQ(es.importPrompt(), QStringLiteral("Select a file or folder to import:"));
    EXPECT_EQ(es.orSeparator(), QStringLiteral("or"));
    EXPECT_EQ(es.go(), QStringLiteral("Go"));
    EXPECT_EQ(es.dockRight(), QStringLiteral("Right"));
    EXPECT_EQ(es.filePickerError(QStringLiteral("denied")), QStringLiteral("File picker error: denied"));
    EXPECT_EQ(es.durationMs(245), QStringLiteral("245ms"));
    EXPECT_EQ(es.versionLabel(QStringLiteral("0.1.0")), QString::fromUtf8("Versi\xC3\xB3n 0.1.0"));
}

} // namespace
} // namespace vantiro
