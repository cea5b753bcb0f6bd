#include <gtest/gtest.h>

#include "toolkit/application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tk::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
