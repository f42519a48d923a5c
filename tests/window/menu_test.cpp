// Menus over a two-level menu made with AppendMenuA: the item table, lookups
// by name and id, edits, submenus, and the full-screen menu bar that follows
// the cursor to the top edge. Regions made from masks, compared with regions
// the test builds.
#include "window_fixture.h"
#include "window/menu_cursor.h"
#include <string>
#include <vector>

namespace {

// File: Open (101), a separator, Recent: One (201), Two (202); Help: About (301).
struct TwoLevelMenu {
    HMENU bar, file, recent, help;
    TwoLevelMenu()
    {
        bar = CreateMenu();
        file = CreatePopupMenu();
        recent = CreatePopupMenu();
        help = CreatePopupMenu();
        AppendMenuA(recent, MF_STRING, 201, "One");
        AppendMenuA(recent, MF_STRING, 202, "Two");
        AppendMenuA(file, MF_STRING, 101, "Open");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_POPUP, (UINT_PTR)recent, "Recent");
        AppendMenuA(help, MF_STRING, 301, "About");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "File");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)help, "Help");
    }
};

std::vector<std::string> EntryNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < Sys.MenuItemCount; i++) names.push_back(Sys.MenuItems[i].Name);
    return names;
}

bool CursorShowing()
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    GetCursorInfo(&info);
    return (info.flags & CURSOR_SHOWING) != 0;
}

// The display answers a move of the cursor later, and its answer may carry an
// earlier position: move until the position holds over several message steps.
void MoveCursorTo(int x, int y)
{
    int held = 0;
    for (int i = 0; i < 200 && held < 3; i++) {
        SetCursorPos(x, y);
        Sleep(5);
        ProcessMessage();
        POINT p;
        GetCursorPos(&p);
        held = p.x == x && p.y == y ? held + 1 : 0;
    }
}

}  // namespace

struct Menus : WindowTest {
    TwoLevelMenu m;
    void Configure() override
    {
        WindowTest::Configure();
        Sys.Menu = m.bar;
        Sys.MenuInUse = 1;
    }
};

TEST_F(Menus, StartRegistersEveryItemButSeparators)
{
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"File", "Open", "Recent", "One", "Two", "Help", "About"}));
    const MenuItemEntry &two = Sys.MenuItems[4];
    EXPECT_EQ(two.Menu, m.recent);
    EXPECT_EQ(two.Position, 1);
    EXPECT_EQ(two.Id, 202);
    EXPECT_EQ(Sys.MenuItems[2].Position, 2);  // Recent comes after the separator
    EXPECT_EQ(GetMenu(Sys.MainWindow), m.bar);
}

TEST_F(Menus, LookupsByNameAndId)
{
    EXPECT_EQ(FindMenuItemEntry("Two", 0), &Sys.MenuItems[4]);
    EXPECT_EQ(FindMenuItemEntry(nullptr, 202), &Sys.MenuItems[4]);
    EXPECT_EQ(FindMenuItemEntry(nullptr, 0x10000 + 202), &Sys.MenuItems[4]);  // the low 16 bits count
    EXPECT_EQ(FindMenuItemEntry("two", 0), nullptr);  // exact text only
    EXPECT_EQ(FindMenuItemEntry("Tw", 0), nullptr);
    EXPECT_EQ(FindMenuItemEntry(nullptr, 999), nullptr);

    char name[128] = "";
    EXPECT_EQ(GetMenuItemNameById(301, name), 0);
    EXPECT_STREQ(name, "About");
    EXPECT_EQ(GetMenuItemNameById(999, name), -1);

    HMENU found = nullptr;
    int position = -1;
    EXPECT_EQ(FindMenuItem("Two", 0, m.bar, &found, &position), 1);
    EXPECT_EQ(found, m.recent);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(FindMenuItem(nullptr, 301, m.bar, &found, &position), 1);
    EXPECT_EQ(found, m.help);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(FindMenuItem(nullptr, 101, m.help, &found, &position), 0);  // not in that menu
    EXPECT_EQ(FindMenuItem("Nothing", 0, m.bar, &found, &position), 0);
    EXPECT_EQ(FindMenuItem("Two", 0, (HMENU)(UINT_PTR)0x7777, &found, &position), -1);

    Sys.MenuInUse = 0;
    EXPECT_EQ(FindMenuItem("Two", 0, m.bar, &found, &position), -1);
    EXPECT_EQ(GetMenuItemNameById(301, name), -1);
    Sys.MenuInUse = 1;
}

TEST_F(Menus, EntriesAreAddedAndDeleted)
{
    EXPECT_EQ(DeleteMenuItemEntry("Recent", 0), 0);
    EXPECT_EQ(DeleteMenuItemEntry(nullptr, 301), 0);
    EXPECT_EQ(EntryNames(), (std::vector<std::string>{"File", "Open", "One", "Two", "Help"}));
    EXPECT_EQ(DeleteMenuItemEntry("Recent", 0), -1);
    EXPECT_EQ(Sys.MenuItems[3].Menu, m.recent);  // moved down with its fields

    std::string longName(200, 'n');
    EXPECT_EQ(AddMenuItemEntry(m.help, 0, 301, longName.c_str()), 0);
    EXPECT_EQ(strlen(Sys.MenuItems[5].Name), 127u);  // cut to its buffer
    while (Sys.MenuItemCount < 128) ASSERT_EQ(AddMenuItemEntry(m.help, 0, 400 + Sys.MenuItemCount, "x"), 0);
    EXPECT_EQ(AddMenuItemEntry(m.help, 0, 999, "full"), -1);
    EXPECT_EQ(Sys.MenuItemCount, 128);
}

TEST_F(Menus, SubMenusAreFoundOrMade)
{
    EXPECT_EQ(GetOrCreateSubMenu("Recent", 0), m.recent);
    HMENU made = GetOrCreateSubMenu(nullptr, 101);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetSubMenu(m.file, 0), made);
    EXPECT_EQ(GetOrCreateSubMenu("Open", 0), made);  // made once
    char text[32] = "";
    GetMenuStringA(m.file, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Open");
    EXPECT_EQ(GetOrCreateSubMenu("Nothing", 0), nullptr);

    // Items added to it are found by the menu search.
    AppendMenuA(made, MF_STRING, 111, "Deep");
    HMENU found = nullptr;
    int position = -1;
    EXPECT_EQ(FindMenuItem("Deep", 0, m.bar, &found, &position), 1);
    EXPECT_EQ(found, made);
}

TEST_F(Menus, FreeIdsCountUpFromTheEntryCount)
{
    Sys.MenuItemCount = 0;
    for (int id : {0, 3, 4}) AddMenuItemEntry(m.bar, 0, id, "x");
    EXPECT_EQ(GetFreeMenuItemId(), 5);
    Sys.MenuItemCount = 0;
    for (int id : {7, 2, 9}) AddMenuItemEntry(m.bar, 0, id, "x");
    EXPECT_EQ(GetFreeMenuItemId(), 3);
}

struct FullScreenMenus : Menus {
    void Configure() override
    {
        Menus::Configure();
        Sys.WindowMode = 0;
    }
};

TEST_F(FullScreenMenus, MenuBarFollowsTheCursorToTheTop)
{
    EXPECT_EQ(GetMenu(Sys.MainWindow), nullptr);
    struct Step {
        int y;
        bool shown;
    } steps[] = {{300, false}, {59, true}, {60, false}, {0, true}, {200, false}};
    for (const Step &s : steps) {
        MoveCursorTo(100, s.y);
        EXPECT_EQ(GetMenu(Sys.MainWindow) == m.bar, s.shown) << s.y;
        EXPECT_EQ(Sys.MouseShownState, s.shown ? 1 : 0) << s.y;
        EXPECT_EQ(CursorShowing(), s.shown) << s.y;
    }
    // Hidden by the caller: the top edge shows nothing.
    UpdateMenuBar(0);
    MoveCursorTo(100, 10);
    EXPECT_EQ(GetMenu(Sys.MainWindow), nullptr);
    UpdateMenuBar(1);
}
