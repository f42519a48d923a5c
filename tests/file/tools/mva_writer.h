// The MVA archive writer of the tests and benchmarks. Morva only reads
// archives; this writer makes them from a list of paths, and tells where every
// field landed so that tests can damage one field at a time.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

// One file or directory. Paths use backslashes ("IMG\\A.BMP"); the directories
// on a path are made when not listed. Entries of a directory keep the order in
// which they are first named.
struct MvaEntry {
    std::string Path;
    std::vector<uint8_t> Data;
    bool Compress = false;   // versions 2 and 3 only
    bool Directory = false;
    uint64_t CreationTime = 0x01D5C0E8A1B2C300ull;   // FILETIME
    uint64_t LastWriteTime = 0x01D5C1B2C3D4E500ull;
};

struct MvaOptions {
    int Version = 3;
    const char *KeyString = nullptr;   // as for MakeArchiveKey
    bool FallbackKey = false;          // scramble with the fallback key instead
    bool DirBlockFirst = false;        // the directory block before the member data
    int Effort = 32;                   // of the LZ encoder
};

// Where the writer put things, as file offsets of the unscrambled image.
struct MvaLayout {
    uint32_t BlockOffset = 0, BlockSize = 0;
    uint32_t FileTableOffset = 0, DirTableOffset = 0;   // within the block
    uint32_t DataStart = 0;
    std::vector<uint32_t> EntryOffsets;      // every file entry, in table order
    std::vector<uint32_t> DirRecordOffsets;  // every directory record, the root first
    std::vector<uint32_t> NameOffsets;       // every name record, in entry order
    uint8_t Key[12] = {};
};

struct MvaImage {
    std::vector<uint8_t> Bytes;   // not yet scrambled
    MvaLayout Layout;
};

MvaImage BuildMva(const std::vector<MvaEntry> &entries, const MvaOptions &options = MvaOptions());
// XORs every byte with the layout's key by its file offset (byte by byte).
void ScrambleMva(MvaImage &image);
// BuildMva and ScrambleMva: the bytes of an archive file.
std::vector<uint8_t> WriteMva(const std::vector<MvaEntry> &entries, const MvaOptions &options = MvaOptions());

std::vector<uint8_t> BytesOf(const std::string &text);
uint32_t Get32(const std::vector<uint8_t> &bytes, uint32_t offset);
void Put32(std::vector<uint8_t> &bytes, uint32_t offset, uint32_t value);
