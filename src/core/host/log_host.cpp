// Host form of the log writer for the native build: texts are kept in memory
// (HostLogText) instead of Log.txt, with the same results.
#include "core/log.h"
#include "core/host/log_host.h"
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

