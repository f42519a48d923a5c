// Log.txt: opened and closed for every text, so nothing is held open between
// calls and texts written after the end still reach the file.
#include "core/log.h"
#include "core/clock.h"
#include "core/core_calls.h"
#include "core/core_state.h"
#include "core/debug_output.h"
#include "core/memory.h"
#include "core/routines.h"
#include <windows.h>
#include <stdio.h>

// StartDirectory\LogFileName. The file is always named by its full path, so the
// writer never switches the process's current directory under other threads.
static bool LogFilePath(char *path, size_t size)
{
    int n = snprintf(path, size, "%s\\%s", Core.StartDirectory, Core.Log.LogFileName);
    return n > 0 && (size_t)n < size;
}

int StartLogFile()
{
    if (Core.Log.LogOff == 1 || Core.UserWindow == 1) return 1;
    if (Core.Log.LogDatedName) {
        DateTimeFields t;
        GetLocalDateTime(&t);
        char name[256] = "Log", number[16];
        const int parts[6] = {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
        for (int i = 0; i < 6; i++) {
            if (i) AppendString(name, "_");
            AppendString(name, FormatInt(parts[i], number, 10));
        }
        AppendString(name, ".txt");
        CopyString(Core.Log.LogFileName, name);
    } else {
        CopyString(Core.Log.LogFileName, "Log.txt");
    }
    char path[MAX_PATH + 256];
    if (LogFilePath(path, sizeof path)) {
        DeleteFileA(path);
        HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    Core.Log.LogIndent = 0;
    Core.Log.LogLineOpen = 0;
    Core.Log.LogStartTime = CoreCalls->Milliseconds();
    return 1;
}

int EndLogFile()
{
    return 0;
}

// LF becomes CR LF, until the first LF that already follows a CR: from there the
// rest of the text is copied unchanged. out has room for 2 * length + 1 bytes.
static int ConvertLineEnds(const char *text, char *out)
{
    const char *from = text;
    char *to = out;
    for (const char *lf = FindCharDbcs(from, '\n'); lf; lf = FindCharDbcs(from, '\n')) {
        if (lf != text && lf[-1] == '\r') break;
        while (from < lf) *to++ = *from++;
        *to++ = '\r';
        *to++ = '\n';
        from = lf + 1;
    }
    while (*from) *to++ = *from++;
    *to = 0;
    return (int)(to - out);
}

static void WriteBytes(HANDLE f, const char *p, int n)
{
    DWORD written;
    if (n > 0) WriteFile(f, p, (DWORD)n, &written, nullptr);
}

int WriteLogText(const char *text)
{
    int length = 0;
    while (text[length]) length++;
    char stackBuffer[2 * 255 + 1];
    char *work = stackBuffer, *block = nullptr;
    if (length > 255) {
        if (length > (0x7FFFFFFF - 1) / 2) return -1;
        block = (char *)AllocTrackedMemory(2 * length + 1, nullptr, -1);
        if (!block) return -1;  // the text is dropped
        work = block;
    }
    int converted = ConvertLineEnds(text, work);

    char path[MAX_PATH + 256];
    if (Core.UserWindow == 1) {
        OutputDebugText(work);
    } else if (Core.Log.LogOff != 1 && Core.StartDirectory[0] && LogFilePath(path, sizeof path)) {
        // Readers may keep the log open (a viewer, a test watching it): a text
        // written meanwhile must not be lost, so reading is shared.
        HANDLE f = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            SetFilePointer(f, 0, nullptr, FILE_END);
            if (!Core.Log.LogLineOpen) {
                if (Core.Log.LogNoTimeStamp != 1) {
                    char stamp[16];
                    int ms = (int)(CoreCalls->Milliseconds() - Core.Log.LogStartTime);
                    int n = snprintf(stamp, sizeof stamp, "%d:", ms);
                    WriteBytes(f, stamp, n);
                }
                if (Core.Log.LogIndent > 0) {
                    char tabs[256];
                    int n = Core.Log.LogIndent > 255 ? 255 : Core.Log.LogIndent;
                    FillBytes(tabs, '\t', n);
                    tabs[n] = 0;
                    WriteBytes(f, tabs, n);
                    OutputDebugText(tabs);
                }
            }
            WriteBytes(f, work, converted);
            OutputDebugText(work);
            // An empty text leaves the line as the stamp left it: open.
            Core.Log.LogLineOpen = converted == 0 || work[converted - 1] != '\n';
            CloseHandle(f);
        }
    }
    if (block) FreeTrackedMemory(block);
    return -1;
}

int IncreaseLogIndent()
{
    Core.Log.LogIndent++;
    return 0;
}

int DecreaseLogIndent()
{
    if (Core.Log.LogIndent > 0) Core.Log.LogIndent--;
    return 0;
}
