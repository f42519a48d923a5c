// The library's DirectDraw object: made through COM at start with the video
// card's report in the log, the clipper on the main window, the palette of an
// 8-bit screen, the overlay probe and the first display mode; released at the
// end, and released and made again when the device is lost.
#pragma once
#include <windows.h>
#include <ddraw.h>

int StartDirectDraw();
int StopDirectDraw();
int CreateDirectDrawObject(IDirectDraw7 **out);
int CreateDirectDrawClipper(IDirectDraw7 *dd, IDirectDrawClipper **out, HWND window);
int CreateScreenPalette();
int RecreateScreenPalette();
int ReleaseScreenPalette();
int ReapplyScreenPaletteEntries();
HRESULT WINAPI SetPaletteOnAttachedSurface(IDirectDrawSurface7 *surface, DDSURFACEDESC2 *desc, void *context);
int LoadBmpPalette(const char *fileName, void *buffer);
int ReleaseScreenClipper();
int RecreateScreenClipper();
int RecreateDirectDrawObject();
int ReleaseDirectDrawObjects();
int LeaveFullScreenDisplayMode();
int ReapplyDisplayMode();
int EnumerateDirectDrawDevices();

// The temporary primary of Windows Vista's front-screen drawing.
int RefreshTempPrimary();
int PresentTempPrimary();
void CALLBACK TempPrimaryTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
const UINT_PTR TempPrimaryTimerId = 0x7FFF;
