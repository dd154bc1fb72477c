/*
 * Checks how the interface language is chosen from a saved language and the system's locale. Each
 * row of the table goes through VantiroApp::resolveLocale and is compared by the full locale name,
 * so the country counts as well as the language. Two plain tests cover the language codes and the
 * list of supported locales.
 */
#include "app/vantiro_app.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantiro {
namespace {

struct LocaleCase {
    const char* name;
    // No value means that the user has not chosen a language, which differs from a saved English.
    std::optional<const char*> saved;
    const char* system;
    const char* expectedName;
};

class LocaleResolutionTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleResolutionTest, SavedLanguageThenSpanishSystemThenEnglish) {
    const LocaleCase& param = GetParam();
    std::optional<QLocale> saved;
    if (param.saved) {
        saved = QLocale(QString::fromUtf8(*param.saved));
    }
    const QLocale resolved = VantiroApp::resolveLocale(saved, QLocale(QString::fromUtf8(param.system)));
    // name() gives language and country: a saved "fr" comes out as "fr_FR", and an "es_MX" system
    // without a saved language as "es_ES".
    EXPECT_EQ(resolved.name(), QString::fromUtf8(param.expectedName));
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleResolutionTest,
                         ::testing::Values(LocaleCase{"FrenchSystem_English", std::nullopt, "fr_FR", "en_US"},
                                           LocaleCase{"SpanishSystemAnyCountry_Spanish", std::nullopt, "es_MX",
                                                      "es_ES"},
                                           LocaleCase{"SpanishSystem_Spanish", std::nullopt, "es_ES", "es_ES"},
                                           LocaleCase{"NoSystemLanguage_English", std::nullopt, "C", "en_US"},
                                           LocaleCase{"SavedEnglishOnSpanishSystem_English", "en", "es_ES", "en_US"},
                                           LocaleCase{"SavedSpanishOnEnglishSystem_Spanish", "es", "en_US", "es_ES"},
                                           LocaleCase{"SavedOtherLanguage_KeptAsIs", "fr", "es_ES", "fr_FR"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleResolutionTest, LanguageCodes_FollowQtCanonicalisation) {
    EXPECT_EQ(VantiroApp::languageCode(QLocale(QStringLiteral("es_AR"))), QStringLiteral("es"));
    // "iw" is the old code for Hebrew, which Qt reports as "he".
    EXPECT_EQ(VantiroApp::languageCode(QLocale(QStringLiteral("iw"))), QStringLiteral("he"));
}

TEST(LocaleResolutionTest, SupportedLocales_EnglishThenSpanish) {
    const auto locales = VantiroApp::supportedLocales();
    ASSERT_EQ(locales.size(), 2);
    // The order is checked too: English comes first.
    EXPECT_EQ(locales[0].name(), QStringLiteral("en_US"));
    EXPECT_EQ(locales[1].name(), QStringLiteral("es_ES"));
}

} // namespace
} // namespace vantiro
