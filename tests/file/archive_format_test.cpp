// The archive format: keys, scrambling, search keys, acceptance of archives
// and the refusal of damaged ones.
#include "file/archive_dir.h"
#include "file/lz_decode.h"
#include "file/mva_format.h"
#include "golden_archive.h"
#include "mva_bytes.h"
#include "mva_writer.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

std::vector<uint8_t> Key(const char *keyString)
{
    uint8_t k[12];
    MakeArchiveKey(keyString, k);
    return std::vector<uint8_t>(k, k + 12);
}

// A member's bytes as the reader gets them from the file image.
std::vector<uint8_t> MemberBytes(const std::vector<uint8_t> &file, const ArchiveObject &a, const ArchiveFileEntry *e)
{
    uint32_t at = a.Header.DataStart + e->DataOffset;
    uint32_t n = ArchiveStoredBytes(a.Header.Version, e);
    std::vector<uint8_t> stored(file.begin() + at, file.begin() + at + n);
    ApplyArchiveKey(stored.data(), n, at, a.Key);
    if (!IsArchiveEntryCompressed(a.Header.Version, e)) return stored;
    std::vector<uint8_t> out(e->Size);
    EXPECT_EQ(DecodeArchiveLz(stored.data(), n, out.data(), e->Size), (int64_t)e->Size);
    return out;
}

std::vector<MvaEntry> SampleTree()
{
    std::vector<MvaEntry> t(5);
    t[0].Path = "A.BMP";
    t[0].Data = BytesOf("first file, stored");
    t[1].Path = "IMG\\B.BMP";
    t[1].Data = BytesOf(std::string(300, 'b') + "tail of b");
    t[1].Compress = true;
    t[2].Path = "IMG\\SUB\\c.txt";
    t[2].Data = BytesOf("c is small");
    t[3].Path = "IMG\\SUB\\EMPTY.DAT";
    t[4].Path = "Z.BIN";
    for (int i = 0; i < 5000; i++) t[4].Data.push_back((uint8_t)(i * 7 % 251));
    t[4].Compress = true;
    return t;
}

}  // namespace

TEST(ArchiveKey, IsFrozen)
{
    // Archives made for Morva depend on these bytes: they never change.
    EXPECT_EQ(Key(nullptr), std::vector<uint8_t>(GoldenDefaultKey, GoldenDefaultKey + 12));
    EXPECT_EQ(Key("A"), (std::vector<uint8_t>{0xC8, 0x75, 0x2A, 0xB7, 0xE3, 0x6B, 0x80, 0x65, 0xF8, 0x08, 0x71, 0xF2}));
    EXPECT_EQ(Key("0123456789ABCDEF"),
              (std::vector<uint8_t>{0x43, 0x7B, 0xCC, 0x8E, 0x36, 0x76, 0xF7, 0xD6, 0xD7, 0xF8, 0x71, 0xFE}));
    uint8_t fallback[12];
    MakeFallbackArchiveKey(fallback);
    EXPECT_EQ(std::vector<uint8_t>(fallback, fallback + 12), std::vector<uint8_t>(12, 0x4E));

    // An empty string counts as none; past 12 bytes only the first 12 count,
    // and at most 16 bytes are read.
    EXPECT_EQ(Key(""), Key(nullptr));
    EXPECT_EQ(Key("0123456789ABxyz"), Key("0123456789AB"));
    char unterminated[16];
    memcpy(unterminated, "0123456789ABCDEF", 16);
    EXPECT_EQ(Key(unterminated), Key("0123456789ABCDEF"));
    // A short string repeats: "AB" fills like "ABABABABABAB".
    EXPECT_EQ(Key("AB"), Key("ABABABABABAB"));
    EXPECT_NE(Key("AB"), Key("BA"));
}

TEST(ArchiveKey, ScramblingFollowsTheByteRule)
{
    uint8_t key[12];
    MakeArchiveKey("key", key);
    // Five bytes at file offset 10 use key bytes 10, 11, 0, 1, 2.
    uint8_t five[5] = {};
    ApplyArchiveKey(five, 5, 10, key);
    EXPECT_EQ(std::vector<uint8_t>(five, five + 5), (std::vector<uint8_t>{key[10], key[11], key[0], key[1], key[2]}));

    // The staged routine equals the rule for every length, offset and alignment.
    uint8_t buffer[1100], expect[1100];
    for (uint32_t length : {0u, 1u, 5u, 11u, 12u, 13u, 30u, 47u, 48u, 49u, 95u, 97u, 161u, 205u, 1000u}) {
        for (uint32_t offset : {0u, 5u, 11u, 12u, 13u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
            for (int align = 0; align < 3; align++) {
                for (uint32_t i = 0; i < length; i++) buffer[align + i] = expect[i] = (uint8_t)(i * 31 + 7);
                for (uint32_t i = 0; i < length; i++) expect[i] ^= key[(uint64_t)(offset % 12 + i) % 12];
                ApplyArchiveKey(buffer + align, length, offset, key);
                ASSERT_EQ(memcmp(buffer + align, expect, length), 0) << length << " at " << offset;
            }
        }
    }
    uint8_t bytes[3] = {0x00, 0x5A, 0xFF};
    InvertBytes(bytes, 3);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{0xFF, 0xA5, 0x00}));
}

TEST(ArchiveSearchKey, IsMadePerComponent)
{
    struct Case {
        const char *text;
        std::vector<uint8_t> key;
        int words, length;
    } cases[] = {
        {"bg.bmp", {'B', 'G', '.', 'B', 'M', 'P', 0, 0}, 2, 6},
        {"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0}, 3, 8},
        {"img\\a.bmp", {'I', 'M', 'G', 0}, 1, 3},
        {"", {0, 0, 0, 0}, 1, 0},
        // 表 is 0x95 0x5C: its trail byte does not end the component.
        {"\x95\x5C\\x", {0x95, 0x5C, 0, 0}, 1, 2},
        // A trail byte in a to z keeps its case.
        {"\x83\x61" "b", {0x83, 0x61, 'B', 0}, 1, 3},
        // A lead byte before the end stands alone.
        {"a\x88", {'A', 0x88, 0, 0}, 1, 2},
    };
    for (const Case &c : cases) {
        ArchiveSearchKey key;
        int length = -1;
        ASSERT_EQ(MakeArchiveSearchKey(&key, c.text, &length), 0) << c.text;
        EXPECT_EQ(key.Words, c.words) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        EXPECT_EQ(std::vector<uint8_t>(key.Key, key.Key + key.Words * 4), c.key) << c.text;
        unsigned sum = 0;
        for (int i = 0; i < c.length; i++) sum += c.key[i];
        EXPECT_EQ(key.Checksum, (uint16_t)sum) << c.text;
    }
    // 1,023 bytes and the padding fill the key's 1,024; one more does not fit.
    std::string tooLong(1024, 'a');
    ArchiveSearchKey key;
    EXPECT_EQ(MakeArchiveSearchKey(&key, tooLong.c_str(), nullptr), -1);
    EXPECT_EQ(MakeArchiveSearchKey(&key, tooLong.c_str() + 1, nullptr), 0);
    EXPECT_EQ(key.Words, 256);
}

TEST(GoldenArchive, IsReadAsWrittenByHand)
{
    std::vector<uint8_t> file = GoldenArchiveFile();
    ArchiveBytes ab;
    ASSERT_EQ(OpenArchiveBytes(file, ab), 0);
    ArchiveObject &a = ab.Archive;
    EXPECT_EQ(a.Header.Version, 3);

    const ArchiveFileEntry *text = FindArchiveFileEntry(&a, "a.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(MemberBytes(file, a, text), BytesOf("Hello"));
    const ArchiveFileEntry *bin = FindArchiveFileEntry(&a, "SUB\\B.BIN");
    ASSERT_NE(bin, nullptr);
    EXPECT_STREQ(ArchiveStoredName(ArchiveEntryName(&a, bin)), "b.bin");
    EXPECT_EQ(MemberBytes(file, a, bin), BytesOf("xxxxxxxxyz"));
    EXPECT_EQ(FindArchiveFileEntry(&a, "SUB"), nullptr);

    // The writer lays out the same tree the same way: its directory block is
    // the hand-written one, byte for byte.
    std::vector<MvaEntry> tree(3);
    tree[0].Path = "A.TXT";
    tree[0].Data = BytesOf("Hello");
    tree[1].Path = "SUB";
    tree[1].Directory = true;
    tree[2].Path = "SUB\\b.bin";
    tree[2].Data = BytesOf("xxxxxxxxyz");
    tree[2].Compress = true;
    for (MvaEntry &e : tree) e.CreationTime = e.LastWriteTime = 0;
    MvaImage written = BuildMva(tree);
    EXPECT_EQ(std::vector<uint8_t>(written.Bytes.begin(), written.Bytes.begin() + 24),
              std::vector<uint8_t>(GoldenArchivePlain, GoldenArchivePlain + 24));
    EXPECT_EQ(std::vector<uint8_t>(written.Bytes.begin() + 44, written.Bytes.end()),
              std::vector<uint8_t>(GoldenArchivePlain + 44, GoldenArchivePlain + 256));
    EXPECT_EQ(std::vector<uint8_t>(written.Layout.Key, written.Layout.Key + 12), Key(nullptr));
}

TEST(WriterArchives, EveryVersionAndLayoutIsRead)
{
    std::vector<MvaEntry> tree = SampleTree();
    for (int version = 0; version <= 3; version++) {
        for (bool blockFirst : {false, true}) {
            MvaOptions o;
            o.Version = version;
            o.DirBlockFirst = blockFirst;
            std::vector<uint8_t> file = WriteMva(tree, o);
            ArchiveBytes ab;
            ASSERT_EQ(OpenArchiveBytes(file, ab), 0) << "version " << version;
            for (const MvaEntry &e : tree) {
                const ArchiveFileEntry *entry = FindArchiveFileEntry(&ab.Archive, e.Path.c_str());
                ASSERT_NE(entry, nullptr) << e.Path;
                // Versions 0 and 1 have 40-byte entries and never compress.
                EXPECT_EQ(IsArchiveEntryCompressed(version, entry), version >= 2 && e.Compress) << e.Path;
                EXPECT_EQ(MemberBytes(file, ab.Archive, entry), e.Data) << e.Path << " version " << version;
            }
        }
    }
}

TEST(ArchiveHeader, KeyFallbackAndVersion)
{
    std::vector<MvaEntry> tree = SampleTree();
    ArchiveBytes ab;

    // A header that matches only under the fallback key is read wholly with it.
    MvaOptions fallback;
    fallback.FallbackKey = true;
    ASSERT_EQ(OpenArchiveBytes(WriteMva(tree, fallback), ab), 0);
    EXPECT_EQ(std::vector<uint8_t>(ab.Archive.Key, ab.Archive.Key + 12), std::vector<uint8_t>(12, 0x4E));
    EXPECT_NE(FindArchiveFileEntry(&ab.Archive, "IMG\\B.BMP"), nullptr);

    // A key string of the archive's own: read with it, refused without it.
    MvaOptions keyed;
    keyed.KeyString = "secret";
    std::vector<uint8_t> file = WriteMva(tree, keyed);
    EXPECT_EQ(OpenArchiveBytes(file, ab, "secret"), 0);
    EXPECT_EQ(OpenArchiveBytes(file, ab), -1);

    // Version 4 is refused; a file that is no archive too.
    MvaImage image = BuildMva(tree);
    image.Bytes[2] = 4;
    ScrambleMva(image);
    EXPECT_EQ(OpenArchiveBytes(image.Bytes, ab), -1);
    EXPECT_EQ(OpenArchiveBytes(BytesOf("MV this is not an archive at all"), ab), -1);
    EXPECT_EQ(OpenArchiveBytes(BytesOf("MV"), ab), -1);
}

// Each field of the header and of the tables pushed just past what its bounds
// allow: the archive is refused, and nothing is read out of bounds (ASan).
TEST(CorruptArchive, EachFieldPushedOutIsRefused)
{
    std::vector<MvaEntry> tree = SampleTree();
    for (bool blockFirst : {false, true}) {
        MvaOptions o;
        o.DirBlockFirst = blockFirst;
        const MvaImage clean = BuildMva(tree, o);
        const MvaLayout &L = clean.Layout;
        const uint32_t fileSize = (uint32_t)clean.Bytes.size();
        const uint32_t dirTableSize = L.BlockSize - L.DirTableOffset;
        // The entries in table order: A.BMP, IMG, Z.BIN, B.BMP, SUB, c.txt, EMPTY.DAT.
        const uint32_t rootDir = L.DirRecordOffsets[0], imgDir = L.DirRecordOffsets[1];
        const uint32_t imgEntry = L.EntryOffsets[1], zEntry = L.EntryOffsets[2];
        const uint32_t zData = Get32(clean.Bytes, zEntry + 32), zStored = Get32(clean.Bytes, zEntry + 40);
        const uint32_t rootCount = Get32(clean.Bytes, rootDir + 8), rootFirst = Get32(clean.Bytes, rootDir + 12);
        const uint32_t nameAt = Get32(clean.Bytes, L.EntryOffsets[0]);

        struct Change {
            const char *what;
            uint32_t at, value;
            bool edgeAccepted;  // one less is inside and still makes a sound archive
            bool sixteenBits;
        } changes[] = {
            {"block size", 4, fileSize - L.BlockOffset + 1, true, false},
            {"block offset", 12, fileSize - L.BlockSize + 1, false, false},
            {"file table offset", 16, L.BlockSize + 1, false, false},
            {"directory table offset", 20, L.BlockSize - 15, false, false},
            {"root entry count", rootDir + 8, (L.BlockSize - L.FileTableOffset - rootFirst) / 44 + 1, false, false},
            {"root first entry", rootDir + 12, L.BlockSize - L.FileTableOffset - rootCount * 44 + 1, false, false},
            {"parent outside", imgDir + 4, dirTableSize - 15, true, false},
            {"parent not a directory", imgDir + 4, 1, false, false},
            {"subdirectory record", imgEntry + 32, dirTableSize - 15, false, false},
            {"name record", L.EntryOffsets[0], L.BlockSize - 3, false, false},
            {"name key words", L.NameOffsets[0], (L.BlockSize - nameAt - 4) / 4 + 1, false, true},
            {"member data offset", zEntry + 32, fileSize - L.DataStart - zStored + 1, true, false},
            {"member stored size", zEntry + 40, fileSize - L.DataStart - zData + 1, true, false},
        };
        for (const Change &c : changes) {
            for (uint32_t less : {0u, 1u}) {
                if (less && !c.edgeAccepted) continue;
                MvaImage damaged = clean;
                if (c.sixteenBits) {
                    damaged.Bytes[c.at] = (uint8_t)c.value;
                    damaged.Bytes[c.at + 1] = (uint8_t)(c.value >> 8);
                } else {
                    Put32(damaged.Bytes, c.at, c.value - less);
                }
                ScrambleMva(damaged);
                ArchiveBytes ab;
                EXPECT_EQ(OpenArchiveBytes(damaged.Bytes, ab), less ? 0 : -1)
                    << c.what << (less ? " one less" : "") << (blockFirst ? ", block first" : ", block last");
            }
        }

        MvaImage clean2 = clean;
        ScrambleMva(clean2);
        ArchiveBytes ab;
        EXPECT_EQ(OpenArchiveBytes(clean2.Bytes, ab), 0);
    }
}

TEST(CorruptArchive, CyclesEndAndStayWalkable)
{
    // IMG's entry leads back to the root: each directory is checked once.
    MvaImage image = BuildMva(SampleTree());
    Put32(image.Bytes, image.Layout.EntryOffsets[1] + 32, 0);
    ScrambleMva(image);
    ArchiveBytes ab;
    ASSERT_EQ(OpenArchiveBytes(image.Bytes, ab), 0);
    EXPECT_NE(FindArchiveFileEntry(&ab.Archive, "IMG\\IMG\\IMG\\A.BMP"), nullptr);
    EXPECT_EQ(FindArchiveFileEntry(&ab.Archive, "IMG\\B.BMP"), nullptr);
}
