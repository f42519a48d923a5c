// Fuzz target of the archive directory: any bytes as an archive file. What the
// reader accepts is walked whole (every directory, every file found again by
// its path, every member decoded or copied) inside exact-size buffers, so that
// AddressSanitizer sees any read or write out of bounds.
//
// The first byte chooses the form of the rest: odd, the bytes before
// scrambling (they are scrambled here with the default key, so that mutations
// act on the fields themselves); even, an archive file as it lies on disk.
#include "file/archive_dir.h"
#include "file/archive_path.h"
#include "file/lz_decode.h"
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const uint32_t MaxMember = 1u << 20;

struct Walk {
    ArchiveObject *Archive;
    const std::vector<uint8_t> *File;
    int Steps;
};

void Member(Walk &w, const ArchiveFileEntry *e)
{
    const ArchiveObject *a = w.Archive;
    uint32_t n = ArchiveStoredBytes(a->Header.Version, e);
    if (n > MaxMember || e->Size > MaxMember) return;
    uint32_t at = a->Header.DataStart + e->DataOffset;  // checked to lie in the file
    std::vector<uint8_t> stored(w.File->begin() + at, w.File->begin() + at + n);
    ApplyArchiveKey(stored.data(), n, at, a->Key);
    if (IsArchiveEntryCompressed(a->Header.Version, e)) {
        std::vector<uint8_t> out(e->Size);
        DecodeArchiveLz(stored.data(), n, out.empty() ? nullptr : out.data(), e->Size);
    }
}

void WalkDir(Walk &w, const std::string &path, int depth)
{
    ArchiveObject *a = w.Archive;
    const ArchiveDirRecord *dir = a->CurrentDir;
    for (uint32_t i = 0; i < dir->EntryCount && w.Steps < 2000; i++, w.Steps++) {
        const ArchiveFileEntry *e = ArchiveDirEntry(a, dir, i);
        std::string name = ArchiveStoredName(ArchiveEntryName(a, e));
        MatchWildcard(name.c_str(), "*.B?P");
        MatchWildcard(name.c_str(), "\x95\x5C*");
        std::string full = path.empty() ? name : path + "\\" + name;
        if (e->Attributes & ArchiveDirAttribute) {
            if (depth < 6 && ChangeArchiveDir(a, name.c_str(), 1, nullptr) == 0) {
                WalkDir(w, full, depth + 1);
                ChangeArchiveDir(a, "..", 1, nullptr);
                a->CurrentDir = dir;
            }
        } else {
            a->CurrentDir = (const ArchiveDirRecord *)a->DirTable;
            const ArchiveFileEntry *found = FindArchiveFileEntry(a, full.c_str());
            a->CurrentDir = dir;
            if (found) Member(w, found);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 + 24 || size > (1u << 22)) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) {
        uint8_t key[ArchiveKeySize];
        MakeArchiveKey(nullptr, key);
        ApplyArchiveKey(file.data(), (uint32_t)file.size(), 0, key);
    }

    ArchiveObject a = {};
    if (AcceptArchiveHeader(file.data(), nullptr, &a.Header, a.Key) < 0) return 0;
    if ((uint64_t)a.Header.DirOffset + a.Header.DirSize > file.size()) return 0;
    std::vector<uint8_t> block(file.begin() + a.Header.DirOffset, file.begin() + a.Header.DirOffset + a.Header.DirSize);
    ApplyArchiveKey(block.data(), (uint32_t)block.size(), a.Header.DirOffset, a.Key);
    a.Block = block.data();
    if (AcceptArchiveBlock(&a, file.size()) < 0) return 0;

    Walk w = {&a, &file, 0};
    WalkDir(w, "", 0);
    ChangeArchiveDir(&a, "..", 1, nullptr);
    ChangeArchiveDir(&a, "\\A\\\\B\\", 1, nullptr);
    return 0;
}
