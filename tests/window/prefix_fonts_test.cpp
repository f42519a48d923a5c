// The caption buttons of the chooser and the main window are drawn by Wine
// with its Marlett font: the prefix must have it.
#include <windows.h>
#include <gtest/gtest.h>

static int CALLBACK CountFamily(const LOGFONTA *, const TEXTMETRICA *, DWORD, LPARAM found)
{
    ++*(int *)found;
    return 1;
}

TEST(PrefixFonts, MarlettIsInstalled)
{
    HDC dc = GetDC(nullptr);
    LOGFONTA want = {};
    want.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(want.lfFaceName, "Marlett");
    int found = 0;
    EnumFontFamiliesExA(dc, &want, CountFamily, (LPARAM)&found, 0);
    ReleaseDC(nullptr, dc);
    EXPECT_GT(found, 0);
}
