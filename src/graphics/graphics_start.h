// Graphics start and end, graph management's start and end, and the restore of
// the display after the device was lost, with the replaceable graph restore
// handler that reloads the graphs' pixels.
#pragma once
#include <windows.h>

typedef int (*GraphRestoreHandler)();

int StartGraphics(HWND window);
int StopGraphics();
int StartGraphManagement();
int StopGraphManagement();
// Null installs DefaultGraphRestoreHandler.
int RegisterGraphRestoreHandler(GraphRestoreHandler handler);
int HasGraphRestoreHandler();
int ReloadLostGraphs();
int DefaultGraphRestoreHandler();
// The lost device's release and restore: RunReleaseSteps and RunRestoreSteps. 0.
int RestoreGraphicsDevice();
// The draw state's transforms handed to the device again. 0.
int ReapplyDrawTransforms();

int IsGraphManagementStarted();
// A DirectDraw object exists or the screens are shown through GDI.
int IsGraphicsReady();
// The window handed to StartGraphics (the main window).
HWND GetGraphicsWindow();
