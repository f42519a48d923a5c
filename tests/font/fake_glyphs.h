// Fonts without GDI: a glyph source that answers the glyph call from glyphs a
// test gives (or makes up from the character code), records made straight in
// the font table with a software cache of a chosen cell, and the platform
// calls of a display of a chosen depth. Shared by the tests and the fuzz target.
#pragma once
#include "font/font_platform.h"
#include "font/text_cache.h"
#include "memimg/memimg.h"
#include <functional>
#include <map>
#include <stdint.h>
#include <string.h>
#include <vector>

// A glyph as the system's call returns it: the metrics and both bitmaps,
// rows padded to 4 bytes.
struct FakeGlyph {
    GlyphMetrics Metrics = {};
    std::vector<uint8_t> Mono, Gray;
    uint32_t MonoSize = 0xFFFFFFFFu, GraySize = 0xFFFFFFFFu;  // the size answered; -1: the bitmap's
};

// A glyph of w × h pixels from levels (0..16) given row by row; mono pixels are
// those of level 9 and up.
inline FakeGlyph MakeFakeGlyph(int w, int h, const std::vector<int> &levels, int originX, int originY, int advance)
{
    FakeGlyph g;
    g.Metrics = {(uint32_t)w, (uint32_t)h, originX, originY, (int16_t)advance, 0};
    const int monoPitch = ((w + 7) / 8 + 3) & ~3, grayPitch = (w + 3) & ~3;
    g.Mono.assign((size_t)monoPitch * h, 0);
    g.Gray.assign((size_t)grayPitch * h, 0);
    for (int r = 0; r < h; r++)
        for (int i = 0; i < w; i++) {
            const int level = levels[(size_t)r * w + i];
            g.Gray[(size_t)r * grayPitch + i] = (uint8_t)level;
            if (level >= 9) g.Mono[(size_t)r * monoPitch + i / 8] |= (uint8_t)(0x80 >> i % 8);
        }
    return g;
}

// A glyph made up from the code: its size, place and pixels follow from it.
inline FakeGlyph MadeUpGlyph(unsigned code)
{
    uint32_t s = code * 2654435761u + 1;
    auto next = [&s] { return s ^= s << 13, s ^= s >> 17, s ^= s << 5, s; };
    const int w = 2 + (int)(code % 11), h = 3 + (int)(code / 11 % 9);
    std::vector<int> levels((size_t)w * h);
    for (int &l : levels) l = (int)(next() % 17);
    return MakeFakeGlyph(w, h, levels, (int)(code % 3), 12 - (int)(code % 4), w + 1 + (int)(code % 3));
}

struct FakeGlyphSource {
    std::map<unsigned, FakeGlyph> Given;   // glyphs by code; the others are made up
    std::function<FakeGlyph(unsigned)> Make = MadeUpGlyph;
    int Ascent = 14;
    bool RefuseBatch = false;
    unsigned FailingCode = 0xFFFFFFFFu;   // the glyph call fails for it
    int Batches = 0, Open = 0;
    std::vector<unsigned> SizeCalls, BitmapCalls;

    static FakeGlyphSource *&Current()
    {
        static FakeGlyphSource *current;
        return current;
    }
    const FakeGlyph &Glyph(unsigned code)
    {
        auto it = Given.find(code);
        if (it == Given.end()) it = Given.emplace(code, Make(code)).first;
        return it->second;
    }
    static int Begin(const FontRecord *, int *ascent)
    {
        FakeGlyphSource &s = *Current();
        if (s.RefuseBatch) return -1;
        s.Batches++, s.Open++;
        *ascent = s.Ascent;
        return 0;
    }
    static uint32_t Outline(unsigned code, int gray, GlyphMetrics *m, uint32_t size, void *buffer)
    {
        FakeGlyphSource &s = *Current();
        (buffer ? s.BitmapCalls : s.SizeCalls).push_back(code);
        if (code == s.FailingCode) return GlyphCallFailed;
        const FakeGlyph &g = s.Glyph(code);
        const std::vector<uint8_t> &bits = gray ? g.Gray : g.Mono;
        const uint32_t given = gray ? g.GraySize : g.MonoSize;
        const uint32_t n = given == 0xFFFFFFFFu ? (uint32_t)bits.size() : given;
        *m = g.Metrics;
        if (buffer) memcpy(buffer, bits.data(), size < bits.size() ? size : bits.size());
        return n;
    }
    static void End() { Current()->Open--; }
};

// Stand-in work surfaces: counted while they live, refused on demand.
struct FakeWorkSurfaces {
    static int &Live()
    {
        static int live;
        return live;
    }
    static int &Refuse()
    {
        static int refuse;
        return refuse;
    }
    static int Add(const FontRecord *, int *) { return Refuse() ? -1 : 100 + Live()++; }
    static void Delete(int) { Live()--; }
    static void Install(FontPlatformCalls &calls)
    {
        Live() = Refuse() = 0;
        calls.AddWorkSurface = Add;
        calls.DeleteWorkSurface = Delete;
    }
};

// The platform calls of an available display of Depth bits with the software
// screens' standard formats, over a fake glyph source: Calls, a copy of the
// table in place before, is installed, and that table comes back on Remove.
struct FakeFontPlatform {
    FontPlatformCalls Calls = *FontPlatform;
    const FontPlatformCalls *Saved = FontPlatform;
    FakeGlyphSource Glyphs;
    int Transfers = 0;

    static int &Depth()
    {
        static int depth = 16;
        return depth;
    }
    static FakeFontPlatform *&Current()
    {
        static FakeFontPlatform *current;
        return current;
    }
    static const PixelFormat *Format()
    {
        return GetStandardPixelFormat(Depth() == 16 ? MemImgColor16 : MemImgColor32, 0, 0);
    }
    void Install()
    {
        Current() = this;
        FakeGlyphSource::Current() = &Glyphs;
        Depth() = 16;
        if (FontPlatform != &Calls) Calls = *FontPlatform;
        Calls.OutputUnavailable = [] { return 0; };
        Calls.ScreenColorDepth = [] { return Depth(); };
        Calls.EncodeColor = [](int r, int g, int b) { return EncodePixel(Format(), r, g, b, 255); };
        Calls.DecodeColor = [](uint32_t v, int *r, int *g, int *b) {
            return DecodePixel(Format(), v, r, g, b, nullptr);
        };
        Calls.BeginGlyphs = FakeGlyphSource::Begin;
        Calls.GlyphOutline = FakeGlyphSource::Outline;
        Calls.EndGlyphs = FakeGlyphSource::End;
        Calls.TransferToCacheGraph = [](FontRecord *, const IntRect *, int, int) {
            return Current()->Transfers++, 0;
        };
        FontPlatform = &Calls;
    }
    void Remove() { FontPlatform = Saved; }
};

// A record of the given type, edge, cell and line height, straight in the table.
inline FontRecord *AddTestRecord(int type, int edge, int cell, int lineHeight, int charsetIndex, int *handle)
{
    FontRecord *f = AddFontRecord(ChooseHandleSlot(&Fonts.Table), -1, handle);
    f->FontType = type;
    f->EdgeSize = edge;
    f->CellSize = cell;
    f->LineHeight = lineHeight;
    f->CharsetIndex = charsetIndex;
    return f;
}

// The record with a software cache of the given capacity (0: the geometry's).
inline int MakeTestFont(int type, int edge, int cell, int lineHeight = 16, int capacity = 0, int charsetIndex = 1)
{
    int handle;
    FontRecord *f = AddTestRecord(type, edge, cell, lineHeight, charsetIndex, &handle);
    const int saved = Fonts.CacheCapacity;
    Fonts.CacheCapacity = capacity;
    const int made = SetupSoftwareTextCache(f);
    Fonts.CacheCapacity = saved;
    if (made < 0) {
        RemoveFontRecord(handle);
        return -1;
    }
    ResetTextCache(f);
    return handle;
}

// The same font with a texture cache of 16-bit white pixels with 4 bits of
// alpha (anti-aliased types) or 1 (mono); transfers go to the fake platform.
inline int MakeTestTextureFont(int type, int edge, int cell, int lineHeight = 16)
{
    int handle;
    FontRecord *f = AddTestRecord(type, edge, cell, lineHeight, 1, &handle);
    f->UsesTextureCache = 1;
    PixelFormat format = {};
    if (type & FontTypeAntialias) MakePixelFormatFromMasks(&format, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    else MakePixelFormatFromMasks(&format, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    if (SetupTextureCacheGeometry(f) < 0 || SetupTextureScratch(f, &format) < 0) {
        RemoveFontRecord(handle);
        return -1;
    }
    ResetTextCache(f);
    return handle;
}

inline void RemoveAllTestFonts()
{
    for (int slot = 0; slot < FontTableSize; slot++)
        if (Fonts.Records[slot]) RemoveFontRecord(MakeResourceHandle(slot, Fonts.Records[slot]->Counter, HandleKindFont));
}
