#include <QCoreApplication>

#include <gtest/gtest.h>

// The script engine is a QObject and the runtime's own thread uses Qt's event dispatch, which want an application
// object; nothing here needs a GUI.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
