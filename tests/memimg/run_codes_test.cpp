// Transparency run codes and the premultiplied copy: the codes of worked rows,
// when they are rebuilt or left stale, and that they go with their image.
#include "core/memory.h"
#include "memimg/run_codes.h"
#include "test_image.h"

namespace {

std::vector<uint8_t> Codes(const TestImage &img)
{
    std::vector<uint8_t> out;
    const uint8_t *c = img.m.RunCodes;
    for (int line = 0; line < img.m.Height; line++) {
        do out.push_back(*c);
        while (*c++ != RunCodeLineEnd);
    }
    return out;
}

// One row of a keyed or alpha image, stored whole.
std::vector<uint8_t> RowCodes(int kind, int alpha, uint32_t key, const std::vector<uint32_t> &row)
{
    TestImage img(kind, (int)row.size(), 1, 0, alpha, -1, 1);
    img.m.TransColor = key;
    for (size_t x = 0; x < row.size(); x++) img.Set((int)x, 0, row[x]);
    RefreshMEMIMGExtras(&img.m, img.m.Width, 1);
    EXPECT_EQ(1, img.m.RunCodesValid);
    return Codes(img);
}

typedef std::vector<uint8_t> Bytes;

TEST(RunCodes, WorkedRows)
{
    EXPECT_EQ(Bytes({0x00, 0x41, 0xC0}), RowCodes(MemImgColor16, 0, 0xF81F, {0xF81F, 0x1234, 0x0000}));
    EXPECT_EQ(Bytes({0x01, 0x80, 0x42, 0xC0}),
              RowCodes(MemImgColor32, 1, 0, {0x00FFFFFF, 0x00000000, 0x80123456, 0xFF000000, 0xFFFFFFFF, 0xFF00FF00}));
    // 16-bit alpha pixels: the alpha in byte 2 decides, the key is ignored.
    EXPECT_EQ(Bytes({0x40, 0x00, 0x80, 0xC0}), RowCodes(MemImgColor16, 1, 0x1234, {0x00FF1234, 0xFF001234, 0x00011234}));
    EXPECT_EQ(Bytes({0x3F, 0xC0}), RowCodes(MemImgColor32, 0, 7, std::vector<uint32_t>(64, 7)));
    EXPECT_EQ(Bytes({0x3F, 0x00, 0xC0}), RowCodes(MemImgColor32, 0, 7, std::vector<uint32_t>(65, 7)));
    EXPECT_EQ(Bytes({0x3F, 0x3F, 0x01, 0xC0}), RowCodes(MemImgColor16, 0, 7, std::vector<uint32_t>(130, 7)));
    // A 32-bit pixel that differs from the key in its top byte only is opaque.
    EXPECT_EQ(Bytes({0x40, 0x00, 0xC0}), RowCodes(MemImgColor32, 0, 0x00FF00FF, {0xFFFF00FF, 0x00FF00FF}));
}

TEST(RunCodes, PaletteImagesCompareTheIndex)
{
    TestImage img(MemImgColor32, 5, 2, 1, 0, 3, 1);
    img.m.TransColor = 9;
    const uint32_t rows[2][5] = {{9, 9, 1, 9, 2}, {0, 1, 2, 3, 4}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 5; x++) img.Set(x, y, rows[y][x]);
    RefreshMEMIMGExtras(&img.m, 5, 2);
    EXPECT_EQ(Bytes({0x01, 0x40, 0x00, 0x40, 0xC0, 0x44, 0xC0}), Codes(img));
}

TEST(RunCodes, APartialStoreLeavesTheExtrasStale)
{
    TestImage img(MemImgColor32, 8, 8, 0, 1, -1, 1);
    RefreshMEMIMGExtras(&img.m, 8, 8);
    EXPECT_EQ(1, img.m.RunCodesValid);
    EXPECT_EQ(1, img.m.PremultipliedValid);
    RefreshMEMIMGExtras(&img.m, 4, 4);
    EXPECT_EQ(0, img.m.RunCodesValid);
    EXPECT_EQ(0, img.m.PremultipliedValid);

    // Without the extras buffers nothing is built; Mono8 images have none.
    TestImage plain(MemImgColor32, 8, 8, 0, 1);
    RefreshMEMIMGExtras(&plain.m, 8, 8);
    EXPECT_EQ(0, plain.m.RunCodesValid);
    TestImage mono(MemImgMono8, 8, 8, 0, 0, -1, 1);
    EXPECT_EQ(nullptr, mono.m.RunCodes);
    RefreshMEMIMGExtras(&mono.m, 8, 8);
    EXPECT_EQ(0, mono.m.RunCodesValid);
}

TEST(RunCodes, PremultipliedCopy)
{
    TestImage c32(MemImgColor32, 2, 1, 0, 1, -1, 1);
    c32.Set(0, 0, 0x80FF8040);
    c32.Set(1, 0, 0x00FFFFFF);
    RefreshMEMIMGExtras(&c32.m, 2, 1);
    uint32_t v[2];
    memcpy(v, c32.m.Premultiplied, 8);
    EXPECT_EQ(0x807F4020u, v[0]);  // c·128 >> 8
    EXPECT_EQ(0x00000000u, v[1]);

    TestImage c16(MemImgColor16, 2, 1, 0, 1, -1, 1);
    c16.Set(0, 0, 0xAB80FFFF);  // byte 3 is not part of the pixel
    c16.Set(1, 0, 0x00FFF800);
    RefreshMEMIMGExtras(&c16.m, 2, 1);
    memcpy(v, c16.m.Premultiplied, 8);
    EXPECT_EQ(0x00807BEFu, v[0]);  // each field (word AND m)·128 >> 8, masked
    EXPECT_EQ(0x00FFF000u, v[1]);  // 0xF800·255 >> 8 = 0xF7F8 → 0xF000
}

// The extras are allocated with their image and freed with it.
TEST(RunCodes, ExtrasGoWithTheirImage)
{
    const int before = TrackedBlockCount();
    {
        TestImage img(MemImgColor16, 33, 7, 0, 1, -1, 1);
        EXPECT_EQ(before + 3, TrackedBlockCount());
        RefreshMEMIMGExtras(&img.m, 33, 7);
        EXPECT_EQ(before + 3, TrackedBlockCount());
    }
    EXPECT_EQ(before, TrackedBlockCount());
}

// Worst case of the buffer: alternating pixels fill Width + 1 bytes a line.
TEST(RunCodes, AlternatingPixelsFitTheBuffer)
{
    for (int w : {1, 2, 3, 17}) {
        TestImage img(MemImgColor16, w, 3, 0, 0, -1, 1);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < w; x++) img.Set(x, y, (x + y) % 2 ? 0x1111 : 0);
        RefreshMEMIMGExtras(&img.m, w, 3);
        EXPECT_EQ((size_t)(w + 1) * 3, Codes(img).size());
    }
}

}  // namespace
