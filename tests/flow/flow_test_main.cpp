// The flow tests run inside one application object, as the game does; its
// virtual clock goes on from test to test.
#include <gtest/gtest.h>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tk::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
