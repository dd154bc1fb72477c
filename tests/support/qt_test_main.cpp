#include <QApplication>

#include <gtest/gtest.h>

// Widgets need a QApplication. The suite runs offscreen unless a platform is named: CTest lists the tests
// without the test environment, and a suite should never open windows on a developer's desktop.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
