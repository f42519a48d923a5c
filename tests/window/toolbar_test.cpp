// The toolbar: button bitmaps from a file, an archive member and the test
// program's own bitmap resource become a toolbar child whose images are one
// button wide, the client area grows by its height, a second set-up replaces
// the bitmap, and removal, a count of 0, full screen and an unreadable file
// leave things as they should.
#include "file_window_fixture.h"
#include "graphics/screen_state.h"
#include "image_writers.h"
#include "mva_writer.h"
#include "window/menu_cursor.h"
#include <commctrl.h>
#include <vector>

namespace {

const std::string LoadFailed = "ツールバーのボタン用のビットマップファイルの読み込みに失敗しました\r\n";

// Colours of the four buttons, 0x00RRGGBB, as the resource has them too.
const uint32_t ButtonColours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};

// A 24-bit BMP of `buttons` buttons of 16×16 (or 20×20), button i in colour i % 4.
std::vector<uint8_t> ButtonBmp(int buttons, int side = 16)
{
    BmpRecipe recipe;
    recipe.Width = buttons * side;
    recipe.Height = side;
    std::vector<uint32_t> px;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < recipe.Width; x++) px.push_back(ButtonColours[x / side % 4]);
    recipe.Data = PackBmpRows(px, recipe.Width, side, 24);
    return WriteBmp(recipe);
}

// The colour of the toolbar bitmap's pixel (x, y), 0x00RRGGBB.
uint32_t BitmapPixel(HBITMAP b, int x, int y)
{
    BITMAP bm;
    GetObjectA(b, sizeof bm, &bm);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px((size_t)bm.bmWidth * bm.bmHeight);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, b, 0, bm.bmHeight, px.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    return px[(size_t)y * bm.bmWidth + x] & 0xffffff;
}

struct Toolbars : FileWindowTest {
    void SetUp() override
    {
        FileWindowTest::SetUp();
        WriteBytes("BUTTONS.BMP", ButtonBmp(4));
        WriteBytes("WIDE.BMP", ButtonBmp(4, 20));
        MvaEntry e;
        e.Path = "BUTTONS.BMP";
        e.Data = ButtonBmp(4);
        e.Compress = true;
        WriteBytes("PICS.MVA", WriteMva({e}));
    }

    static int ClientHeight()
    {
        RECT c;
        GetClientRect(Sys.MainWindow, &c);
        return c.bottom - c.top;
    }
    static int ScreenHeight()
    {
        int w, h;
        GetScreenSize(&w, &h);
        return h;
    }
    static SIZE ImageSize()
    {
        HIMAGELIST list = (HIMAGELIST)SendMessageA(Sys.ToolbarWindow, TB_GETIMAGELIST, 0, 0);
        int cx = 0, cy = 0;
        if (list) ImageList_GetIconSize(list, &cx, &cy);
        return {cx, cy};
    }
};

TEST_F(Toolbars, FromAFileAMemberAndTheProgramsResource)
{
    struct Case {
        const char *file;
        int resource;
    } cases[] = {{"BUTTONS.BMP", -1}, {"PICS\\BUTTONS.BMP", -1}, {nullptr, 101}, {"MISSING.BMP", 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "resource");
        ASSERT_EQ(0, SetupToolbar(c.file, 4, c.resource));
        ASSERT_NE(nullptr, Sys.ToolbarWindow);
        char name[64];
        GetClassNameA(Sys.ToolbarWindow, name, sizeof name);
        EXPECT_STREQ("ToolbarWindow32", name);
        EXPECT_EQ(Sys.MainWindow, GetParent(Sys.ToolbarWindow));
        EXPECT_EQ(1, Sys.ToolbarInUse);
        EXPECT_EQ(6, Sys.WindowStyle);
        SIZE image = ImageSize();
        EXPECT_EQ(16, image.cx);
        EXPECT_EQ(16, image.cy);
        for (int b = 0; b < 4; b++) EXPECT_EQ(ButtonColours[b], BitmapPixel(Sys.ToolbarBitmap, b * 16 + 8, 3)) << b;

        // The client area holds the screen and the toolbar above it.
        Drain();
        int bar = GetToolbarHeight();
        EXPECT_GT(bar, 0);
        EXPECT_EQ(ScreenHeight() + bar, ClientHeight());

        ASSERT_EQ(0, SetupToolbar(nullptr, 0, -1));
    }
    EXPECT_EQ(std::string::npos, log->File().find(LoadFailed));
}

TEST_F(Toolbars, ASecondSetUpReplacesTheBitmapAndRemovalPutsTheWindowBack)
{
    int before = ClientHeight();
    ASSERT_EQ(0, SetupToolbar("BUTTONS.BMP", 4, -1));
    HWND bar = Sys.ToolbarWindow;
    HBITMAP first = Sys.ToolbarBitmap;
    ASSERT_EQ(0, SetupToolbar("WIDE.BMP", 4, -1));
    EXPECT_EQ(bar, Sys.ToolbarWindow);
    EXPECT_NE(first, Sys.ToolbarBitmap);
    BITMAP gone;
    EXPECT_EQ(0, GetObjectA(first, sizeof gone, &gone)) << "the old bitmap was not deleted";
    SIZE image = ImageSize();
    EXPECT_EQ(20, image.cx);
    EXPECT_EQ(20, image.cy);

    HBITMAP second = Sys.ToolbarBitmap;
    ASSERT_EQ(0, SetupToolbar(nullptr, 0, -1));
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(nullptr, Sys.ToolbarWindow);
    EXPECT_EQ(nullptr, Sys.ToolbarBitmap);
    EXPECT_EQ(0, Sys.ToolbarInUse);
    EXPECT_EQ(0, GetObjectA(second, sizeof gone, &gone));
    Drain();
    EXPECT_EQ(0, GetToolbarHeight());
    EXPECT_EQ(before, ClientHeight());
    // Removing what is not there does nothing.
    EXPECT_EQ(0, SetupToolbar(nullptr, 0, -1));
}

TEST_F(Toolbars, RefusalsKeepTheToolbarAsItWas)
{
    // No buttons: nothing is made.
    EXPECT_EQ(-1, SetupToolbar("BUTTONS.BMP", 0, -1));
    EXPECT_EQ(nullptr, Sys.ToolbarWindow);

    ASSERT_EQ(0, SetupToolbar("BUTTONS.BMP", 4, -1));
    HBITMAP kept = Sys.ToolbarBitmap;
    EXPECT_EQ(-1, SetupToolbar("BUTTONS.BMP", 0, -1));
    EXPECT_EQ(kept, Sys.ToolbarBitmap);
    EXPECT_EQ(std::string::npos, log->File().find(LoadFailed));

    // A file that is not a picture, and no resource to fall back on.
    WriteBytes("NOTBMP.BMP", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    for (const char *file : {"NOTBMP.BMP", "MISSING.BMP"}) {
        log->Clear();
        EXPECT_EQ(-1, SetupToolbar(file, 4, -1));
        EXPECT_NE(std::string::npos, log->File().find(LoadFailed));
        EXPECT_EQ(kept, Sys.ToolbarBitmap);
        EXPECT_TRUE(IsWindow(Sys.ToolbarWindow));
    }
    log->Clear();
    EXPECT_EQ(-1, SetupToolbar(nullptr, 4, 999));  // no such resource
    EXPECT_NE(std::string::npos, log->File().find(LoadFailed));
    EXPECT_EQ(kept, Sys.ToolbarBitmap);
}

struct FullScreenToolbars : Toolbars {
    void Configure() override { Sys.WindowMode = 0; }
};

TEST_F(FullScreenToolbars, SetUpDoesNothing)
{
    EXPECT_EQ(0, SetupToolbar("BUTTONS.BMP", 4, -1));
    EXPECT_EQ(nullptr, Sys.ToolbarWindow);
    EXPECT_EQ(nullptr, Sys.ToolbarBitmap);
    EXPECT_EQ(0, GetToolbarHeight());
}

}  // namespace
