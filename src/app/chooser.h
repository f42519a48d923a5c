// The launcher's mode chooser: a small dialog of radio buttons and one start
// button, built from plain windows (no dialog template, no dialog manager).
#pragma once
#include <windows.h>
#include <mmsystem.h>

// The texts of one run: title, start-button caption, message (may hold "\n"),
// then the choice texts in display order (their count travels beside it).
struct ChooserRecord {
    const char *Title;
    const char *Caption;
    const char *Message;
    const char *Choices[1];  // allocated for the whole count
};

// One chooser at a time. Choice: the checked index while a dialog runs, -1 once
// it was closed without the start button, -2 while no chooser runs.
struct ChooserState {
    int Choice;
    HWND *RadioWindows;        // null-terminated, count + 1 entries
    int JoystickDirection;     // 1 after a move up, -1 after a move down, else 0
    HWND StartButton;
    WNDPROC StartButtonPreviousProc;
};
extern ChooserState Chooser;

// 0 (full screen) or 1 (window mode); ends the process with exit code 0 when
// the dialog was closed without the start button.
int ChooseWindowModeOrExit(const char *title, int defaultIndex);
int ChooseWindowMode(const char *title, int defaultIndex);
int ShowRadioButtonChooser(const char *title, const char *caption, const char *message, const char *const *choices,
                           int count, int defaultIndex);
int RunRadioButtonChooser(ChooserRecord *record, int count, int defaultIndex);

LRESULT CALLBACK ChooserWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StartButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PollChooserJoystick();
