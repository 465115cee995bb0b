#pragma once
// Moved to the test-support library; this name stays for the tests that include it.
#include "tests/support/ScopedEnv.h"
