#include "log_capture.h"
#include "core/core_calls.h"
#include "core/core_state.h"
#include "core/log.h"
#include <windows.h>
#include <fstream>
#include <iterator>

static std::string DebuggerText;
static void CatchDebugOutput(const char *text) { DebuggerText += text; }
// One catching table for all captures, in place from the first capture made
// to the last one ended: captures overlap (a fixture's with a test's, a new one
// made before the old one goes), and none may put back a table that has gone.
static CoreCallTable Catching;
static const CoreCallTable *Saved;
static int Captures;

LogCapture::LogCapture(bool timeStamps)
{
    GetCurrentDirectoryA(sizeof Core.StartDirectory, Core.StartDirectory);
    Core.Log.LogOff = 0;
    Core.Log.LogDatedName = 0;
    Core.Log.LogNoTimeStamp = timeStamps ? 0 : 1;
    Core.UserWindow = 0;
    StartLogFile();
    if (Captures++ == 0) {
        Saved = CoreCalls;
        Catching = *CoreCalls;
        Catching.DebugOutput = CatchDebugOutput;
        CoreCalls = &Catching;
    }
    DebuggerText.clear();
}

LogCapture::~LogCapture()
{
    if (--Captures == 0) CoreCalls = Saved;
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
