// A file-operation table over byte vectors in memory, for the player's tests
// and its fuzz target: it counts and records reads, and can be made to fail
// every read from a chosen moment on.
#pragma once
#include "file/file_access.h"
#include "movie_fixture.h"
#include <atomic>
#include <vector>

struct MemoryFile {
    MovieBytes Bytes;
    size_t Position = 0;
    std::atomic<int> Reads{0};
    std::atomic<bool> FailReads{false};  // every read gives 0 bytes, Eof stays clear
    std::vector<unsigned> FirstReads;    // the sizes of the first reads
};

// A handle of the table for a new file holding the bytes.
int AddMemoryFile(const MovieBytes &bytes);
MemoryFile *GetMemoryFile(int handle);
void RemoveMemoryFile(int handle);
extern const FileAccessTable MemoryFileTable;
