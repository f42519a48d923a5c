// Menu bar, toolbar, window region and mouse cursor of the main window. Here so
// far: the cursor, the mouse position, the menu item table and the menu bar's
// visibility, and the removal of menu, toolbar and region that library end does.
#pragma once
#include <windows.h>

// Menus.
int SetMenuInUse(int flag);
int UpdateMenuBar(int flag);
int IsMenuShowable();
int IsMenuShown();
int IsMenuInUse();
int RegisterMenuItems(HMENU menu);
int GetMenuItemData(HMENU menu, int position, MENUITEMINFOA *info);
int GetMenuItemNameById(int id, char *buffer);
int UpdateMenuAutoShow();

// Toolbar. Building one from a bitmap joins with the DIB loaders; until then
// only its removal (no file, resource id -1) is served.
int SetupToolbar(const char *bitmapFile, int buttonCount, int resourceId);
int DeleteToolbarButtons();
int FindToolbarButton(int commandId);
int GetToolbarHeight();

// Region: only its removal (no file) until the DIB loaders exist; a file gives -1.
int SetWindowRegionFromFile(const char *maskFile);

// Cursor and dropped files.
int ShowMouseCursor(int flag);
int GetMousePosition(int *x, int *y);
int FreeDroppedFiles();
