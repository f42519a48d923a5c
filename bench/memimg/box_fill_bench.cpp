// Box fills of the whole 640×480 screen per blend mode and pixel kind. The
// plain fill is measured beside memset of the same bytes, three plain store
// loops compiled into this program (a loop of 32-bit stores, aligned SSE2
// stores, the processor's string store), pixman_fill and SDL_FillRect;
// "morva/fastest" compares it with the fastest of memset and the loops. The
// reference path's figures (separate benchmarks) show what the loops save.
#include "blit_peers.h"
#include "core/kernel_settings.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/box_fill.h"
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blitbench {
namespace {

using benchcompare::Side;

// The store loops, kept out of line so that each is compiled as written.
__attribute__((noinline)) void StoreLoop32(uint32_t *p, size_t n, uint32_t v)
{
    for (size_t i = 0; i < n; i++) p[i] = v;
}

#if defined(__SSE2__)
__attribute__((noinline)) void StoreLoopSse2(uint32_t *p, size_t n, uint32_t v)
{
    size_t i = 0;
    for (; i < n && ((uintptr_t)(p + i) & 15); i++) p[i] = v;
    const __m128i x = _mm_set1_epi32((int)v);
    for (; i + 16 <= n; i += 16) {
        _mm_store_si128((__m128i *)(p + i), x);
        _mm_store_si128((__m128i *)(p + i + 4), x);
        _mm_store_si128((__m128i *)(p + i + 8), x);
        _mm_store_si128((__m128i *)(p + i + 12), x);
    }
    for (; i < n; i++) p[i] = v;
}
#endif

#if defined(__i386__) || defined(__x86_64__)
__attribute__((noinline)) void StoreLoopString(uint32_t *p, size_t n, uint32_t v)
{
    __asm__ volatile("rep stosl" : "+D"(p), "+c"(n) : "a"(v) : "memory");
}
#endif

struct Filled {
    DestCopy Dest;
    explicit Filled(int bpp) : Dest(bpp) {}
};

Side LoopSide(const char *name, int bpp, uint32_t value, void (*loop)(uint32_t *, size_t, uint32_t))
{
    auto f = std::make_shared<Filled>(bpp);
    const uint32_t pattern = bpp == 2 ? (value & 0xFFFF) * 0x10001u : value;
    return {name, [f, pattern, loop] { loop((uint32_t *)f->Dest.Work.Data, f->Dest.Work.Size / 4, pattern); },
            [f] { f->Dest.Reset(); }};
}

const char *const ModeNames[] = {"copy", "alpha", "add", "subtract", "multiply"};

uint32_t FillColour(int kind) { return kind == MemImgColor16 ? 0x8A51 : 0x00C08040; }

void RunFill(benchmark::State &state, int kind, int mode, int reference)
{
    static bool tables = (BuildBlendTables(), ResetDrawState(), true);
    (void)tables;
    const int bpp = kind == MemImgColor32 ? 4 : 2;
    const uint32_t colour = FillColour(kind);
    auto m = std::make_shared<MorvaDest>(kind);
    std::vector<Side> sides = {{"morva", [m, colour] { RenderMEMIMGFill(&m->Img, nullptr, colour); },
                                [m, mode, reference] {
                                    m->Dest.Reset();
                                    Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
                                    Draw.BlendMode = mode;
                                    Draw.BlendParam = mode == 1 ? 100 : 200;
                                    Draw.Bright = BrightWhite;
                                    Kernels.Reference = reference;
                                }}};
    std::vector<std::string> plain;
    if (mode == 0 && !reference) {
        auto f = std::make_shared<Filled>(bpp);
        sides.push_back({"memset", [f] { memset(f->Dest.Work.Data, 0x5A, f->Dest.Work.Size); }, [f] { f->Dest.Reset(); }});
        sides.push_back(LoopSide("loop", bpp, colour, StoreLoop32));
#if defined(__SSE2__)
        sides.push_back(LoopSide("sse2", bpp, colour, StoreLoopSse2));
#endif
#if defined(__i386__) || defined(__x86_64__)
        sides.push_back(LoopSide("rep-stos", bpp, colour, StoreLoopString));
#endif
        for (size_t i = 1; i < sides.size(); i++) plain.push_back(sides[i].Name);
        AddFillPeers(kind, colour, sides);
    }
    benchcompare::RunSides(state, sides, (double)ScreenW * ScreenH, plain);
    Kernels.Reference = 0;
}

const bool Registered = [] {
    for (int reference = 0; reference < 2; reference++)
        for (int kind = 0; kind < 2; kind++)
            for (int mode = 0; mode <= 4; mode++) {
                std::string name = std::string("fill/") + (kind ? "c32/" : "c16/") + ModeNames[mode] +
                                   (reference ? "/reference" : "");
                benchcompare::Register(name, [kind, mode, reference](benchmark::State &s) { RunFill(s, kind, mode, reference); });
            }
    return true;
}();

}  // namespace
}  // namespace blitbench
