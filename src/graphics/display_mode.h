// Display modes: the one entry that changes the screen's size, depth or
// refresh rate, the cooperative level and mode setting under it, the screen's
// pixel format, the switch to software rendering and the full-screen menu.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <stdint.h>

// -1 keeps a value. 0; -2 after falling back to 640 by 480 by 16; -1 when the
// screens or Direct3D could not be built. *displayChanged (when given) tells
// whether a display mode was set or left, so that a caller knows whether a
// display-change message follows.
int ApplyScreenMode(int width, int height, int depth, int force, int refresh, int *displayChanged = nullptr);
int SetCooperativeAndDisplayMode(IDirectDraw7 *dd, int desktopWidth, int desktopHeight, int width, int height,
                                 int depth, int *depthOut, uint32_t *levelOut, int windowFlag, int *modeChanged,
                                 HWND window);
int ReadScreenPixelFormat();
int RestoreDesktopDisplayMode();
int SetHardwareRendering(int hardware);
int SetScreenMenuShown(int flag);

// Measured after every change: the copy method between surfaces and the
// display's frame time.
int MeasureSurfaceCopy();
int MeasureFrameTiming();
