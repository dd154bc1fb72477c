#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"

#include "support/param_name.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantiro {
namespace {

struct SchemeRoleCase {
    const char* role;
    QColor ColorScheme::*member;
    QRgb light;
    QRgb dark;
};

class SchemeRoleTest : public ::testing::TestWithParam<SchemeRoleCase> {};

TEST_P(SchemeRoleTest, ListedRoleHasItsColourInBothThemes) {
    const auto& param = GetParam();
    EXPECT_EQ(AppTheme::light().colors().*param.member, QColor::fromRgb(param.light)) << param.role;
    EXPECT_EQ(AppTheme::dark().colors().*param.member, QColor::fromRgb(param.dark)) << param.role;
}

INSTANTIATE_TEST_SUITE_P(
    Roles, SchemeRoleTest,
    ::testing::Values(SchemeRoleCase{"primary", &ColorScheme::primary, 0x4A7C2E, 0xA9D98E},
                      SchemeRoleCase{"primaryContainer", &ColorScheme::primaryContainer, 0xCEE9B4, 0x1A3A00},
                      SchemeRoleCase{"secondary", &ColorScheme::secondary, 0x52634A, 0xB9CCB0},
                      SchemeRoleCase{"secondaryContainer", &ColorScheme::secondaryContainer, 0xD5E8CC, 0x2A3A2A},
                      SchemeRoleCase{"tertiary", &ColorScheme::tertiary, 0x6D5130, 0xDCBE99},
                      SchemeRoleCase{"tertiaryContainer", &ColorScheme::tertiaryContainer, 0xF2DEC6, 0x3A2A1A},
                      SchemeRoleCase{"appBar", &ColorScheme::appBar, 0xFFFFFF, 0x1A1C1E},
                      SchemeRoleCase{"error", &ColorScheme::error, 0xBA1A1A, 0xFFB4AB},
                      SchemeRoleCase{"background", &ColorScheme::background, 0xF5F5F5, 0x121212},
                      SchemeRoleCase{"surface", &ColorScheme::surface, 0xFFFFFF, 0x1A1C1E}),
    [](const ::testing::TestParamInfo<SchemeRoleCase>& info) { return test_support::paramName(info.param.role); });

TEST(AppThemeTest, Palettes_MatchTheirBrightness) {
    EXPECT_FALSE(ThemeController::isDarkPalette(AppTheme::light().palette()));
    EXPECT_TRUE(ThemeController::isDarkPalette(AppTheme::dark().palette()));
    EXPECT_EQ(AppTheme::light().palette().color(QPalette::Window), QColor::fromRgb(0xF5F5F5));
    EXPECT_EQ(AppTheme::dark().palette().color(QPalette::Highlight), QColor::fromRgb(0xA9D98E));
}

TEST(AppThemeTest, StyleSheet_HasEveryPlaceholderFilledIn) {
    for (const AppTheme* theme : {&AppTheme::light(), &AppTheme::dark()}) {
        const QString& sheet = theme->styleSheet();
        EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}"))));
        EXPECT_TRUE(sheet.contains(theme->colors().primary.name()));
    }
}

TEST(AppThemeTest, StyleSheet_ImagesItNamesExist) {
    const QRegularExpression image(QStringLiteral("url\\(([^)]+)\\)"));
    for (const AppTheme* theme : {&AppTheme::light(), &AppTheme::dark()}) {
        int images = 0;
        for (const QRegularExpressionMatch& match : image.globalMatch(theme->styleSheet())) {
            EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
            ++images;
        }
        EXPECT_GT(images, 0);
    }
}

TEST(AppThemeTest, Css_WritesTranslucentColoursAsRgba) {
    EXPECT_EQ(AppTheme::css(QColor::fromRgb(0x4A7C2E)), QStringLiteral("#4a7c2e"));
    EXPECT_EQ(AppTheme::css(AppTheme::withOpacity(QColor::fromRgb(0xFF0000), 0.5)),
              QStringLiteral("rgba(255, 0, 0, 128)"));
}

// Colours the background of a child from the current theme when its palette or style changes, once per theme,
// as the screens do. A new style sheet re-polishes every widget and resets such colours, so the order of the
// switch decides whether the colour survives.
class SelfColouringWidget final : public QWidget {
public:
    explicit SelfColouringWidget(QWidget* parent) : QWidget(parent), m_child(new QStackedWidget(this)) {
        m_child->addWidget(new QWidget(m_child));
        applyTheme();
    }

    [[nodiscard]] QColor childBackground() const { return m_child->palette().color(QPalette::Window); }

protected:
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) &&
            m_applied != &AppTheme::current()) {
            applyTheme();
        }
    }

private:
    void applyTheme() {
        m_applied = &AppTheme::current();
        QPalette palette = m_child->palette();
        palette.setColor(QPalette::Window, AppTheme::current().colors().surfaceContainerHighest);
        m_child->setPalette(palette);
        m_child->setAutoFillBackground(true);
    }

    QStackedWidget* m_child;
    const AppTheme* m_applied = nullptr;
};

TEST(ThemeControllerTest, SystemSwitchesToDark_ThemeFollowsWithoutRestart) {
    auto& app = *qApp;
    bool systemDark = false;
    ThemeController controller(app, [&systemDark] { return systemDark; });
    EXPECT_FALSE(controller.isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::light().colors().background);
    QSignalSpy spy(&controller, &ThemeController::themeChanged);

    systemDark = true;
    QWidget window;
    auto* child = new SelfColouringWidget(&window);
    window.show();
    QEvent themeChange(QEvent::ThemeChange);
    QApplication::sendEvent(&window, &themeChange);
    QApplication::sendEvent(&window, &themeChange);

    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.isDark(); }, 5000));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(AppTheme::current().isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::dark().colors().background);
    EXPECT_EQ(app.styleSheet(), AppTheme::dark().styleSheet());
    EXPECT_EQ(window.palette().color(QPalette::Window), AppTheme::dark().colors().background);
    EXPECT_EQ(child->childBackground(), AppTheme::dark().colors().surfaceContainerHighest)
        << "a colour a widget sets on itself during the switch survives it";
}

TEST(ThemeControllerTest, UnchangedAppearance_EmitsNothing) {
    ThemeController controller(*qApp, [] { return false; });
    QSignalSpy spy(&controller, &ThemeController::themeChanged);
    controller.refresh();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(AppTheme::current().isDark());
}

// A change of the system's appearance fades the window from its old look to its new one: right after the
// switch a picture of the old look lies over the window, and it is gone once the fade has run.
TEST(ThemeControllerTest, AppearanceChange_CrossFadesEveryWindowAndCleansUp) {
    bool systemDark = false;
    // Reading the real system appearance swaps in the platform's own palette for a moment; so does this probe.
    ThemeController controller(*qApp, [&systemDark] {
        QApplication::setPalette(QPalette(QColor(Qt::magenta)));
        return systemDark;
    });
    QWidget window;
    window.resize(320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor oldBackground = window.grab().toImage().pixelColor(10, 10);

    systemDark = true;
    controller.refresh();
    auto* overlay = window.findChild<QWidget*>(QStringLiteral("themeCrossFade"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks go through during the fade";
    EXPECT_EQ(overlay->grab().toImage().pixelColor(10, 10), oldBackground) << "it starts as the old look";
    EXPECT_EQ(ThemeController::kCrossFadeMs, 200);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.findChild<QWidget*>(QStringLiteral("themeCrossFade")) == nullptr; }, 5000));
    EXPECT_EQ(window.grab().toImage().pixelColor(10, 10), AppTheme::dark().colors().background);

    // Nothing fades when the appearance did not change.
    controller.refresh();
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("themeCrossFade")), nullptr);
    systemDark = false;
    controller.refresh();
}

} // namespace
} // namespace vantiro
