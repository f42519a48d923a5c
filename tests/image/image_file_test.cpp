// Images read through the file table under Wine: the same file gives the same
// image from a plain file, from a stored and from a compressed archive member
// and from memory; cut files fail (or, for JPEG, load) alike from all four;
// companions are found inside archives; DIB sections come from archive members;
// a BMP of no rows makes nothing from any of them.
#include "archive_fixture.h"
#include "image/dib_graph.h"
#include "loader_fixture.h"
#include "log_capture.h"

namespace {

struct Sample {
    const char *name;
    Bytes file;
};

// Builds one file each of an 8-bit and a 16-bit BMP, an interlaced PNG, a progressive JPEG, an RLE
// TGA with a footer, a 16-bit masked DDS and a raw BGRA file.
std::vector<Sample> Samples()
{
    std::vector<Sample> s;
    BmpRecipe b8;
    b8.Width = 16, b8.Height = 16, b8.BitCount = 8;
    // Every index from i * 7 % 16 lies in 0..15, so 16 palette entries cover the whole image.
    for (int i = 0; i < 16; i++) b8.Palette.push_back((uint32_t)i * 0x0F0D0B);
    std::vector<uint32_t> idx(256), rgb(256);
    for (int i = 0; i < 256; i++) idx[i] = (uint32_t)(i * 7 % 16), rgb[i] = (uint32_t)i * 0x010203;
    b8.Data = PackBmpRows(idx, 16, 16, 8);
    s.push_back({"SHORT.BMP", WriteBmp(b8)});  // 374 bytes: 16 colours of an 8-bit image
    BmpRecipe b16;
    b16.Width = 16, b16.Height = 16, b16.BitCount = 16;
    b16.Data = PackBmpRows(rgb, 16, 16, 16);
    s.push_back({"GDI.BMP", WriteBmp(b16)});
    PngRecipe png;
    png.Width = 20, png.Height = 9, png.ColorType = 6, png.Interlace = true;
    for (int y = 0; y < 9; y++) {
        Bytes row(80);
        // 80 bytes is 20 pixels of 4 bytes, since colour type 6 carries RGBA.
        for (int i = 0; i < 80; i++) row[i] = (uint8_t)(i * 5 + y * 31);
        png.Rows.push_back(row);
    }
    s.push_back({"PIC.PNG", WritePng(png)});
    JpegRecipe jpeg;
    jpeg.Width = 40, jpeg.Height = 24, jpeg.Progressive = true, jpeg.Pixels = PhotoLikePixels(40, 24, 2);
    s.push_back({"PIC.JPG", WriteJpeg(jpeg)});
    TgaRecipe tga;
    tga.Type = 10, tga.Width = 30, tga.Height = 5, tga.PixelDepth = 32, tga.Footer = true;
    Bytes pixels(30 * 5 * 4);
    // i / 12 changes only every 12 bytes, so each group of three 4-byte pixels is identical and
    // the RLE encoder gets runs.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (uint8_t)(i / 12 * 9);
    tga.Data = EncodeTgaRle(pixels, 4);
    s.push_back({"PIC.TGA", WriteTga(tga)});
    DdsRecipe dds;
    dds.Width = 6, dds.Height = 3, dds.BitCount = 16, dds.Masks[0] = 0xF800, dds.Masks[1] = 0x07E0, dds.Masks[2] = 0x1F;
    // 6 × 3 pixels of 2 bytes gives 36 bytes.
    dds.Data = Bytes(36, 0xA7);
    s.push_back({"PIC.DDS", WriteDds(dds)});
    // 64 bytes is 4 × 4 pixels of 4 bytes.
    s.push_back({"PIC.RAW", WriteBgra(0x08080808, 4, 4, Bytes(64, 0x3C))});
    return s;
}

// Width, height and pitch are asserted first because the pixel comparison reads Pitch × Height
// bytes from both images. The format is compared byte for byte.
void ExpectSame(const GraphImage &a, const GraphImage &b)
{
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    ASSERT_EQ(a.Pitch, b.Pitch);
    EXPECT_EQ(0, memcmp(&a.Format, &b.Format, sizeof a.Format));
    EXPECT_EQ(0, memcmp(a.Pixels, b.Pixels, (size_t)a.Pitch * a.Height));
}

// The four sources of one file: memory, a plain file, and stored and
// compressed members (the same names under PLAIN, STORED and PACKED).
struct ImageFiles : ArchiveTest {
    // Each sample is written three ways: as a plain file under PLAIN, as a stored archive member
    // and as a compressed one. The entry is reused, so Compress is set only after the stored copy
    // has been pushed.
    void Write(const std::vector<Sample> &samples)
    {
        CreateDirectoryA("PLAIN", nullptr);
        std::vector<MvaEntry> stored, packed;
        for (const Sample &s : samples) {
            WriteBytes(std::string("PLAIN\\") + s.name, s.file);
            MvaEntry e;
            e.Path = s.name;
            e.Data = s.file;
            stored.push_back(e);
            e.Compress = true;
            packed.push_back(e);
        }
        WriteBytes("STORED.MVA", WriteMva(stored));
        WriteBytes("PACKED.MVA", WriteMva(packed));
    }
};

// Memory is not listed here because each test loads the memory copy with LoadAny as the reference.
const char *const Places[] = {"PLAIN\\", "STORED\\", "PACKED\\"};

TEST_F(ImageFiles, TheSameImageFromEverySource)
{
    std::vector<Sample> samples = Samples();
    Write(samples);
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.name);
        Loaded fromMemory;
        ASSERT_EQ(0, LoadAny(s.file, &fromMemory.g));
        for (const char *place : Places) {
            SCOPED_TRACE(place);
            Loaded fromFile;
            // The call passes no block, size 0, flag 0 to read from the file table, and mirror 0.
            ASSERT_EQ(0, ReadGraphImage((std::string(place) + s.name).c_str(), nullptr, 0, 0, &fromFile.g, 0));
            ExpectSame(fromMemory.g, fromFile.g);
        }
    }
}

TEST_F(ImageFiles, CutFilesFailAlikeAndACutJpegLoadsAlike)
{
    std::vector<Sample> samples = Samples(), cut;
    for (const Sample &s : samples) {
        if (!strcmp(s.name, "SHORT.BMP") || !strcmp(s.name, "PIC.PNG") || !strcmp(s.name, "PIC.TGA") ||
            !strcmp(s.name, "PIC.JPG")) {
            // The last 30 bytes are dropped; for example, SHORT.BMP goes from 374 to 344 bytes.
            // GDI.BMP, PIC.DDS and PIC.RAW are left out.
            cut.push_back({s.name, Cut(s.file, s.file.size() - 30)});
        }
    }
    Write(cut);
    for (const Sample &s : cut) {
        SCOPED_TRACE(s.name);
        bool jpeg = !strcmp(s.name, "PIC.JPG");
        Loaded fromMemory;
        // The cut JPEG still decodes, so it must load alike from all four sources. Every other cut
        // file must fail with -1.
        ASSERT_EQ(jpeg ? 0 : -1, LoadAny(s.file, &fromMemory.g));
        for (const char *place : Places) {
            SCOPED_TRACE(place);
            Loaded fromFile;
            ASSERT_EQ(jpeg ? 0 : -1, ReadGraphImage((std::string(place) + s.name).c_str(), nullptr, 0, 0, &fromFile.g, 0));
            if (jpeg) ExpectSame(fromMemory.g, fromFile.g);
        }
    }
}

TEST_F(ImageFiles, CompanionsAndDIBSectionsFromArchiveMembers)
{
    std::vector<Sample> samples = Samples();
    // The companion is a 20 × 9 BGRA image, matching PIC.PNG. 720 is 20 × 9 × 4 bytes, and byte
    // 719 is its last.
    samples.push_back({"PIC_a.PNG", WriteBgra(0x08080808, 20, 9, Bytes(720, 0x99))});
    Write(samples);
    for (const char *place : Places) {
        SCOPED_TRACE(place);
        Loaded img, alpha;
        EXPECT_EQ(0, ReadGraphImageWithAlpha((std::string(place) + "PIC.PNG").c_str(), nullptr, 0, 0, nullptr, 0, 0,
                                             &img.g, &alpha.g, 0));
        ASSERT_NE(nullptr, alpha.g.Pixels);
        EXPECT_EQ(0x99, ((const uint8_t *)alpha.g.Pixels)[719]);
        Loaded alone, none;
        // No PIC_a.TGA exists, so the image loads alone and the result is 1.
        EXPECT_EQ(1, ReadGraphImageWithAlpha((std::string(place) + "PIC.TGA").c_str(), nullptr, 0, 0, nullptr, 0, 0,
                                             &alone.g, &none.g, 0));

        HBITMAP b = CreateDIBGraphFromFile((std::string(place) + "SHORT.BMP").c_str(), 0, nullptr);
        ASSERT_NE(nullptr, b);
        DIBSECTION ds;
        GetObjectA(b, sizeof ds, &ds);
        EXPECT_EQ(8, ds.dsBmih.biBitCount);
        // idx[15 * 16 + 1] = 241 * 7 % 16 = 7, so row 15 of the section, counted top-down, holds
        // the bottom-up file's row 15.
        EXPECT_EQ(7, ((const uint8_t *)ds.dsBm.bmBits)[15 * ds.dsBm.bmWidthBytes + 1]);  // rows top-down
        DeleteObject(b);
    }
}

// A BMP of no rows from a plain file and from archive members: no image, no
// image with its companion, no DIB section, each with the loader's line.
TEST_F(ImageFiles, APictureOfNoRowsMakesNothingFromAFile)
{
    std::vector<Sample> flat;
    for (int bits : {8, 24, 32}) {
        BmpRecipe b;
        // Height 0 with one row of data present: the header says no rows even though the file
        // carries bytes.
        b.Width = 20, b.Height = 0, b.BitCount = bits;
        if (bits == 8) b.Palette.assign(256, 0x406080);
        b.Data = Bytes(DIBRowBytes(20, bits), 0x5A);
        flat.push_back({bits == 8 ? "FLAT8.BMP" : bits == 24 ? "FLAT24.BMP" : "FLAT32.BMP", WriteBmp(b)});
    }
    Write(flat);
    // Each of the three calls below logs this line once, hence three copies expected.
    const std::string line = "ＤＩＢの作成に失敗しました3\n";
    for (const char *place : Places) {
        for (const Sample &s : flat) {
            std::string name = std::string(place) + s.name;
            SCOPED_TRACE(name);
            LogCapture log;
            Loaded img, alone, alpha;
            EXPECT_EQ(-1, ReadGraphImage(name.c_str(), nullptr, 0, 0, &img.g, 0));
            EXPECT_EQ(-1, ReadGraphImageWithAlpha(name.c_str(), nullptr, 0, 0, nullptr, 0, 0, &alone.g, &alpha.g, 0));
            // The failed call must leave the image record without pixels.
            EXPECT_EQ(nullptr, alone.g.Pixels);
            EXPECT_EQ(nullptr, CreateDIBGraphFromFile(name.c_str(), 0, nullptr));
            EXPECT_EQ(line + line + line, log.Text());
        }
    }
}

}  // namespace
