// Temporary files, which the movie player fills with a copy of an archive
// member that DirectShow must read from disk.
#include "file/plain_file.h"
#include "file/full_path.h"
#include <string.h>

HANDLE CreateTempFile(char *name)
{
    char dir[256];
    // A result of 256 or more is the size Windows needs: the name did not fit.
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return nullptr;
    if (dir[n - 1] != '\\') {
        if (n + 1 >= sizeof dir) return nullptr;
        dir[n] = '\\';
        dir[n + 1] = 0;
    }

    char made[MAX_PATH];
    if (!GetTempFileNameA(dir, "tmp", 0, made)) return nullptr;  // Windows creates the file
    char full[260];
    if (BuildFullPath(made, full, sizeof full, nullptr) != 0) {
        DeleteFileA(made);
        return nullptr;
    }
    DeleteFileA(full);
    HANDLE h = CreateFileA(full, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    if (name) memcpy(name, full, strlen(full) + 1);
    return h;
}
