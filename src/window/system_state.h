// SystemState: the window's global record. Start (InitSystem) clears it but
// keeps the fields listed in MORVA_SYSTEM_SETTINGS, which a caller may set before
// start. What the core itself uses (log, system report, start bookkeeping) is
// in CoreState (core/core_state.h), cleared with it.
#pragma once
#include "image/graph_image.h"
#include <windows.h>
#include <stdint.h>

struct MenuItemEntry {
    HMENU Menu;
    int16_t Position;
    int16_t Id;
    char Name[128];
};

struct ToolbarButtonEntry {
    int CommandId;
    int Unused1;
    int Type;      // 3: skipped by the lookup; a click is recorded only on 0
    int Unused2;
    int Clicked;
};

// The on-screen log: lines of code-page-932 text drawn over each presented
// frame while it is visible.
enum { ScreenLogMaxLines = 80, ScreenLogLineSize = 255 };
struct ScreenLogState {
    int ScreenLogReady;
    int ScreenLogFont;        // -1: none
    int ScreenLogFontGone;    // 1: no usable font; the font system sets it when it deletes the font
    int ScreenLogLineBytes;
    int ScreenLogLine;
    char ScreenLogLines[ScreenLogMaxLines][ScreenLogLineSize];
    int ScreenLogVisible;     // nothing in the library sets it: the log stays hidden
    int ScreenLogLineHeight;  // 16
    int ScreenLogTabWidth;    // 4
    int ScreenLogLineWidth;   // pixels
};

typedef void (*WindowModeChangedProc)(int param);
typedef void (*ActivateProc)(int active, void *param);
typedef void (*MenuCommandProc)(HMENU menu, int id);
typedef void (*MenuNameProc)(const char *name, int id);
typedef int (*MessageHookProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The hook DLL's export: the caller removes the argument (cdecl, not the
// platform's WINAPI).
typedef HHOOK __cdecl SetMSGHookDllFunction(HWND window);

struct SystemState {
    // Window and loop state.
    HINSTANCE Instance;
    HWND MainWindow;
    HANDLE MessageThread;
    DWORD MessageThreadId;
    int MessageThreadEnded;
    HRGN WindowRegion;
    int WindowStyle;
    WNDPROC UserWindowProc;
    DWORD MainThreadId;
    RECT ClientRectOnScreen;
    int WindowMode;
    int ChangingWindowMode;
    int WindowModeToggleEnabled;
    WindowModeChangedProc WindowModeChangedCallback;
    int WindowModeChangedParam;
    int QuitRequested;
    int CloseRequested;
    int DisplayChangeSeen;
    int WindowActive;
    int WindowModeToggleRequested;
    int KeepWindowOnClose;
    int NoQuitMessageOnDestroy;
    int CloseState;          // 0 running, 1 library end begun, 4 WM_CLOSE while running
    int Painting;
    int MouseShownSetting;
    int MouseShownState;
    int MouseWheelCount;
    int DesktopWidth;
    int DesktopHeight;
    int DesktopColorBits;
    int CreatingWindow;

    int AllowDoubleStart;
    int DrawClipRectCopy[4];

    // The picture shown while the window is inactive, held while InactiveImage
    // owns pixels, and the graph made from it.
    GraphImage InactiveImage;
    int InactiveImageGraph;

    int BackgroundColorSet;
    int BackgroundRed, BackgroundGreen, BackgroundBlue;
    ActivateProc ActivateCallback;
    void *ActivateCallbackParam;

    char WindowTitle[256];
    char WindowClassName[256];

    int AlwaysRun;
    int IconId;
    HACCEL Accelerator;

    // Menus.
    HMENU Menu;
    int MenuInUse;
    MenuCommandProc MenuCommandCallback;
    MenuNameProc MenuNameCallback;
    int MenuHidden;
    int MenuShown;
    int MenuAlwaysShown;
    int CursorNearTop;
    int SelectedMenuIds[64];
    int SelectedMenuIdCount;
    MenuItemEntry MenuItems[128];
    int MenuItemCount;

    // Toolbar.
    int ToolbarInUse;
    HWND ToolbarWindow;
    HBITMAP ToolbarBitmap;
    int ToolbarButtonCount;
    ToolbarButtonEntry ToolbarButtons[64];

    // Window shape.
    int SizableWindow;
    double WindowScale;      // not above 0 reads as 1.0
    int FreeSizeWindow;
    int WindowVisibleStyle;
    int HiddenWindow;

    // System keys.
    int SystemKeysOff;
    HHOOK FurtherHook;
    HHOOK MessageHook;
    char HookDllPath[260];
    int HookDllFileWritten;
    HMODULE HookDll;
    SetMSGHookDllFunction *SetMSGHookDll;

    MessageHookProc MessageHookCallback;

    HWND ExtraWindows[100];
    int ExtraWindowCount;

    int WindowX;
    int WindowY;
    int WindowPositionSet;
    int NoWindow;
    int NoGraphics;
    int NoSound;
    int NoInput;
    HWND DialogWindow;

    char *DroppedFiles[1000];
    int DroppedFileCount;

    ScreenLogState ScreenLog;

    int CharsetMode;         // 1: code-page-932 lead bytes; 2: every byte from 0x80 up

    // The screen-saver setting found at start, put back exactly at the end, after
    // a failed start and on ExitWithError (ScreenSaverSaved: a value is held).
    int ScreenSaverWasActive;
    int ScreenSaverSaved;
};

extern SystemState Sys;

// The fields that start keeps over its clear (the window's settings and the
// screen-saver setting found at start), one line each.
#define MORVA_SYSTEM_SETTINGS(X) \
    X(MainWindow) \
    X(WindowRegion) \
    X(WindowStyle) \
    X(WindowMode) \
    X(WindowModeToggleEnabled) \
    X(WindowModeChangedCallback) \
    X(WindowModeChangedParam) \
    X(KeepWindowOnClose) \
    X(NoQuitMessageOnDestroy) \
    X(AllowDoubleStart) \
    X(BackgroundColorSet) \
    X(BackgroundRed) \
    X(BackgroundGreen) \
    X(BackgroundBlue) \
    X(WindowTitle) \
    X(WindowClassName) \
    X(AlwaysRun) \
    X(IconId) \
    X(Accelerator) \
    X(Menu) \
    X(MenuInUse) \
    X(MenuCommandCallback) \
    X(MenuNameCallback) \
    X(MenuHidden) \
    X(MenuAlwaysShown) \
    X(SizableWindow) \
    X(WindowScale) \
    X(FreeSizeWindow) \
    X(HiddenWindow) \
    X(MessageHookCallback) \
    X(WindowX) \
    X(WindowY) \
    X(WindowPositionSet) \
    X(NoWindow) \
    X(NoGraphics) \
    X(NoSound) \
    X(NoInput) \
    X(ScreenSaverWasActive) \
    X(ScreenSaverSaved)

// Zeroes SystemState except the fields of MORVA_SYSTEM_SETTINGS.
void ClearSystemStateKeepingSettings();
