// Tests of windows run inside one application object, as the game does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery, run without the test environment)
    // needs no windows.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform == nullptr || *platform == '\0') {
        setenv("QT_QPA_PLATFORM", "offscreen:configfile=" SKYJUMP_TEST_SCREEN, 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tk::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
