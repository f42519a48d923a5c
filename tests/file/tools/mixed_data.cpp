/*
 * Builds test input of an exact size by appending randomly chosen blocks until the size is
 * reached, then cutting off the excess. A small linear congruential generator, started from the
 * seed, makes every choice, and every block kind draws from it, so the seed fixes the sequence of
 * draws. Blocks are script text, 64 by 64 four-byte sprites, 256 records of four ints, and 2048
 * 16-bit samples.
 */
#include "mixed_data.h"
#include <math.h>
#include <string.h>
#include <string>

namespace {

struct Random {
    uint32_t State;
    uint32_t Next() { return State = State * 1664525u + 1013904223u; }
    // The high 32 bits of the product give 0 to n-1: for n = 4, a draw of 0xC0000000 gives 3.
    uint32_t Below(uint32_t n) { return (uint32_t)(((uint64_t)Next() * n) >> 32); }
};

void Append(std::vector<uint8_t> &d, const void *p, size_t n)
{
    d.insert(d.end(), (const uint8_t *)p, (const uint8_t *)p + n);
}

// Lines of a script: words from a small vocabulary, some of them Japanese.
void Text(std::vector<uint8_t> &d, Random &r)
{
    static const char *words[] = {
        "the ", "hero ", "opens ", "door ", "and ", "sees ", "a ", "dragon ", "in ", "castle ", "said ",
        "\"Hello\" ", "we ", "must ", "go ", "north ", "before ", "night ", "falls ", "quickly ",
        "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD ", "\x90\xA2\x8A\x45 ", "\x95\x5C\x8E\xA6 ", "\x82\xA0 ",
        "SetFlag(12); ", "Wait(30); ", "PlaySound(\"se_door.wav\"); ", "ShowFace(3, 1); "};
    const int n = sizeof words / sizeof *words;
    for (int line = 0; line < 40; line++) {
        int count = 4 + (int)r.Below(10);
        for (int w = 0; w < count; w++) {
            const char *word = words[r.Below(n)];
            Append(d, word, strlen(word));
        }
        d.push_back('\r');
        d.push_back('\n');
    }
}

// A 64 by 64 sprite: transparent around, flat shapes with a shaded edge.
void Pixels(std::vector<uint8_t> &d, Random &r)
{
    const uint32_t base = r.Next() | 0xFF000000u;
    const int cx = 16 + (int)r.Below(32), cy = 16 + (int)r.Below(32), rad = 10 + (int)r.Below(18);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int dx = x - cx, dy = y - cy, q = dx * dx + dy * dy;
            uint32_t px = 0;
            // Inside the circle a pixel takes the base colour, or near the edge a changed colour
            // minus twice the row; outside it stays 0.
            if (q < rad * rad) px = q > (rad - 3) * (rad - 3) ? (base ^ 0x00202020u) - (uint32_t)(y << 1) : base;
            if (px && r.Below(8) == 0) px ^= 0x00010101u * (r.Next() >> 30);  // dithering
            Append(d, &px, 4);
        }
}

// A table of records: ids counting up, small values and flags.
void Table(std::vector<uint8_t> &d, Random &r)
{
    for (int32_t i = 0, id = (int32_t)r.Below(1000); i < 256; i++) {
        int32_t record[4] = {id + i, (int32_t)r.Below(100), (int32_t)(r.Below(4) * 25), i % 7 == 0 ? -1 : 0};
        Append(d, record, sizeof record);
    }
}

// Sound: two tones and noise in 16-bit samples, which LZ barely shortens.
void Sound(std::vector<uint8_t> &d, Random &r)
{
    const double f1 = 0.01 + r.Below(100) * 0.001, f2 = 0.05 + r.Below(100) * 0.002;
    for (int i = 0; i < 2048; i++) {
        double v = 6000 * sin(i * f1) + 2500 * sin(i * f2) + (double)((int)r.Below(1200) - 600);
        int16_t s = (int16_t)v;
        Append(d, &s, 2);
    }
}

}  // namespace

std::vector<uint8_t> MakeMixedData(size_t size, uint32_t seed)
{
    std::vector<uint8_t> d;
    // The last block may pass size by at most one sprite of 16384 bytes before resize cuts it
    // back; size 0 returns an empty vector.
    d.reserve(size + 20000);
    Random r = {seed * 2654435761u + 1};
    while (d.size() < size) {
        switch (r.Below(4)) {
        case 0: Text(d, r); break;
        case 1: Pixels(d, r); break;
        case 2: Table(d, r); break;
        default: Sound(d, r); break;
        }
    }
    d.resize(size);
    return d;
}
