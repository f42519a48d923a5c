// The window-region masks of the region benchmarks: 640 × 480 pixels of 1 to
// 4 bytes, the first byte of an inside pixel 1 and every other byte 0.
#pragma once
#include <random>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

const int MaskWidth = 640, MaskHeight = 480;

// Solid, vertical stripes 8 pixels wide, a one-pixel checkerboard, or noise of
// half density (the same noise every time).
inline std::vector<unsigned char> BenchMask(const std::string &kind, int bpp)
{
    std::vector<unsigned char> mask((size_t)MaskWidth * MaskHeight * bpp, 0);
    std::mt19937 rng(7);
    for (int y = 0; y < MaskHeight; y++)
        for (int x = 0; x < MaskWidth; x++) {
            bool inside = kind == "solid"          ? true
                          : kind == "stripes"      ? x / 8 % 2 == 0
                          : kind == "checkerboard" ? (x + y) % 2 == 0
                                                   : rng() % 2 == 0;
            if (inside) mask[((size_t)y * MaskWidth + x) * bpp] = 1;
        }
    return mask;
}

const char *const BenchMaskKinds[] = {"solid", "stripes", "checkerboard", "noise"};

// Every byte read once, a word at a time: the read bandwidth that bounds a scan.
inline uint64_t ReadAll(const unsigned char *p, size_t bytes)
{
    uint64_t any = 0;
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        any |= w;
    }
    return any;
}
