// The widget tests run inside one application object, as the game does.
#include <gtest/gtest.h>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tk::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
