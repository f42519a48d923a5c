// Menu bar, toolbar, window region and mouse cursor of the main window: the
// menu item table through which items are found by name or id, the menu bar
// shown in window mode and, in full screen, while the cursor is near the top;
// the toolbar of bitmap buttons; the window region from a mask bitmap.
#pragma once
#include <windows.h>

struct MenuItemEntry;
const int MenuItemTableSize = 128;

// Menus.
int SetMenuInUse(int flag);
int UpdateMenuBar(int flag);
int IsMenuShowable();
int IsMenuShown();
int IsMenuInUse();
int RegisterMenuItems(HMENU menu);
int GetMenuItemData(HMENU menu, int position, MENUITEMINFOA *info);
int GetMenuItemNameById(int id, char *buffer);
// An entry by exact name, or (name null) by the low 16 bits of id; null when none.
MenuItemEntry *FindMenuItemEntry(const char *name, int id);
int AddMenuItemEntry(HMENU menu, int position, int id, const char *name);
int DeleteMenuItemEntry(const char *name, int id);
// Searches menu and its submenus: 1 found (menu and position stored), 0 not
// found, -1 when the menu is off or a menu cannot be read.
int FindMenuItem(const char *name, int id, HMENU menu, HMENU *foundMenu, int *foundPosition);
HMENU GetOrCreateSubMenu(const char *name, int id);
int GetFreeMenuItemId();
int UpdateMenuAutoShow();

// Toolbar.
int SetupToolbar(const char *bitmapFile, int buttonCount, int resourceId);
int DeleteToolbarButtons();
int FindToolbarButton(int commandId);
int GetToolbarHeight();

// Region.
int SetWindowRegionFromFile(const char *maskFile);
// A new region of the mask's inside pixels (any byte not zero); null for a
// bytes-per-pixel value outside 1 to 4.
HRGN CreateRegionFromMask(int width, int height, const void *pixels, int pitch, int bytesPerPixel);
// The region of rectangles found in a mask, made as CreateRegionFromMask makes it.
HRGN RegionOfMaskRects(const struct MaskRect *rects, int count);

// Cursor and dropped files.
int ShowMouseCursor(int flag);
int GetMousePosition(int *x, int *y);
int FreeDroppedFiles();
