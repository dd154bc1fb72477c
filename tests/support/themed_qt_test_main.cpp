#include "core/theme/app_theme.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The suites drive real widgets; they need an application object, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What these suites check (sizes, colours, fonts) depends on the application's style sheet, as in the product.
    app.setStyleSheet(vantiro::AppTheme::light().styleSheet());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
