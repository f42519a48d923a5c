// The full path of a file from a path that may be relative, drive-relative or
// rooted, and a base directory. Code-page-932 two-byte characters are stepped
// over, so a trail byte 0x5C is never taken for a separator.
#pragma once

// The room in which full paths are built: a result that fits its output is
// refused only when the text on the way to it ("..") outgrows this room.
const int FullPathWorkSize = 1024;

// Writes the full path into output (outputSize bytes with the terminator).
// A null base is the current directory (GetDataFileDir); a null path gives the
// base. Returns 0, or -1 for two separators in a row, for a result that does
// not fit, or when the current directory cannot be had.
int BuildFullPath(const char *path, char *output, int outputSize, const char *base);

// The length of the text without one trailing backslash or slash (a trail
// byte is none).
int LengthWithoutTrailingSeparator(const char *text);
