/*
 * The launcher's chooser: a topmost popup holding a message, one auto radio button per choice and
 * a start button, driven by a polling loop that also reads joystick 0. ShowRadioButtonChooser
 * packs the texts into a record. RunRadioButtonChooser registers two window classes, builds the
 * windows with BuildChooser and pumps messages until WM_QUIT, and FinishChooser then tears
 * everything down. The global Chooser is shared by the window procedures, the joystick poll and
 * the loop: Choice is the selected index, -1 after the title bar's close, and -2 while no chooser
 * runs.
 */
#include "app/chooser.h"
#include "app/app_calls.h"
#include "core/platform_function.h"
#include <mmsystem.h>
#include <stdlib.h>
#include <string.h>

// Choice starts at -2, the idle value RunRadioButtonChooser waits for.
ChooserState Chooser = {-2, nullptr, 0, nullptr, nullptr};

static const AppCallTable PlatformAppCalls = {
    joyGetPosEx,
};

const AppCallTable *AppCalls = &PlatformAppCalls;

static const char TextClass[] = "TEXT";
static const char ChooserClass[] = "RadioButtonChooser";
static const int LineHeight = 15;

// Both a close without start and any failure to build the dialog give -1, so either ends the
// process with status 0.
int ChooseWindowModeOrExit(const char *title, int defaultIndex)
{
    int mode = ChooseWindowMode(title, defaultIndex);
    if (mode == -1) exit(0);
    return mode;
}

// Index 0 is full screen and index 1 window mode, so the result is 0, 1 or -1.
int ChooseWindowMode(const char *title, int defaultIndex)
{
    static const char *const choices[2] = {"フルスクリーン", "ウィンドウモード"};
    return ShowRadioButtonChooser(title, "ゲーム起動", "ウィンドウモードを選択してください", choices, 2, defaultIndex);
}

int ShowRadioButtonChooser(const char *title, const char *caption, const char *message, const char *const *choices,
                           int count, int defaultIndex)
{
    // count + 3 pointers: the three texts and the choices.
    ChooserRecord *record = (ChooserRecord *)malloc(sizeof(const char *) * (size_t)(count + 3));
    if (!record) return -1;
    record->Title = title;
    record->Caption = caption;
    record->Message = message;
    for (int i = 0; i < count; i++) record->Choices[i] = choices[i];
    int result = RunRadioButtonChooser(record, count, defaultIndex);
    free(record);
    return result;
}

// Linear search of the null-terminated radio array; any other control gives -1.
static int RadioIndex(HWND control)
{
    for (int i = 0; Chooser.RadioWindows && Chooser.RadioWindows[i]; i++)
        if (Chooser.RadioWindows[i] == control) return i;
    return -1;
}

LRESULT CALLBACK ChooserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
        // A maximize is undone by restoring the window, and the message is not passed on.
        if (wParam == SIZE_MAXIMIZED) {
            ShowWindow(window, SW_SHOWNORMAL);
            return 0;
        }
        break;
    case WM_CLOSE:
        // DefWindowProcA below then destroys the window, and WM_DESTROY posts the WM_QUIT that
        // ends the loop.
        Chooser.Choice = -1;
        break;
    case WM_COMMAND:
        // The start button closes the dialog around the WM_CLOSE case, keeping the choice.
        if ((HWND)lParam == Chooser.StartButton) return DefWindowProcA(window, WM_CLOSE, 0, 0);
        // An auto radio button reports its click with itself as lParam, so the choice follows the
        // checked button.
        if (int i = RadioIndex((HWND)lParam); i >= 0) Chooser.Choice = i;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        SetTextColor(dc, 7);  // a literal colour, practically black
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        char text[1024];
        // Text longer than 1023 characters is cut. strtok merges consecutive newlines, so empty
        // lines take no row here although BuildChooser counts them.
        GetWindowTextA(window, text, sizeof text);
        int line = 0;
        for (char *piece = strtok(text, "\n"); piece; piece = strtok(nullptr, "\n"))
            TextOutA(dc, 0, line++ * LineHeight, piece, (int)strlen(piece));
        SelectObject(dc, oldFont);
        EndPaint(window, &ps);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK StartButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the Enter key's release triggers the click, whether it comes from the keyboard or from
    // PollChooserJoystick.
    if (message == WM_KEYUP && wParam == VK_RETURN) {
        // The button clicks itself and so tells the dialog through WM_COMMAND.
        CallWindowProcA(Chooser.StartButtonPreviousProc, window, WM_LBUTTONDOWN, 0, 0);
        return CallWindowProcA(Chooser.StartButtonPreviousProc, window, WM_LBUTTONUP, 0, 0);
    }
    return CallWindowProcA(Chooser.StartButtonPreviousProc, window, message, wParam, lParam);
}

static int RadioCount()
{
    int n = 0;
    while (Chooser.RadioWindows && Chooser.RadioWindows[n]) n++;
    return n;
}

// Wraps around: with 2 choices, stepping -1 from 0 gives (0 - 1 + 2) % 2 = 1.
static void MoveChoice(int step, int direction)
{
    int count = RadioCount();
    if (count == 0) return;
    SendMessageA(Chooser.RadioWindows[Chooser.Choice], BM_SETCHECK, BST_UNCHECKED, 0);
    Chooser.Choice = (Chooser.Choice + step + count) % count;
    SendMessageA(Chooser.RadioWindows[Chooser.Choice], BM_SETCHECK, BST_CHECKED, 0);
    Chooser.JoystickDirection = direction;
}

void PollChooserJoystick()
{
    JOYINFOEX info = {};
    info.dwSize = 52;
    info.dwFlags = JOY_RETURNALL;
    // Without a joystick, or when the read fails, nothing happens and the mouse and keyboard still
    // work.
    if (AppCalls->JoyGetPosEx(0, &info) != JOYERR_NOERROR) return;
    // Button 1 acts as Enter on the start button, which ends the dialog through WM_COMMAND.
    if (info.dwButtons & 1) SendMessageA(Chooser.StartButton, WM_KEYUP, VK_RETURN, 0);
    if (Chooser.Choice < 0) return;  // the button ended the dialog without a choice to move
    // JoystickDirection blocks a second move only for one poll. While the stick is held up, poll 1
    // moves and sets it to 1, poll 2 falls to the else and clears it, and poll 3 moves again, so a
    // held stick steps every other poll.
    if (Chooser.JoystickDirection != 1 && info.dwYpos < 0x3FFF) MoveChoice(-1, 1);
    else if (Chooser.JoystickDirection != -1 && info.dwYpos > 0xBFFF) MoveChoice(1, -1);
    else Chooser.JoystickDirection = 0;
}

// Each class uses the button-face background and redraws on resize.
static bool RegisterChooserClass(const char *name, WNDPROC proc)
{
    WNDCLASSA c = {};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    c.lpszClassName = name;
    return RegisterClassA(&c) != 0;
}

// Builds the dialog and its children; false when a window or the radio array
// cannot be made.
static bool BuildChooser(ChooserRecord *record, int count, HWND *dialog)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    int lines = 1;
    // The height counts the message's lines plus one row per choice. For the mode chooser, 1 line
    // and 2 choices give 3 × 15 + 65 = 110, centred on the screen at width 180.
    for (const char *p = record->Message; *p; p++) lines += *p == '\n';
    int height = (count + lines) * LineHeight + 65;
    int x = (GetSystemMetrics(SM_CXSCREEN) - 180) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    *dialog = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, ChooserClass, record->Title,
                              WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, 180, height, nullptr, nullptr, instance, nullptr);
    if (!*dialog) return false;
    if (!CreateWindowExA(0, TextClass, record->Message, WS_CHILD | WS_VISIBLE, 9, 5, 156, lines * LineHeight, *dialog,
                         nullptr, instance, nullptr))
        return false;
    // One zeroed slot past the last radio is the terminator that RadioIndex and RadioCount stop
    // at.
    Chooser.RadioWindows = (HWND *)calloc((size_t)count + 1, sizeof(HWND));
    if (!Chooser.RadioWindows) return false;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    for (int i = 0; i < count; i++) {
        HWND radio = CreateWindowExA(0, "BUTTON", record->Choices[i], WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 11,
                                     (lines + i) * LineHeight + 8, 152, 15, *dialog, nullptr, instance, nullptr);
        // Windows made before a failure are left to FinishChooser, whose DestroyWindow of the
        // dialog also destroys its children.
        if (!radio) return false;
        Chooser.RadioWindows[i] = radio;
        SendMessageA(radio, WM_SETFONT, (WPARAM)font, TRUE);
    }
    Chooser.StartButton = CreateWindowExA(0, "BUTTON", record->Caption, WS_CHILD | WS_VISIBLE, 49,
                                          (count + lines) * LineHeight + 13, 76, 24, *dialog, nullptr, instance, nullptr);
    if (!Chooser.StartButton) return false;
    SendMessageA(Chooser.StartButton, WM_SETFONT, (WPARAM)font, TRUE);
    return true;
}

// Leaves the chooser free: windows gone, classes unregistered, choice -2.
static int FinishChooser(HWND dialog, int result)
{
    // The normal path passes nullptr here because the window is already destroyed by then.
    if (dialog && IsWindow(dialog)) {
        DestroyWindow(dialog);
        MSG quit;
        PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // the dialog's own
    }
    free(Chooser.RadioWindows);
    Chooser.RadioWindows = nullptr;
    Chooser.StartButton = nullptr;
    Chooser.StartButtonPreviousProc = nullptr;
    // Unregistering both classes lets a later chooser register them again.
    UnregisterClassA(ChooserClass, GetModuleHandleA(nullptr));
    UnregisterClassA(TextClass, GetModuleHandleA(nullptr));
    Chooser.Choice = -2;
    return result;
}

int RunRadioButtonChooser(ChooserRecord *record, int count, int defaultIndex)
{
    while (Chooser.Choice != -2) Sleep(100);
    // Bad arguments raise an array-bounds exception instead of returning an error.
    if (!record || count < 1 || defaultIndex < 0 || defaultIndex >= count)
        RaiseException(EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 0, 0, nullptr);
    Chooser.Choice = defaultIndex;
    Chooser.JoystickDirection = 0;
    if (!RegisterChooserClass(TextClass, TextWindowProc)) return FinishChooser(nullptr, -1);
    if (!RegisterChooserClass(ChooserClass, ChooserWindowProc)) return FinishChooser(nullptr, -1);
    HWND dialog = nullptr;
    if (!BuildChooser(record, count, &dialog)) return FinishChooser(dialog, -1);

    SendMessageA(Chooser.RadioWindows[defaultIndex], BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(Chooser.StartButton);
    // The start button's original procedure is saved so that StartButtonProc can forward every
    // message to it.
    Chooser.StartButtonPreviousProc = SetWindowProcedure(Chooser.StartButton, StartButtonProc);
    ShowWindow(dialog, SW_SHOWNORMAL);

    // Each round polls the joystick, drains the queue and sleeps 60 ms, until the WM_QUIT posted
    // by WM_DESTROY.
    for (bool quit = false; !quit;) {
        PollChooserJoystick();
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            quit = m.message == WM_QUIT;
            if (quit) break;
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (!quit) Sleep(60);
    }
    // Choice is read before FinishChooser resets it to -2.
    return FinishChooser(nullptr, Chooser.Choice);
}
