// The loading front end: the order of the loaders and what each is handed,
// mirroring, DIB data and who owns it, alpha companions and their names, and
// failures that leave the caller's record and the tracked memory as they were.
// Files come from a stand-in file table that keeps them in memory and notes
// every name opened.
#include "file/file_access.h"
#include "image/dib.h"
#include "loader_fixture.h"
#include <map>
#include <string>
#include <vector>

namespace {

struct FakeFiles {
    std::map<std::string, Bytes> Files;
    std::vector<std::string> Opened;
    struct Handle {
        const Bytes *Data;
        long long Position;
        int EndOfFile;
    };
    std::vector<Handle> Handles;  // handle = index + 1
    int BusyPolls = 0;            // idle checks that answer "busy" first
};
FakeFiles *Fake;

FakeFiles::Handle *HandleOf(int file) { return file >= 1 && file <= (int)Fake->Handles.size() ? &Fake->Handles[file - 1] : nullptr; }

int FakeOpen(const char *path, int, int, int)
{
    Fake->Opened.push_back(path);
    auto it = Fake->Files.find(path);
    if (it == Fake->Files.end()) return 0;
    Fake->Handles.push_back({&it->second, 0, 0});
    return (int)Fake->Handles.size();
}
int FakeClose(int file)
{
    HandleOf(file)->Data = nullptr;
    return 0;
}
int FakeTell(int file) { return (int)HandleOf(file)->Position; }
int FakeSeek(int file, int offset, int origin)
{
    FakeFiles::Handle *h = HandleOf(file);
    long long base = origin == 0 ? 0 : origin == 1 ? h->Position : (long long)h->Data->size();
    if (base + offset < 0) return -1;
    h->Position = base + offset;
    h->EndOfFile = 0;
    return 0;
}
int FakeRead(void *buffer, unsigned size, unsigned count, int file)
{
    FakeFiles::Handle *h = HandleOf(file);
    long long left = (long long)h->Data->size() - h->Position;
    if (left < 0) left = 0;
    unsigned whole = size ? (unsigned)(left / size < count ? left / size : count) : 0;
    memcpy(buffer, h->Data->data() + h->Position, (size_t)whole * size);
    h->Position += (long long)whole * size;
    if (whole < count) h->EndOfFile = 1;
    return (int)whole;
}
int FakeEof(int file) { return HandleOf(file)->EndOfFile ? -1 : 0; }
int FakeIdle(int) { return Fake->BusyPolls > 0 ? (Fake->BusyPolls--, 0) : 1; }
int FakeSetDir(const char *) { return 0; }
int FakeGetDir(char *buffer)
{
    buffer[0] = 0;
    return 0;
}
int FakeFindFirst(const char *, FileFindInfo *) { return -1; }
int FakeFindNext(int, FileFindInfo *) { return -1; }
int FakeFindClose(int) { return 0; }

struct ImageSource : LoaderTest {
    FileAccessTable Saved = InstalledFileAccess;
    FakeFiles Files;

    void SetUp() override
    {
        LoaderTest::SetUp();
        Fake = &Files;
        InstalledFileAccess = {FakeOpen, FakeClose, FakeTell,     FakeSeek,      FakeRead,     FakeEof,
                               FakeIdle, FakeSetDir, FakeGetDir, FakeFindFirst, FakeFindNext, FakeFindClose};
    }
    void TearDown() override
    {
        for (const FakeFiles::Handle &h : Files.Handles) EXPECT_EQ(nullptr, h.Data) << "a file was left open";
        InstalledFileAccess = Saved;
        Fake = nullptr;
        LoaderTest::TearDown();
    }
};

Bytes Bgra(int width, int height, uint8_t seed)
{
    Bytes p((size_t)width * height * 4);
    for (size_t i = 0; i < p.size(); i++) p[i] = (uint8_t)(seed + i * 3);
    return WriteBgra(0x08080808, width, height, p);
}

// The user loaders note what they were handed and move the stream before
// answering, so that a loader after them starting anywhere but 0 shows.
struct Call {
    int Slot;
    int Position;
    bool RecordCleared;
};
std::vector<Call> Calls;
int Accepting = -1;

int NoteCall(int slot, DataStream *s, GraphImage *image)
{
    GraphImage zero;
    memset(&zero, 0, sizeof zero);
    Calls.push_back({slot, s->Functions.Tell(s->Handle), memcmp(image, &zero, sizeof zero) == 0});
    s->Functions.Seek(s->Handle, 7, 0);
    memset(image, 0x5C, sizeof *image);  // a failing loader may leave anything behind
    if (slot != Accepting) return -1;
    image->Pixels = MV_ALLOC(4);
    image->Width = image->Height = 1, image->Pitch = 4;
    MakeXRGB8888PixelFormat(&image->Format);
    return 0;
}
int User0(DataStream *s, GraphImage *g) { return NoteCall(0, s, g); }
int User1(DataStream *s, GraphImage *g) { return NoteCall(1, s, g); }
int User2(DataStream *s, GraphImage *g) { return NoteCall(2, s, g); }

TEST_F(ImageSource, UserLoadersFirstEachFromTheStartWithAClearedRecord)
{
    Images.UserImageLoaders[0] = User0;
    Images.UserImageLoaders[1] = User1;
    Images.UserImageLoaders[2] = User2;
    Images.UserImageLoaderCount = 3;
    Bytes file = Bgra(2, 2, 9);

    // None accepts: the built-in BGRA loader gets the data from offset 0.
    Calls.clear();
    Accepting = -1;
    Loaded img;
    memset(&img.g, 0xA5, sizeof img.g);
    MemoryStream *m = OpenMemoryStream(file.data(), (int)file.size());
    DataStream s = {*GetMemoryStreamTable(), m};
    ASSERT_EQ(0, RunImageLoaders(&s, &img.g));
    CloseMemoryStream(m);
    ASSERT_EQ(3u, Calls.size());
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(i, Calls[i].Slot);
        EXPECT_EQ(0, Calls[i].Position);
        EXPECT_TRUE(Calls[i].RecordCleared);
    }
    EXPECT_EQ(8, img.g.Pitch);
    EXPECT_EQ(0, memcmp(img.g.Pixels, file.data() + 16, 16));

    // The second accepts: the third is not asked.
    Calls.clear();
    Accepting = 1;
    Loaded user;
    ASSERT_EQ(0, LoadAny(file, &user.g));
    EXPECT_EQ(2u, Calls.size());
    EXPECT_EQ(4, user.g.Pitch);

    // With the count at 0 (as the library leaves it) only the built-in loaders run.
    Calls.clear();
    Images.UserImageLoaderCount = 0;
    Loaded builtIn;
    ASSERT_EQ(0, LoadAny(file, &builtIn.g));
    EXPECT_TRUE(Calls.empty());
}

// A file that is a 24-bit TGA of one pixel and, from its first two bytes, a
// BMP: the TGA's ID field holds the BMP's info header, and its width (1) puts
// the BMP's pixel data at 65536.
Bytes BmpAndTga(int bmpBitCount)
{
    Bytes f(65536 + 4, 0);
    const uint8_t tga[18] = {'B', 'M', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20};
    memcpy(f.data(), tga, 18);
    const int32_t width = 1, height = 1;
    const uint16_t planes = 1, bits = (uint16_t)bmpBitCount;
    memcpy(&f[18], &width, 4);
    memcpy(&f[22], &height, 4);
    memcpy(&f[26], &planes, 2);
    memcpy(&f[28], &bits, 2);
    const uint8_t tgaPixel[3] = {0x11, 0x22, 0x33}, bmpPixel[3] = {0x44, 0x55, 0x66};
    memcpy(&f[18 + 'B'], tgaPixel, 3);
    memcpy(&f[65536], bmpPixel, 3);
    return f;
}

TEST_F(ImageSource, AFileOfTwoFormatsGoesToTheFirstLoaderThatDecodesIt)
{
    Loaded bmp;
    ASSERT_EQ(0, LoadAny(BmpAndTga(24), &bmp.g));
    EXPECT_EQ(4, bmp.g.Pitch);  // a BMP row
    EXPECT_EQ(0x665544u, bmp.Rgb(0, 0));

    // A bit count of 0 passes the BMP's header but not its decoding: the later
    // loaders still get the data from offset 0, and the TGA loader takes it.
    Loaded tga;
    ASSERT_EQ(0, LoadAny(BmpAndTga(0), &tga.g));
    EXPECT_EQ(3, tga.g.Pitch);
    EXPECT_EQ(0x332211u, tga.Rgb(0, 0));
}

TEST_F(ImageSource, MirrorsOnlyAtFlagOneForEveryPixelSize)
{
    std::vector<uint32_t> idx = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    BmpRecipe b8;
    b8.Width = 5, b8.Height = -2, b8.BitCount = 8;
    for (int i = 0; i < 256; i++) b8.Palette.push_back((uint32_t)i * 0x010101);
    b8.Data = PackBmpRows(idx, 5, -2, 8);
    BmpRecipe b24 = b8;
    b24.BitCount = 24, b24.Palette.clear();
    std::vector<uint32_t> colours;
    for (int i = 0; i < 10; i++) colours.push_back(0x102030u * (i + 1));
    b24.Data = PackBmpRows(colours, 5, -2, 24);
    TgaRecipe t16;
    t16.Width = 5, t16.Height = 2, t16.PixelDepth = 16;
    for (int i = 0; i < 10; i++) t16.Data.insert(t16.Data.end(), {(uint8_t)(i * 3), (uint8_t)i});
    struct Case {
        const char *name;
        Bytes file;
        int bytes;
    } cases[] = {
        {"1 byte", WriteBmp(b8), 1}, {"2 bytes", WriteTga(t16), 2}, {"3 bytes", WriteBmp(b24), 3}, {"4 bytes", Bgra(5, 2, 1), 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded plain, two, mirrored;
        ASSERT_EQ(0, LoadAny(c.file, &plain.g, 0));
        ASSERT_EQ(0, LoadAny(c.file, &two.g, 2));
        ASSERT_EQ(0, LoadAny(c.file, &mirrored.g, 1));
        ASSERT_EQ(c.bytes, plain.g.Format.PixelByte);
        for (int y = 0; y < 2; y++) {
            EXPECT_EQ(0, memcmp(plain.Row(y), two.Row(y), 5 * c.bytes));
            for (int x = 0; x < 5; x++) {
                EXPECT_EQ(0, memcmp(plain.Row(y) + x * c.bytes, mirrored.Row(y) + (4 - x) * c.bytes, c.bytes)) << x;
            }
        }
    }
}

TEST_F(ImageSource, DIBDataBelongsToTheCaller)
{
    // An 8-bit image whose rows are already DIB rows: its own block becomes the bits.
    BmpRecipe b8;
    b8.Width = 8, b8.Height = -2, b8.BitCount = 8;
    for (int i = 0; i < 256; i++) b8.Palette.push_back((uint32_t)i << 8);
    std::vector<uint32_t> idx(16);
    for (int i = 0; i < 16; i++) idx[i] = (uint32_t)i * 9;
    b8.Data = PackBmpRows(idx, 8, -2, 8);
    // A 24-bit TGA of width 3 (pitch 9): new rows of 12; raw BGRA: converted to 24 bits.
    TgaRecipe t24;
    t24.Width = 3, t24.Height = 2, t24.PixelDepth = 24, t24.Descriptor = 0x20;
    for (int i = 0; i < 18; i++) t24.Data.push_back((uint8_t)(i + 1));
    Bytes bgra = Bgra(3, 2, 40);
    struct Case {
        const char *name;
        Bytes file;
        int bitCount, rowBytes;
    } cases[] = {{"8 bits", WriteBmp(b8), 8, 8}, {"24-bit TGA", WriteTga(t24), 24, 12}, {"BGRA", bgra, 24, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded img;
        DIBInfo *header = nullptr;
        void *bits = nullptr;
        ASSERT_EQ(0, ReadImageSource(nullptr, c.file.data(), (int)c.file.size(), 1, 1, 0, &img.g, &header, &bits));
        EXPECT_EQ(nullptr, img.g.Pixels);  // the record is not written
        EXPECT_EQ(Blocks + 2, TrackedBlockCount());
        EXPECT_EQ(40u, header->Header.Size);
        EXPECT_EQ(c.bitCount, header->Header.BitCount);
        EXPECT_EQ(-2, header->Header.Height);
        const uint8_t *row1 = (const uint8_t *)bits + c.rowBytes;
        if (c.bitCount == 8) {
            EXPECT_EQ(0x63u, row1[3]);  // index 11 × 9
            EXPECT_EQ(99, header->Colors[99].Green);
        } else if (c.file == bgra) {
            EXPECT_EQ(0, memcmp(row1, &bgra[16 + 12], 3));  // the second row's first pixel, alpha dropped
        } else {
            EXPECT_EQ(0, memcmp(row1, &t24.Data[9], 9));
        }
        MV_FREE(bits);
        MV_FREE(header);
    }
}

TEST_F(ImageSource, FailuresLeaveTheRecordAndTheTrackedMemoryAlone)
{
    Files.Files["empty.bgra"] = Bgra(0, 0, 0);
    Bytes junk(300, 0x42);
    struct Case {
        const char *name;
        const char *file;
        const Bytes *memory;
        int mirror;
    } cases[] = {
        {"data no loader takes", nullptr, &junk, 0},
        {"an empty block", nullptr, nullptr, 0},
        {"a missing file", "missing.png", nullptr, 0},
        {"no name for a file", nullptr, nullptr, 0},
        {"an empty image mirrored", "empty.bgra", nullptr, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GraphImage record;
        memset(&record, 0xCD, sizeof record);
        GraphImage before = record;
        DIBInfo *header = (DIBInfo *)&before;
        void *bits = &before;
        bool fromMemory = c.memory || (!c.file && strcmp(c.name, "an empty block") == 0);
        const void *block = c.memory ? c.memory->data() : nullptr;
        int size = c.memory ? (int)c.memory->size() : 0;
        EXPECT_EQ(-1, ReadGraphImage(c.file, block, size, fromMemory, &record, c.mirror));
        EXPECT_EQ(0, memcmp(&record, &before, sizeof record));
        EXPECT_EQ(-1, ReadImageSource(c.file, block, size, fromMemory, 1, c.mirror, nullptr, &header, &bits));
        EXPECT_EQ((void *)&before, (void *)header);
        EXPECT_EQ((void *)&before, bits);
        EXPECT_EQ(Blocks, TrackedBlockCount());
    }
    // Unmirrored, the empty image loads.
    Loaded empty;
    EXPECT_EQ(0, ReadGraphImage("empty.bgra", nullptr, 0, 0, &empty.g, 0));
}

TEST_F(ImageSource, AlphaCompanionNames)
{
    struct Case {
        const char *name, *companion;
    } cases[] = {
        {"pic.png", "pic_a.png"},           {"title.bmp", "title_a.bmp"}, {"a.b.c", "a.b_a.c"},
        {"pic", "pic_a"},                   {"data.old/pic", "data_a.old/pic"},
        {"DIR\\SUB\\IMG.TGA", "DIR\\SUB\\IMG_a.TGA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Files.Files.clear();
        Files.Opened.clear();
        Files.Files[c.name] = Bgra(2, 1, 1);
        Loaded img, alpha;
        EXPECT_EQ(1, ReadGraphImageWithAlpha(c.name, nullptr, 0, 0, nullptr, 0, 0, &img.g, &alpha.g, 0));
        ASSERT_EQ(2u, Files.Opened.size());
        EXPECT_EQ(c.companion, Files.Opened[1]);
        EXPECT_EQ(nullptr, alpha.g.Pixels);

        FreeGraphImage(&img.g);
        Files.Files[c.companion] = Bgra(2, 1, 7);
        EXPECT_EQ(0, ReadGraphImageWithAlpha(c.name, nullptr, 0, 0, nullptr, 0, 0, &img.g, &alpha.g, 0));
        EXPECT_EQ(7, ((const uint8_t *)alpha.g.Pixels)[0]);
    }

    // 257 bytes of name make a companion name of 259 bytes and its end; one more does not fit.
    for (size_t length : {257u, 258u}) {
        SCOPED_TRACE(length);
        std::string name = std::string(length - 4, 'n') + ".bmp";
        Files.Files.clear();
        Files.Opened.clear();
        Files.Files[name] = Bgra(1, 1, 1);
        Loaded img, alpha;
        EXPECT_EQ(1, ReadGraphImageWithAlpha(name.c_str(), nullptr, 0, 0, nullptr, 0, 0, &img.g, &alpha.g, 0));
        EXPECT_EQ(length == 257 ? 2u : 1u, Files.Opened.size());
    }
}

TEST_F(ImageSource, AlphaFromMemoryAndWhenNoneIsLookedFor)
{
    Bytes image = Bgra(3, 1, 1), alphaFile = Bgra(3, 1, 100), junk(64, 0x42);
    struct Case {
        const char *name;
        const Bytes *alphaMemory;
        int alphaFromMemory;
        bool alphaRecord;
        int result;
    } cases[] = {
        {"alpha block", &alphaFile, 1, true, 0},
        {"flag 1 without a block", nullptr, 1, true, 1},
        {"flag 2", &alphaFile, 2, true, 1},
        {"no alpha record", &alphaFile, 1, false, 1},
        {"an alpha block no loader takes", &junk, 1, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Files.Opened.clear();
        Loaded img, alpha;
        memset(&alpha.g, 0, sizeof alpha.g);
        const void *block = c.alphaMemory ? c.alphaMemory->data() : nullptr;
        int size = c.alphaMemory ? (int)c.alphaMemory->size() : 0;
        EXPECT_EQ(c.result, ReadGraphImageWithAlpha(nullptr, image.data(), (int)image.size(), 1, block, size,
                                                    c.alphaFromMemory, &img.g, c.alphaRecord ? &alpha.g : nullptr, 1));
        EXPECT_TRUE(Files.Opened.empty());
        ASSERT_NE(nullptr, img.g.Pixels);
        EXPECT_EQ(25, ((const uint8_t *)img.g.Pixels)[0]);  // mirrored: the last pixel first
        if (c.result == 0) {
            EXPECT_EQ(124, ((const uint8_t *)alpha.g.Pixels)[0]);  // mirrored too
        } else {
            EXPECT_EQ(nullptr, alpha.g.Pixels);
        }
    }

    // An image from memory with its companion as a file has no name to build one from.
    Loaded img, alpha;
    EXPECT_EQ(1, ReadGraphImageWithAlpha(nullptr, image.data(), (int)image.size(), 1, nullptr, 0, 0, &img.g, &alpha.g, 0));
    EXPECT_TRUE(Files.Opened.empty());
    // The image failing fails the whole.
    Loaded none, noAlpha;
    EXPECT_EQ(-1, ReadGraphImageWithAlpha("missing", nullptr, 0, 0, alphaFile.data(), (int)alphaFile.size(), 1,
                                          &none.g, &noAlpha.g, 0));
    EXPECT_EQ(nullptr, noAlpha.g.Pixels);
}

TEST_F(ImageSource, SkipStreamBlanksStopsOnTheNextOtherByte)
{
    Files.Files["text"] = {' ', '\r', '\n', ' ', 'x', ' '};
    Files.Files["blank"] = {' ', '\n', '\r'};
    int file = OpenDataFile("text", 0, 0, 0);
    int end = 5;
    Files.BusyPolls = 3;  // a read still pending is waited for
    EXPECT_EQ(0, SkipStreamBlanks(file, &end));
    EXPECT_EQ(0, end);
    EXPECT_EQ(4, TellDataFile(file));
    EXPECT_EQ(0, SkipStreamBlanks(file, nullptr));
    EXPECT_EQ(4, TellDataFile(file));
    CloseDataFile(file);

    file = OpenDataFile("blank", 0, 0, 0);
    EXPECT_EQ(1, SkipStreamBlanks(file, &end));  // the idle check's answer
    EXPECT_EQ(1, end);
    CloseDataFile(file);
}

}  // namespace
