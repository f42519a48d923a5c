// The archive reader's state: the cache of open archives (each read once and
// kept open while referenced), the table of open archive-aware files, and the
// lookup that decides whether a path lies inside an archive.
#pragma once
#include "file/archive_dir.h"
#include "file/archive_path.h"

const int ArchiveCacheSlots = 512;
const int ArchiveOpenFileSlots = 512;

struct VirtualFileRecord;

struct ArchiveCacheEntry {
    int RefCount;
    ArchiveObject Archive;
    char Path[ArchiveCandidateSize];   // upper-cased, absolute, with the extension
};

struct ArchiveState {
    ArchiveCacheEntry *Cache[ArchiveCacheSlots];
    VirtualFileRecord *OpenFiles[ArchiveOpenFileSlots];
    char ArchiveExtension[64];         // "MVA" while the length is 0; nothing sets it
    unsigned ArchiveExtensionLength;
    int ArchiveKeyStringFlag;          // 1: use the key string; nothing sets it
    char ArchiveKeyString[16];
    int ArchiveCount;
    int OpenFileCount;
    int LastArchiveIndex;
    char LastArchivePath[ArchiveCandidateSize];
    int LastPrefixLength;              // 0 while no archive has been found
};

extern ArchiveState Archives;

// The full, upper-cased path against the current directory (ArchivePathSize
// bytes of output): 0, or -1 when it does not fit.
int BuildUpperFullPath(const char *path, char *out);

// 0 when a leading part of the path names an archive: *slot is its cache slot,
// holding one more reference; archivePath (ArchiveCandidateSize bytes) and
// innerPath (ArchivePathSize bytes) get its name and the path inside it.
int FindArchiveForPath(const char *path, int *slot, char *archivePath, char *innerPath);

int AcquireArchive(const char *archivePath, int hint, int inMemory, int async);
int FindCachedArchive(const char *archivePath);
int ReleaseArchive(int slot);
void ReleaseUnusedArchives();
