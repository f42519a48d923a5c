// Installing the file-operation table: the archive-aware set by default.
#include "core/core_state.h"
#include "file/file_access.h"
#include "file/plain_file.h"
#include "file/virtual_file.h"

// Each slot, in the table's fixed order, is the plain-file operation of the same role.
static const FileAccessTable PlainFileAccessSet = {
    OpenPlainFile,
    ClosePlainFile,
    TellPlainFile,
    SeekPlainFile,
    ReadPlainFile,
    IsPlainFileEof,
    IsPlainFileIdle,
    SetPlainCurrentDir,
    GetPlainCurrentDir,
    FindFirstPlainFile,
    FindNextPlainFile,
    FindClosePlainFile,
};

static const FileAccessTable *const DefaultFileAccessSet = &VirtualFileAccessSet;

int InstallFileAccessTable(const FileAccessTable *table)
{
    // Only a UsePlainFileAccess value of exactly 1 picks the plain set; any other value, such as
    // 2, gives the default.
    if (!table) table = Core.UsePlainFileAccess == 1 ? &PlainFileAccessSet : DefaultFileAccessSet;
    // A copy by value, so later changes to the caller's table never reach the installed one.
    InstalledFileAccess = *table;
    return 0;
}
