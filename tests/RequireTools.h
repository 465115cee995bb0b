#pragma once
// A test that needs a program the machine may lack (ffmpeg, Xvfb, bash, trayer) skips with the
// reason where it is missing; where TAPEWISE_REQUIRE_TOOLS=1 is set (CI, whose machines
// install every tool through scripts/install-deps.sh) the same lack fails the test instead.
//
//   if (!HaveFfmpeg()) TW_SKIP_WITHOUT_TOOL("ffmpeg and ffprobe are needed");

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tw::test {

inline bool ToolsRequired() {
    const char* value = std::getenv("TAPEWISE_REQUIRE_TOOLS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace tw::test

#define TW_SKIP_WITHOUT_TOOL(reason)                                                        \
    do {                                                                                    \
        if (::tw::test::ToolsRequired()) FAIL() << reason << " (TAPEWISE_REQUIRE_TOOLS=1)"; \
        GTEST_SKIP() << reason;                                                             \
    } while (false)
