// DIB sections under Wine: what CreateDIBGraph makes for each source and
// target, read back through the section's bits; mirroring; and the GDI
// failures of the sections and of the BMP loader's GDI step, which log their
// line and leave no GDI object (the GDI calls go through a counting seam).
#include "core/core_state.h"
#include "core/memory.h"
#include "image/pixel_access.h"
#include "image/dib_graph.h"
#include "image/image_calls.h"
#include "loader_fixture.h"
#include "log_capture.h"
#include "file/file_access.h"
#include <set>
#include <string>
#include <vector>

namespace {

// Live holds each DC and section made through the spy and not yet deleted through it. The three
// flags make the next calls fail.
struct GdiSpy {
    std::set<HGDIOBJ> Live;
    bool FailDC = false, FailSection = false, NoBits = false;
};
// This is a global because GDI function pointers carry no context; the fixture points it at its
// own GdiSpy in SetUp.
GdiSpy *Spy;

HDC WINAPI SpyCreateDC(HDC dc)
{
    // A refused DC is never made, so nothing enters Live.
    if (Spy->FailDC) return nullptr;
    HDC made = CreateCompatibleDC(dc);
    if (made) Spy->Live.insert(made);
    return made;
}
BOOL WINAPI SpyDeleteDC(HDC dc)
{
    Spy->Live.erase(dc);
    return DeleteDC(dc);
}
HBITMAP WINAPI SpySection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset)
{
    if (Spy->FailSection) {
        *bits = nullptr;
        return nullptr;
    }
    HBITMAP made = CreateDIBSection(dc, info, usage, bits, section, offset);
    if (made) Spy->Live.insert(made);
    // NoBits makes a real section and records it, then hides its pixel memory. The code under test
    // must still delete the section it got back, or Live stays non-empty.
    if (Spy->NoBits) *bits = nullptr;
    return made;
}
BOOL WINAPI SpyDeleteObject(HGDIOBJ object)
{
    // Erasing a handle not in Live changes nothing, so deleting objects made outside the spy
    // leaves the count as it was.
    Spy->Live.erase(object);
    return DeleteObject(object);
}

struct DIBSections : LoaderTest {
    const ImageCallTable *Saved = ImageCalls;
    // A copy of the installed table, so entries not replaced below keep their own calls.
    ImageCallTable Spying = *ImageCalls;
    GdiSpy Watch;
    void SetUp() override
    {
        // The base set-up runs first. The spy table is installed last and removed before the base
        // tear-down.
        LoaderTest::SetUp();
        Spy = &Watch;
        Spying.CreateCompatibleDC = SpyCreateDC;
        Spying.DeleteDC = SpyDeleteDC;
        Spying.CreateDIBSection = SpySection;
        Spying.DeleteObject = SpyDeleteObject;
        ImageCalls = &Spying;
    }
    void TearDown() override
    {
        // An object made through the table and not deleted through it fails the test; GDI calls
        // the test makes directly are not counted.
        EXPECT_TRUE(Watch.Live.empty()) << Watch.Live.size() << " GDI objects left";
        ImageCalls = Saved;
        LoaderTest::TearDown();
    }
};

// DIB data of a small picture: 3 × 2, rows top-down.
struct Source {
    std::vector<uint8_t> header;  // BITMAPINFO with its colours
    std::vector<uint8_t> bits;
    std::vector<uint32_t> colours;  // 0x00RRGGBB of each pixel, top row first
    const BITMAPINFO *Info() const { return (const BITMAPINFO *)header.data(); }
};

// e.g. ColourOf(0) = 0x0FC83C and ColourOf(1) = 0x37AA4D; for i from 0 to 5 each channel stays
// within 0 to 255.
uint32_t ColourOf(int i) { return (uint32_t)(i * 40 + 15) << 16 | (uint32_t)(200 - i * 30) << 8 | (uint32_t)(i * 17 + 60); }

Source MakeSource(int bitCount, int height = -2)
{
    Source s;
    // Only sources of 8 bits or fewer carry a colour table, of 2^bitCount entries.
    int entries = bitCount <= 8 ? 1 << bitCount : 0;
    s.header.assign(sizeof(BITMAPINFOHEADER) + entries * 4, 0);
    BITMAPINFOHEADER *h = (BITMAPINFOHEADER *)s.header.data();
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 3, h->biHeight = height, h->biPlanes = 1, h->biBitCount = (WORD)bitCount;
    RGBQUAD *table = (RGBQUAD *)(h + 1);
    for (int i = 0; i < entries; i++) {
        uint32_t c = ColourOf(i % 6) ^ (uint32_t)(i / 6);  // every entry different
        table[i] = {(BYTE)c, (BYTE)(c >> 8), (BYTE)(c >> 16), 0};
    }
    // DIB rows are padded to 4 bytes: 3 pixels at 24 bits are 9 bytes, so the row is 12; at 4 or 8
    // bits it is 4.
    int rowBytes = (3 * bitCount + 31) / 32 * 4;
    s.bits.assign(rowBytes * 2, 0);
    for (int y = 0; y < 2; y++) {
        // A positive height stores the top row last.
        uint8_t *row = &s.bits[(height < 0 ? y : 1 - y) * rowBytes];
        for (int x = 0; x < 3; x++) {
            int i = y * 3 + x;
            if (bitCount == 8) {
                row[x] = (uint8_t)i;
            } else if (bitCount == 4) {
                // The first pixel of a byte takes the high nibble: x 0 and 1 share byte 0, and x 2
                // goes to byte 1.
                row[x / 2] |= (uint8_t)(i << (x % 2 ? 0 : 4));
            } else {
                uint32_t c = ColourOf(i);
                // 24- and 32-bit pixels take the low bytes of ColourOf; at 32 bits the fourth byte
                // is 0.
                memcpy(row + x * bitCount / 8, &c, bitCount / 8);
            }
            // Indexed sources expect the colour of table entry i, since pixel i stores index i.
            s.colours.push_back(bitCount <= 8 ? (uint32_t)(table[i].rgbRed << 16 | table[i].rgbGreen << 8 | table[i].rgbBlue)
                                              : ColourOf(i));
        }
    }
    return s;
}

struct Section {
    DIBSECTION ds;
    // Zeroed first so fields that GetObjectA leaves unwritten read 0.
    explicit Section(HBITMAP b) { memset(&ds, 0, sizeof ds), GetObjectA(b, sizeof ds, &ds); }
    // Every section is made top-down (GetObject gives its height without the sign).
    const uint8_t *Row(int y) const { return (const uint8_t *)ds.dsBm.bmBits + y * ds.dsBm.bmWidthBytes; }
};

// Goes through ImageCalls, so the spy removes the handle from Live.
void Delete(HBITMAP b) { ImageCalls->DeleteObject(b); }

TEST_F(DIBSections, EachSourceAndTargetGivesItsKindOfSection)
{
    PixelFormat rgb565, xrgb, rgb888, pal8;
    memset(&rgb565, 0, sizeof rgb565), memset(&xrgb, 0, sizeof xrgb), memset(&rgb888, 0, sizeof rgb888);
    memset(&pal8, 0, sizeof pal8);
    MakePixelFormatFromMasks(&rgb565, 16, 0xF800, 0x07E0, 0x001F, 0);
    MakeXRGB8888PixelFormat(&xrgb);
    MakeRGB888PixelFormat(&rgb888);
    MakePalette8PixelFormat(&pal8);
    struct Case {
        const char *name;
        int sourceBits;
        const PixelFormat *target;
        int force24;
        int sectionBits;     // 0: no section
        bool bitFields;
        // The depth the target format holds after the call, which CreateDIBGraph rewrites. With
        // Force24BitDIB, RGB565 becomes 24 for a 24-bit source but stays 16 for an 8-bit one;
        // unused without a target.
        int targetDepthAfter;
    } cases[] = {
        {"8 bits without a target", 8, nullptr, 0, 8, false, 0},
        {"4 bits without a target", 4, nullptr, 0, 24, false, 0},
        {"32 bits without a target", 32, nullptr, 0, 24, false, 0},
        {"bottom-up 24 bits without a target", 24, nullptr, 0, 24, false, 0},
        {"a 16-bit target", 24, &rgb565, 0, 16, true, 16},
        {"a 16-bit target made 24-bit", 24, &rgb565, 1, 24, false, 24},
        {"a 16-bit target made plain, 8 bits", 8, &rgb565, 1, 8, false, 16},
        {"a 32-bit target, 24 bits", 24, &xrgb, 0, 24, false, 24},
        {"a 32-bit target, 8 bits", 8, &xrgb, 0, 32, true, 32},
        {"a 24-bit target", 32, &rgb888, 0, 24, false, 24},
        {"an 8-bit target", 24, &pal8, 0, 0, false, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Images.Force24BitDIB is a global, set anew for every case.
        Images.Force24BitDIB = c.force24;
        // Only the bottom-up case gets a positive height.
        Source src = MakeSource(c.sourceBits, strstr(c.name, "bottom-up") ? 2 : -2);
        PixelFormat target;
        if (c.target) target = *c.target;
        HBITMAP b = CreateDIBGraph(src.Info(), src.bits.data(), 0, c.target ? &target : nullptr);
        if (c.target) {
            EXPECT_EQ(c.targetDepthAfter, target.ColorBitDepth);
        }
        if (!c.sectionBits) {
            EXPECT_EQ(nullptr, b);
            continue;
        }
        ASSERT_NE(nullptr, b);
        Section s(b);
        EXPECT_EQ(c.sectionBits, s.ds.dsBmih.biBitCount);
        EXPECT_EQ(3, s.ds.dsBm.bmWidth);
        EXPECT_EQ(2, s.ds.dsBm.bmHeight);
        if (c.bitFields) {
            EXPECT_EQ((DWORD)BI_BITFIELDS, s.ds.dsBmih.biCompression);
            EXPECT_EQ(c.target->RM, s.ds.dsBitfields[0]);
            EXPECT_EQ(c.target->GM, s.ds.dsBitfields[1]);
            EXPECT_EQ(c.target->BM, s.ds.dsBitfields[2]);
        }
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 3; x++) {
                uint32_t want = src.colours[y * 3 + x];
                const uint8_t *p = s.Row(y) + x * c.sectionBits / 8;
                if (c.sectionBits == 8) {
                    EXPECT_EQ(y * 3 + x, p[0]) << x << ", " << y;  // the source's palette, the source's indexes
                } else if (c.sectionBits == 16) {
                    uint32_t v = LoadPixel16(p);
                    // The source colour is cut to 5, 6 and 5 bits: 0x0FC83C gives red 1, green 50
                    // and blue 7, so 0x0E47.
                    EXPECT_EQ((want >> 19) << 11 | ((want >> 10) & 63) << 5 | (want & 255) >> 3, v) << x << ", " << y;
                } else {
                    EXPECT_EQ(want, LoadPixel24(p)) << x << ", " << y;
                }
            }
        }
        if (c.sectionBits == 8) {
            // The section must be selected into a DC to read its colour table. These direct GDI
            // calls bypass the spy and are undone here.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, b);
            RGBQUAD table[256];
            EXPECT_EQ(256u, GetDIBColorTable(dc, 0, 256, table));
            EXPECT_EQ(0, memcmp(table, src.Info()->bmiColors, 256 * 4));
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        Delete(b);
    }
}

TEST_F(DIBSections, MirroredLeftToRightAndNotUpsideDown)
{
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        Source src = MakeSource(bits);
        HBITMAP b = CreateDIBGraph(src.Info(), src.bits.data(), 1, nullptr);
        ASSERT_NE(nullptr, b);
        Section s(b);
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 3; x++) {
                const uint8_t *p = s.Row(y) + x * bits / 8;
                if (bits == 8) {
                    // Each row is reversed left to right, so x reads the index at 2 - x, while row
                    // y stays row y.
                    EXPECT_EQ(y * 3 + 2 - x, p[0]) << x << ", " << y;
                } else {
                    EXPECT_EQ(src.colours[y * 3 + 2 - x], LoadPixel24(p)) << x << ", " << y;
                }
            }
        }
        Delete(b);
    }
}

TEST_F(DIBSections, FromImageSources)
{
    BmpRecipe recipe;
    recipe.Width = 5, recipe.Height = 2, recipe.BitCount = 8;
    for (int i = 0; i < 256; i++) recipe.Palette.push_back(ColourOf(i % 6) ^ (uint32_t)(i / 6));
    std::vector<uint32_t> idx = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    recipe.Data = PackBmpRows(idx, 5, 2, 8);
    Bytes file = WriteBmp(recipe);
    // 5 × 2 at 8 bits, with indexes 0 to 9 row by row; the second row holds 5 to 9.
    HBITMAP b = CreateDIBGraphFromSource(nullptr, file.data(), (int)file.size(), 1, 1, nullptr);
    ASSERT_NE(nullptr, b);
    Section s(b);
    EXPECT_EQ(8, s.ds.dsBmih.biBitCount);
    EXPECT_EQ(9, s.Row(1)[0]);  // mirrored: the second row's last index first
    Delete(b);

    LogCapture log;
    Bytes junk(100, 0x42);
    // 100 bytes of 0x42 are no image, so the result must be null.
    EXPECT_EQ(nullptr, CreateDIBGraphFromSource(nullptr, junk.data(), (int)junk.size(), 1, 0, nullptr));
    FileAccessTable saved = InstalledFileAccess;
    int plain = Core.UsePlainFileAccess;
    // Plain file access with no table installed. Both settings are put back after the call, so
    // later tests see them unchanged.
    Core.UsePlainFileAccess = 1;
    InstallFileAccessTable(nullptr);
    EXPECT_EQ(nullptr, CreateDIBGraphFromFile("no such file.bmp", 0, nullptr));
    InstalledFileAccess = saved;
    Core.UsePlainFileAccess = plain;
    EXPECT_EQ("", log.File());  // no line of its own
}

TEST_F(DIBSections, GdiFailuresLogTheirLineAndLeaveNoObject)
{
    Source src = MakeSource(24);
    BmpRecipe recipe;
    recipe.Width = 3, recipe.Height = 2, recipe.BitCount = 16;
    // 3 pixels at 16 bits are 6 bytes, padded to 8 a row, so 2 rows are 16 bytes.
    recipe.Data = Bytes(16, 0x7F);
    Bytes bmp = WriteBmp(recipe);
    struct Case {
        const char *name;
        bool failDC, failSection, noBits;
        const char *sectionLine;
    } cases[] = {
        {"no DC", true, false, false, "ＤＩＢの作成に失敗しました3\r\n"},
        {"no section", false, true, false, "ＤＩＢの作成に失敗しました3\r\n"},
        {"a section without pixel memory", false, false, true, "ＤＩＢの作成に失敗しました2\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Watch.FailDC = c.failDC, Watch.FailSection = c.failSection, Watch.NoBits = c.noBits;
        EXPECT_EQ(nullptr, CreateDIBGraph(src.Info(), src.bits.data(), 0, nullptr));
        // Failing the DC or the section logs the line ending in 3; a section without pixel memory
        // logs the line ending in 2.
        EXPECT_EQ(c.sectionLine, log.File());
        EXPECT_TRUE(Watch.Live.empty());

        // The BMP loader's GDI step logs the section's failure as one.
        log.Clear();
        Loaded img;
        // The loader fails with -1 in all three cases and logs the line ending in 3 for each.
        EXPECT_EQ(-1, LoadWith(DecodeBMPImage, bmp, &img.g));
        img.g.Pixels = nullptr;
        EXPECT_EQ("ＤＩＢの作成に失敗しました3\r\n", log.File());
        EXPECT_TRUE(Watch.Live.empty());
    }
    // With the flags cleared the same file loads, so each failure above came from the spy.
    Watch.FailDC = Watch.FailSection = Watch.NoBits = false;
    Loaded img;
    EXPECT_EQ(0, LoadWith(DecodeBMPImage, bmp, &img.g));
}

}  // namespace
