/*
 * Fatal end: logs the text, runs the installed end routine, frees the lock's resources and exits
 * with -1. The formatted form builds the text first.
 */
#include "core/fatal_error.h"
#include "core/lock.h"
#include "core/log.h"
#include <stdarg.h>
#include <windows.h>

void (*FatalErrorEndRoutine)() = nullptr;

int ExitWithError(const char *text)
{
    WriteLogText(text);
    WriteLogText("\n");
    // Null until start installs it, so an error before start only logs and exits.
    if (FatalErrorEndRoutine) FatalErrorEndRoutine();
    ReleaseLibraryLockResources();
    ExitProcess((UINT)-1);
}

int ExitWithErrorFormat(const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    FormatStringV(buffer, sizeof buffer, format, args);
    va_end(args);
    return ExitWithError(buffer);
}
