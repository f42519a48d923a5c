// Named files in memory, read through a file-operation table of the tests'
// own: the sound tests make sounds from file names (whole, streamed from the
// open file) in both builds without touching the disk, and can cut reads short.
#pragma once
#include "file/file_access.h"
#include <stdint.h>
#include <string.h>
#include <map>
#include <string>
#include <vector>

struct MemoryFileSet {
    struct OpenFile {
        const std::vector<uint8_t> *Data;
        size_t Position;
    };
    std::map<std::string, std::vector<uint8_t>> Files;
    std::map<int, OpenFile> Opened;
    int NextFile = 1;
    size_t ReadLimit = (size_t)-1;  // no byte past this offset arrives: reads come short
    struct {
        const void *To;
        size_t Bytes;
    } LargestRead = {nullptr, 0};
};
inline MemoryFileSet MemoryFiles;

inline int MemoryFileOpen(const char *path, int, int, int)
{
    auto f = MemoryFiles.Files.find(path);
    if (f == MemoryFiles.Files.end()) return 0;
    MemoryFiles.Opened[MemoryFiles.NextFile] = {&f->second, 0};
    return MemoryFiles.NextFile++;
}
inline int MemoryFileClose(int file) { return MemoryFiles.Opened.erase(file) ? 0 : -1; }
inline int MemoryFileTell(int file)
{
    auto f = MemoryFiles.Opened.find(file);
    return f == MemoryFiles.Opened.end() ? -1 : (int)f->second.Position;
}
inline int MemoryFileSeek(int file, int offset, int origin)
{
    auto o = MemoryFiles.Opened.find(file);
    if (o == MemoryFiles.Opened.end()) return -1;
    MemoryFileSet::OpenFile &f = o->second;
    long long base = origin == 0 ? 0 : origin == 1 ? (long long)f.Position : (long long)f.Data->size();
    if (base + offset < 0) return -1;
    f.Position = (size_t)(base + offset);
    return 0;
}
inline int MemoryFileRead(void *buffer, unsigned size, unsigned count, int file)
{
    auto o = MemoryFiles.Opened.find(file);
    if (o == MemoryFiles.Opened.end() || size == 0) return -1;
    MemoryFileSet::OpenFile &f = o->second;
    size_t end = f.Data->size() < MemoryFiles.ReadLimit ? f.Data->size() : MemoryFiles.ReadLimit;
    size_t n = f.Position < end ? (end - f.Position) / size : 0;
    if (n > count) n = count;
    if (n) memcpy(buffer, f.Data->data() + f.Position, n * size);
    if (n * size > MemoryFiles.LargestRead.Bytes) MemoryFiles.LargestRead = {buffer, n * size};
    f.Position += n * size;
    return (int)n;
}
inline int MemoryFileEof(int file)
{
    auto o = MemoryFiles.Opened.find(file);
    return o != MemoryFiles.Opened.end() && o->second.Position >= o->second.Data->size() ? -1 : 0;
}

// The table installed for a scope, over an empty set of files.
struct MemoryFilesScope {
    FileAccessTable Saved = InstalledFileAccess;
    MemoryFilesScope()
    {
        MemoryFiles = MemoryFileSet{};
        InstalledFileAccess = {MemoryFileOpen, MemoryFileClose, MemoryFileTell, MemoryFileSeek, MemoryFileRead,
                               MemoryFileEof, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    }
    ~MemoryFilesScope()
    {
        InstalledFileAccess = Saved;
        MemoryFiles = MemoryFileSet{};
    }
};
