/*
 * Turns peak levels into centred vertical segments, one per column and channel, filed as a bar or,
 * at full scale, as a clip line.
 */
#include "ui/ScopeSegments.h"

namespace tw {

void ScopeSegments::Build(const ScopeLevels& levels, bool stereo) {
    bars_.Clear();
    rightBars_.Clear();
    clips_.Clear();
    rightClips_.Clear();
    // Integer divisions of negative values round toward zero, as C++ does.
    for (int x = 0; x < kColumns; ++x) {
        if (!stereo) {
            const int v = levels[x];
            if (v == ScopeLevels::kFullScale) {
                clips_.Add(x, 0, 32);
            } else {
                // A level of 70 gives h = 10 and rows 11 to 20; a level of 3 gives an empty bar
                // that is still listed.
                const int h = v / 7;
                bars_.Add(x, (32 - h) / 2, (32 + h) / 2);
            }
            continue;
        }
        const int left = levels[2 * x];
        const int right = levels[2 * x + 1];
        if (left == ScopeLevels::kFullScale) {
            clips_.Add(x, 0, 15);
        } else {
            const int h = left / 16;
            bars_.Add(x, (16 - h) / 2, (16 + h) / 2);
        }
        if (right == ScopeLevels::kFullScale) {
            rightClips_.Add(x, 17, 33);
        } else {
            // Level 80 gives h = 5 and rows 22 to 26, centred on 25.
            const int h = right / 16;
            rightBars_.Add(x, (96 - 2 * h) / 4 + 1, (96 + 2 * h) / 4 + 1);
        }
    }
}

}  // namespace tw
