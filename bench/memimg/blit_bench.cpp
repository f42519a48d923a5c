// Unscaled and stretched blits, in destination pixels per second, beside
// SDL2 and pixman (blit_peers.cpp) and, for the plain copy, memcpy of the same
// rows. Unscaled: the whole 640×480 screen and 32×32 sprites over it, for each
// blend mode, both kinds, with and without bright, alpha and colour key, and
// from a keyed palette source; keyed draws also as 64×64 sprites and with a
// source of long opaque runs. Keyed draws are measured through the run-code
// path too ("morva-runs": images set up with extras), reported only; the
// kernels that draw with AVX2 where the processor has it are measured without
// it too ("morva-sse2"). Stretched: a 320×240 source doubled and an 852×640
// one shrunk by 0.75 onto the screen. The label names the kernel.
#include "blit_peers.h"
#include "core/kernel_settings.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/blit.h"
#include "memimg/blit_decision.h"
#include "memimg/run_codes.h"
#include "memimg/stretch.h"
#include <algorithm>
#include <memory>

namespace blitbench {
namespace {

using benchcompare::Side;

// The draw state of a case: put in place before each of Morva's passes, so
// that nothing another side does can change it.
struct MorvaState {
    int Mode, Param, Mmx;
    uint32_t Bright;
    void Apply() const
    {
        Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
        Draw.BlendMode = Mode;
        Draw.BlendParam = Param;
        Draw.Bright = Bright;
        Kernels.MmxBlend = Mmx;
    }
};

struct MorvaDraw : MorvaDest {
    MEMIMG Src;
    MorvaState State;
    using MorvaDest::MorvaDest;
    ~MorvaDraw() { FreeMEMIMG(&Src); }
};

void Tables()
{
    static bool built = (BuildBlendTables(), ResetDrawState(), true);
    (void)built;
}

// Morva's side of an unscaled case: as the processor allows, through the
// run-code path, or without AVX2 (SSE2 alone).
// source, when given, receives Morva's source image.
enum MorvaPath { PathBest, PathRunCodes, PathSse2 };
// The kernels' vector level as found at start.
int FoundSimdLevel()
{
    static const int found = Kernels.SimdLevel;
    return found;
}
// Whether the processor has AVX2, as found at start.
bool HasAvx2() { return FoundSimdLevel() >= 2; }
Side MorvaBlitSide(const BlitCase &c, MorvaPath path, const MEMIMG **source = nullptr)
{
    const bool runCodes = path == PathRunCodes;
    const bool avx2 = HasAvx2() && path != PathSse2;
    Tables();
    auto d = std::make_shared<MorvaDraw>(c.Kind);
    MakeSource(&d->Src, c.Kind, c.Variant, ShapeFor(c.SourceShape, c.At), c.At.Width(), c.At.Height(), runCodes);
    if (runCodes) RefreshMEMIMGExtras(&d->Src, c.At.Width(), c.At.Height());
    d->State = {c.Mode, c.Param, c.Mmx, c.Variant == VariantBright ? BenchBright : (uint32_t)BrightWhite};
    const int trans = c.Variant == VariantAlpha || c.Variant == VariantKey || c.Variant == VariantPalette;
    const Placement at = c.At;
    if (source) *source = &d->Src;
    return {path == PathRunCodes ? "morva-runs" : path == PathSse2 ? "morva-sse2" : "morva",
            [d, at, trans] {
                for (int i = 0; i < at.Count(); i++) {
                    int x, y;
                    at.Position(i, &x, &y);
                    RenderMEMIMGAt(&d->Img, &d->Src, x, y, trans, nullptr);
                }
            },
            [d, avx2] {
                d->Dest.Reset();
                d->State.Apply();
                Kernels.SimdLevel = avx2 ? FoundSimdLevel() : std::min(FoundSimdLevel(), 1);
            }};
}

// memcpy of the rows the plain copy moves, from a copy of Morva's source
// image placed as the image is: the whole screen at once, or each sprite's rows.
Side MemcpySide(const BlitCase &c, const MEMIMG *image)
{
    const int bpp = c.Kind == MemImgColor32 ? 4 : 2;
    auto from = std::make_shared<AlignedBytes>((size_t)image->Pitch * image->Height, (uintptr_t)image->Pixels % 64);
    memcpy(from->Data, image->Pixels, from->Size);
    auto to = std::make_shared<DestCopy>(bpp);
    const Placement at = c.At;
    const int pitch = image->Pitch;
    return {"memcpy",
            [from, to, at, bpp, pitch] {
                if (!at.Side) {
                    memcpy(to->Work.Data, from->Data, to->Work.Size);
                    return;
                }
                for (int i = 0; i < at.Count(); i++) {
                    int x, y;
                    at.Position(i, &x, &y);
                    for (int r = 0; r < at.Side; r++)
                        memcpy(to->Work.Data + ((size_t)(y + r) * ScreenW + x) * bpp, from->Data + (size_t)r * pitch,
                               (size_t)at.Side * bpp);
                }
            },
            [to] { to->Reset(); }};
}

void RunBlitCase(benchmark::State &state, const BlitCase &c)
{
    const MEMIMG *source = nullptr;
    std::vector<Side> sides = {MorvaBlitSide(c, PathBest, &source)};
    if (c.Variant == VariantKey) sides.push_back(MorvaBlitSide(c, PathRunCodes));
    // The kernels that draw with AVX2: the keyed copy, and the 32-bit copy, add
    // and subtract of an alpha source.
    const bool avx2Kernel = (c.Variant == VariantKey && c.Mode == 0) ||
                            (c.Variant == VariantAlpha && c.Kind == MemImgColor32 && c.Mode != 1 && c.Mode != 4);
    if (avx2Kernel && HasAvx2()) sides.push_back(MorvaBlitSide(c, PathSse2));
    if (c.Mode == 0 && c.Variant == VariantPlain) sides.push_back(MemcpySide(c, source));
    AddBlitPeers(c, sides);
    benchcompare::RunSidesNamed(state, sides, c.At.Pixels(), &BlitKernelTrace, BlitKernelName);
    Kernels.MmxBlend = 0;
}

Side MorvaStretchSide(const StretchCase &c)
{
    Tables();
    auto d = std::make_shared<MorvaDraw>(c.Kind);
    MakeSource(&d->Src, c.Kind, VariantPlain, ShapeFor(ShapeDiscs, Placement{0}), c.SourceWidth(), c.SourceHeight());
    d->State = {c.Mode, c.Param, 0, (uint32_t)BrightWhite};
    return {"morva",
            [d] {
                const IntRect rect = {0, 0, ScreenW, ScreenH};
                RenderMEMIMGStretched(&d->Img, &d->Src, &rect, 0, nullptr);
            },
            [d] {
                d->Dest.Reset();
                d->State.Apply();
            }};
}

void RunStretchCase(benchmark::State &state, const StretchCase &c)
{
    std::vector<Side> sides = {MorvaStretchSide(c)};
    AddStretchPeers(c, sides);
    benchcompare::RunSidesNamed(state, sides, (double)ScreenW * ScreenH, &BlitKernelTrace, BlitKernelName);
}

struct ModeCase {
    const char *Name;
    int Mode, Param, Mmx;
} const ModeCases[] = {
    {"copy", 0, 0, 0},         {"alpha", 1, 100, 0},    {"alpha128", 1, 128, 1},    {"add", 2, 200, 0},
    {"add255", 2, 255, 1},     {"subtract", 3, 200, 0}, {"subtract255", 3, 255, 1}, {"multiply", 4, 0, 0},
};

void RegisterBlit(const BlitCase &c, const char *modeName)
{
    std::string name = std::string("blit/") + (c.Kind == MemImgColor32 ? "c32/" : "c16/") + c.At.Name() + "/" + modeName +
                       VariantName(c.Variant);
    if (c.Variant == VariantKey) name += std::string("/") + ShapeName(c.SourceShape);
    benchcompare::Register(name, [c](benchmark::State &s) { RunBlitCase(s, c); });
}

const bool Registered = [] {
    for (int kind = 0; kind < 2; kind++) {
        for (int side : {0, 32})
            for (const ModeCase &mc : ModeCases)
                for (int variant = 0; variant <= VariantPalette; variant++) {
                    // The special forms have no bright, alpha or blend variants.
                    if ((mc.Param == 255 || mc.Param == 128) && variant != VariantPlain && variant != VariantKey) continue;
                    RegisterBlit({kind, {side}, ShapeDiscs, mc.Mode, mc.Param, mc.Mmx, variant}, mc.Name);
                }
        // The plain keyed copy on both shapes and on larger sprites.
        for (int side : {0, 32, 64})
            for (Shape shape : {ShapeDiscs, ShapeRuns}) {
                if (shape == ShapeDiscs && side != 64) continue;  // registered above
                RegisterBlit({kind, {side}, shape, 0, 0, 0, VariantKey}, "copy");
            }
    }
    for (int up = 1; up >= 0; up--)
        for (int kind = 0; kind < 2; kind++)
            for (const ModeCase &mc : ModeCases) {
                if (mc.Param == 128 || mc.Param == 255) continue;
                const StretchCase c = {kind, up != 0, mc.Mode, mc.Param};
                std::string name = std::string("stretch/") + (kind ? "c32/" : "c16/") + (up ? "up2/" : "down075/") + mc.Name;
                benchcompare::Register(name, [c](benchmark::State &s) { RunStretchCase(s, c); });
            }
    return true;
}();

}  // namespace
}  // namespace blitbench
