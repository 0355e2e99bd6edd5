#pragma once

// Checks the play options' end-to-end cases share, on Linux and under Wine: the map's corner and an eye
// stopped by a wall, read from screenshots and the trace.

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "images.h"
#include "program_run.h"

// The share of pixels in the top right 200 x 200 corner that differ between two pictures: where M's map is.
inline double cornerChange(const Picture& a, const Picture& b) {
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 600; x < 800; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d += std::abs(a.at(x, y, c) - b.at(x, y, c));
            changed += d > 24;
        }
    return changed / 40000.0;
}

// The last n traced frames hold one value of `coordinate`: the eye has stopped on that axis.
inline bool stoppedFor(const std::vector<TraceFrame>& frames, double Vec3::*coordinate, std::size_t n) {
    if (frames.size() < n) return false;
    for (std::size_t k = frames.size() - n; k < frames.size(); ++k)
        if (frames[k].camera.*coordinate != frames.back().camera.*coordinate) return false;
    return true;
}
