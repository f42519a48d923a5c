// Opening and closing archive objects: from a file kept open through a
// file-access thread of its own, or read whole into memory. The archive file is
// read through the plain-file operations and descrambled by file offset.
#pragma once
#include "file/archive_dir.h"

// Reads length bytes at the file's current position into dest, waits for them
// and descrambles them as lying at fileOffset (-1: the current position).
// Returns the bytes that arrived, which a short file or a failed read makes
// fewer than asked.
int ReadArchiveData(void *dest, int length, int file, const uint8_t key[ArchiveKeySize], int fileOffset);
// The keyless variant: reads and complements. Nothing calls it.
int ReadInvertedBytes(void *dest, int length, int file);

// 0, or -1 (silently) for a file that is missing, no archive, or an archive
// whose tables do not hold together. The file stays open, through its own
// thread, until CloseArchive.
int OpenArchive(ArchiveObject *archive, const char *path, const char *keyString);
// The same checks, then the whole file is read into memory, asynchronously
// when async is 1 (CheckArchiveLoaded then tells when it has arrived).
int OpenArchiveInMemory(ArchiveObject *archive, const char *path, const char *keyString, int async);
// 1 when the object is usable, 0 while its image is still being read.
int CheckArchiveLoaded(ArchiveObject *archive);
// Waits while the image is being read.
void WaitArchiveLoaded(ArchiveObject *archive);
int CloseArchive(ArchiveObject *archive);
void ClearArchiveObject(ArchiveObject *archive);
void DisposeArchiveObject(ArchiveObject *archive);
