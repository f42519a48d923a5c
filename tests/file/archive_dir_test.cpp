// Walking an archive's directories and finding its files.
#include "file/archive_dir.h"
#include "mva_bytes.h"
#include "mva_writer.h"
#include <gtest/gtest.h>
#include <string>

namespace {

class ArchiveDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<MvaEntry> tree(6);
        tree[0].Path = "A.BMP";
        tree[1].Path = "IMG\\B.BMP";
        tree[2].Path = "IMG\\SUB\\C.TXT";
        tree[3].Path = "\x95\x5C\\\x95\x5C.bmp";  // 表\表.bmp
        tree[4].Path = "IMG\\SUB\\D";              // a file and ...
        tree[5].Path = "IMG\\D";                   // ... a directory of one name
        tree[5].Directory = true;
        tree[0].Data = BytesOf("a");
        ASSERT_EQ(OpenArchiveBytes(WriteMva(tree), bytes), 0);
        archive = &bytes.Archive;
        root = archive->CurrentDir;
    }

    std::string Name(const ArchiveFileEntry *e)
    {
        return e ? ArchiveStoredName(ArchiveEntryName(archive, e)) : "(none)";
    }

    ArchiveBytes bytes;
    ArchiveObject *archive = nullptr;
    const ArchiveDirRecord *root = nullptr;
};

}  // namespace

TEST_F(ArchiveDirTest, FindsFilesByPath)
{
    struct Case {
        const char *path, *found;
    } cases[] = {
        {"A.BMP", "A.BMP"},
        {"a.bmp", "A.BMP"},
        {"img\\b.bmp", "B.BMP"},
        {"IMG\\SUB\\C.TXT", "C.TXT"},
        {"\\IMG\\B.BMP", "B.BMP"},                 // a leading backslash is the root
        {"IMG\\\\IMG\\B.BMP", "B.BMP"},            // so is a doubled one
        {"\x95\x5C\\\x95\x5C.BMP", "\x95\x5C.bmp"},
        {"IMG\\SUB\\D", "D"},                      // the file, not the directory IMG\D
        {"IMG", "(none)"},                         // a directory is no file
        {"IMG\\D", "(none)"},
        {"A.BMP\\X", "(none)"},                    // a file is no directory
        {"NOPE\\B.BMP", "(none)"},
        {"IMG\\SUB", "(none)"},
        {"IMG\\", "(none)"},
        {"B.BMP", "(none)"},
        {"", "(none)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Name(FindArchiveFileEntry(archive, c.path)), c.found) << c.path;
        EXPECT_EQ(archive->CurrentDir, root) << "the current directory is put back after " << c.path;
    }
}

TEST_F(ArchiveDirTest, ChangesDirectory)
{
    EXPECT_EQ(ChangeArchiveDir(archive, "..", 1, nullptr), -1);   // no parent at the root
    EXPECT_EQ(archive->CurrentDir, root);
    EXPECT_EQ(ChangeArchiveDir(archive, ".", 1, nullptr), 0);
    EXPECT_EQ(archive->CurrentDir, root);

    ASSERT_EQ(ChangeArchiveDir(archive, "img", 1, nullptr), 0);
    const ArchiveDirRecord *img = archive->CurrentDir;
    EXPECT_NE(img, root);
    EXPECT_EQ(Name(FindArchiveFileEntry(archive, "B.BMP")), "B.BMP");  // relative to IMG now
    EXPECT_EQ(ChangeArchiveDir(archive, "..", 1, nullptr), 0);
    EXPECT_EQ(archive->CurrentDir, root);

    ASSERT_EQ(ChangeArchiveDir(archive, "IMG\\SUB\\", 1, nullptr), 0);   // a last backslash ends the walk
    const ArchiveDirRecord *sub = archive->CurrentDir;
    EXPECT_EQ(Name(FindArchiveFileEntry(archive, "C.TXT")), "C.TXT");
    EXPECT_EQ(ChangeArchiveDir(archive, "\\", 1, nullptr), 0);
    EXPECT_EQ(archive->CurrentDir, root);

    // On failure the current directory goes back only when asked; the key of
    // the component that failed is handed out either way.
    ArchiveSearchKey key;
    EXPECT_EQ(ChangeArchiveDir(archive, "IMG\\SUB\\NOPE", 1, &key), -1);
    EXPECT_EQ(archive->CurrentDir, root);
    EXPECT_EQ(std::string((const char *)key.Key), "NOPE");
    EXPECT_EQ(ChangeArchiveDir(archive, "IMG\\SUB\\NOPE", 0, &key), -1);
    EXPECT_EQ(archive->CurrentDir, sub);
    EXPECT_EQ(ChangeArchiveDir(archive, "\\IMG", 1, nullptr), 0);       // from the root again
    EXPECT_EQ(archive->CurrentDir, img);
    EXPECT_EQ(ChangeArchiveDir(archive, "SUB\\C.TXT", 1, nullptr), -1); // a file is no directory
    EXPECT_EQ(archive->CurrentDir, img);
    EXPECT_EQ(ChangeArchiveDir(archive, "D", 1, nullptr), 0);
    EXPECT_EQ(ChangeArchiveDir(archive, "\\\x95\x5C", 1, nullptr), 0);
    EXPECT_EQ(Name(FindArchiveFileEntry(archive, "\x95\x5C.BMP")), "\x95\x5C.bmp");
}
