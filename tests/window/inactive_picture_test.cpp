// The picture shown while the window is inactive: from a file, an archive
// member or memory, shown by the window once it loses activation (stretched
// over the screen when its size differs), painted again on WM_PAINT, its graph
// made again when it was deleted, with the back screen, draw screen, filter
// and vertical-sync wait as they were; nothing drawn during library end and
// nothing left after it.
#include "archive_fixture.h"
#include "core/memory.h"
#include "draw_fixture.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "image_writers.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include "window/window_proc.h"
#include <string>
#include <vector>

namespace {

// A 24-bit BMP of width × height whose pixel (x, y) is colour(x, y).
template <typename Colour> Bytes Bmp(int width, int height, Colour colour)
{
    BmpRecipe recipe;
    recipe.Width = width;
    recipe.Height = height;
    std::vector<uint32_t> px;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) px.push_back(colour(x, y));
    recipe.Data = PackBmpRows(px, width, height, 24);
    return WriteBmp(recipe);
}

// Full size: a pattern of every pixel; small: four quarters of one colour each.
uint32_t FullColour(int x, int y) { return (uint32_t)((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF)); }
const uint32_t Quarters[4] = {0xC02020, 0x20C020, 0x2020C0, 0xE0E0E0};
uint32_t QuarterColour(int x, int y) { return Quarters[(y >= 4) * 2 + (x >= 4)]; }

// Dispatches the window's messages for a while. The message step would park
// the caller while the window is inactive.
void DispatchFor(int ms)
{
    DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        Sleep(1);
    } while ((int)(end - GetTickCount()) > 0);
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int s = 0; s < 24; s += 8) {
        int d = (int)(a >> s & 0xFF) - (int)(b >> s & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

class InactivePicture : public DrawTest, public testing::WithParamInterface<Render> {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        static bool written = false;
        if (!written) {
            written = true;
            WriteBytes("FULL.BMP", Bmp(640, 480, FullColour));
            WriteBytes("SMALL.BMP", Bmp(8, 8, QuarterColour));
            MvaEntry e;
            e.Path = "SMALL.BMP";
            e.Data = Bmp(8, 8, QuarterColour);
            e.Compress = true;
            WriteBytes("PICS.MVA", WriteMva({e}));
        }
        StartIn(GetParam());
        SetVSyncWait(0);
        ResetDrawing();
        // Something of the game's own on the back screen.
        TestImage game(64, 48);
        game.FillPattern(3);
        int g = GraphOf(game.g);
        DrawGraphAtPoint(100, 100, g, 0);
        DestroyGraph(g, 0);
    }
    void TearDown() override
    {
        if (Started) {
            Activate(true);
            ReleaseInactiveWindowImage();
        }
        DrawTest::TearDown();
    }
    void Activate(bool active)
    {
        SendMessageA(Window, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    }
    // The window shows the full-size picture, or the small one stretched
    // (the middle of each quarter in its colour), within a second.
    bool ShowsFull()
    {
        for (int i = 0; i < 40; i++) {
            RgbPixels px = WindowRgb({0, 0, 640, 480});
            bool all = true;
            for (int y = 0; y < 480 && all; y += 7)
                for (int x = 0; x < 640 && all; x += 5) all = px[(size_t)y * 640 + x] == FullColour(x, y);
            if (all) return true;
            DispatchFor(25);
        }
        return false;
    }
    bool ShowsQuarters()
    {
        const POINT middles[4] = {{160, 120}, {480, 120}, {160, 360}, {480, 360}};
        for (int i = 0; i < 40; i++) {
            bool all = true;
            for (int q = 0; q < 4 && all; q++) {
                const POINT &m = middles[q];
                all = Near(WindowRgb({m.x, m.y, m.x + 1, m.y + 1})[0], Quarters[q], 8);
            }
            if (all) return true;
            DispatchFor(25);
        }
        return false;
    }
};

TEST_P(InactivePicture, ShownOnDeactivationFromEverySource)
{
    Bytes memory = Bmp(8, 8, QuarterColour);
    struct Case {
        const char *name, *file;
        bool full;
    } cases[] = {{"file", "FULL.BMP", true}, {"member", "PICS\\SMALL.BMP", false}, {"memory", nullptr, false}};
    RgbPixels back = BackRgb({0, 0, 640, 480});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0, SetInactiveWindowImage(c.file, c.file ? nullptr : memory.data(), (int)memory.size()));
        int screen = GetCurrentDrawScreen(), vsync = GetVSyncWait();
        Activate(false);
        EXPECT_TRUE(c.full ? ShowsFull() : ShowsQuarters()) << RenderName(GetParam());
        EXPECT_EQ(screen, GetCurrentDrawScreen());
        EXPECT_EQ(0, GetDrawFilter());
        EXPECT_EQ(vsync, GetVSyncWait());
        EXPECT_EQ(0, Sys.AlwaysRun);
        Activate(true);
        EXPECT_EQ(0, ComparePixels(back, BackRgb({0, 0, 640, 480}), 640).Count) << "the back screen changed";
    }
    // Nothing given: nothing done.
    EXPECT_EQ(0, SetInactiveWindowImage(nullptr, nullptr, 0));
    EXPECT_NE(nullptr, Sys.InactiveImage.Pixels);
}

TEST_P(InactivePicture, PaintShowsItAgainAndADeletedGraphIsMadeAgain)
{
    ASSERT_EQ(0, SetInactiveWindowImage("SMALL.BMP", nullptr, 0));
    SelectDrawScreen(DrawScreenFront);
    SetDrawFilter(0);
    Activate(false);
    ASSERT_TRUE(ShowsQuarters());
    EXPECT_EQ(DrawScreenFront, GetCurrentDrawScreen());

    // Something else over the window, then a paint.
    HDC dc = GetDC(Window);
    RECT all = {0, 0, 640, 480};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(Window, dc);
    DestroyGraph(Sys.InactiveImageGraph, 0);
    InvalidateRect(Window, nullptr, FALSE);
    UpdateWindow(Window);
    EXPECT_TRUE(ShowsQuarters());
    EXPECT_NE(nullptr, GetGraphRecord(Sys.InactiveImageGraph));
}

TEST_P(InactivePicture, RefusalsAndTheEnd)
{
    EXPECT_EQ(-1, RedrawInactiveWindow(nullptr)) << "no picture is held";
    EXPECT_EQ(-1, SetInactiveWindowImage("MISSING.BMP", nullptr, 0));
    EXPECT_EQ(nullptr, Sys.InactiveImage.Pixels);
    ASSERT_EQ(0, SetInactiveWindowImage("SMALL.BMP", nullptr, 0));
    EXPECT_EQ(-1, SetInactiveWindowImage("MISSING.BMP", nullptr, 0));
    EXPECT_NE(nullptr, Sys.InactiveImage.Pixels) << "the held picture was lost";

    // A BMP of no rows (a row of data behind its header) makes no graph.
    BmpRecipe flat;
    flat.Width = 20, flat.Height = 0, flat.Data = Bytes(60, 0x5A);
    Bytes flatFile = WriteBmp(flat);
    const void *held = Sys.InactiveImage.Pixels;
    int graphs = GraphTable.Count;
    EXPECT_EQ(-1, SetInactiveWindowImage(nullptr, flatFile.data(), (int)flatFile.size()));
    EXPECT_EQ(held, Sys.InactiveImage.Pixels);
    EXPECT_EQ(graphs, GraphTable.Count);

    // During the end nothing is drawn.
    RgbPixels before = WindowRgb({0, 0, 640, 480});
    Sys.CloseState = 1;
    EXPECT_EQ(0, RedrawInactiveWindow(nullptr));
    Sys.CloseState = 0;
    EXPECT_EQ(0, ComparePixels(before, WindowRgb({0, 0, 640, 480}), 640).Count);

    // The end lets the picture go with the rest.
    Stop();
    EXPECT_EQ(nullptr, Sys.InactiveImage.Pixels);
    EXPECT_EQ(LiveBlocksAtStart, TrackedBlockCount());
}

INSTANTIATE_TEST_SUITE_P(Software, InactivePicture, testing::Values(Render::Software));
INSTANTIATE_TEST_SUITE_P(DirectDraw, InactivePicture, testing::Values(Render::DirectDraw));

}  // namespace
