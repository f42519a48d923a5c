// The runs of a window-region mask by the rule alone, row by row, left to
// right: a pixel is outside when all of its bytes are 0, and every run of
// inside pixels from x1 to x2 is the rectangle (x1, y, x2, y + 1).
#pragma once
#include "window/region_mask.h"
#include <vector>

inline std::vector<MaskRect> RuleRuns(int w, int h, const unsigned char *px, int pitch, int bpp)
{
    std::vector<MaskRect> runs;
    for (int y = 0; y < h; y++) {
        auto inside = [&](int x) {
            for (int b = 0; b < bpp; b++)
                if (px[y * pitch + x * bpp + b]) return true;
            return false;
        };
        for (int x = 0; x < w;) {
            if (!inside(x)) {
                x++;
                continue;
            }
            int end = x;
            while (end < w && inside(end)) end++;
            runs.push_back({x, y, end, y + 1});
            x = end;
        }
    }
    return runs;
}
