// Fonts in a started library, in software rendering and on DirectDraw: the
// default font made by the start, and each font's work surface, made with it
// in the screen's size and depth, made again once lost, deleted with it.
#include "font/font_entries.h"
#include "graph_fixture.h"
#include "graphics/surface2d.h"
#include "graphics/surface_data.h"

namespace {

class FontScreen : public GraphTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        GraphTest::SetUp();
        StartIn(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Software, FontScreen, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, FontScreen, testing::Values(Render::DirectDraw));

TEST_P(FontScreen, WorkSurfaceFollowsItsFont)
{
    EXPECT_EQ(IsFontHandleValid(GetBaseFontHandle()), 1);
    for (int type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        const int font = CreateFontToHandle("", 16, 6, type, -1, -1, 0, -1, -1);
        FontRecord *f = LookupFontRecord(font);
        ASSERT_NE(f, nullptr);
        Surface2DRecord *s = GetSurface2D(f->WorkSurface);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width, 640);
        EXPECT_EQ(s->Height, 480);
        SurfaceData *data = GetSurfaceData(s->Data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->Format.AlphaChFlag, type & 2 ? 1 : 0);
        EXPECT_EQ(data->Format.ColorBitDepth, 32);
        EXPECT_EQ(data->Format.Texture, 0);

        // Nothing is made while the surface lives; once deleted it is made anew.
        const int first = f->WorkSurface;
        EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
        EXPECT_EQ(f->WorkSurface, first);
        DeleteSurface2D(first);
        EXPECT_EQ(f->WorkSurfaceNeeded, 1);
        EXPECT_EQ(PrepareTextCacheSurfaces(font), 0);
        EXPECT_EQ(f->WorkSurfaceNeeded, 0);
        const int second = f->WorkSurface;
        ASSERT_NE(GetSurface2D(second), nullptr);
        EXPECT_NE(second, first);

        EXPECT_EQ(DestroyFontHandle(font), 0);
        EXPECT_EQ(LookupSurface2D(second), nullptr);
    }
}

}  // namespace
