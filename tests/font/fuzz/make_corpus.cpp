// Seeds of the text fuzz targets: fonts of each type with and without edge,
// screens of each depth, short Japanese and ASCII strings, spaces, a string
// cut by its length, and glyphs wider than their cells; for the work image's
// target the same behind a blend mode and parameter, the switches and the
// work image's size.
#include "fuzz_support.h"
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::string dir = FuzzSeedDir(argc, argv, "text");
    if (dir.empty()) return 1;
    const std::string workDir = FuzzSeedDir(argc, argv, "text_work");
    const char *texts[] = {
        "\x95\x5c\x8e\xa6\x83\x65\x83\x58\x83\x67",  // 表示テスト
        "Hello, world", " \x81\x40 a\tb", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8", "abc\x82",
    };
    uint32_t s = 1;
    int n = 0;
    for (int depth = 0; depth < 3; depth++)
        for (int type = 0; type < 4; type++)
            for (const char *text : texts) {
                std::vector<uint8_t> b;
                b.push_back((uint8_t)(type | (n % 2) << 2 | (n % 3 == 0) << 3 | depth << 4));
                b.push_back((uint8_t)(type & 1 ? 1 + n % 3 : 0));  // edge
                b.push_back(12 + n % 5 * 4);                      // cell
                b.push_back(0);                                   // line height 20
                b.push_back(n % 2 ? 0 : 7);                       // capacity
                b.push_back((uint8_t)(n % 3 - 1));                // spacing
                b.push_back(14);                                  // ascent
                for (int t = 0; t < 8; t++) {
                    const int w = 3 + (int)(FuzzNext(s) % (t == 7 ? 60 : 14)), h = 3 + (int)(FuzzNext(s) % 14);
                    const int adv = w + 1;
                    const uint8_t g[8] = {(uint8_t)w, (uint8_t)h, (uint8_t)(t % 3), 13, (uint8_t)adv, 0,
                                          (uint8_t)(t == 6 ? 1 : 0), (uint8_t)FuzzNext(s)};
                    b.insert(b.end(), g, g + 8);
                }
                const uint8_t place[] = {(uint8_t)(n % 9), 0, 4, 0, 60, 40, 2, 2, 50, 30, 1};
                b.insert(b.end(), place, place + sizeof place);
                for (int k = 0; k < 11; k++) b.push_back((uint8_t)FuzzNext(s));  // colours, bright
                b.push_back(0xFF), b.push_back(0xFF);                              // length -1
                b.insert(b.end(), text, text + std::string(text).size());
                if (!SaveFuzzSeed(dir, b.data(), b.size())) return 1;
                const uint8_t blend[] = {(uint8_t)(n % 5), (uint8_t)(n * 37 % 256), (uint8_t)(n % 4), 80, 60};
                b.insert(b.begin(), blend, blend + sizeof blend);
                if (!SaveFuzzSeed(workDir, b.data(), b.size())) return 1;
                n++;
            }
    return 0;
}
