// Installing the file-operation table. The archive-aware set becomes the
// default once the archive reader exists; until then the default is the plain set.
#include "file/file_access.h"
#include "file/plain_file.h"
#include "window/system_state.h"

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

static const FileAccessTable *const DefaultFileAccessSet = &PlainFileAccessSet;

int InstallFileAccessTable(const FileAccessTable *table)
{
    if (!table) table = Sys.UsePlainFileAccess == 1 ? &PlainFileAccessSet : DefaultFileAccessSet;
    InstalledFileAccess = *table;
    return 0;
}
