// The boxes of one benchmark frame: 32 × 32 at scattered places of a 640 × 480
// screen, the same every run.
#pragma once
#include "graphics/rect.h"
#include <vector>

inline std::vector<IntRect> FrameBoxes(int count, uint32_t seed)
{
    std::vector<IntRect> boxes;
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245 + 12345;
        int x = (int)(seed >> 8) % 608, y = (int)(seed >> 18) % 448;
        boxes.push_back({x, y, x + 32, y + 32});
    }
    return boxes;
}
