// Tests of windows run inside one application object, as the game does.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery, run without the test environment)
    // needs no windows.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" SKYJUMP_TEST_SCREEN);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tk::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
