#pragma once
// FUZZ_FAIL_IF(condition): a broken invariant in a fuzz target. Names the check on stderr
// before stopping, so that a finding says what failed even when the code is inlined.
#include <cstdio>

#define FUZZ_FAIL_IF(condition)                                                          \
    do {                                                                                 \
        if (condition) {                                                                 \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, \
                         #condition);                                                    \
            __builtin_trap();                                                            \
        }                                                                                \
    } while (0)
