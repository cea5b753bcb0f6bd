// Skips that must not hide a fault where every case is meant to run. A case
// may skip on a developer's machine that lacks what it needs (a tmpfs mount, a
// sound server, a display); in CI (CI=true), or where the run says the thing
// is there, the same lack is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace skyjump_test {

// CI=true, as CI services set it.
inline bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// The variable is set to anything but empty or "0".
inline bool envFlag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace skyjump_test

// In a test body, SetUp or a void helper: fails the case (a fatal failure, so
// a body after SetUp does not run) and returns when mustRun, otherwise skips
// it. REASON is streamed (`"no " << what`).
#define SKIP_OR_FAIL_IF(mustRun, reason)                                 \
    do {                                                                 \
        if (mustRun) {                                                   \
            GTEST_FAIL() << "must run here, yet would skip: " << reason; \
        }                                                                \
        GTEST_SKIP() << reason;                                          \
    } while (false)

// Skips on a developer's machine, fails in CI.
#define SKIP_UNLESS_CI(reason) SKIP_OR_FAIL_IF(::skyjump_test::inCi(), reason)
