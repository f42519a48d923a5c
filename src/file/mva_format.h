// The MVA archive format as the reader sees it: the header, the three tables of
// the directory block, the search keys of names, the 12-byte archive key and
// the scrambling that every stored byte carries. Numbers are little-endian, as
// on every machine Morva runs on; the records are packed, since the tables put
// them at any byte offset.
#pragma once
#include <stdint.h>

const uint16_t ArchiveMagic = 'M' | ('V' << 8);  // "MV"
const int ArchiveMaxVersion = 3;
const int ArchiveKeySize = 12;
const uint32_t ArchiveDirAttribute = 0x10;          // FILE_ATTRIBUTE_DIRECTORY
const uint32_t ArchiveStoredAsIs = 0xFFFFFFFF;      // stored size of an uncompressed member
const uint32_t ArchiveNoParent = 0xFFFFFFFF;        // parent of the root
const int ArchiveSearchKeyRoom = 1024;

#pragma pack(push, 1)
struct ArchiveHeader {
    uint16_t Magic;
    uint16_t Version;            // 0 to 3
    uint32_t DirSize;            // size of the directory block
    uint32_t DataStart;          // member data offsets count from here
    uint32_t DirOffset;          // file offset of the directory block
    uint32_t FileTableOffset;    // within the block
    uint32_t DirTableOffset;     // within the block
};

struct ArchiveFileTime {
    uint32_t Low, High;
};

// 40 bytes in versions 0 and 1; versions 2 and 3 add the stored size.
struct ArchiveFileEntry {
    uint32_t NameOffset;         // of its ArchiveNameRecord, from the block's start
    uint32_t Attributes;         // 0x10 marks a directory
    ArchiveFileTime CreationTime;
    ArchiveFileTime AccessTime;  // not read
    ArchiveFileTime LastWriteTime;
    uint32_t DataOffset;         // file: from the data start; directory: its record in the directory table
    uint32_t Size;               // contents after decoding
    uint32_t StoredSize;         // versions 2 and 3: ArchiveStoredAsIs or the LZ stream's length
};

struct ArchiveDirRecord {
    uint32_t Unused;
    uint32_t ParentOffset;       // in the directory table; ArchiveNoParent for the root
    uint32_t EntryCount;
    uint32_t FirstEntryOffset;   // in the file table; the entries follow one another
};

// Followed by KeyWords × 4 bytes of search key and the stored name with its NUL.
struct ArchiveNameRecord {
    uint16_t KeyWords;
    uint16_t Checksum;
};
#pragma pack(pop)

static_assert(sizeof(ArchiveHeader) == 24, "header");
static_assert(sizeof(ArchiveFileEntry) == 44, "file entry of versions 2 and 3");
static_assert(sizeof(ArchiveDirRecord) == 16, "directory record");

inline uint32_t ArchiveEntrySize(int version) { return version >= 2 ? 44 : 40; }

// 1 when the member is an LZ stream: only versions 2 and 3 compress.
inline int IsArchiveEntryCompressed(int version, const ArchiveFileEntry *entry)
{
    return version >= 2 && entry->StoredSize != ArchiveStoredAsIs;
}

// What a member occupies in the file.
inline uint32_t ArchiveStoredBytes(int version, const ArchiveFileEntry *entry)
{
    return IsArchiveEntryCompressed(version, entry) ? entry->StoredSize : entry->Size;
}

inline const char *ArchiveStoredName(const ArchiveNameRecord *name)
{
    return (const char *)(name + 1) + name->KeyWords * 4;
}

// The key of one path component, as the name records hold it.
struct ArchiveSearchKey {
    uint8_t Key[ArchiveSearchKeyRoom];
    uint16_t Checksum;
    uint16_t Words;
};

// The key of the text up to its NUL or first backslash (a backslash that is
// the trail byte of a two-byte character does not end it): letters upper-cased
// except inside two-byte characters, NUL-padded to whole words with at least one
// NUL. *length gets the bytes taken. -1 when the component is too long for the key.
int MakeArchiveSearchKey(ArchiveSearchKey *key, const char *text, int *length);
// 1 when the name record holds exactly this key (words, checksum, then the bytes).
int ArchiveNameMatches(const ArchiveNameRecord *name, const ArchiveSearchKey *key);

// The archive key from the key string (at most 16 bytes are read; null or
// empty takes the fixed fill), and the fixed fallback key tried once when the
// header does not match.
void MakeArchiveKey(const char *keyString, uint8_t key[ArchiveKeySize]);
void MakeFallbackArchiveKey(uint8_t key[ArchiveKeySize]);

// XORs byte i of the buffer with key[(fileOffset + i) mod 12]: scrambling and
// descrambling are the same operation.
void ApplyArchiveKey(void *buffer, uint32_t length, uint32_t fileOffset, const uint8_t key[ArchiveKeySize]);
// The keyless variant: complements every byte.
void InvertBytes(void *buffer, uint32_t length);

// Descrambles 24 raw header bytes with the key into *header: 0 when the magic
// reads "MV", else -1.
int DescrambleArchiveHeader(const uint8_t raw[24], const uint8_t key[ArchiveKeySize], ArchiveHeader *header);

// The checks that stand between an archive's tables and the reader: the tables
// and the root lie in the block, and for every directory reachable from the
// root its record, its entries, their name records and their subdirectories lie
// in the block, its parent is a checked directory or none, and every file's
// stored bytes lie in a file of fileSize bytes. 0 when the block can be walked
// safely, -1 when not.
int CheckArchiveDirectory(const ArchiveHeader *header, const uint8_t *block, uint64_t fileSize);
