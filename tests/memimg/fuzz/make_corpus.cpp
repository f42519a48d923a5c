// Writes the seed corpus of the software-image fuzz target under the given
// directory (memimg/): for each kind and flag combination, a destination, a
// source and a blend image with every pitch form, then steps of each
// operation with clips, modes, parameters and brights that reach the
// kernels, the run codes and the refusals.
#include "fuzz_support.h"
#include "memimg/memimg.h"
#include "memimg_case.h"
#include <string.h>
#include <vector>

namespace {

FuzzImage MakeImage(int kind, int palette, int alpha, int w, int h, int pitchForm, int pad, uint32_t seed)
{
    FuzzImage f;
    memset(&f, 0, sizeof f);
    f.Kind = (uint8_t)kind;
    f.Palette = (uint8_t)palette;
    f.Alpha = (uint8_t)alpha;
    f.Extras = 1;
    f.Width = (uint8_t)w;
    f.Height = (uint8_t)h;
    f.PitchForm = (uint8_t)pitchForm;
    f.Pad = (uint8_t)pad;
    f.Borrowed = (uint8_t)(seed & 1);
    f.TransColor = kind == MemImgColor16 ? 0xF81F : 0x00FF00FF;
    f.Seed = seed;
    return f;
}

// Shaped numbers: a small value v is written as ((v + low) << 3) with low
// bits that Shape reads as "small".
int32_t Small(int v, int low) { return (int32_t)((uint32_t)(v - low) << 3); }
int32_t At(int v) { return Small(v, -12); }

FuzzStep Step(int op, int mode, int param, uint32_t bright, int trans)
{
    FuzzStep s;
    memset(&s, 0, sizeof s);
    s.Op = (uint8_t)op;
    s.Trans = (uint8_t)trans;
    s.Mode = Small(mode, -2);
    s.Param = Small(param, -20);
    s.Bright = bright;
    s.Colour = 0x12345678;
    const int32_t rect[4] = {At(-3), At(2), At(30), At(11)}, clip[4] = {At(1), At(0), At(25), At(14)};
    memcpy(s.Rect, rect, sizeof rect);
    memcpy(s.Clip, clip, sizeof clip);
    s.View[0] = 2, s.View[1] = 1, s.View[2] = 20, s.View[3] = 9;
    return s;
}

bool Save(const std::string &dir, const FuzzImages &images, const std::vector<FuzzStep> &steps)
{
    std::vector<uint8_t> bytes((const uint8_t *)&images, (const uint8_t *)(&images + 1));
    bytes.insert(bytes.end(), (const uint8_t *)steps.data(), (const uint8_t *)(steps.data() + steps.size()));
    return SaveFuzzSeed(dir, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string dir = FuzzSeedDir(argc, argv, "memimg");
    if (dir.empty()) return 2;
    bool ok = true;
    const uint32_t brights[] = {0xFFFFFF, 0x80C0FF};
    int n = 0;
    for (int kind = 0; kind < 2; kind++)
        for (int source = 0; source < 3; source++)  // plain, palette, alpha
            for (int mode = 0; mode <= 4; mode++) {
                FuzzImages c;
                memset(&c, 0, sizeof c);
                c.Dst = MakeImage(kind, 0, 0, 28, 13, n % 3, 3, 11 + n);
                c.Src = MakeImage(kind, source == 1, source == 2, 9 + n % 5, 6, (n + 1) % 3, 2, 23 + n);
                c.Blend = MakeImage(MemImgMono8, 0, 0, 16, 8, 1, 1, 37 + n);
                c.GraphMaker = (uint8_t)(n % 8);
                c.GraphWidth = 12, c.GraphHeight = 7, c.GraphPad = 2;
                c.GraphDepth = 32;
                c.GraphMasks[0] = 0xFF0000, c.GraphMasks[1] = 0xFF00, c.GraphMasks[2] = 0xFF;
                const int param = mode == 1 ? (n % 2 ? 128 : 100) : 255;
                std::vector<FuzzStep> steps = {
                    Step(FuzzOpStore, mode, param, brights[n % 2], 1),
                    Step(FuzzOpRefreshExtras, mode, param, brights[n % 2], 1),
                    Step(FuzzOpBlit, mode, param, brights[n % 2], 1),
                    Step(FuzzOpStretch, mode, param, brights[n % 2], n % 2),
                    Step(FuzzOpFill, mode, param, brights[n % 2], 0),
                    Step(FuzzOpCopy, mode, param, brights[n % 2], 0),
                };
                steps[1].NullRect = 1;  // run codes of the whole source
                steps[2].UseBlend = n % 2;
                steps[3].Target = 1;    // into a view
                ok &= Save(dir, c, steps);
                n++;
            }

    // Set-ups that must be refused or read their flags as exactly 1, and the
    // remaining operations, with parameters outside 0 to 255.
    FuzzImages c;
    memset(&c, 0, sizeof c);
    c.Dst = MakeImage(MemImgColor32, 0, 0, 10, 4, 3, 4, 5);   // pitch shorter than a row
    c.Src = MakeImage(MemImgColor16, 0, 2, 16, 2, 1, 1, 6);   // alpha 2, pitch not of whole pixels
    c.Blend = MakeImage(MemImgMono8, 0, 0, 16, 2, 0, 0, 7);
    ok &= Save(dir, c, {Step(FuzzOpFill, 1, 100, 0xFFFFFF, 0), Step(FuzzOpCopy, 0, 0, 0xFFFFFF, 0)});
    c.Dst = MakeImage(MemImgColor16, 0, 0, 10, 4, 1, 2, 5);
    c.Src = MakeImage(MemImgColor16, 0, 2, 16, 2, 0, 0, 6);
    ok &= Save(dir, c,
               {Step(FuzzOpCopy, 0, 0, 0xFFFFFF, 0), Step(FuzzOpRawFill, 0, 0, 0xFFFFFF, 0),
                Step(FuzzOpBox, 2, 270, 0x808080, 0), Step(FuzzOpFill, 3, -7, 0xFFFFFF, 0),
                Step(FuzzOpCopyToGraph, 0, 0, 0xFFFFFF, 1), Step(FuzzOpStore, 0, 0, 0xFFFFFF, 0)});
    return ok ? 0 : 1;
}
