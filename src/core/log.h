// The log writer: Log.txt in the directory that was current at start, one time
// stamp and the indent's TABs per line, CR LF line ends, and every text also
// sent to the debugger output. WriteLogText returns -1 so that a failing
// operation may return the log call's result.
#pragma once
#include <stdarg.h>
#include <stddef.h>

int StartLogFile();
int EndLogFile();
int WriteLogText(const char *text);
int WriteLogFormat(const char *format, ...);
int IncreaseLogIndent();
int DecreaseLogIndent();

// Morva formats all its texts through these: bounded, cut to fit, always
// terminated. FormatStringV answers the C runtime's result (the untruncated length).
int FormatStringV(char *buffer, size_t size, const char *format, va_list args);
int FormatString(char *buffer, size_t size, const char *format, ...);
