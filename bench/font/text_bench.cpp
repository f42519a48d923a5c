// A cached 20-character string drawn onto a memory-image screen as the string
// draw does it on a software screen (measured, then written straight into the
// screen when mono and unblended, else measured on the way through a work
// image: blended glyph by glyph from the cache, or written into the work image
// and that blitted onto the screen with the draw state), beside the unscaled
// blit of its 20 glyph images from MEMIMGs at the same places (what a game
// would draw from glyph images of its own) with the same draw state, in one
// run: mono (with a colour key) unblended and at alpha 128, and anti-aliased
// (with alpha), on 16- and 32-bit screens; glyphs per second. Under Wine the
// glyphs are IPAGothic's from GDI at height 16; natively they are made up at
// the same sizes, so the native figures show the loops only.
#include "fake_glyphs.h"
#include "font/font.h"
#include "font/text_draw.h"
#include "font/soft_text.h"
#include "font/text_work.h"
#include "graphics/draw_state.h"
#include "memimg/blend_tables.h"
#include "memimg/blit.h"
#include "memimg/memimg_state.h"
#include "compare.h"
#include <memory>
#include <vector>
#if !defined(MORVA_HOST)
#endif

namespace {

// "表示テストの文字列を二十字で描画します。" in code page 932: 20 characters.
const char Text[] = "\x95\x5c\x8e\xa6\x83\x65\x83\x58\x83\x67\x82\xcc\x95\xb6\x8e\x9a\x97\xf1\x82\xf0\x93\xf1"
                    "\x8f\x5c\x8e\x9a\x82\xc5\x95\x60\x89\xe6\x82\xb5\x82\xdc\x82\xb7\x81\x42";
const int ScreenW = 640, ScreenH = 480, X = 37, Y = 100;

// The font platform of one case, set up by the case itself so that any order
// of cases works: GDI's glyphs under Wine, with colours and depth of the
// case's memory-image screen and stand-in work surfaces (without a library
// start no real one can be made, and the software path draws without them);
// made-up glyphs natively.
struct BenchFontPlatform {
    const FontPlatformCalls *Saved = FontPlatform;
#if defined(MORVA_HOST)
    FakeFontPlatform Fake;
#else
    FontPlatformCalls Calls = *FontPlatform;
#endif

    void Install(int is32)
    {
#if defined(MORVA_HOST)
        Fake.Install();
        Fake.Glyphs.Make = [](unsigned code) {
            std::vector<int> levels(14 * 15);
            uint32_t s = code | 1;
            for (int &l : levels) l = (s ^= s << 13, s ^= s >> 17, s ^= s << 5) % 5 < 2 ? 16 : (int)(s % 9);
            return MakeFakeGlyph(14, 15, levels, 1, 13, 16);
        };
#else
        Calls.OutputUnavailable = [] { return 0; };
        Calls.EncodeColor = [](int r, int g, int b) { return EncodePixel(FakeFontPlatform::Format(), r, g, b, 255); };
        Calls.DecodeColor = [](uint32_t v, int *r, int *g, int *b) {
            return DecodePixel(FakeFontPlatform::Format(), v, r, g, b, nullptr);
        };
        Calls.ScreenColorDepth = [] { return FakeFontPlatform::Depth(); };
        FakeWorkSurfaces::Install(Calls);
        FontPlatform = &Calls;
#endif
        FakeFontPlatform::Depth() = is32 ? 32 : 16;
    }
    void Remove() { FontPlatform = Saved; }
};

// The font: GDI's under Wine, a record with a cache of 24-pixel cells over
// made-up glyphs natively.
int MakeBenchFont(int type)
{
#if defined(MORVA_HOST)
    return MakeTestFont(type, type & 1, 24, 16);
#else
    return CreateFontToHandle(nullptr, 16, 6, type, -1, type & 1 ? -1 : 0, 0, -1, -1);
#endif
}

void DestroyBenchFont(int font)
{
#if defined(MORVA_HOST)
    RemoveFontRecord(font);
#else
    DestroyFontHandle(font);
#endif
}

struct Setup {
    BenchFontPlatform Platform;
    int Font = -1;
    MEMIMG Screen = {}, Plain = {}, Work = {};
    std::vector<MEMIMG> Glyphs;
    std::vector<int> GlyphX, GlyphY;
    uint32_t White = 0;

    // type: the font type (0 mono, 2 anti-aliased, 3 anti-aliased and edged).
    bool Make(int type, int is32)
    {
        Platform.Install(is32);
        Font = MakeBenchFont(type);
        if (Font < 0) return false;
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, ScreenW, ScreenH};
        const int kind = is32 ? MemImgColor32 : MemImgColor16, alpha = type >= 2;
        if (SetupMEMIMG(&Screen, ScreenW, ScreenH, -1, 0, kind, 0, 0, 0) < 0) return false;
        if (SetupMEMIMG(&Work, ScreenW, ScreenH, -1, 0, kind, 0, alpha, 0) < 0) return false;
        if (SetupMEMIMG(&Plain, ScreenW, ScreenH, -1, 0, kind, 0, 0, 0) < 0) return false;
        FillMEMIMGRaw(&Screen, nullptr, 0x00204060);
        FillMEMIMGRaw(&Plain, nullptr, 0x00204060);
        White = is32 ? 0xFFFFFF : 0xFFFF;
        // Draw once, so that every glyph is cached, then draw each glyph's
        // cell into an image of its own, keyed (mono) or at alpha 0 around it.
        DrawGlyphString(1, X, Y, 0, 1.0, 1.0, Text, White, &Work, &Draw.DrawClipRect, 1, Font, 0, -1, 0, nullptr);
        const FontRecord *f = LookupFontRecord(Font);
        double pen = 0;
        for (const char *p = Text; *p; p += 2) {
            const GlyphEntry *e = f->Index[(uint8_t)p[0] | (uint8_t)p[1] << 8].Entry;
            MEMIMG g = {};
            const uint32_t key = alpha ? 0 : is32 ? 0xFF00FF : 0xF81F;
            if (SetupMEMIMG(&g, e->Width, e->Height, -1, key, kind, 0, alpha, 0) < 0) return false;
            FillMEMIMGRaw(&g, nullptr, key);
            const SoftGlyph cell = {f->CacheBitmap + (size_t)e->Slot * f->CellSize * f->BitmapPitch, f->BitmapPitch,
                                    e->Width, e->Height, type};
            DrawSoftwareGlyph(&g, nullptr, is32 ? 32 : 16, 0, 1, cell, 0, 0, White, 0);
            Glyphs.push_back(g);
            GlyphX.push_back(X + (int)pen + e->OffsetX);
            GlyphY.push_back(Y + e->OffsetY);
            pen += e->Advance + f->Spacing;
        }
        return true;
    }
    ~Setup()
    {
        for (MEMIMG &g : Glyphs) FreeMEMIMG(&g);
        FreeMEMIMG(&Screen);
        FreeMEMIMG(&Plain);
        FreeMEMIMG(&Work);
        if (Font >= 0) DestroyBenchFont(Font);
        Platform.Remove();
    }
};

// The string drawn this many times a pass, so that a pass is long enough to time.
const int Frames = 16;

// The string draw's path on a memory-image screen: through the work image
// measuring on the way, or measured and then written straight.
void DrawAsProgram(Setup &s, int through)
{
    if (through) {
        MeasureAndDrawThroughWorkImage(&s.Work, &s.Screen, X, Y, Text, s.White, s.Font, 0, 0, nullptr);
        return;
    }
    MeasureGlyphString(X, Y, Text, s.White, s.Font, 0, 0);
    DrawGlyphString(1, X, Y, 0, 1.0, 1.0, Text, s.White, &s.Screen, &Draw.DrawClipRect, 1, s.Font, 0, -1, 0, nullptr);
}

// blended: alpha at 128 (mono only; anti-aliased text always goes through
// the work image).
void RunCachedString(benchmark::State &state, int type, int blended, int is32)
{
    static bool tables = (BuildBlendTables(), true);
    (void)tables;
    auto s = std::make_shared<Setup>();
    if (!s->Make(type, is32)) return state.SkipWithError("no font");
    if (blended) {
        Draw.BlendMode = BlendAlpha;
        Draw.BlendParam = 128;
    }
    const int through = type >= 2 || blended;
    const std::vector<benchcompare::Side> sides = {
        {"morva",
         [s, through] {
             for (int n = 0; n < Frames; n++) DrawAsProgram(*s, through);
         }},
        {"glyph-blits",
         [s] {
             for (int n = 0; n < Frames; n++)
                 for (size_t i = 0; i < s->Glyphs.size(); i++)
                     RenderMEMIMGAt(&s->Plain, &s->Glyphs[i], s->GlyphX[i], s->GlyphY[i], 1, nullptr);
         }},
    };
    benchcompare::RunSides(state, sides, 20.0 * Frames);
    Draw.BlendMode = BlendNone;
    Draw.BlendParam = 255;
}

const bool Registered = [] {
    static const struct {
        const char *Name;
        int Type, Blended;
    } kinds[] = {{"mono", 0, 0}, {"mono-alpha128", 0, 1}, {"antialiased", 2, 0}, {"antialiased-edged", 3, 0}};
    for (const auto &k : kinds)
        for (int is32 = 0; is32 < 2; is32++)
            benchcompare::Register(std::string("text/cached20/") + k.Name + (is32 ? "/32" : "/16"),
                                   [k, is32](benchmark::State &state) { RunCachedString(state, k.Type, k.Blended, is32); });
    return true;
}();

}  // namespace
