#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/support/ci_skip.h"

namespace {

// scripts/test-windows.sh runs the suite once per code page and names the one
// it asked Wine for; a run that silently got another would prove nothing.
constexpr char kExpectedCodePageVariable[] = "SKYJUMP_EXPECTED_CODE_PAGE";

TEST(SystemCodePage, IsTheOneTheRunAskedFor) {
    const char* expected = std::getenv(kExpectedCodePageVariable);
    if (expected == nullptr) SKIP_UNLESS_CI(kExpectedCodePageVariable << " is not set");
    EXPECT_EQ(std::to_string(GetACP()), expected);
}

}  // namespace
