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
int RestoreGraphicsDevice();

int IsGraphManagementStarted();
// A DirectDraw object exists or the screens are shown through GDI.
int IsGraphicsReady();
// The window handed to StartGraphics (the main window).
HWND GetGraphicsWindow();
