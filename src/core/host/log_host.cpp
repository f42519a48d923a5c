// Host form of the log writer for the native build: texts are kept in memory
// (HostLogText) instead of Log.txt, with the same results.
#include "core/log.h"
#include "core/host/log_host.h"
#include <stdio.h>
#include <stdlib.h>
#include <string>

static std::string Text;
static int Indent;

const char *HostLogText() { return Text.c_str(); }
void ClearHostLog() { Text.clear(); }

int StartLogFile() { return 1; }
int EndLogFile() { return 0; }

int WriteLogText(const char *text)
{
    Text += text;
    return -1;
}

int WriteLogFormat(const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    FormatStringV(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    Text += buffer;
    Text += "\n";
    return -1;
}

int IncreaseLogIndent()
{
    Indent++;
    return 0;
}

int DecreaseLogIndent()
{
    if (Indent > 0) Indent--;
    return 0;
}

int ExitWithError(const char *text)
{
    fprintf(stderr, "%s\n", text);
    exit(255);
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
