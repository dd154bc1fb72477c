#include "app/vantiro_application.h"

#include <gtest/gtest.h>

// The suite runs under the application's own QApplication subclass, so its error handling is what is tested.
// It runs offscreen unless a platform is named: CTest lists the tests without the test environment, and a
// suite should never open windows on a developer's desktop.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    vantiro::VantiroApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
