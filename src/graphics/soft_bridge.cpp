#include "graphics/soft_bridge.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/window_link.h"
#include <string.h>

int PresentSoftFrontRect(const IntRect *rect)
{
    IntRect r = *rect, screen = {0, 0, Screen.Width, Screen.Height};
    ClipRectByRect(&r, &screen);
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    // Software screens are always shown through GDI.
    if (!Screen.GdiOutput || !HasMEMIMGPixels(&Screen.FrontImage)) return 0;
    ScreenBitmapInfo info;
    DescribeScreenImage(&info, &Screen.FrontImage);
    HWND window = GetMainWindow();
    HDC dc = GetDC(window);
    if (!dc) return 0;
    int w = r.right - r.left, h = r.bottom - r.top;
    StretchDIBits(dc, r.left, r.top, w, h, r.left, Screen.Height - r.bottom, w, h, Screen.FrontImage.Pixels,
                  (const BITMAPINFO *)&info, DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(window, dc);
    return 0;
}

int RefreshSoftFrontImage()
{
    if (!(Screen.GdiOutput || Screen.SoftwareRendering) || !Screen.FrontImageStale) return 0;
    if (!HasMEMIMGPixels(&Screen.FrontImage) || !HasMEMIMGPixels(&Screen.BackImage)) return 0;
    ScreenBitmapInfo info;
    DescribeScreenImage(&info, &Screen.BackImage);
    HWND window = GetMainWindow();
    HDC dc = GetDC(window);
    if (!dc) return -1;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, info.Header.biWidth, Screen.Height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, Screen.Width, Screen.Height, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    GetDIBits(memory, bitmap, 0, Screen.Height, Screen.FrontImage.Pixels, (BITMAPINFO *)&info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    Screen.FrontImageStale = 0;
    return 0;
}
