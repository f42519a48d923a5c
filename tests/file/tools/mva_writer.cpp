// The test writer of MVA archives: header, member data and a directory block
// of name table, file table and directory table, scrambled by file offset.
// Its search keys are its own code, not the reader's.
#include "mva_writer.h"
#include "file/mva_format.h"
#include "lz_encode.h"
#include <memory>
#include <string.h>

namespace {

// Bytes in these ranges start a two-byte character whose second byte is taken as it stands, so a
// backslash or lowercase letter there is neither a separator nor raised.
bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

struct Node {
    std::string Name;
    bool Directory = false;
    const MvaEntry *Entry = nullptr;  // null for a directory made by a path
    std::vector<std::unique_ptr<Node>> Children;
    Node *Parent = nullptr;
    uint32_t Record = 0;              // directory: its record's offset in the directory table
};

// "A\B\c.txt" gives A, B and c.txt; an empty path gives one empty part, and a lead byte at the
// very end counts as a plain byte.
std::vector<std::string> SplitPath(const std::string &path)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); i++) {
        uint8_t c = (uint8_t)path[i];
        if (IsLead(c) && i + 1 < path.size()) {
            parts.back() += path.substr(i, 2);
            i++;
        } else if (c == '\\') {
            parts.emplace_back();
        } else {
            parts.back() += path[i];
        }
    }
    return parts;
}

// Finds or makes the child; a file and a directory of the same name are separate nodes.
Node *Child(Node *dir, const std::string &name, bool directory)
{
    for (auto &c : dir->Children)
        if (c->Name == name && c->Directory == directory) return c.get();
    dir->Children.emplace_back(new Node);
    Node *n = dir->Children.back().get();
    n->Name = name;
    n->Directory = directory;
    n->Parent = dir;
    return n;
}

// Name record: word count, checksum, key words, the name as given.
std::vector<uint8_t> NameRecord(const std::string &name)
{
    // The key is the name with ASCII lowercase letters raised and two-byte characters copied; the
    // checksum sums the key bytes and keeps 16 bits.
    std::vector<uint8_t> key;
    unsigned sum = 0;
    for (size_t i = 0; i < name.size(); i++) {
        uint8_t c = (uint8_t)name[i];
        if (IsLead(c) && i + 1 < name.size()) {
            key.push_back(c);
            key.push_back((uint8_t)name[++i]);
        } else {
            key.push_back(c >= 'a' && c <= 'z' ? (uint8_t)(c - 32) : c);
        }
    }
    for (uint8_t b : key) sum += b;
    // One word more than fits, so at least one zero pads the key: "ab.c" gives "AB.C" plus four
    // zeros and word count 2.
    size_t words = key.size() / 4 + 1;
    key.resize(words * 4, 0);
    std::vector<uint8_t> r = {(uint8_t)words, (uint8_t)(words >> 8), (uint8_t)sum, (uint8_t)(sum >> 8)};
    r.insert(r.end(), key.begin(), key.end());
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    return r;
}

void Put64(std::vector<uint8_t> &b, uint32_t at, uint64_t v)
{
    Put32(b, at, (uint32_t)v);
    Put32(b, at + 4, (uint32_t)(v >> 32));
}

}  // namespace

std::vector<uint8_t> BytesOf(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

uint32_t Get32(const std::vector<uint8_t> &b, uint32_t at)
{
    // The top byte is cast first so that shifting it by 24 stays unsigned.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

void Put32(std::vector<uint8_t> &b, uint32_t at, uint32_t v)
{
    for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)(v >> (8 * k));
}

MvaImage BuildMva(const std::vector<MvaEntry> &entries, const MvaOptions &options)
{
    Node root;
    root.Directory = true;
    for (const MvaEntry &e : entries) {
        std::vector<std::string> parts = SplitPath(e.Path);
        Node *dir = &root;
        for (size_t i = 0; i + 1 < parts.size(); i++) dir = Child(dir, parts[i], true);
        // A path listed twice reuses its node and the later entry replaces the earlier;
        // directories made by a path keep Entry null.
        Child(dir, parts.back(), e.Directory)->Entry = &e;
    }

    // Directories breadth first, the root first; each one's entries together.
    std::vector<Node *> dirs = {&root};
    for (size_t i = 0; i < dirs.size(); i++)
        for (auto &c : dirs[i]->Children)
            if (c->Directory) dirs.push_back(c.get());
    std::vector<Node *> order;
    std::vector<uint32_t> firstEntry;
    for (size_t i = 0; i < dirs.size(); i++) {
        // A record offset is the breadth-first index times the record size, so the root's record
        // is at 0; firstEntry is the index of its first child in order.
        dirs[i]->Record = (uint32_t)(i * sizeof(ArchiveDirRecord));
        firstEntry.push_back((uint32_t)order.size());
        for (auto &c : dirs[i]->Children) order.push_back(c.get());
    }

    MvaImage image;
    MvaLayout &L = image.Layout;
    const int version = options.Version;
    // From version 2 the entry also holds the stored size at +40.
    const uint32_t entrySize = version >= 2 ? 44 : 40;

    std::vector<uint8_t> names;
    std::vector<uint32_t> nameAt;
    for (Node *n : order) {
        nameAt.push_back((uint32_t)names.size());
        std::vector<uint8_t> r = NameRecord(n->Name);
        names.insert(names.end(), r.begin(), r.end());
    }

    // Member data, each file's bytes as stored.
    std::vector<uint8_t> data;
    std::vector<uint32_t> dataAt(order.size()), stored(order.size(), ArchiveStoredAsIs);
    for (size_t i = 0; i < order.size(); i++) {
        if (order[i]->Directory) continue;
        const std::vector<uint8_t> &plain = order[i]->Entry->Data;
        dataAt[i] = (uint32_t)data.size();
        // Stored keeps ArchiveStoredAsIs unless a version 2 entry asks for compression;
        // directories keep data offset 0.
        if (version >= 2 && order[i]->Entry->Compress) {
            std::vector<uint8_t> lz = EncodeArchiveLz(plain, options.Effort);
            stored[i] = (uint32_t)lz.size();
            data.insert(data.end(), lz.begin(), lz.end());
        } else {
            data.insert(data.end(), plain.begin(), plain.end());
        }
    }

    // The block holds names at 0, then the file table, then the directory table; data and block
    // follow the 24-byte header in either order.
    L.FileTableOffset = (uint32_t)names.size();
    L.DirTableOffset = L.FileTableOffset + (uint32_t)order.size() * entrySize;
    L.BlockSize = L.DirTableOffset + (uint32_t)dirs.size() * sizeof(ArchiveDirRecord);
    if (options.DirBlockFirst) {
        L.BlockOffset = 24;
        L.DataStart = 24 + L.BlockSize;
    } else {
        L.DataStart = 24;
        L.BlockOffset = 24 + (uint32_t)data.size();
    }

    std::vector<uint8_t> block(L.BlockSize, 0);
    memcpy(block.data(), names.data(), names.size());
    for (size_t i = 0; i < order.size(); i++) {
        const Node *n = order[i];
        uint32_t at = L.FileTableOffset + (uint32_t)i * entrySize;
        Put32(block, at, nameAt[i]);
        // Entry: name offset, attribute, creation time, last write time twice, then a directory's
        // record offset or a file's offset from DataStart, then the plain size.
        Put32(block, at + 4, n->Directory ? ArchiveDirAttribute : 0x20);
        // Directories made by a path take MvaEntry's default times.
        uint64_t created = n->Entry ? n->Entry->CreationTime : MvaEntry().CreationTime;
        uint64_t written = n->Entry ? n->Entry->LastWriteTime : MvaEntry().LastWriteTime;
        Put64(block, at + 8, created);
        Put64(block, at + 16, written);
        Put64(block, at + 24, written);
        Put32(block, at + 32, n->Directory ? n->Record : dataAt[i]);
        Put32(block, at + 36, n->Directory ? 0 : (uint32_t)n->Entry->Data.size());
        if (version >= 2) Put32(block, at + 40, n->Directory ? 0 : stored[i]);
    }
    for (size_t i = 0; i < dirs.size(); i++) {
        uint32_t at = L.DirTableOffset + dirs[i]->Record;
        // Record: parent's record offset, or ArchiveNoParent for the root, child count, and its
        // first entry's offset from the file table start; bytes 0 to 3 stay zero.
        Put32(block, at + 4, dirs[i]->Parent ? dirs[i]->Parent->Record : ArchiveNoParent);
        Put32(block, at + 8, (uint32_t)dirs[i]->Children.size());
        Put32(block, at + 12, firstEntry[i] * entrySize);
    }

    std::vector<uint8_t> &out = image.Bytes;
    // "MV", the version byte, a zero byte, then the five 32-bit layout fields.
    out.assign(24, 0);
    out[0] = 'M';
    out[1] = 'V';
    out[2] = (uint8_t)version;
    Put32(out, 4, L.BlockSize);
    Put32(out, 8, L.DataStart);
    Put32(out, 12, L.BlockOffset);
    Put32(out, 16, L.FileTableOffset);
    Put32(out, 20, L.DirTableOffset);
    if (options.DirBlockFirst) {
        out.insert(out.end(), block.begin(), block.end());
        out.insert(out.end(), data.begin(), data.end());
    } else {
        out.insert(out.end(), data.begin(), data.end());
        out.insert(out.end(), block.begin(), block.end());
    }

    // Offsets from the start of the file, for changing fields in place.
    for (size_t i = 0; i < order.size(); i++) {
        L.EntryOffsets.push_back(L.BlockOffset + L.FileTableOffset + (uint32_t)i * entrySize);
        L.NameOffsets.push_back(L.BlockOffset + nameAt[i]);
    }
    for (Node *d : dirs) L.DirRecordOffsets.push_back(L.BlockOffset + L.DirTableOffset + d->Record);
    // The key is only made here; ScrambleMva applies it.
    if (options.FallbackKey) MakeFallbackArchiveKey(L.Key);
    else MakeArchiveKey(options.KeyString, L.Key);
    return image;
}

void ScrambleMva(MvaImage &image)
{
    // Every byte, header included, is XORed with the key byte at its file offset modulo 12, so
    // scrambling twice gives back the plain image.
    for (size_t i = 0; i < image.Bytes.size(); i++) image.Bytes[i] ^= image.Layout.Key[i % 12];
}

std::vector<uint8_t> WriteMva(const std::vector<MvaEntry> &entries, const MvaOptions &options)
{
    MvaImage image = BuildMva(entries, options);
    ScrambleMva(image);
    return image.Bytes;
}
