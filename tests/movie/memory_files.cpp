/*
 * Keeps in-memory files in a map keyed by handle and answers four entries of a FileAccessTable
 * from them. Handles come from a counter starting at 1 and are never reused, so after
 * RemoveMemoryFile a handle finds nothing and each function gives its failure value.
 */
#include "memory_files.h"
#include <map>
#include <memory>
#include <mutex>
#include <string.h>

namespace {

std::mutex Lock;
std::map<int, std::unique_ptr<MemoryFile>> Files;
int NextHandle = 1;

int Read(void *buffer, unsigned size, unsigned count, int handle)
{
    MemoryFile *f = GetMemoryFile(handle);
    if (!f || size == 0) return 0;
    // Only the first 16 read sizes are kept, while Reads counts every read, failed ones too.
    if (f->FirstReads.size() < 16) f->FirstReads.push_back(size * count);
    f->Reads++;
    if (f->FailReads) return 0;
    size_t left = f->Bytes.size() - f->Position, n = (size_t)count;
    // Only whole items are copied: with 10 bytes left, size 4 and count 3, two items (8 bytes) are
    // read and 2 is returned.
    if (n > left / size) n = left / size;
    if (n) memcpy(buffer, f->Bytes.data() + f->Position, n * size);
    f->Position += n * size;
    return (int)n;
}

int Seek(int handle, int offset, int origin)
{
    MemoryFile *f = GetMemoryFile(handle);
    if (!f) return -1;
    // Origin 0 is the start, 1 the current position, and anything else the end.
    long long base = origin == 0 ? 0 : origin == 1 ? (long long)f->Position : (long long)f->Bytes.size();
    long long to = base + offset;
    // A target before the start or past the end gives -1 and leaves the position unchanged.
    if (to < 0 || to > (long long)f->Bytes.size()) return -1;
    f->Position = (size_t)to;
    return 0;
}

int Tell(int handle)
{
    MemoryFile *f = GetMemoryFile(handle);
    return f ? (int)f->Position : -1;
}

int Eof(int handle)
{
    MemoryFile *f = GetMemoryFile(handle);
    // An unknown handle counts as ended, while a file whose reads fail never does.
    return !f || (!f->FailReads && f->Position >= f->Bytes.size());
}

}  // namespace

int AddMemoryFile(const MovieBytes &bytes)
{
    std::lock_guard<std::mutex> g(Lock);
    auto f = std::make_unique<MemoryFile>();
    f->Bytes = bytes;
    Files[NextHandle] = std::move(f);
    return NextHandle++;
}

MemoryFile *GetMemoryFile(int handle)
{
    // The mutex guards only the map; the pointer stays valid until RemoveMemoryFile erases its
    // entry.
    std::lock_guard<std::mutex> g(Lock);
    auto it = Files.find(handle);
    return it == Files.end() ? nullptr : it->second.get();
}

void RemoveMemoryFile(int handle)
{
    std::lock_guard<std::mutex> g(Lock);
    Files.erase(handle);
}

const FileAccessTable MemoryFileTable = {nullptr, nullptr, Tell, Seek, Read, Eof,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
