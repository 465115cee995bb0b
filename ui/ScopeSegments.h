#pragma once
// The vertical segments the oscilloscope draws for one set of peak levels: coloured bars of
// the left (or only) channel and of the right channel, and red clip lines of each channel.
// A segment colours the rows y1 <= y < y2 of column x (the end point is left out, as with
// lines on a raster display); rows outside 0-31 are clipped when drawn, not here.
// Plain computation, no toolkit.

#include <array>
#include <cstdint>

#include "ui/ScopeLevels.h"

namespace tw {

struct ScopeSegment {
    int x = 0;
    int y1 = 0;
    int y2 = 0;
    bool operator==(const ScopeSegment&) const = default;
};

class ScopeSegments {
public:
    static constexpr int kColumns = 64;

    // A bounded list: one entry per column at most.
    struct List {
        std::array<ScopeSegment, kColumns> items{};
        int count = 0;
        void Clear() { count = 0; }
        void Add(int x, int y1, int y2) { items[static_cast<std::size_t>(count++)] = {x, y1, y2}; }
        const ScopeSegment* begin() const { return items.data(); }
        const ScopeSegment* end() const { return items.data() + count; }
    };

    // Mono shows the first 64 levels (the first half of the buffer) as bars around row 16;
    // stereo shows levels 2x (left) in rows 0-15 and 2x+1 (right) in rows 17-31.
    void Build(const ScopeLevels& levels, bool stereo);

    const List& Bars() const { return bars_; }            // left or only channel
    const List& RightBars() const { return rightBars_; }  // stereo only
    const List& Clips() const { return clips_; }          // left or only channel
    const List& RightClips() const { return rightClips_; }

private:
    List bars_;
    List rightBars_;
    List clips_;
    List rightClips_;
};

}  // namespace tw
