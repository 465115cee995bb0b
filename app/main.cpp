#include <cstdio>

#include "resources/StringTable.h"

int main() {
    std::fprintf(stderr, "%s %s: the main window is not built yet.\n", tw::LoadString(1).c_str(),
                 tw::LoadString(2).c_str());
    return 1;
}
