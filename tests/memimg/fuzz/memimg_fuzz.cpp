// Fuzz target of the software images: set-up with fuzzed sizes, pitches,
// kinds and flags (own pixels, or a caller's block of exactly the image's
// size), then steps of fills, boxes, unscaled and stretched blits (also
// through views), raw fills, stores, copies and run codes, with fuzzed
// rectangles, positions, clips, modes, parameters and brights. Everything
// runs twice, with the specialised loops and with Kernels.Reference (copies
// and stores, which convert, with the conversion's scalar forms).
// The target checks that
// - set-up refuses exactly the sizes, pitches and kinds it cannot serve,
//   allocating nothing then, and that an image's format, flags and block agree;
// - a step writes nothing outside its destination's rectangle (row ends
//   included) and nothing into any other image;
// - both runs leave every pixel, palette and extra alike;
// - nothing tracked is left once the images are freed.
#include "graphics/draw_state.h"
#include "core/memory.h"
#include "memimg/blend_tables.h"
#include "memimg/blit.h"
#include "memimg/box_fill.h"
#include "memimg/memimg_copy.h"
#include "core/kernel_settings.h"
#include "memimg/run_codes.h"
#include "memimg/store_image.h"
#include "memimg/stretch.h"
#include "fuzz_support.h"
#include "memimg_case.h"
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) { FuzzFail("memimg_fuzz", what); }

// Small values mostly, any int at times, and the ints at the edges.
int32_t Shape(int32_t v, int span, int low)
{
    static const int32_t edges[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, -65536, 65536, 32767, -32768};
    switch (v & 7) {
    case 7: return edges[(uint32_t)v >> 3 & 7];
    case 3: return v;
    default: return (int32_t)(((uint32_t)v >> 3) % (uint32_t)span) + low;
    }
}
int32_t Coord(int32_t v) { return Shape(v, 56, -12); }

struct Rect64 {
    int64_t L, T, R, B;
};
Rect64 Cut(Rect64 a, const Rect64 &b)
{
    if (a.L < b.L) a.L = b.L;
    if (a.T < b.T) a.T = b.T;
    if (a.R > b.R) a.R = b.R;
    if (a.B > b.B) a.B = b.B;
    return a;
}
Rect64 Ordered(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    return {x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
}
const Rect64 Nothing = {0, 0, 0, 0};

int ExpectedPixelBytes(int kind, int palette, int alpha)
{
    if (kind > 1) return kind == MemImgMono8 ? 1 : 2;
    if (palette == 1) return 1;
    return kind == MemImgColor16 && alpha == 1 ? 4 : kind == MemImgColor16 ? 2 : 4;
}

// One pixel block (an image's own, a caller's, or a GraphImage's) and the
// rectangle of whole pixels a step may change in it.
struct Block {
    uint8_t *Bytes;
    int Pitch, Height, PixelBytes;
    size_t Size() const { return (size_t)Pitch * Height; }
};

struct Image {
    MEMIMG M;
    bool Ready = false;
    std::vector<uint8_t> Borrowed;
    Block Pixels() const { return {M.Pixels, M.Pitch, M.Height, M.Format->PixelByte}; }
};

void SetUp(Image &img, const FuzzImage &f)
{
    memset(&img.M, 0, sizeof img.M);
    const int kind = f.Kind % 5, w = f.Width % 33, h = f.Height % 17;
    const int b = kind < 4 ? ExpectedPixelBytes(kind, f.Palette, f.Alpha) : 1;
    int pitch;
    switch (f.PitchForm % 4) {
    case 0: pitch = -1; break;
    case 1: pitch = w * b + f.Pad % 9; break;
    case 2: pitch = (int8_t)f.Pad; break;
    default: pitch = w * b - f.Pad % 9; break;
    }
    const bool refused = kind > 3 || (pitch != -1 && (pitch < w * b || pitch % b != 0));
    if (f.Borrowed & 1 && !refused) {
        img.Borrowed.assign((size_t)h * (pitch == -1 ? (w * b + 15) & ~15 : pitch), 0);
        img.M.Pixels = img.Borrowed.empty() ? (uint8_t *)&img.Borrowed : img.Borrowed.data();
    }
    const int count = TrackedBlockCount();
    const int got = SetupMEMIMG(&img.M, w, h, pitch, f.TransColor, kind, f.Palette, f.Alpha, f.Extras & 1);
    if (refused) {
        if (got != -1 || img.M.Magic == MemImgMagic) Fail("set-up accepted what it cannot serve");
        if (TrackedBlockCount() != count) Fail("a refused set-up kept a block");
        return;
    }
    if (got != 0) Fail("set-up refused a valid image");
    const MEMIMG &m = img.M;
    const int palette = kind < 2 && f.Palette == 1, alpha = kind < 2 && f.Alpha == 1 && !palette;
    if (m.PaletteFlag != palette || m.AlphaFlag != alpha) Fail("the flags are not read as exactly 1");
    if (m.Format != GetStandardPixelFormat(kind, alpha, palette) || m.Format->PixelByte != b)
        Fail("the format's pixel size is not the block's");
    if (m.Pitch < w * b || m.Pitch % b != 0) Fail("a row does not hold its pixels");
    img.Ready = true;

    uint32_t s = f.Seed | 1;
    for (size_t i = 0; i < (size_t)m.Pitch * h; i++) m.Pixels[i] = (uint8_t)FuzzNext(s);
    for (uint32_t &e : img.M.PaletteStore) e = FuzzNext(s);
    img.M.PaletteCount = (int)(FuzzNext(s) % 257);
    // Many key pixels, and alphas of 0 and 255, so that runs form.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = m.Pixels + (size_t)y * m.Pitch + (size_t)x * b;
            const uint32_t r = FuzzNext(s) % 4;
            if (alpha) p[kind == MemImgColor16 ? 2 : 3] = r == 0 ? 0 : r == 1 ? 255 : p[kind == MemImgColor16 ? 2 : 3];
            else if (r == 0) memcpy(p, &m.TransColor, b);
        }
}

struct Graph {
    GraphImage G = {};
    std::vector<uint8_t> Bytes;
    Block Pixels() { return {(uint8_t *)G.Pixels, G.Pitch, G.Height, G.Format.PixelByte ? G.Format.PixelByte : 1}; }
};

void MakeGraph(Graph &g, const FuzzImages &c, uint32_t seed)
{
    PixelFormat &f = g.G.Format;
    memset(&f, 0, sizeof f);
    switch (c.GraphMaker % 8) {
    case 0: MakePalette8PixelFormat(&f); break;
    case 1: MakeXRGB8888PixelFormat(&f); break;
    case 2: MakeARGB8888PixelFormat(&f); break;
    case 3: MakeRGB888PixelFormat(&f); break;
    case 4: MakePixelFormatFromMasks(&f, 16, 0xF800, 0x07E0, 0x001F, 0); break;
    case 5: MakePixelFormatFromMasks(&f, 16, 0x7C00, 0x03E0, 0x001F, 0x8000); break;
    default:
        MakePixelFormatFromMasks(&f, c.GraphDepth, c.GraphMasks[0], c.GraphMasks[1], c.GraphMasks[2], c.GraphMasks[3]);
        break;
    }
    uint32_t s = seed | 1;
    for (PaletteColor &e : f.Palette) {
        uint32_t v = FuzzNext(s);
        e = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    }
    g.G.Width = c.GraphWidth % 33;
    g.G.Height = c.GraphHeight % 17;
    g.G.Pitch = g.G.Width * (f.PixelByte ? f.PixelByte : 1) + c.GraphPad % 5;
    g.Bytes.resize((size_t)g.G.Pitch * g.G.Height + 1);  // never empty: Pixels is never null
    for (uint8_t &b : g.Bytes) b = (uint8_t)FuzzNext(s);
    g.Bytes.resize(g.Bytes.size() - 1);
    g.Bytes.shrink_to_fit();
    g.G.Pixels = g.Bytes.empty() ? (void *)&g.Bytes : g.Bytes.data();
}

struct World {
    Image Dst, Src, Blend;
    Graph Picture, AlphaPicture;
};

void MakeWorld(World &w, const FuzzImages &c)
{
    SetUp(w.Dst, c.Dst);
    SetUp(w.Src, c.Src);
    SetUp(w.Blend, c.Blend);
    MakeGraph(w.Picture, c, c.Src.Seed ^ 0x5555);
    MakeGraph(w.AlphaPicture, c, c.Blend.Seed ^ 0xAAAA);
}

void FreeWorld(World &w)
{
    for (Image *i : {&w.Dst, &w.Src, &w.Blend})
        if (i->Ready) FreeMEMIMG(&i->M);
}

// A window inside the image from the step's four numbers.
MEMIMG MakeView(const MEMIMG &parent, const int32_t *v, int64_t *ox, int64_t *oy)
{
    MEMIMG view;
    memset(&view, 0, sizeof view);
    const int x = (int)((uint32_t)v[0] % (uint32_t)(parent.Width + 1)), y = (int)((uint32_t)v[1] % (uint32_t)(parent.Height + 1));
    const int w = (int)((uint32_t)v[2] % (uint32_t)(parent.Width - x + 1)), h = (int)((uint32_t)v[3] % (uint32_t)(parent.Height - y + 1));
    SetupMEMIMGView(&view, &parent, x, y, w, h);
    *ox = x;
    *oy = y;
    return view;
}

// What a step may change: a rectangle of one block (in its pixels).
struct Change {
    const uint8_t *Block;
    Rect64 Area;
};

// Runs one step in a world; says which block and rectangle it may change.
Change RunStep(World &w, const FuzzStep &st)
{
    Draw.BlendMode = Shape(st.Mode, 12, -2);
    Draw.BlendParam = Shape(st.Param, 300, -20);
    Draw.Bright = st.Bright;
    Draw.DrawClipRect = {Coord(st.Clip[0]), Coord(st.Clip[1]), Coord(st.Clip[2]), Coord(st.Clip[3])};
    Kernels.MmxBlend = st.Mmx & 1;
    const int32_t r0 = Coord(st.Rect[0]), r1 = Coord(st.Rect[1]), r2 = Coord(st.Rect[2]), r3 = Coord(st.Rect[3]);
    IntRect rect = {r0, r1, r2, r3};
    const IntRect *rectOrNull = st.NullRect & 1 ? nullptr : &rect;
    const Rect64 clip = {Draw.DrawClipRect.left, Draw.DrawClipRect.top, Draw.DrawClipRect.right, Draw.DrawClipRect.bottom};
    const int op = st.Op % FuzzOpCount;

    // The destination, or a view of it; the source, or a view of it.
    const bool intoView = st.Target & 1;
    MEMIMG destView, srcView;
    int64_t ox = 0, oy = 0, sx = 0, sy = 0;
    MEMIMG *dest = &w.Dst.M;
    const MEMIMG *src = &w.Src.M;
    if (w.Dst.Ready && intoView) {
        destView = MakeView(w.Dst.M, st.View, &ox, &oy);
        dest = &destView;
    }
    if (w.Src.Ready && st.SourceView & 1) {
        srcView = MakeView(w.Src.M, st.Clip, &sx, &sy);
        src = &srcView;
    }
    const MEMIMG *blend = w.Blend.Ready && st.UseBlend & 1 ? &w.Blend.M : nullptr;
    const Rect64 whole = {0, 0, dest->Width, dest->Height};
    auto inDest = [&](Rect64 a) {
        a = Cut(a, whole);
        return Change{w.Dst.M.Pixels, {a.L + ox, a.T + oy, a.R + ox, a.B + oy}};
    };

    switch (op) {
    case FuzzOpFill:
    case FuzzOpBox:
        if (!w.Dst.Ready) break;
        if (op == FuzzOpFill) RenderMEMIMGFill(dest, rectOrNull, st.Colour);
        else RenderMEMIMGBox(dest, r0, r1, r2, r3, st.Colour);
        return inDest(Cut(op == FuzzOpFill && !rectOrNull ? whole : Ordered(r0, r1, r2, r3), clip));
    case FuzzOpBlit:
        if (!w.Dst.Ready || !w.Src.Ready) break;
        RenderMEMIMGAt(dest, src, r0, r1, st.Trans, blend);
        return inDest(Cut({r0, r1, (int64_t)r0 + src->Width, (int64_t)r1 + src->Height}, clip));
    case FuzzOpStretch:
        if (!w.Dst.Ready || !w.Src.Ready) break;
        RenderMEMIMGStretched(dest, src, &rect, st.Trans, blend);
        return inDest(Cut(Ordered(r0, r1, r2, r3), clip));
    case FuzzOpRawFill:
        if (!w.Dst.Ready) break;
        FillMEMIMGRaw(dest, rectOrNull, st.Colour);
        return inDest(rectOrNull ? Rect64{r0, r1, r2, r3} : whole);
    case FuzzOpCopy: {
        if (!w.Dst.Ready || !w.Src.Ready) break;
        const int32_t x = Coord(st.View[0]), y = Coord(st.View[1]);
        CopyMEMIMGRect(dest, src, rectOrNull, x, y);
        const int64_t cw = rectOrNull ? (int64_t)r2 - r0 : src->Width, ch = rectOrNull ? (int64_t)r3 - r1 : src->Height;
        return inDest({x, y, x + cw, y + ch});
    }
    case FuzzOpStore: {
        Image &target = intoView ? w.Src : w.Dst;
        if (!target.Ready) break;
        const int32_t x = Coord(st.View[0]), y = Coord(st.View[1]);
        StoreGraphImageInMEMIMG(&w.Picture.G, st.UseBlend & 1 ? &w.AlphaPicture.G : nullptr, &target.M, r0, r1, r2, r3,
                                x, y, st.Trans & 1);
        return {target.M.Pixels, Cut({x, y, (int64_t)x + r2, (int64_t)y + r3}, {0, 0, target.M.Width, target.M.Height})};
    }
    case FuzzOpCopyToGraph: {
        if (!w.Src.Ready) break;
        const int32_t x = Coord(st.View[0]), y = Coord(st.View[1]);
        CopyMEMIMGToGraphImage(&w.Picture.G, src, r0, r1, r2, r3, x, y, st.Colour, st.Trans & 1);
        return {(const uint8_t *)w.Picture.G.Pixels, Cut({x, y, (int64_t)x + r2, (int64_t)y + r3}, {0, 0, w.Picture.G.Width, w.Picture.G.Height})};
    }
    case FuzzOpRefreshExtras: {
        Image &target = intoView ? w.Dst : w.Src;
        if (!target.Ready) break;
        if (st.NullRect & 1) RefreshMEMIMGExtras(&target.M, target.M.Width, target.M.Height);
        else RefreshMEMIMGExtras(&target.M, r2, r3);
        break;
    }
    }
    return {nullptr, Nothing};
}

// Every block the world has, in a fixed order.
std::vector<Block> Blocks(World &w)
{
    std::vector<Block> out;
    for (Image *i : {&w.Dst, &w.Src, &w.Blend})
        if (i->Ready) out.push_back(i->Pixels());
    out.push_back(w.Picture.Pixels());
    out.push_back(w.AlphaPicture.Pixels());
    return out;
}

std::vector<uint8_t> Snapshot(const Block &b) { return std::vector<uint8_t>(b.Bytes, b.Bytes + b.Size()); }

// Bytes outside the rectangle of whole pixels are as before.
void CheckUnchangedOutside(const Block &b, const std::vector<uint8_t> &before, const Rect64 &a)
{
    for (int y = 0; y < b.Height; y++)
        for (int i = 0; i < b.Pitch; i++) {
            const size_t at = (size_t)y * b.Pitch + i;
            const bool inside = y >= a.T && y < a.B && i >= a.L * b.PixelBytes && i < a.R * b.PixelBytes;
            if (!inside && b.Bytes[at] != before[at]) Fail("a step wrote outside its destination's rectangle");
        }
}

bool SameExtras(const Image &a, const Image &b)
{
    if (a.Ready != b.Ready) return false;
    if (!a.Ready) return true;
    const MEMIMG &x = a.M, &y = b.M;
    if (x.RunCodesValid != y.RunCodesValid || x.PremultipliedValid != y.PremultipliedValid ||
        x.PaletteCount != y.PaletteCount || memcmp(x.PaletteStore, y.PaletteStore, sizeof x.PaletteStore) != 0)
        return false;
    if ((x.RunCodes == nullptr) != (y.RunCodes == nullptr) || (x.Premultiplied == nullptr) != (y.Premultiplied == nullptr))
        return false;
    if (x.RunCodes && memcmp(x.RunCodes, y.RunCodes, (size_t)(x.Width + 5) * x.Height) != 0) return false;
    if (x.Premultiplied && memcmp(x.Premultiplied, y.Premultiplied, (size_t)x.Pitch * x.Height) != 0) return false;
    return true;
}

bool Converts(const FuzzStep &st)
{
    const int op = st.Op % FuzzOpCount;
    return op == FuzzOpCopy || op == FuzzOpCopyToGraph || op == FuzzOpStore;
}

struct Setup {
    Setup()
    {
        BuildBlendTables();
        for (int i = 0; i < 256; i++) BlendGraphAlphaTable[i] = (uint8_t)(i * 7 + 3);
        ResetDrawState();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup once;
    FuzzImages c;
    memset(&c, 0, sizeof c);
    memcpy(&c, data, size < sizeof c ? size : sizeof c);
    const int tracked = TrackedBlockCount();

    // Two worlds alike: the specialised loops run in one, the reference in the other.
    World loops, reference;
    MakeWorld(loops, c);
    MakeWorld(reference, c);
    for (size_t at = sizeof c, n = 0; at < size && n < MaxFuzzSteps; at += sizeof(FuzzStep), n++) {
        FuzzStep st;
        memset(&st, 0, sizeof st);
        memcpy(&st, data + at, size - at < sizeof st ? size - at : sizeof st);

        std::vector<Block> blocks = Blocks(loops);
        std::vector<std::vector<uint8_t>> before;
        for (const Block &b : blocks) before.push_back(Snapshot(b));
        Kernels.Reference = 0;
        const Change change = RunStep(loops, st);
        for (size_t i = 0; i < blocks.size(); i++)
            CheckUnchangedOutside(blocks[i], before[i], blocks[i].Bytes == change.Block ? change.Area : Nothing);

        // Copies and stores go through the conversion blit, whose exact format
        // pairs give other values than its general path by design (widened
        // channels end in zero bits there): their twin is the scalar forms of
        // the same path, the general path being the conversion target's own.
        const KernelSettings saved = Kernels;
        if (Converts(st)) {
            Kernels.SimdLevel = 0;
            Kernels.Mmx = 0;
        } else {
            Kernels.Reference = 1;
        }
        RunStep(reference, st);
        Kernels = saved;
        std::vector<Block> other = Blocks(reference);
        for (size_t i = 0; i < blocks.size(); i++)
            if (blocks[i].Size() && memcmp(blocks[i].Bytes, other[i].Bytes, blocks[i].Size()) != 0)
                Fail("the loops differ from the reference");
        if (!SameExtras(loops.Dst, reference.Dst) || !SameExtras(loops.Src, reference.Src))
            Fail("the palettes or extras differ between the two runs");
    }
    FreeWorld(loops);
    FreeWorld(reference);
    if (TrackedBlockCount() != tracked) Fail("a tracked block is left");
    return 0;
}
