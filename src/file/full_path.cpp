// BuildFullPath: "." components are dropped and ".." removes the last component
// built so far, except as the path's last component, which is kept as it stands.
#include "file/full_path.h"
#include "core/routines.h"
#include "file/file_access.h"
#include <string.h>

namespace {

struct PathOutput {
    char *Text;
    int Size;
    int Length;

    bool Append(const char *s, int n)
    {
        if (Length + n >= Size) return false;
        memcpy(Text + Length, s, n);
        Length += n;
        Text[Length] = 0;
        return true;
    }
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Steps over one character: two bytes for a lead byte, except directly before
// the terminator.
int CharLength(const char *p) { return IsCharLeadByte(p, 1) && p[1] != 0 ? 2 : 1; }

// "..": cuts the output back to its last backslash, slash or colon; a colon
// (a drive's) stays.
void RemoveLastComponent(PathOutput *out)
{
    int cut = 0;
    for (int i = 0; i < out->Length; i += CharLength(out->Text + i)) {
        if (IsSeparator(out->Text[i])) cut = i;
        else if (out->Text[i] == ':') cut = i + 1;
    }
    out->Length = cut;
    out->Text[cut] = 0;
}

}  // namespace

int LengthWithoutTrailingSeparator(const char *s)
{
    int n = 0, last = -1;
    while (s[n]) {
        if (IsSeparator(s[n])) last = n;
        n += CharLength(s + n);
    }
    return last >= 0 && last == n - 1 ? n - 1 : n;
}

namespace {

int BuildInto(PathOutput &out, const char *path, const char *base)
{
    char current[260];
    if (!base) {
        current[0] = 0;
        GetDataFileDir(current);
        current[sizeof current - 1] = 0;
        if (current[0] == 0) return -1;
        base = current;
    }
    if (!path) return out.Append(base, (int)strlen(base)) ? 0 : -1;

    const char *p;
    bool fits;
    if (path[0] == '\\') {
        fits = out.Append(base, base[0] == 0 ? 0 : base[1] == 0 ? 1 : 2);
        p = path + 1;
    } else if (path[0] != 0 && path[1] == ':') {
        fits = out.Append(path, 2);
        p = path + (path[2] == '\\' ? 3 : 2);
    } else {
        fits = out.Append(base, LengthWithoutTrailingSeparator(base));
        p = path;
    }
    if (!fits) return -1;

    const char *start = p;
    for (;;) {
        if (*p != 0 && !IsSeparator(*p)) {
            p += CharLength(p);
            continue;
        }
        int n = (int)(p - start);
        if (*p == 0) {
            if (n > 0 && !(out.Append("\\", 1) && out.Append(start, n))) return -1;
            return 0;
        }
        if (n == 0) return -1;
        if (n == 1 && start[0] == '.') {
            // dropped
        } else if (n == 2 && start[0] == '.' && start[1] == '.') {
            RemoveLastComponent(&out);
        } else if (!(out.Append("\\", 1) && out.Append(start, n))) {
            return -1;
        }
        start = ++p;
    }
}

}  // namespace

int BuildFullPath(const char *path, char *output, int outputSize, const char *base)
{
    if (outputSize <= 0) return -1;
    output[0] = 0;
    // Built in a room of its own: ".." shortens the text again, so a result
    // that fits is never refused for a longer text on the way to it.
    char work[FullPathWorkSize];
    work[0] = 0;
    PathOutput out = {work, (int)sizeof work, 0};
    if (BuildInto(out, path, base) < 0 || out.Length >= outputSize) return -1;
    memcpy(output, work, (size_t)out.Length + 1);
    return 0;
}
