/*
 * Runs one test of this program as a child process in its own subdirectory, then collects its exit
 * code and Log.txt. Any earlier Log.txt is deleted first, so the bytes read come from this run
 * alone. The variable is set only around CreateProcessA, which the child inherits, and is cleared
 * in the parent right after.
 */
#include "child_process.h"
#include <fstream>
#include <iterator>

ChildResult RunTestInChild(const char *filter, const char *variable, const char *directory, DWORD timeoutMs)
{
    ChildResult result;
    char exe[MAX_PATH], dir[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    GetCurrentDirectoryA(sizeof dir, dir);
    std::string childDir = std::string(dir) + "\\" + directory;
    CreateDirectoryA(childDir.c_str(), nullptr);
    DeleteFileA((childDir + "\\Log.txt").c_str());
    std::string cmd = std::string("\"") + exe + "\" --gtest_filter=" + filter;
    SetEnvironmentVariableA(variable, "1");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, childDir.c_str(), &si, &pi);
    SetEnvironmentVariableA(variable, nullptr);
    // A child that could not be started gives exit code 0 and an empty log.
    if (!started) return result;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        // A child left running keeps its main window, and every later start
        // in the session would take that window for a second instance.
        TerminateProcess(pi.hProcess, ChildTimedOut);
        // The wait after the kill is bounded, so the exit code is read even if the child takes a
        // long time to end.
        WaitForSingleObject(pi.hProcess, 10000);
    }
    GetExitCodeProcess(pi.hProcess, &result.ExitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    std::ifstream f(childDir + "\\Log.txt", std::ios::binary);
    result.Log.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return result;
}
