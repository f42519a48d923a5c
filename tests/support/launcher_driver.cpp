/*
 * Starts a launcher executable in a fresh run directory, finds its windows by class within its own
 * process, clicks through its chooser dialog, and collects its exit code and Log.txt. The Launched
 * value carries the process handles from the start to WaitForExit, which closes them.
 */
#include "launcher_driver.h"
#include <fstream>
#include <iterator>
#include <string.h>
#include <vector>

std::string RunDir(const char *name)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    std::string dir = std::string(cwd) + "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    DeleteFileA((dir + "\\Log.txt").c_str());
    return dir;
}

Launched StartLauncher(const char *launcherPath, const std::string &dir)
{
    Launched l;
    l.Dir = dir;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // CreateProcessA may write into its command line, so it gets a writable copy that ends with
    // the terminator.
    std::vector<char> command(launcherPath, launcherPath + strlen(launcherPath) + 1);
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &l.Process))
        l.Process = {};
    return l;
}

namespace {
struct Search {
    const char *Class;
    DWORD Pid;
    HWND Found;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p)
{
    Search *s = (Search *)p;
    char name[64];
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // Only a visible window of the launched process with exactly this class counts. Returning
    // FALSE stops the enumeration at the first match.
    if (pid == s->Pid && GetClassNameA(w, name, sizeof name) && lstrcmpA(name, s->Class) == 0 && IsWindowVisible(w)) {
        s->Found = w;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND WaitForWindow(const char *cls, const Launched &l, int ms)
{
    if (!l.Process.hProcess) return nullptr;
    // Polls every 50 ms until ms has passed.
    for (int waited = 0; waited < ms; waited += 50) {
        Search s = {cls, l.Process.dwProcessId, nullptr};
        EnumWindows(MatchWindow, (LPARAM)&s);
        if (s.Found) return s.Found;
        // Stops early once the process has exited, since its window can no longer appear.
        if (WaitForSingleObject(l.Process.hProcess, 0) == WAIT_OBJECT_0) return nullptr;
        Sleep(50);
    }
    return nullptr;
}

DWORD WaitForExit(const Launched &l, int ms)
{
    // Returns 98 when there is no process and 99 for one that was killed after ms, so neither can
    // be mistaken for a normal exit code.
    if (!l.Process.hProcess) return 98;
    if (WaitForSingleObject(l.Process.hProcess, ms) != WAIT_OBJECT_0) {
        TerminateProcess(l.Process.hProcess, 99);
        WaitForSingleObject(l.Process.hProcess, 5000);
    }
    DWORD code = 0;
    GetExitCodeProcess(l.Process.hProcess, &code);
    CloseHandle(l.Process.hProcess);
    CloseHandle(l.Process.hThread);
    return code;
}

HWND ChooseInLauncher(const Launched &l, bool fullScreen)
{
    HWND dialog = WaitForWindow("RadioButtonChooser", l);
    if (!dialog) return nullptr;
    // The buttons are found by their captions. Full screen is picked with a synchronous click
    // before the start button gets its Enter key, and then the game window is awaited.
    if (fullScreen) SendMessageA(FindWindowExA(dialog, nullptr, "BUTTON", "フルスクリーン"), BM_CLICK, 0, 0);
    PostMessageA(FindWindowExA(dialog, nullptr, "BUTTON", "ゲーム起動"), WM_KEYUP, VK_RETURN, 0);
    return WaitForWindow("M552604V", l);
}

std::string ReadFileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string ReadLog(const Launched &l) { return ReadFileBytes(l.Dir + "\\Log.txt"); }
