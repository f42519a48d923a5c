// The Windows-side driver of end-to-end tests: starts the launcher in a
// directory of its own, finds its windows, waits for its exit code.
#pragma once
#include <windows.h>
#include <string>

struct Launched {
    PROCESS_INFORMATION Process = {};
    std::string Dir;
};

// A fresh directory under the test's working directory, without a Log.txt.
std::string RunDir(const char *name);
// The launcher is named by its path as Wine sees it (the tests' MORVA_LAUNCHER_PATH).
Launched StartLauncher(const char *launcherPath, const std::string &dir);
// The visible top-level window of the class in the launcher's process; null
// when the process ends or the time runs out.
HWND WaitForWindow(const char *cls, const Launched &l, int ms = 30000);
// The exit code; a process still running after ms is ended (code 99).
DWORD WaitForExit(const Launched &l, int ms = 30000);
// Answers the chooser (full screen or window mode, checked at first) by
// releasing Return on the start button, which has the focus; returns the
// main window, or null.
HWND ChooseInLauncher(const Launched &l, bool fullScreen);
std::string ReadFileBytes(const std::string &path);
std::string ReadLog(const Launched &l);
