// Presentation: the frame end. A flip of the full-screen chain, or a copy of
// the back screen into the window (through GDI in software rendering); with the
// front screen as draw screen only a wait for the vertical blank.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <stdint.h>

struct MEMIMG;

// The BITMAPINFO of a software screen for the GDI copies into the window.
struct ScreenBitmapInfo {
    BITMAPINFOHEADER Header;
    DWORD Masks[3];
};
void DescribeScreenImage(ScreenBitmapInfo *info, const MEMIMG *img);

int FlipScreen();
int CopyBackBufferToScreen();
int WaitVerticalBlanks(int count);
int WaitVerticalBlankTimed();
// method: 0 BltFast, 1 GDI BitBlt, -1 the faster one measured at the mode change.
int CopySurfaceRect(IDirectDrawSurface7 *dst, IDirectDrawSurface7 *src, int x, int y, RECT *rect, int method);
int GetScreenClientRect(RECT *out);
int ResetFlipCount();
int CountFlip();
uint64_t GetFlipCount();
