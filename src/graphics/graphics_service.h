// The graphics entries that the window, the message step, start and end call,
// until the display exists. They keep the little state those callers read back
// (screen size and depth, vertical-sync wait, draw screen, restore handler) and
// change no display: the display-mode change records its values only, as it
// does before start.
#pragma once
#include <windows.h>

// Draw-screen values of the back and the front screen.
enum { GraphicsDrawScreenFront = -4, GraphicsDrawScreenBack = -2 };

typedef int (*GraphRestoreHandler)();

// Display modes and screen surfaces.
int GetScreenSize(int *width, int *height);  // 640 by 480 while unset
int GetGraphColorDepth();                    // 16 while unset
// -1 keeps a value. *displayChanged (when given) tells whether a display mode
// was changed, so that a caller knows whether a display-change message follows.
int ApplyScreenMode(int width, int height, int depth, int force, int refresh, int *displayChanged = nullptr);
int ReadScreenPixelFormat();
struct DDPixelFormatRecord;
DDPixelFormatRecord *GetScreenDDPixelFormat();  // all zero until a display mode is read
int SetHardwareRendering(int hardware);
int GetSoftwareForced();
int SetUseTemporaryPrimary(int flag);
int GetUseTemporaryPrimary();
int SetVSyncWait(int flag);
int GetVSyncWait();
int GetDisplayModeChanged();
int IsDirectDrawOutput();
void *GetDirectDrawObject();
int GetScreenMenuShown();
int SetScreenMenuShown(int flag);
int ReleaseDirectDrawObjects();

// Presentation.
int CopyBackBufferToScreen();
int FlipScreen();

// Graphics start, end and restore.
int StartGraphics(HWND window);
int StopGraphics();
int RestoreGraphicsDevice();
int RegisterGraphRestoreHandler(GraphRestoreHandler handler);
int HasGraphRestoreHandler();

// Draw screen, clip and offset.
int SelectDrawScreen(int screen);
int GetCurrentDrawScreen();
int ClearDrawTarget();
int SetDrawClipRect(int left, int top, int right, int bottom);
int SetDrawOffsetRect(const RECT *rect);
int SetMaskEnabled(int flag);
int IsMaskEnabled();

// Graphs and surfaces.
int GetScreenSizeAndDepth(int *width, int *height, int *depth);
int RestoreAllGraphSurfaces();
int RestoreAllSurface2D();
