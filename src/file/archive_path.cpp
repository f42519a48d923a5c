// Path utilities of the archive reader.
#include "file/archive_path.h"
#include "core/routines.h"
#include "file/full_path.h"
#include <string.h>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the character at p: 2 for a lead byte with a byte after it.
int CharLength(const char *p) { return IsCharLeadByte(p, 1) && p[1] ? 2 : 1; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// A bounded output that remembers whether anything did not fit.
struct PathOut {
    char *Text;
    int Size;
    int Length;
    bool Over;

    void Put(char c)
    {
        if (Length + 1 < Size) Text[Length++] = c;
        else Over = true;
    }
    // Appends the bytes upper-cased, stepping over two-byte characters.
    void PutUpper(const char *p, int n)
    {
        for (const char *end = p + n; p < end;) {
            if (CharLength(p) == 2 && p + 1 < end) {
                Put(p[0]);
                Put(p[1]);
                p += 2;
            } else {
                Put(Upper(*p++));
            }
        }
    }
    // The offset of the last byte that is one of the given single-byte
    // characters, not counting trail bytes; -1 when there is none.
    int FindLast(const char *set) const
    {
        int last = -1;
        for (int i = 0; i < Length; i += CharLength(Text + i))
            if (strchr(set, Text[i]) && Text[i]) last = i;
        return last;
    }
};

}  // namespace

int BuildUpperFullPathFrom(const char *base, const char *path, char *out, int outSize)
{
    if (outSize < 1) return -1;
    out[0] = 0;
    // Built in a room of its own: ".." shortens the text again, so a result
    // that fits is never refused for a longer text on the way to it.
    char work[FullPathWorkSize];
    PathOut o = {work, (int)sizeof work, 0, false};
    const int baseLength = (int)strlen(base);

    const char *p = path;
    if (!path) {
        o.PutUpper(base, baseLength);
    } else if (IsSeparator(p[0]) && IsSeparator(p[1])) {
        // A network path: every component goes in after a backslash.
        o.Put('\\');
        p += 2;
    } else if (IsSeparator(p[0])) {
        o.PutUpper(base, baseLength < 2 ? baseLength : 2);
        p += 1;
    } else if (p[0] && p[1] == ':') {
        o.Put(Upper(p[0]));
        o.Put(':');
        p += p[2] == '\\' ? 3 : 2;
    } else {
        // Without its trailing separator, which is never written, so that a
        // result that fits is never refused for it.
        o.PutUpper(base, LengthWithoutTrailingSeparator(base));
    }

    while (path) {
        const char *start = p;
        while (*p && !IsSeparator(*p)) p += CharLength(p);
        const int n = (int)(p - start);
        const bool last = *p == 0;
        if (n > 0) {
            const bool dot = n == 1 && start[0] == '.';
            const bool dotDot = n == 2 && start[0] == '.' && start[1] == '.';
            if (last || (!dot && !dotDot)) {
                o.Put('\\');
                o.PutUpper(start, n);
            } else if (dotDot) {
                int cut = o.FindLast("\\/:");
                if (cut < 0) o.Length = 0;
                else o.Length = o.Text[cut] == ':' ? cut + 1 : cut;  // a drive's colon stays
            }
        }
        if (last) break;
        p++;
    }
    if (o.Over || o.Length >= outSize) return -1;
    memcpy(out, work, (size_t)o.Length);
    out[o.Length] = 0;
    return 0;
}

int SplitDirAndName(const char *path, char *name, char *dir)
{
    const int length = (int)strlen(path);
    if (length >= ArchivePathSize) return -1;
    int split = -1;
    for (int i = 0; i < length; i += CharLength(path + i))
        if (IsSeparator(path[i]) || path[i] == ':') split = i;
    if (name) strcpy(name, path + split + 1);
    if (dir) {
        int n = split < 0 ? 0 : split;
        memcpy(dir, path, n);
        dir[n] = 0;
    }
    return 0;
}

int MatchWildcard(const char *name, const char *pattern)
{
    const char *n = name, *p = pattern;
    while (*n || *p) {
        if (IsCharLeadByte(p, 1)) {
            // Both bytes of the character, and neither may be the terminator.
            if (!p[1] || !n[0] || !n[1] || n[0] != p[0] || n[1] != p[1]) return -1;
            n += 2;
            p += 2;
        } else if (*p == '*') {
            while (*p == '*') p++;
            if (!*p) return 0;
            // The name a character at a time up to the first one equal to the
            // pattern's next whole character; no backtracking. A lead byte
            // without its trail byte matches nothing.
            const int length = CharLength(p);
            if (IsCharLeadByte(p, 1) && length == 1) return -1;
            while (*n && (CharLength(n) != length || memcmp(n, p, length) != 0)) n += CharLength(n);
            if (!*n) return -1;
            n += length;
            p += length;
        } else if (*p == '?') {
            if (!*n) return -1;
            n++;
            p++;
        } else {
            if (*n != *p) return -1;
            n++;
            p++;
        }
        if ((*n == 0) != (*p == 0)) return -1;
    }
    return 0;
}

int SearchArchiveCandidates(const char *fullPath, const char *extension,
                            int (*tryArchive)(const char *candidate, void *context), void *context,
                            int *prefixLength, int *innerStart)
{
    char prefix[ArchiveCandidateSize];
    char candidate[ArchiveCandidateSize];
    const int extensionLength = (int)strlen(extension);
    const char *p = fullPath;
    int n = 0;
    const bool network = IsSeparator(p[0]) && IsSeparator(p[1]);
    if (network) {
        prefix[n++] = p[0];
        prefix[n++] = p[1];
        p += 2;
    }
    for (int index = 0;; index++) {
        const char *start = p;
        while (*p && !IsSeparator(*p)) p += CharLength(p);
        const int length = (int)(p - start);
        if (length == 0 || *p == 0) return -1;  // the last component is never an archive
        if (n + length + 1 >= ArchiveCandidateSize) return -1;
        memcpy(prefix + n, start, length);
        n += length;

        // A bare drive would name the drive's current directory, a server or
        // a share would cost a network lookup: none of them is an archive.
        const bool skip = network ? index < 2 : index == 0 && start[length - 1] == ':';
        if (!skip) {
            if (n + 1 + extensionLength >= ArchiveCandidateSize) return -1;
            memcpy(candidate, prefix, n);
            candidate[n] = '.';
            memcpy(candidate + n + 1, extension, extensionLength + 1);
            if (tryArchive(candidate, context) == 0) {
                *prefixLength = n;
                *innerStart = (int)(p + 1 - fullPath);
                return 0;
            }
        }
        prefix[n++] = '\\';
        p++;
    }
}
