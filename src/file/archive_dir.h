// An open archive and the walk of its directory tree. The directory block has
// passed CheckArchiveDirectory before any of these operations sees it, so the
// walk follows its offsets without checking them again. Every operation that
// moves the current directory puts it back to where it was (the root between
// operations), except ChangeArchiveDir itself.
#pragma once
#include "file/mva_format.h"

struct ArchiveObject {
    ArchiveHeader Header;                 // descrambled
    int File;                             // the archive's plain file, 0 for none
    uint8_t *Image;                       // the whole file, for an archive held in memory
    uint8_t *Block;                       // the directory block, descrambled
    uint8_t *FileTable;
    uint8_t *DirTable;                    // the root's record
    uint8_t *NameTable;                   // the block's start
    const ArchiveDirRecord *CurrentDir;
    uint8_t Key[ArchiveKeySize];
    int InMemory;                         // 1 when the whole archive is held in memory
    int LentImage;                        // 1 when the image belongs to a caller
    int ImageSize;
    int Loading;                          // 1 while the image is still being read
    int LoadingFile;                      // the plain file the image is read through, or 0
};

// Accepts the 24 raw header bytes: the key is made from the key string, or
// when the magic does not read "MV" under it, the fallback key is taken. 0 with
// the header and the key that read it, or -1 (no magic, or a version above 3).
int AcceptArchiveHeader(const uint8_t raw[24], const char *keyString, ArchiveHeader *header,
                        uint8_t key[ArchiveKeySize]);
// With the header and the descrambled block in the object: checks the block
// against a file of fileSize bytes, points the tables into it and makes the
// root the current directory. 0, or -1 for a block that cannot be walked safely.
int AcceptArchiveBlock(ArchiveObject *archive, uint64_t fileSize);
// Points the tables into the block and makes the root the current directory.
void SetArchiveTables(ArchiveObject *archive);

inline uint32_t ArchiveVersion(const ArchiveObject *archive) { return archive->Header.Version; }

inline const ArchiveFileEntry *ArchiveDirEntry(const ArchiveObject *archive, const ArchiveDirRecord *dir, uint32_t i)
{
    return (const ArchiveFileEntry *)(archive->FileTable + dir->FirstEntryOffset +
                                      i * ArchiveEntrySize(archive->Header.Version));
}

inline const ArchiveNameRecord *ArchiveEntryName(const ArchiveObject *archive, const ArchiveFileEntry *entry)
{
    return (const ArchiveNameRecord *)(archive->NameTable + entry->NameOffset);
}

// The first subdirectory of the current directory with this key becomes the
// current directory: 0, or -1 when there is none.
int FindArchiveDirEntry(ArchiveObject *archive, const ArchiveSearchKey *key);
// "." stays, "\\" goes to the root, ".." to the parent (not from the root);
// otherwise walks the path's components, a leading or doubled backslash going
// to the root. On failure the current directory is put back when restore is 1.
// *key (when given) gets the key of the last component handled.
int ChangeArchiveDir(ArchiveObject *archive, const char *path, int restore, ArchiveSearchKey *key);
// The entry of the file at the path inside the archive, or null (also when the
// path names a directory).
const ArchiveFileEntry *FindArchiveFileEntry(ArchiveObject *archive, const char *path);
