// The blit benchmarks' cases drawn by SDL2's blitter and by pixman, each with
// the nearest operation it has. A library that has no operation for a case
// adds no side: subtract, for one, is drawn by Morva alone.
#pragma once
#include "blit_bench_images.h"

namespace blitbench {

struct BlitCase {
    int Kind;  // MemImgColor16 or MemImgColor32
    Placement At;
    Shape SourceShape;
    int Mode, Param, Mmx;
    int Variant;
};

struct StretchCase {
    int Kind;
    bool Up;  // 320×240 doubled, or 852×640 shrunk by 0.75, onto the screen
    int Mode, Param;
    int SourceWidth() const { return Up ? ScreenW / 2 : (ScreenW * 4 / 3 & ~1); }
    int SourceHeight() const { return Up ? ScreenH / 2 : ScreenH * 4 / 3; }
};

void AddBlitPeers(const BlitCase &c, std::vector<benchcompare::Side> &sides);
void AddStretchPeers(const StretchCase &c, std::vector<benchcompare::Side> &sides);
// The whole screen filled with one raw pixel value: pixman_fill and SDL_FillRect.
void AddFillPeers(int kind, uint32_t value, std::vector<benchcompare::Side> &sides);

}  // namespace blitbench
