// The formatting fronts of the log, shared by the Windows writer and its host
// form: bounded formatting, cut to fit and always terminated.
#include "core/log.h"
#include "core/routines.h"
#include <stdio.h>

int FormatStringV(char *buffer, size_t size, const char *format, va_list args)
{
    return vsnprintf(buffer, size, format, args);
}

int FormatString(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormatStringV(buffer, size, format, args);
    va_end(args);
    return 0;
}

int WriteLogFormat(const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    FormatStringV(buffer, sizeof buffer - 1, format, args);  // 1022 bytes, then "\n"
    va_end(args);
    AppendString(buffer, "\n");
    return WriteLogText(buffer);
}
