#include "log_capture.h"
#include "core/core_state.h"
#include "core/debug_output.h"
#include "core/log.h"
#include <windows.h>
#include <fstream>
#include <iterator>

static std::string DebuggerText;
static void CatchDebugOutput(const char *text) { DebuggerText += text; }
static void (*SavedHook)(const char *);

LogCapture::LogCapture(bool timeStamps)
{
    GetCurrentDirectoryA(sizeof Core.StartDirectory, Core.StartDirectory);
    Core.Log.LogOff = 0;
    Core.Log.LogDatedName = 0;
    Core.Log.LogNoTimeStamp = timeStamps ? 0 : 1;
    Core.UserWindow = 0;
    StartLogFile();
    SavedHook = DebugOutputHook;
    DebugOutputHook = CatchDebugOutput;
    DebuggerText.clear();
}

LogCapture::~LogCapture()
{
    DebugOutputHook = SavedHook;
    Core.StartDirectory[0] = 0;
    Core.Log.LogNoTimeStamp = 0;
}

std::string LogCapture::File() const
{
    std::ifstream f(Core.Log.LogFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string LogCapture::Text() const
{
    std::string t = File(), out;
    for (size_t i = 0; i < t.size(); i++)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    return out;
}

std::string LogCapture::Debugger() const { return DebuggerText; }

void LogCapture::Clear()
{
    StartLogFile();
    DebuggerText.clear();
}
