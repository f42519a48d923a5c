// The glyphs of the rendering benchmarks: the first 1,000 kanji of code page
// 932 (JIS level 1 from 0x889F), as code-page-932 codes.
#pragma once
#include <vector>

inline std::vector<unsigned> BenchKanji()
{
    std::vector<unsigned> codes;
    for (unsigned lead = 0x88; codes.size() < 1000; lead++)
        for (unsigned trail = 0x40; trail <= 0xFC && codes.size() < 1000; trail++) {
            if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
            codes.push_back(lead << 8 | trail);
        }
    return codes;
}
