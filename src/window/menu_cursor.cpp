/*
 * Keeps the main window's menu bar, toolbar, window region and cursor visibility in step with Sys.
 * Menu items are mirrored into Sys.MenuItems, a table of at most MenuItemTableSize entries that
 * holds each item's menu, position, low 16 bits of its id, and name, so that items can be found
 * without walking the menus. The walks that do read menus pass each item's text through one shared
 * scratch buffer. The window region is built from a mask bitmap by collecting rectangles and
 * joining them in groups. Cursor visibility follows both the caller's setting and whether the menu
 * may be shown.
 */
#include "window/menu_cursor.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include "graphics/display.h"
#include "image/dib.h"
#include "image/dib_graph.h"
#include "window/region_mask.h"
#include "window/system_state.h"
#include "window/window_mode.h"
#include <commctrl.h>

// GetMenuItemData fills this buffer, and every call overwrites it. Its text is valid only until
// the next menu read.
static char MenuNameScratch[128];

int IsMenuShowable()
{
    // A hidden menu is never shown. In full screen a menu that is not always shown appears only
    // while CursorNearTop is set.
    if (!Sys.MainWindow || !Sys.MenuInUse || Sys.MenuHidden == 1) return 0;
    return Sys.MenuAlwaysShown == 1 || Sys.WindowMode || Sys.CursorNearTop ? 1 : 0;
}

int IsMenuShown() { return Sys.MenuHidden == 0 ? 1 : 0; }
int IsMenuInUse() { return Sys.MenuInUse; }

int UpdateMenuBar(int flag)
{
    if (!Sys.MenuInUse) return 0;
    // The request is recorded even without a window, so it takes effect once there is one.
    Sys.MenuHidden = flag ? 0 : 1;
    if (!Sys.MainWindow) return 0;
    int showable = IsMenuShowable();
    // SetMenu is called only when the result differs from what is shown, so repeated calls cost
    // nothing.
    if (showable == Sys.MenuShown) return 0;
    SetMenu(Sys.MainWindow, showable ? Sys.Menu : nullptr);
    if (Sys.WindowMode) ApplyWindowStyle();
    UpdateWindow(Sys.MainWindow);
    Sys.MenuShown = showable;
    return 0;
}

int SetMenuInUse(int flag)
{
    if (flag == Sys.MenuInUse) return 0;
    if (flag) {
        if (!Sys.Menu) {
            Sys.Menu = CreateMenu();
            if (!Sys.Menu) return -1;
        }
        Sys.MenuInUse = 1;
        // With MenuShown at 0 the call below sees a change and puts the menu on the window.
        Sys.MenuShown = 0;
        UpdateMenuBar(1);
    } else {
        if (Sys.Menu) {
            // MenuInUse is still 1 at this point, so UpdateMenuBar takes the menu off the window
            // before it is destroyed.
            UpdateMenuBar(0);
            DestroyMenu(Sys.Menu);
            Sys.Menu = nullptr;
        }
        Sys.MenuInUse = 0;
    }
    // Both tables are emptied whichever way the flag changes, because entries point into the old
    // menu.
    Sys.SelectedMenuIdCount = 0;
    Sys.MenuItemCount = 0;
    return 0;
}

int GetMenuItemData(HMENU menu, int position, MENUITEMINFOA *info)
{
    FillBytes(info, 0, sizeof *info);
    info->cbSize = sizeof *info;
    info->fMask = MIIM_TYPE;
    if (!GetMenuItemInfoA(menu, position, TRUE, info)) return -1;
    // The first read asks only for the type, so a separator is known before any text is read. The
    // second read fills MenuNameScratch, with cch giving the buffer size.
    if (info->fType & MFT_SEPARATOR) return 1;
    FillBytes(info, 0, sizeof *info);
    info->cbSize = sizeof *info;
    info->fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    info->dwTypeData = MenuNameScratch;
    info->cch = sizeof MenuNameScratch;
    return GetMenuItemInfoA(menu, position, TRUE, info) ? 0 : -1;
}

// Visits each item of the menu but separators, its text in MenuNameScratch,
// and walks the item's submenu right after it. The first result of a visit or
// of a submenu's walk other than 0 ends the walk and is returned; -1 when a
// menu cannot be read.
template <typename Visit> static int WalkMenuItems(HMENU menu, Visit visit)
{
    int count = GetMenuItemCount(menu);
    if (count < 0) return -1;
    for (int position = 0; position < count; position++) {
        MENUITEMINFOA info;
        int r = GetMenuItemData(menu, position, &info);
        if (r == -1) return -1;
        if (r == 1) continue;
        if ((r = visit(menu, position, info)) != 0) return r;
        // The submenu is walked after the visit has used the item's text, because the walk
        // overwrites MenuNameScratch.
        if (info.hSubMenu && (r = WalkMenuItems(info.hSubMenu, visit)) != 0) return r;
    }
    return 0;
}

int RegisterMenuItems(HMENU menu)
{
    return WalkMenuItems(menu, [](HMENU m, int position, const MENUITEMINFOA &info) {
        AddMenuItemEntry(m, position, (int)info.wID, MenuNameScratch);  // refused once the table is full
        return 0;
    });
}

MenuItemEntry *FindMenuItemEntry(const char *name, int id)
{
    for (int i = 0; i < Sys.MenuItemCount; i++) {
        MenuItemEntry &e = Sys.MenuItems[i];
        // A null name compares only the low 16 bits: ids 5 and 65541 match the same entry.
        if (name ? CompareStrings(e.Name, name) == 0 : e.Id == (int16_t)id) return &e;
    }
    return nullptr;
}

int AddMenuItemEntry(HMENU menu, int position, int id, const char *name)
{
    if (Sys.MenuItemCount >= MenuItemTableSize) return -1;
    // Entries are appended in the order they are added. A full table refuses the entry and leaves
    // the count unchanged.
    MenuItemEntry &e = Sys.MenuItems[Sys.MenuItemCount++];
    e.Menu = menu;
    e.Position = (int16_t)position;
    e.Id = (int16_t)id;
    FormatString(e.Name, sizeof e.Name, "%s", name);
    return 0;
}

int DeleteMenuItemEntry(const char *name, int id)
{
    MenuItemEntry *e = FindMenuItemEntry(name, id);
    if (!e) return -1;
    int i = (int)(e - Sys.MenuItems);
    // The later entries move down one place and keep their order. With 5 entries, removing index 1
    // moves 3 of them.
    MoveBytes(e, e + 1, (Sys.MenuItemCount - i - 1) * (int)sizeof *e);
    Sys.MenuItemCount--;
    return 0;
}

int FindMenuItem(const char *name, int id, HMENU menu, HMENU *foundMenu, int *foundPosition)
{
    if (!Sys.MenuInUse) return -1;
    return WalkMenuItems(menu, [&](HMENU m, int position, const MENUITEMINFOA &info) {
        // A null name matches on the full wID here, unlike the table search.
        if (name ? CompareStrings(MenuNameScratch, name) != 0 : info.wID != (UINT)id) return 0;
        if (foundMenu) *foundMenu = m;
        if (foundPosition) *foundPosition = position;
        // Returning 1 stops the walk at the first match, in walk order.
        return 1;
    });
}

HMENU GetOrCreateSubMenu(const char *name, int id)
{
    MenuItemEntry *e = FindMenuItemEntry(name, id);
    if (!e) return nullptr;
    MENUITEMINFOA info;
    // A submenu the item already has is returned instead of being replaced.
    if (GetMenuItemData(e->Menu, e->Position, &info) == 0 && info.hSubMenu) return info.hSubMenu;
    HMENU sub = CreateMenu();
    if (!sub) return nullptr;
    // info is read again because the first read may have failed. Only the submenu field is then
    // written.
    GetMenuItemData(e->Menu, e->Position, &info);
    info.fMask = MIIM_SUBMENU;
    info.hSubMenu = sub;
    SetMenuItemInfoA(e->Menu, e->Position, TRUE, &info);
    return sub;
}

int GetFreeMenuItemId()
{
    // The search starts at the entry count and wraps at 65536. The table holds at most 128
    // entries, so the loop ends.
    int id = Sys.MenuItemCount;
    while (FindMenuItemEntry(nullptr, id)) id = (id + 1) & 0xFFFF;
    return id;
}

int GetMenuItemNameById(int id, char *buffer)
{
    if (!Sys.MenuInUse) return -1;
    MenuItemEntry *e = FindMenuItemEntry(nullptr, id);
    if (!e) return -1;
    MENUITEMINFOA info;
    if (GetMenuItemData(e->Menu, e->Position, &info) != 0) return -1;
    CopyString(buffer, MenuNameScratch);
    return 0;
}

int UpdateMenuAutoShow()
{
    if (Sys.WindowMode) return 0;
    int y;
    GetMousePosition(nullptr, &y);
    // Sys.CursorNearTop decides, through IsMenuShowable, both whether the menu is shown and
    // whether the cursor is shown in full screen.
    Sys.CursorNearTop = y <= 59 ? 1 : 0;
    SetScreenMenuShown(GetScreenMenuShown());
    ShowMouseCursor(Sys.MouseShownSetting);
    UpdateMenuBar(IsMenuShown());
    return 0;
}

int DeleteToolbarButtons()
{
    if (!Sys.ToolbarWindow) return -1;
    // Deleting index 0 as many times as there are buttons removes them all.
    for (int i = 0; i < Sys.ToolbarButtonCount; i++) SendMessageA(Sys.ToolbarWindow, TB_DELETEBUTTON, 0, 0);
    Sys.ToolbarButtonCount = 0;
    return 0;
}

// The program's own bitmap resource as a DIB section: the resource is a DIB
// whose pixels follow its header, its colour table and, with bit fields, its
// three channel masks.
static HBITMAP ToolbarBitmapFromResource(int resourceId)
{
    HMODULE module = Sys.Instance ? Sys.Instance : GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId & 0xffff), (LPCSTR)RT_BITMAP);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const BITMAPINFO *info = loaded ? (const BITMAPINFO *)LockResource(loaded) : nullptr;
    int64_t size = SizeofResource(module, found);
    if (!info || size < (int64_t)sizeof(BITMAPINFOHEADER)) return nullptr;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER)) return nullptr;
    int64_t colours = 0;
    // A bitmap of 8 bits or fewer has biClrUsed colours, or all 2^bits when biClrUsed is 0. For 4
    // bits that is 16 entries, so the pixels start at 40 + 16 × 4 = 104.
    if (h.biBitCount <= 8) colours = h.biClrUsed ? h.biClrUsed : (int64_t)1 << h.biBitCount;
    if (h.biCompression == BI_BITFIELDS) colours += 3;
    int64_t offset = (int64_t)sizeof(BITMAPINFOHEADER) + colours * 4;
    int64_t row = DIBRowBytes(h.biWidth, h.biBitCount);
    int64_t rows = h.biHeight < 0 ? -(int64_t)h.biHeight : h.biHeight;
    // Compressed pixels are as long as the header says; plain rows as the sizes say.
    int64_t pixels = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4 ? h.biSizeImage : row * rows;
    // The bitmap is refused unless the colour table and the pixels both lie inside the resource.
    if (colours > 256 + 3 || row < 0 || offset + pixels > size) return nullptr;
    return CreateDIBGraph(info, (const char *)info + offset, 0, nullptr);
}

int SetupToolbar(const char *bitmapFile, int buttonCount, int resourceId)
{
    if (!Sys.WindowMode) return 0;
    // With no bitmap, no resource and no toolbar there is nothing to remove.
    if (!bitmapFile && resourceId < 0 && !Sys.ToolbarWindow) return 0;
    // A count below one gives no image width.
    if (buttonCount < 1 && (bitmapFile || resourceId >= 0)) return -1;
    DeleteToolbarButtons();
    // With no bitmap and no resource, the toolbar and its bitmap are removed and the window is
    // refitted.
    if (!bitmapFile && resourceId < 0) {
        SendMessageA(Sys.ToolbarWindow, WM_CLOSE, 0, 0);
        Sys.ToolbarWindow = nullptr;
        if (Sys.ToolbarBitmap) DeleteObject(Sys.ToolbarBitmap);
        Sys.ToolbarBitmap = nullptr;
        Sys.ToolbarInUse = 0;
        FitWindowToScreen();
        return 0;
    }

    HBITMAP bitmap = bitmapFile ? CreateDIBGraphFromFile(bitmapFile, 0, nullptr) : nullptr;
    // The resource is tried only when the file fails to load or no file was given.
    if (!bitmap && resourceId != -1) bitmap = ToolbarBitmapFromResource(resourceId);
    if (!bitmap) {
        WriteLogText("ツールバーのボタン用のビットマップファイルの読み込みに失敗しました\n");
        return -1;
    }
    BITMAP size;
    GetObjectA(bitmap, sizeof size, &size);

    if (!Sys.ToolbarWindow) {
        InitCommonControls();
        Sys.ToolbarWindow = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                            Sys.MainWindow, nullptr, Sys.Instance, nullptr);
        if (!Sys.ToolbarWindow) {
            DeleteObject(bitmap);
            WriteLogText("ツールバーウインドウの作成に失敗しました\n");
            return -1;
        }
        // Common controls are set up before the first toolbar is made.
        SendMessageA(Sys.ToolbarWindow, TB_BUTTONSTRUCTSIZE, 20, 0);
        Sys.ToolbarInUse = 1;
        TBADDBITMAP add = {nullptr, (UINT_PTR)bitmap};
        SendMessageA(Sys.ToolbarWindow, TB_ADDBITMAP, (WPARAM)buttonCount, (LPARAM)&add);
        Sys.ToolbarBitmap = bitmap;
        Sys.ToolbarButtonCount = 0;
    } else {
        // An existing toolbar keeps its window. Its bitmap is swapped, and the old one is deleted
        // only after the toolbar has let go of it.
        TBREPLACEBITMAP replace = {nullptr, (UINT_PTR)Sys.ToolbarBitmap, nullptr, (UINT_PTR)bitmap, buttonCount};
        SendMessageA(Sys.ToolbarWindow, TB_REPLACEBITMAP, 0, (LPARAM)&replace);
        if (Sys.ToolbarBitmap) DeleteObject(Sys.ToolbarBitmap);
        Sys.ToolbarBitmap = bitmap;
    }
    // Each button image is one slice of the bitmap's width: 160 pixels across 5 buttons gives 32.
    SendMessageA(Sys.ToolbarWindow, TB_SETBITMAPSIZE, 0, MAKELONG(size.bmWidth / buttonCount, size.bmHeight));

    SelectWindowStyle(6);
    FitWindowToScreen();
    return 0;
}

int FindToolbarButton(int commandId)
{
    if (!Sys.ToolbarWindow) return -1;
    for (int i = 0; i < Sys.ToolbarButtonCount; i++)
        if (Sys.ToolbarButtons[i].Type != 3 && Sys.ToolbarButtons[i].CommandId == commandId) return i;
    return -1;
}

int GetToolbarHeight()
{
    if (!Sys.ToolbarWindow) return 0;
    RECT r;
    if (!GetWindowRect(Sys.ToolbarWindow, &r)) return 0;
    return r.bottom - r.top;
}

// A region given to a window belongs to it; one that no window holds is ours.
static void ReleaseWindowRegion()
{
    if (!Sys.WindowRegion) return;
    // SetWindowRgn(nullptr) makes the window release the region it holds. A region that no live
    // window holds is deleted directly.
    if (Sys.MainWindow && IsWindow(Sys.MainWindow)) SetWindowRgn(Sys.MainWindow, nullptr, FALSE);
    else DeleteObject(Sys.WindowRegion);
    Sys.WindowRegion = nullptr;
}

int SetWindowRegionFromFile(const char *maskFile)
{
    if (!maskFile) {
        ReleaseWindowRegion();
        return 0;
    }
    HBITMAP mask = CreateDIBGraphFromFile(maskFile, 0, nullptr);
    if (!mask) return -1;
    DIBSECTION ds;
    HRGN region = nullptr;
    if (GetObjectA(mask, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits) {
        // The mask's row pitch is rounded up to a multiple of 4 bytes. The mask is deleted once
        // the region is made.
        int pitch = (ds.dsBm.bmWidthBytes + 3) & ~3;
        region = CreateRegionFromMask(ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBits, pitch,
                                      ds.dsBm.bmBitsPixel / 8);
    }
    DeleteObject(mask);
    if (!region) return -1;
    // Taking the old region off the window would leave it square for a moment:
    // the new region replaces it, and the window frees the one it held.
    if (Sys.WindowRegion && !(Sys.MainWindow && IsWindow(Sys.MainWindow))) DeleteObject(Sys.WindowRegion);
    Sys.WindowRegion = region;
    // The redraw flag is TRUE, so the window shows the new shape at once.
    if (Sys.MainWindow && IsWindow(Sys.MainWindow)) SetWindowRgn(Sys.MainWindow, region, TRUE);
    return 0;
}

// The region of a few rectangles, through one region description.
static HRGN RegionOfRects(const MaskRect *rects, int count, RGNDATAHEADER *header)
{
    // The header is followed directly by the rectangles in memory, which is why callers place them
    // right after it. The bound is the union of every rectangle.
    header->dwSize = sizeof *header;
    header->iType = RDH_RECTANGLES;
    header->nCount = (DWORD)count;
    header->nRgnSize = (DWORD)count * sizeof(RECT);
    SetRect(&header->rcBound, 0, 0, 0, 0);
    for (int i = 0; i < count; i++) {
        RECT r = {rects[i].Left, rects[i].Top, rects[i].Right, rects[i].Bottom};
        UnionRect(&header->rcBound, &header->rcBound, &r);
    }
    return ExtCreateRegion(nullptr, (DWORD)(sizeof *header + header->nRgnSize), (const RGNDATA *)header);
}

// Adding one rectangle to a region may copy the whole region, so a long list in
// one description can take time that grows with its square. The rectangles go
// in groups, and the groups' regions are joined two by two, equal sizes first,
// as a merge sort joins its runs.
static const int RegionGroup = 64;

HRGN RegionOfMaskRects(const MaskRect *rects, int count)
{
    struct Pending {
        HRGN Region;
        int Level;
    } stack[40];
    int depth = 0;
    struct {
        RGNDATAHEADER Header;
        MaskRect Rects[RegionGroup];
    } part;
    // The loop runs at least once, so a count of 0 still gives one empty region.
    for (int i = 0; i < count || depth == 0; i += RegionGroup) {
        int n = count - i < RegionGroup ? count - i : RegionGroup;
        CopyBytes(part.Rects, rects + i, n * (int)sizeof(MaskRect));
        stack[depth++] = {RegionOfRects(part.Rects, n, &part.Header), 0};
        // This works like a binary counter. With 200 rectangles the groups hold 64, 64, 64 and 8.
        // The second group joins the first at level 1; the fourth joins the third, and that result
        // joins the first, leaving one region at level 2.
        while (depth >= 2 && stack[depth - 1].Level == stack[depth - 2].Level) {
            CombineRgn(stack[depth - 2].Region, stack[depth - 2].Region, stack[depth - 1].Region, RGN_OR);
            DeleteObject(stack[depth - 1].Region);
            depth--;
            stack[depth - 1].Level++;
        }
    }
    // Any groups left at unequal levels are joined from the top of the stack down.
    while (depth >= 2) {
        CombineRgn(stack[depth - 2].Region, stack[depth - 2].Region, stack[depth - 1].Region, RGN_OR);
        DeleteObject(stack[depth - 1].Region);
        depth--;
    }
    return stack[0].Region;
}

HRGN CreateRegionFromMask(int width, int height, const void *pixels, int pitch, int bytesPerPixel)
{
    if (bytesPerPixel < 1 || bytesPerPixel > 4) return nullptr;
    int count;
    char *block = (char *)CollectMaskRects(width, height, pixels, pitch, bytesPerPixel, sizeof(RGNDATAHEADER), &count);
    // When no block comes back, the result is an empty region.
    if (!block) return CreateRectRgn(0, 0, 0, 0);
    const MaskRect *rects = (const MaskRect *)(block + sizeof(RGNDATAHEADER));
    // A few rectangles make one description in place, after the block's header.
    HRGN result = count <= RegionGroup ? RegionOfRects(rects, count, (RGNDATAHEADER *)block)
                                       : RegionOfMaskRects(rects, count);
    MV_FREE(block);
    return result;
}

int ShowMouseCursor(int flag)
{
    Sys.MouseShownSetting = flag;
    // The cursor is also shown whenever the menu may be shown, whatever the setting.
    int show = flag == 1 || IsMenuShowable() == 1 ? 1 : 0;
    if (show == Sys.MouseShownState) return 0;
    if (show) {
        // ShowCursor changes a display counter. Calling it until the counter crosses zero makes
        // the cursor shown or hidden, however many calls came before.
        while (ShowCursor(TRUE) < 0) {
        }
    } else {
        while (ShowCursor(FALSE) >= 0) {
        }
    }
    // Posting WM_SETCURSOR makes the window set its cursor again at once.
    if (Sys.MainWindow) PostMessageA(Sys.MainWindow, WM_SETCURSOR, (WPARAM)Sys.MainWindow, 0);
    Sys.MouseShownState = show;
    return 0;
}

int GetMousePosition(int *x, int *y)
{
    POINT p;
    GetCursorPos(&p);
    int px = p.x, py = p.y;
    if (Sys.WindowMode) {
        double scale = Sys.WindowScale > 0.0 ? Sys.WindowScale : 1.0;
        // Window mode turns screen coordinates into client coordinates below the toolbar, divided
        // by the scale. With the client left edge at 100 and scale 2, a screen x of 300 gives 100.
        px = (int)((px - Sys.ClientRectOnScreen.left) / scale);
        py = (int)((py - Sys.ClientRectOnScreen.top - GetToolbarHeight()) / scale);
    }
    if (x) *x = px;
    if (y) *y = py;
    return 0;
}

int FreeDroppedFiles()
{
    for (int i = 0; i < Sys.DroppedFileCount; i++) {
        // Each path is freed and its slot cleared, so a second call frees nothing twice.
        MV_FREE(Sys.DroppedFiles[i]);
        Sys.DroppedFiles[i] = nullptr;
    }
    Sys.DroppedFileCount = 0;
    return 0;
}
