// The choice of a font's cache kind and the texture cache's graphs over GDI,
// with the graphs and texture formats of the platform stood in for: which
// fonts get a texture cache, its geometry and scratch image, the fall-back
// to the software cache, the graphs made again once lost, and their deletion
// with the font.
#include "font/text_cache.h"
#include "gdi_font_fixture.h"
#include "log_text.h"

namespace {

// Texture formats and cache graphs as a device would give them; each made
// graph is noted with its size.
struct FakeCacheGraphs {
    static FakeCacheGraphs *&Current()
    {
        static FakeCacheGraphs *current;
        return current;
    }
    int InUse = 1;
    PixelFormat Alpha4 = {}, Alpha1 = {};
    bool BadAlpha4 = false, BadAlpha1 = false;
    int Refuse = 0;
    int Next = 50;
    struct Made {
        int Width, Height, Graph, Edge;
        int *Notify;
    };
    std::vector<Made> Graphs;
    std::vector<int> Deleted;

    void Install(FontPlatformCalls &calls)
    {
        Current() = this;
        MakePixelFormatFromMasks(&Alpha4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
        MakePixelFormatFromMasks(&Alpha1, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
        calls.TextureGraphsInUse = [] { return Current()->InUse; };
        calls.TextureFormat = [](int alphaChannel, int alphaTest) -> const PixelFormat * {
            FakeCacheGraphs &c = *Current();
            static PixelFormat plain;
            MakePixelFormatFromMasks(&plain, 16, 0xF800, 0x07E0, 0x001F, 0);
            if (alphaChannel && !alphaTest) return c.BadAlpha4 ? &plain : &c.Alpha4;
            if (alphaTest && !alphaChannel) return c.BadAlpha1 ? &plain : &c.Alpha1;
            return &plain;
        };
        calls.MakeCacheGraph = [](FontRecord *f, int *notify) {
            FakeCacheGraphs &c = *Current();
            if (c.Refuse) return f->CacheGraph = -1;
            const bool edged = f->FontType & FontTypeEdge;
            f->CacheGraph = c.Next++;
            f->EdgeGraph = edged ? c.Next++ : -1;
            *notify = 0;
            c.Graphs.push_back({f->CacheWidth * (edged ? 2 : 1), f->CacheHeight, f->CacheGraph, f->EdgeGraph, notify});
            return 0;
        };
        calls.DeleteGraph = [](int graph) { Current()->Deleted.push_back(graph); };
    }
};

class TextureCacheTest : public GdiFontTest {
protected:
    void SetUp() override
    {
        GdiFontTest::SetUp();
        Graphs.Install(Platform.Calls);
    }
    FakeCacheGraphs Graphs;
};

// A texture cache needs texture graphs in use, both 16-bit formats and no
// refusal by the table's setting; every other font keeps the software cache.
TEST_F(TextureCacheTest, CacheKindChoice)
{
    struct Case {
        int InUse, Refused;
        bool BadAlpha4, BadAlpha1;
        int Texture;
    } cases[] = {
        {1, 0, false, false, 1}, {0, 0, false, false, 0}, {1, 1, false, false, 0},
        {1, 0, true, false, 0},  {1, 0, false, true, 0},
    };
    for (const Case &c : cases) {
        Graphs.InUse = c.InUse;
        Graphs.BadAlpha4 = c.BadAlpha4;
        Graphs.BadAlpha1 = c.BadAlpha1;
        Fonts.TextureCacheRefused = c.Refused;
        const int surfaces = FakeWorkSurfaces::Live();
        const int font = CreateFontToHandle("", 16, 6, 0, 1, 1, 0, -1, -1);
        const FontRecord *f = LookupFontRecord(font);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->UsesTextureCache, c.Texture) << c.InUse << c.Refused << c.BadAlpha4 << c.BadAlpha1;
        // The software cache has its bitmap and work surface, the texture cache neither.
        EXPECT_EQ(f->CacheBitmap != nullptr, !c.Texture);
        EXPECT_EQ(FakeWorkSurfaces::Live() - surfaces, c.Texture ? 0 : 1);
        EXPECT_EQ(f->Scratch.Pixels != nullptr, c.Texture == 1);
        DestroyFontHandle(font);
    }
    EXPECT_EQ(Graphs.Graphs.size(), 1u);
}

// The texture cache's graph, geometry and scratch image for each type: a
// cell-wide scratch (two for edged fonts, as high as a cell plus both edges)
// in the alpha format for grey glyphs and the alpha-test one for mono glyphs.
TEST_F(TextureCacheTest, GraphAndScratchOfEachType)
{
    for (int type = 0; type < 4; type++) {
        Graphs.Graphs.clear();
        const int font = CreateFontToHandle("", 16, 6, type, 1, type & FontTypeEdge ? 3 : -1, 0, -1, -1);
        const FontRecord *f = LookupFontRecord(font);
        ASSERT_NE(f, nullptr) << type;
        ASSERT_EQ(f->UsesTextureCache, 1) << type;
        ASSERT_EQ(f->FontType, type);
        const int e = type & FontTypeEdge ? 3 : 0;
        TextCacheGeometry g;
        ASSERT_EQ(ComputeTextureCacheGeometry(f->CellSize, 0, &g), 0);
        EXPECT_EQ(f->CacheWidth, g.Width);
        EXPECT_EQ(f->CacheHeight, g.Height);
        EXPECT_EQ(f->Capacity, g.Capacity);
        ASSERT_EQ(Graphs.Graphs.size(), 1u);
        EXPECT_EQ(Graphs.Graphs[0].Width, g.Width * (e ? 2 : 1)) << type;
        EXPECT_EQ(Graphs.Graphs[0].Height, g.Height);
        EXPECT_EQ(Graphs.Graphs[0].Notify, &f->CacheGraphNeeded);
        EXPECT_EQ(f->CacheGraphNeeded, 0);
        EXPECT_EQ(f->Scratch.Width, f->CellSize * (e ? 2 : 1)) << type;
        EXPECT_EQ(f->Scratch.Height, f->CellSize + 2 * e) << type;
        EXPECT_EQ(f->Scratch.Format.AW, type & FontTypeAntialias ? 4 : 1) << type;
        EXPECT_EQ(f->Entries[f->Capacity].Slot, -1);
        // The font's graphs go with it.
        Graphs.Deleted.clear();
        const int graph = f->CacheGraph, edge = f->EdgeGraph;
        DestroyFontHandle(font);
        const std::vector<int> deleted = e ? std::vector<int>{graph, edge} : std::vector<int>{graph};
        EXPECT_EQ(Graphs.Deleted, deleted) << type;
    }
}

// A cache graph that cannot be made leaves the font on the software cache
// with a log line; the font is made all the same.
TEST_F(TextureCacheTest, FallsBackToTheSoftwareCache)
{
    Graphs.Refuse = 1;
    const int font = CreateFontToHandle("", 16, 6, 3, 1, 2, 0, -1, -1);
    const FontRecord *f = LookupFontRecord(font);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Has(LogText(), "テクスチャ文字キャッシュの作成に失敗しました\r\n")) << LogText();
    EXPECT_EQ(f->UsesTextureCache, 0);
    EXPECT_NE(f->CacheBitmap, nullptr);
    EXPECT_EQ(f->Scratch.Pixels, nullptr);
    EXPECT_EQ(FakeWorkSurfaces::Live(), 1);
    EXPECT_EQ(MeasureStringWidth("ab", -1, font, 0) > 0, true);
    Graphs.Deleted.clear();
    DestroyFontHandle(font);
    EXPECT_TRUE(Graphs.Deleted.empty());
}

// A deleted cache graph (its needed flag set by the deletion) is made again
// at the next preparation and the cache starts empty; a graph that cannot be
// made again gives -1 with the flag clear.
TEST_F(TextureCacheTest, LostGraphIsMadeAgain)
{
    const int font = CreateFontToHandle("", 16, 6, 1, 1, 2, 0, -1, -1);
    FontRecord *f = LookupFontRecord(font);
    ASSERT_EQ(f->UsesTextureCache, 1);
    EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
    EXPECT_EQ(Graphs.Graphs.size(), 1u);
    f->Index['a'].Cached = 1;
    f->RingPosition = 5;
    f->CacheGraphNeeded = 1;
    EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
    ASSERT_EQ(Graphs.Graphs.size(), 2u);
    EXPECT_EQ(f->CacheGraph, Graphs.Graphs[1].Graph);
    EXPECT_EQ(f->EdgeGraph, Graphs.Graphs[1].Edge);
    EXPECT_EQ(f->Index['a'].Cached, 0);
    EXPECT_EQ(f->RingPosition, 0);
    Graphs.Refuse = 1;
    f->CacheGraphNeeded = 1;
    EXPECT_EQ(PrepareTextCacheSurfaces(font), -1);
    EXPECT_EQ(f->CacheGraphNeeded, 0);
}

}  // namespace
