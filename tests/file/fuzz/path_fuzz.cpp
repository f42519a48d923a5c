// Fuzz target of the path code over code-page-932 bytes: the wildcard match
// against a small plain model of its rules, the directory and name split
// against the rule it states, and both full-path builders and the archive
// candidate search held to their bounds and to what each promises of its
// output. Every output lies in a block of exactly its size.
//
// The first byte chooses the form of the rest: bit 0, the bytes as they are
// or each one taken from a small alphabet of the bytes that matter (so that
// mutations meet wildcards, separators, lead and trail bytes often); bit 1,
// the name made from the pattern (so that matches are common). The rest is
// split at NUL bytes into pattern, name, path, base and extension; two more
// bytes give an output size and the candidate the archive search accepts.
#include "file/archive_path.h"
#include "file/full_path.h"
#include "fuzz_support.h"
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char *what) { FuzzFail("path_fuzz", what); }

bool Lead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool Separator(char c) { return c == '\\' || c == '/'; }

// The length of the character at i: two bytes from a lead byte that has a
// byte after it.
size_t CharAt(const std::string &s, size_t i) { return Lead((uint8_t)s[i]) && i + 1 < s.size() ? 2 : 1; }

// The matching rules, step by step over the two strings: a two-byte pattern
// character needs the same two bytes (a lone lead byte matches nothing);
// '*' (a run of them) ends the match at once or takes the name up to the first
// whole character equal to the pattern's next one; '?' takes any one byte; any
// other byte must be equal; and the match fails as soon as exactly one of the
// two has ended.
int ModelMatch(const std::string &name, const std::string &pattern)
{
    size_t n = 0, p = 0;
    while (n < name.size() || p < pattern.size()) {
        const uint8_t c = p < pattern.size() ? (uint8_t)pattern[p] : 0;
        if (Lead(c)) {
            if (p + 1 >= pattern.size() || name.compare(n, 2, pattern, p, 2) != 0 || n + 1 >= name.size()) return -1;
            n += 2;
            p += 2;
        } else if (c == '*') {
            while (p < pattern.size() && pattern[p] == '*') p++;
            if (p == pattern.size()) return 0;
            if (Lead((uint8_t)pattern[p]) && p + 1 == pattern.size()) return -1;
            const size_t want = CharAt(pattern, p);
            while (n < name.size() && !(CharAt(name, n) == want && name.compare(n, want, pattern, p, want) == 0))
                n += CharAt(name, n);
            if (n == name.size()) return -1;
            n += want;
            p += want;
        } else if (c == '?') {
            if (n == name.size()) return -1;
            n++;
            p++;
        } else {
            if (n == name.size() || (uint8_t)name[n] != c) return -1;
            n++;
            p++;
        }
        if ((n == name.size()) != (p == pattern.size())) return -1;
    }
    return 0;
}

// A name the pattern is meant to match: each '*' becomes the next piece of
// filler, each '?' one byte of it.
std::string Instantiate(const std::string &pattern, const std::string &filler)
{
    std::string out;
    size_t f = 0;
    for (char c : pattern) {
        if (c == '*') {
            size_t take = filler.empty() ? 0 : (uint8_t)filler[f % filler.size()] % 4;
            for (size_t i = 0; i < take && !filler.empty(); i++) out += filler[(f + 1 + i) % filler.size()];
            f += take + 1;
        } else if (c == '?') {
            out += filler.empty() ? 'Q' : filler[f++ % filler.size()];
        } else {
            out += c;
        }
    }
    return out;
}

void CheckMatch(const std::string &name, const std::string &pattern)
{
    if (MatchWildcard(name.c_str(), pattern.c_str()) != ModelMatch(name, pattern)) Fail("match differs from the model");
    if (MatchWildcard(name.c_str(), "*") != 0) Fail("\"*\" does not match");
}

void CheckSplit(const std::string &path)
{
    std::vector<char> name(ArchivePathSize, 'x'), dir(ArchivePathSize, 'x');
    int got = SplitDirAndName(path.c_str(), name.data(), dir.data());
    if (path.size() >= (size_t)ArchivePathSize) {
        if (got != -1) Fail("split of a long path not refused");
        return;
    }
    if (got != 0) Fail("split refused");
    // The split is the last separator or colon found a character at a time.
    size_t split = std::string::npos;
    for (size_t i = 0; i < path.size(); i += CharAt(path, i))
        if (Separator(path[i]) || path[i] == ':') split = i;
    std::string wantDir = split == std::string::npos ? "" : path.substr(0, split);
    std::string wantName = split == std::string::npos ? path : path.substr(split + 1);
    if (wantDir != dir.data() || wantName != name.data()) Fail("split differs from the rule");
}

// Upper-case letters only, wherever a character starts.
bool Upper(const char *s)
{
    std::string t = s;
    for (size_t i = 0; i < t.size(); i += CharAt(t, i))
        if (t[i] >= 'a' && t[i] <= 'z') return false;
    return true;
}

// A builder into an output of exactly size bytes must give what it gives with
// room to spare when that fits, and fail otherwise, writing nothing past it.
template <class Build>
void CheckBounded(Build build, int size)
{
    std::vector<char> roomy(2048);
    int full = build(roomy.data(), (int)roomy.size());
    std::vector<char> exact(size > 0 ? size : 1);
    int got = build(size > 0 ? exact.data() : nullptr, size);
    if (full != 0) {
        if (got == 0) Fail("a path built into less room than one that failed");
        return;
    }
    bool fits = strlen(roomy.data()) < (size_t)(size > 0 ? size : 0);
    if ((got == 0) != fits) Fail("a full path refused though it fits, or accepted though it does not");
    if (got == 0 && strcmp(exact.data(), roomy.data()) != 0) Fail("a full path differs by the room given");
}

struct Search {
    std::string Path;
    std::vector<std::string> Tried;
    size_t Accept;
};

int TryCandidate(const char *candidate, void *context)
{
    Search *s = (Search *)context;
    if (strlen(candidate) >= (size_t)ArchiveCandidateSize) Fail("candidate too long");
    s->Tried.push_back(candidate);
    return s->Tried.size() == s->Accept ? 0 : -1;
}

// Slashes as backslashes wherever a character starts.
std::string Backslashed(std::string s)
{
    for (size_t i = 0; i < s.size(); i += CharAt(s, i))
        if (s[i] == '/') s[i] = '\\';
    return s;
}

// Every candidate is a leading part of the path (its separators written as
// backslashes) that ends before a separator at a character boundary, with "."
// and the extension; each one longer than the last. On success the prefix and
// inner start name the last one.
void CheckSearch(const std::string &full, const std::string &extension, size_t accept)
{
    Search s = {full, {}, accept};
    int prefix = -1, inner = -1;
    int got = SearchArchiveCandidates(full.c_str(), extension.c_str(), TryCandidate, &s, &prefix, &inner);
    std::vector<size_t> ends;  // where a character boundary meets a separator
    for (size_t i = 0; i < full.size(); i += CharAt(full, i))
        if (Separator(full[i])) ends.push_back(i);
    const std::string plain = Backslashed(full);
    size_t last = 0;
    for (const std::string &c : s.Tried) {
        if (c.size() < extension.size() + 1) Fail("candidate too short");
        size_t n = c.size() - extension.size() - 1;
        if (c.compare(n, std::string::npos, "." + extension) != 0) Fail("candidate without its extension");
        if (plain.compare(0, n, Backslashed(c.substr(0, n))) != 0 || n <= last) Fail("candidate not a leading part");
        bool atEnd = false;
        for (size_t e : ends) atEnd |= e == n;
        if (!atEnd) Fail("candidate not ending before a separator");
        last = n;
    }
    if (got == 0) {
        if (s.Tried.empty() || s.Tried.size() != accept) Fail("search success not at the accepted candidate");
        if ((size_t)prefix + extension.size() + 1 != s.Tried.back().size() || inner != prefix + 1)
            Fail("prefix or inner start off the accepted candidate");
    } else if (got != -1) {
        Fail("search result neither 0 nor -1");
    }
}

const uint8_t Alphabet[] = {'A', 'b', 'Z', '.', '*', '?', '\\', '/', ':', ' ', '0',
                            0x81, 0x88, 0x92, 0x95, 0x9A, 0x9F, 0xE0, 0xFC, 0x5C, 0x61, 0x7F, 0xA0, 0xFD};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) return 0;
    const uint8_t form = data[0], outSize = data[1], accept = data[2];
    std::vector<std::string> parts(1);
    for (size_t i = 3; i < size; i++) {
        if (data[i] == 0) {
            if (parts.size() < 5) parts.emplace_back();
            continue;
        }
        uint8_t b = form & 1 ? Alphabet[data[i] % sizeof Alphabet] : data[i];
        if (b) parts.back() += (char)b;
    }
    parts.resize(5);
    const std::string &pattern = parts[0], &path = parts[2], &base = parts[3];
    std::string name = form & 2 ? Instantiate(pattern, parts[1]) : parts[1];
    std::string extension = parts[4].empty() ? "MVA" : parts[4].substr(0, 8);

    CheckMatch(name, pattern);
    CheckMatch(pattern, pattern);
    CheckSplit(path);

    // Outputs from 0 to 300 bytes, the 260 of the system's buffers among them.
    const int sizes[] = {outSize, outSize + 45, ArchivePathSize};
    for (int s : sizes) {
        CheckBounded([&](char *out, int n) { return BuildUpperFullPathFrom(base.c_str(), path.c_str(), out, n); }, s);
        CheckBounded([&](char *out, int n) { return BuildFullPath(path.c_str(), out, n, base.c_str()); }, s);
    }
    std::vector<char> full(ArchivePathSize);
    if (BuildUpperFullPathFrom(base.c_str(), path.c_str(), full.data(), ArchivePathSize) == 0) {
        if (!Upper(full.data())) Fail("full path not upper case");
        CheckSearch(full.data(), extension, accept % 8);
    }
    // The search over the raw path too: it trusts no more than a terminator.
    if (path.size() < 1024) CheckSearch(path, extension, accept % 8);
    return 0;
}
