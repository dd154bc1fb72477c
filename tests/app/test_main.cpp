#include "app/vantiro_application.h"

#include <gtest/gtest.h>

// The suite runs under the application's own QApplication subclass, so its error handling is what is tested.
int main(int argc, char** argv) {
    vantiro::VantiroApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
