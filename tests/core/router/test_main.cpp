#include <QApplication>

#include <gtest/gtest.h>

// Widgets need a QApplication; the suite runs with QT_QPA_PLATFORM=offscreen.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
