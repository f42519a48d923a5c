// Paths as the archive reader sees them: full, upper-cased paths; the split of
// a path into directory and name; the wildcard match of find patterns; and the
// archive names that the leading parts of a path stand for. Code-page-932
// two-byte characters are stepped over everywhere, so that a trail byte 0x5C
// (as in 表) is never taken for a backslash.
#pragma once

const int ArchivePathSize = 260;       // full paths, names and patterns, with the NUL
const int ArchiveCandidateSize = 256;  // archive names tried during a search, with the NUL

// The full path of path, upper-cased, against the base directory (the current
// directory): drive-relative, rooted, network and relative paths; empty
// components skipped, "." dropped, ".." going up (a last "." or ".." is kept as
// it stands). A null path gives the base. -1 when the result does not fit
// outSize bytes (or the text on the way to it outgrows FullPathWorkSize).
int BuildUpperFullPathFrom(const char *base, const char *path, char *out, int outSize);

// Splits at the last backslash, slash or colon: the name after it (or the whole
// path) and the directory before it (or empty). Both outputs hold
// ArchivePathSize bytes; -1 for a longer path.
int SplitDirAndName(const char *path, char *name, char *dir);

// 0 when the name matches the pattern ('*' and '?'), -1 when not. A '*' takes
// the name, a whole character at a time, up to the first character equal to
// the pattern's next one, without backtracking: A* fails on A, *.BMP fails on
// A.B.BMP, *.* needs a dot. '?' takes one byte.
int MatchWildcard(const char *name, const char *pattern);

// The search of FindArchiveForPath over a full path: tries, outermost first,
// each leading directory with "." and the extension appended (the last
// component never, nor a bare drive, a server or a share), until tryArchive
// answers 0. Then *prefixLength is the length of the archive's path without
// the extension and *innerStart the offset of the path inside the archive,
// and 0 is returned; -1 when no candidate answered or a candidate would not
// fit ArchiveCandidateSize bytes.
int SearchArchiveCandidates(const char *fullPath, const char *extension,
                            int (*tryArchive)(const char *candidate, void *context), void *context,
                            int *prefixLength, int *innerStart);
