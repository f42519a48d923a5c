// Status and header lines, and the size and duration texts of downloads.
#include "network/http.h"
#include "network/http_text.h"
#include "core/log.h"
#include "core/routines.h"

int64_t ParseHttpNumber(const char *text)
{
    const char *p = text;
    while (*p && *p != '-' && !(*p >= '0' && *p <= '9')) p++;
    if (*p == 0) return -1;
    bool negative = *p == '-';
    if (negative) p++;
    // Digits stop adding once the value reaches 2^50, so a long run saturates instead of wrapping:
    // a 20-digit length still reads far above HttpMaxContentLength.
    const int64_t limit = (int64_t)1 << 50;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (value < limit) value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

int ParseHttpStatusCode(const char *text)
{
    const char *space = FindCharDbcs(text, ' ');
    if (!space) return -1;
    // Reads the number after the first space, so "HTTP/1.0 404 Not Found" gives 404; a line with
    // no space gives -1.
    return ParseInt(space);
}

int FormatByteSize(int64_t count, char *out)
{
    const double size = (double)count;
    char unit;
    // Each unit starts at 0.8 of itself (0.8 × 2^30, 0.8 × 2^20), so 900,000,000 bytes formats as
    // "0.8" with 'G'.
    if (size > 858993459.2) {
        FormatString(out, 16, "%.1f", size / 1073741824.0);
        unit = 'G';
    } else if (size > 838860.8) {
        FormatString(out, 16, "%.1f", size / 1048576.0);
        unit = 'M';
    } else {
        FormatString(out, 16, "%.1f", size / 1024.0);
        // A small negative count such as -10 rounds to "-0.0", which is shown as "0.0".
        if (CompareStrings(out, "-0.0") == 0) CopyString(out, "0.0");
        unit = 'k';
    }
    return unit;
}

int FormatDuration(int milliseconds, char *out)
{
    const int day = 86400000, hour = 3600000, minute = 60000;
    int rest = milliseconds;
    bool days = false, hours = false;
    out[0] = 0;
    char part[24];
    // The largest unit decides what follows it: days show hours, hours show minutes, and below an
    // hour minutes and seconds. For example, 3,723,000 ms gives "1時間 2分 ".
    if (rest >= day) {
        FormatString(part, sizeof part, "%d日 ", rest / day);
        AppendString(out, part);
        rest %= day;
        days = true;
    }
    if (rest >= hour) {
        FormatString(part, sizeof part, "%d時間 ", rest / hour);
        AppendString(out, part);
        rest %= hour;
        hours = true;
    }
    if (rest >= minute && !days) {
        FormatString(part, sizeof part, "%d分 ", rest / minute);
        AppendString(out, part);
        rest %= minute;
    }
    if (!days && !hours) {
        FormatString(part, sizeof part, "%d秒", rest / 1000);
        AppendString(out, part);
    }
    return 0;
}
