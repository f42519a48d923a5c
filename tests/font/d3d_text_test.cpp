// Text through Direct3D under Wine: fonts made while texture graphs are in
// use keep their glyphs in a texture cache (its graph, the edge graph sharing
// its right half, filled white at alpha 0); glyphs written into it read back
// from the texture; a cache lost with all graphs is made again at the next
// draw; the draw state is put back after vertical text; the string draw's
// own cases (no texture cache, a screen that cannot be drawn on, a draw that
// fails); and edged text read back from the back screen.
#include "d3d/d3d_state.h"
#include "d3d/d3d.h"
#include "d3d/d3d_tiles.h"
#include "display_fixture.h"
#include "draw_primitive_count.h"
#include "font/font.h"
#include "font_calls_override.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface_data.h"
#include "image/pixel_format.h"
#include "texture_texel.h"
#include <stdio.h>
#include <string>

namespace {

// The glyph calls of the font code, counted at the GDI seam.
int GlyphCalls;
DWORD WINAPI CountGlyphOutline(HDC dc, UINT code, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                               const MAT2 *matrix)
{
    GlyphCalls++;
    return ::GetGlyphOutlineA(dc, code, format, metrics, size, buffer, matrix);
}

struct Rgba {
    int r, g, b, a;
};

class D3DText : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        InstallDrawPrimitiveCount();
        Gdi.Calls.GetGlyphOutlineA = CountGlyphOutline;
        ASSERT_EQ(0, Start(1, 640, 480, 32));
        ASSERT_EQ(1, D3D.Started);
        // Texture graphs in use from here on, whatever the start decided.
        StartedUsable = Draw.Direct3DUsable;
        Draw.Direct3DUsable = 1;
        ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));
        ClearBack();
        DrawPrimitiveCalls = GlyphCalls = 0;
    }
    void TearDown() override
    {
        Draw.Direct3DUsable = StartedUsable;
        DisplayTest::TearDown();
        RemoveDrawPrimitiveCount();
        Fonts.TextureCacheRefused = 0;
    }
    void ClearBack()
    {
        SetBackground(0, 0, 0);
        ASSERT_EQ(0, ClearDrawTarget());
    }
    // The back screen's colour at a point, read after the scene ends.
    Rgba Back(int x, int y)
    {
        G_D3D_EndScene();
        Rgba c = {0, 0, 0, 255};
        DecodeScreenColor(SurfacePixel(Screen.BackSurface, x, y), &c.r, &c.g, &c.b);
        return c;
    }
    // Counts the back screen's pixels in the rectangle that pass the test.
    template <class Test>
    int CountBack(int x1, int y1, int x2, int y2, Test test)
    {
        int n = 0;
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++) n += test(Back(x, y)) ? 1 : 0;
        return n;
    }
    // The piece of a one-piece texture graph.
    Surface3DData Piece(int graph)
    {
        Surface3DData copy = {};
        GraphRecord *g = GetGraphRecord(graph);
        if (!g || g->PartCount != 1) return copy;
        if (Surface3DData *p = GetSurface3DData(g->Parts[0])) copy = *p;
        EndSurface3DDataAccess();
        return copy;
    }
    // A texel of a one-piece texture graph at (x, y) of the graph.
    Rgba Texel(int graph, int x, int y)
    {
        const Surface3DData p = Piece(graph);
        if (!p.Data) return {-1, -1, -1, -1};
        G_D3D_EndScene();
        const TexelValue t = ReadTexel(p.Data, p.TextureX + x, p.TextureY + y);
        if (t.Alpha < 0) return {-1, -1, -1, -1};
        return {(int)(t.Rgb >> 16), (int)(t.Rgb >> 8 & 0xFF), (int)(t.Rgb & 0xFF), t.Alpha};
    }
    int StartedUsable = 0;
    FontCallsOverride Gdi;
    // A font of the type whose cell is 16 pixels.
    int Cell16Font(int type)
    {
        const int font = CreateFontToHandle("", 8, 6, type, -1, -1, 0, -1, -1);
        const FontRecord *f = LookupFontRecord(font);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(f ? f->CellSize : 0, 16);
        return font;
    }
};

// The default font (when the start found texture graphs usable) and new fonts
// keep their glyphs in a texture cache while texture graphs are in use: cell 16 gives a 512 × 512 graph filled white at
// alpha 0; an edged font's graph is twice as wide and its edge graph is the
// right half of the same texture.
TEST_F(D3DText, NewFontsHaveATextureCache)
{
    const FontRecord *base = LookupFontRecord(GetBaseFontHandle());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->UsesTextureCache, StartedUsable);

    const FontRecord *f = LookupFontRecord(Cell16Font(0));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->UsesTextureCache, 1);
    GraphRecord *g = GetGraphRecord(f->CacheGraph);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width, 512);
    EXPECT_EQ(g->Height, 512);
    EXPECT_EQ(g->Format.Texture, 1);
    EXPECT_EQ(f->Capacity, 1024);
    EXPECT_EQ(f->EdgeGraph, -1);
    const Rgba blank = Texel(f->CacheGraph, 511, 511);
    EXPECT_EQ(blank.r, 255);
    EXPECT_EQ(blank.g, 255);
    EXPECT_EQ(blank.b, 255);
    EXPECT_EQ(blank.a, 0);

    const int edged = Cell16Font(1);
    const FontRecord *e = LookupFontRecord(edged);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->UsesTextureCache, 1);
    GraphRecord *cache = GetGraphRecord(e->CacheGraph), *edge = GetGraphRecord(e->EdgeGraph);
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(cache->Width, 1024);
    EXPECT_EQ(cache->Height, 512);
    EXPECT_EQ(edge->Width, 512);
    EXPECT_EQ(edge->Height, 512);
    const Surface3DData whole = Piece(e->CacheGraph), right = Piece(e->EdgeGraph);
    EXPECT_EQ(right.Data, whole.Data);
    EXPECT_EQ(right.TextureX, whole.TextureX + 512);
    EXPECT_EQ(right.TextureY, whole.TextureY);
    // Both graphs go with the font.
    const int cacheGraph = e->CacheGraph, edgeGraph = e->EdgeGraph;
    DestroyFontHandle(edged);
    EXPECT_EQ(GetGraphRecord(cacheGraph), nullptr);
    EXPECT_EQ(GetGraphRecord(edgeGraph), nullptr);
}

// A cache graph that cannot be made leaves the font on the software cache
// with a log line.
TEST_F(D3DText, SoftwareCacheWhenTheGraphCannotBeMade)
{
    Seam.Answer = [](DDCall *call) -> HRESULT {
        return call->Id == DDCallCreateSurface && (call->Flags & DDSCAPS_TEXTURE) ? DDERR_OUTOFVIDEOMEMORY : DD_OK;
    };
    const int font = CreateFontToHandle("", 12, 6, 2, -1, -1, 0, -1, -1);
    Seam.Answer = nullptr;
    const FontRecord *f = LookupFontRecord(font);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->UsesTextureCache, 0);
    EXPECT_NE(Log->File().find("テクスチャ文字キャッシュの作成に失敗しました\r\n"), std::string::npos);
    EXPECT_EQ(0, DrawFontString(10, 10, "A", EncodeScreenColor(255, 255, 255), font, 0, 0));
}

// A glyph rendered into the cache reads back from the texture: white at full
// alpha in the body half, the edge in the right half.
TEST_F(D3DText, GlyphsAreWrittenIntoTheTexture)
{
    const int font = Cell16Font(3);
    const FontRecord *f = LookupFontRecord(font);
    ASSERT_EQ(f->UsesTextureCache, 1);
    ASSERT_EQ(0, DrawFontString(10, 10, "I", EncodeScreenColor(255, 255, 255), font, 0, 0));
    const GlyphEntry *entry = f->Index['I'].Entry;
    ASSERT_NE(entry, nullptr);
    int body = 0, edge = 0;
    for (int y = 0; y < entry->Height; y++)
        for (int x = 0; x < entry->Width; x++) {
            const Rgba b = Texel(f->CacheGraph, x, y), e = Texel(f->EdgeGraph, x, y);
            EXPECT_EQ(b.r + b.g + b.b, 3 * 255);
            body += b.a == 255;
            edge += e.a == 255;
        }
    EXPECT_GT(body, 0);
    EXPECT_GT(edge, body);  // the edge surrounds the body
}

// An edged anti-aliased string on the back screen: a white body inside a red
// edge. The DrawPrimitive calls of the string are reported.
TEST_F(D3DText, EdgedStringReadsBackWhiteBodyRedEdge)
{
    const int font = CreateFontToHandle("", 32, 6, 3, -1, 2, 0, -1, -1);
    const FontRecord *f = LookupFontRecord(font);
    ASSERT_EQ(f->UsesTextureCache, 1);
    const char text[] = "ＩＩＩＩ";
    const int width = MeasureStringWidth(text, -1, font, 0);
    DrawPrimitiveCalls = 0;
    ASSERT_EQ(0, DrawFontString(40, 40, text, EncodeScreenColor(255, 255, 255), font, EncodeScreenColor(255, 0, 0), 0));
    G_D3D_EndScene();
    const int calls = DrawPrimitiveCalls;
    printf("DrawPrimitive calls for a string of 4 edged glyphs: %d\n", calls);
    RecordProperty("DrawPrimitivePerString", calls);
    EXPECT_GT(calls, 0);
    const auto white = [](Rgba c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; };
    const auto red = [](Rgba c) { return c.r >= 250 && c.g <= 5 && c.b <= 5; };
    const int bodies = CountBack(40, 40, 40 + width, 40 + f->LineHeight, white);
    const int edges = CountBack(40, 40, 40 + width, 40 + f->LineHeight, red);
    EXPECT_GT(bodies, 4 * 20);
    EXPECT_GT(edges, 4 * 20);
    // Along a row through the glyphs, every white run lies between red pixels.
    const int row = 40 + f->LineHeight / 2;
    int last = 0;  // 0 background, 1 edge, 2 body
    for (int x = 40; x < 40 + width; x++) {
        const Rgba c = Back(x, row);
        const int now = white(c) ? 2 : red(c) ? 1 : c.r + c.g + c.b < 30 ? 0 : last;
        EXPECT_FALSE((last == 0 && now == 2) || (last == 2 && now == 0)) << x;
        last = now;
    }
    // Nothing beyond the text's box.
    EXPECT_EQ(CountBack(40 + width + 2, 40, 40 + width + 20, 40 + f->LineHeight, red), 0);

    // Plain strings, in the draw bright's own colour and in another (the
    // bright then changes at every glyph). The first draw caches the glyphs.
    const int plain = CreateFontToHandle("", 16, 6, 0, -1, -1, 0, -1, -1);
    DrawFontString(40, 100, "ABCDEFGH", EncodeScreenColor(255, 255, 255), plain, 0, 0);
    const struct {
        int Red, Green, Blue;
        const char *Name;
    } strings[] = {{255, 255, 255, "DrawPrimitivePerPlainString"}, {255, 0, 0, "DrawPrimitivePerColouredString"}};
    for (const auto &c : strings) {
        DrawPrimitiveCalls = 0;
        ASSERT_EQ(0, DrawFontString(40, 100, "ABCDEFGH", EncodeScreenColor(c.Red, c.Green, c.Blue), plain, 0, 0));
        G_D3D_EndScene();
        printf("DrawPrimitive calls for a string of 8 plain glyphs in (%d, %d, %d): %d\n", c.Red, c.Green, c.Blue,
               DrawPrimitiveCalls);
        RecordProperty(c.Name, DrawPrimitiveCalls);
        EXPECT_GT(DrawPrimitiveCalls, 0);
    }
}

// Deleting every graph takes the cache graph with it; the next string draw
// makes it again, and the glyphs are rendered again.
TEST_F(D3DText, CacheMadeAgainAfterAllGraphsAreDeleted)
{
    const int font = Cell16Font(0);
    FontRecord *f = LookupFontRecord(font);
    const uint32_t white = EncodeScreenColor(255, 255, 255);
    ASSERT_EQ(0, DrawFontString(10, 10, "AB", white, font, 0, 0));
    EXPECT_GT(GlyphCalls, 0);
    GlyphCalls = 0;
    ASSERT_EQ(0, DrawFontString(10, 10, "AB", white, font, 0, 0));
    EXPECT_EQ(GlyphCalls, 0);  // cached

    const int old = f->CacheGraph;
    DestroyAllGraphs(0);
    EXPECT_EQ(f->CacheGraphNeeded, 1);
    ASSERT_EQ(0, DrawFontString(10, 10, "AB", white, font, 0, 0));
    EXPECT_EQ(f->CacheGraphNeeded, 0);
    EXPECT_NE(f->CacheGraph, old);
    ASSERT_NE(GetGraphRecord(f->CacheGraph), nullptr);
    EXPECT_EQ(GlyphCalls, 4);  // size and bitmap of each glyph
    const GlyphEntry *a = f->Index['A'].Entry;
    ASSERT_NE(a, nullptr);
    int inked = 0;
    for (int y = 0; y < a->Height; y++)
        for (int x = 0; x < a->Width; x++) inked += Texel(f->CacheGraph, x, y).a > 0;
    EXPECT_GT(inked, 0);
}

// Vertical text narrows the clip and drops the blend graph for each glyph and
// puts both back with the bright.
TEST_F(D3DText, VerticalTextPutsTheDrawStateBack)
{
    const int font = Cell16Font(1);
    const int blend = CreateBlankGraph(64, 64, 0);
    ASSERT_GE(blend, 0);
    ASSERT_EQ(0, SetDrawClipRect(5, 6, 300, 310));
    ASSERT_EQ(0, SelectBlendGraph(blend, 40, 90));
    ASSERT_EQ(0, SetBrightRGB(200, 100, 50));
    ASSERT_EQ(0, DrawFontString(100, 20, "Aあ", EncodeScreenColor(255, 255, 255), font, 0, 1));
    EXPECT_EQ(Draw.DrawClipRect.left, 5);
    EXPECT_EQ(Draw.DrawClipRect.top, 6);
    EXPECT_EQ(Draw.DrawClipRect.right, 300);
    EXPECT_EQ(Draw.DrawClipRect.bottom, 310);
    EXPECT_EQ(Draw.BlendGraph, blend);
    EXPECT_EQ(Draw.BorderParam, 40);
    EXPECT_EQ(Draw.BorderRange, 90);
    EXPECT_EQ(Draw.Bright, 0xC86432u);
    SelectBlendGraph(-1, 0, 0);
    SetBrightPacked(BrightWhite);
}

// The Direct3D string draw: a font without a texture cache goes to the 2D
// twin and is drawn; a draw screen that cannot be a render target gives -1;
// a string whose glyph draw fails still gives 0.
TEST_F(D3DText, FontStringCases)
{
    const uint32_t white = EncodeScreenColor(255, 255, 255);
    Fonts.TextureCacheRefused = 1;
    const int soft = CreateFontToHandle("", 24, 6, 0, -1, -1, 0, -1, -1);
    Fonts.TextureCacheRefused = 0;
    ASSERT_EQ(LookupFontRecord(soft)->UsesTextureCache, 0);
    EXPECT_EQ(0, G_D3D_DrawFontString(20, 20, "ＡＢ", white, soft, 0, 0));
    const auto lit = [](Rgba c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(CountBack(20, 20, 80, 50, lit), 10);

    const int font = Cell16Font(0);
    const int drawable = Draw.NewGraph.Drawable;
    SetNewGraphDrawable(0);
    const int plain = CreateBlankGraph(64, 64, 0);
    SetNewGraphDrawable(drawable);
    ASSERT_GE(plain, 0);
    SelectDrawScreen(plain);
    EXPECT_EQ(D3D.NotRenderable, 1);
    const int calls = DrawPrimitiveCalls;
    EXPECT_EQ(-1, G_D3D_DrawFontString(0, 0, "AB", white, font, 0, 0));
    EXPECT_EQ(DrawPrimitiveCalls, calls);
    ASSERT_EQ(0, SelectDrawScreen(DrawScreenBack));

    Draw.GraphicsSuspended = 1;
    EXPECT_EQ(0, G_D3D_DrawFontString(0, 0, "AB", white, font, 0, 0));
    Draw.GraphicsSuspended = 0;
    EXPECT_EQ(DrawPrimitiveCalls, calls);
}

}  // namespace
