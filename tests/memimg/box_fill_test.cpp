// Box fills: the specialised loops against the plain reference of the pixel
// rules (with the fill's own differences), clipping, and the worked values.
#include "graphics/draw_state.h"
#include "memimg/box_fill.h"
#include "core/kernel_settings.h"
#include "memimg/pixel_rules.h"
#include "tables.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <random>
#include <string.h>
#include <vector>

namespace {

// An Image owns one MEMIMG, set up in the constructor, where success must return 0, and freed in
// the destructor.
struct Image {
    MEMIMG m;
    Image(int kind, int w, int h, int palette = 0, int alpha = 0)
    {
        memset(&m, 0, sizeof m);
        EXPECT_EQ(0, SetupMEMIMG(&m, w, h, -1, 0, kind, palette, alpha, 0));
    }
    ~Image() { FreeMEMIMG(&m); }
    // The pixels' bytes, row by row, without the padding at the rows' ends.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < m.Height; y++) {
            const uint8_t *row = m.Pixels + y * m.Pitch;
            // Only Width·PixelByte bytes are taken from each row, so comparisons of Bytes ignore
            // the padding.
            out.insert(out.end(), row, row + m.Width * m.Format->PixelByte);
        }
        return out;
    }
    uint32_t At(int x, int y) const
    {
        uint32_t v = 0;
        // Only PixelByte bytes are copied into the zeroed value, so for 16-bit pixels the upper
        // half stays zero.
        memcpy(&v, m.Pixels + y * m.Pitch + x * m.Format->PixelByte, m.Format->PixelByte);
        return v;
    }
    // Writes only the low PixelByte bytes of v, so for 16-bit images the higher bits of v are
    // dropped.
    void Set(int x, int y, uint32_t v) { memcpy(m.Pixels + y * m.Pitch + x * m.Format->PixelByte, &v, m.Format->PixelByte); }
};

class BoxFill : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureBlendTables();
        ResetDrawState();
        Draw.DrawClipRect = {0, 0, 4096, 4096};
        Kernels.Reference = 0;
    }
    void TearDown() override { Kernels.Reference = 0; }

    // Bright defaults to 0xFFFFFF, the value the tests treat as no brightness change.
    void Mode(int mode, int param, uint32_t bright = 0xFFFFFF)
    {
        Draw.BlendMode = mode;
        Draw.BlendParam = param;
        Draw.Bright = bright;
    }

    // Fills a copy of img through each path and checks that they agree.
    void ExpectPathsAgree(const Image &img, const IntRect *rect, uint32_t colour, const char *what)
    {
        Image a(img.m.Kind, img.m.Width, img.m.Height), b(img.m.Kind, img.m.Width, img.m.Height);
        // Pitch·Height bytes are copied, padding included; a and b have the same kind and size as
        // img.
        memcpy(a.m.Pixels, img.m.Pixels, (size_t)img.m.Pitch * img.m.Height);
        memcpy(b.m.Pixels, img.m.Pixels, (size_t)img.m.Pitch * img.m.Height);
        // The loop path fills a and the forced reference fills b; the flag is cleared afterwards
        // so later fills use the loops.
        Kernels.Reference = 0;
        RenderMEMIMGFill(&a.m, rect, colour);
        Kernels.Reference = 1;
        RenderMEMIMGFill(&b.m, rect, colour);
        Kernels.Reference = 0;
        for (int y = 0; y < img.m.Height; y++)
            for (int x = 0; x < img.m.Width; x++)
                if (a.At(x, y) != b.At(x, y)) {
                    ADD_FAILURE() << what << ": mode " << Draw.BlendMode << " p " << Draw.BlendParam << " bright "
                                  << std::hex << Draw.Bright << " colour " << colour << " at " << std::dec << x
                                  << "," << y << " dst " << std::hex << img.At(x, y) << ": loop " << a.At(x, y)
                                  << ", reference " << b.At(x, y);
                    // Reports the first differing pixel and stops.
                    return;
                }
    }
};

// Full bright, full bright with the lowest bit cleared, a mixed value, and zero.
const uint32_t Brights[] = {0xFFFFFF, 0xFFFFFE, 0x80C0FF, 0x000000};

// Every channel value of the destination against every channel value of the
// colour, for every parameter: 16-bit pixels.
TEST_F(BoxFill, LoopsEqualTheReferenceOnEveryChannelValue16)
{
    Image img(MemImgColor16, 64, 1);
    // Red and blue each take every value from 0 to 31 twice, and green takes every value from 0 to
    // 63 once.
    for (int i = 0; i < 64; i++) img.Set(i, 0, (uint32_t)((i % 32) << 11 | i << 5 | (31 - i % 32)));
    for (int mode = 0; mode <= 4; mode++)
        for (int p = 0; p <= 255; p++) {
            // Mode 1 is tried at all 256 parameters; the other modes only at multiples of 17
            // (which include 0 and 255), 1, 128 and 254.
            if (mode != 1 && p % 17 != 0 && p != 1 && p != 128 && p != 254) continue;
            for (uint32_t bright : Brights) {
                Mode(mode, p, bright);
                for (int j = 0; j < 64; j++) {
                    // Since 7 and 32 share no factor, j·7 % 32 gives blue every value from 0 to 31
                    // as j runs from 0 to 31.
                    uint32_t colour = (uint32_t)((j % 32) << 11 | (63 - j) << 5 | (j * 7 % 32));
                    ExpectPathsAgree(img, nullptr, colour, "16-bit");
                    if (HasFailure()) return;
                }
            }
        }
}

TEST_F(BoxFill, LoopsEqualTheReferenceOnEveryChannelValue32)
{
    Image img(MemImgColor32, 256, 1);
    // Byte 3 varies as i·0x9D, and since 3 and 256 share no factor, the lowest channel takes every
    // value from 0 to 255.
    for (int i = 0; i < 256; i++) img.Set(i, 0, (uint32_t)(i * 0x9Du << 24 | i << 16 | (255 - i) << 8 | (i * 3 % 256)));
    for (int mode = 0; mode <= 4; mode++)
        for (int p = 0; p <= 255; p++) {
            if (mode != 1 && p % 17 != 0 && p != 1 && p != 128 && p != 254) continue;
            for (uint32_t bright : Brights) {
                // In mode 1 with a bright other than full, only parameters divisible by 5 are
                // tried.
                if (mode == 1 && bright != 0xFFFFFF && p % 5 != 0) continue;
                Mode(mode, p, bright);
                // The colour's channel value steps by 15 in mode 1 and by 5 in the other modes.
                for (int c = 0; c < 256; c += (mode == 1 ? 15 : 5)) {
                    uint32_t colour = (uint32_t)((c ^ 0xA5) << 24 | c << 16 | (255 - c) << 8 | (c * 5 % 256));
                    ExpectPathsAgree(img, nullptr, colour, "32-bit");
                    if (HasFailure()) return;
                }
            }
        }
}

// Random images, rectangles and clips: both paths agree, and only the pixels
// inside the rectangle and the clip change, each as the rules say.
TEST_F(BoxFill, RandomRectanglesAndClips)
{
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; round++) {
        int kind = round & 1;
        int w = 1 + (int)(rng() % 40), h = 1 + (int)(rng() % 12);
        Image img(kind, w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) img.Set(x, y, rng());
        // Corners may be reversed or lie outside the image; the fill orders the rectangle's
        // corners, as OrderRectCorners does for the expected pixels.
        IntRect rect = {(int)(rng() % 60) - 10, (int)(rng() % 20) - 4, (int)(rng() % 60) - 10, (int)(rng() % 20) - 4};
        // The clip is not ordered: when right ≤ left or bottom ≤ top, the inside test is false
        // everywhere, so the fill must then change nothing.
        IntRect clip = {(int)(rng() % 50) - 5, (int)(rng() % 16) - 2, (int)(rng() % 50) - 5, (int)(rng() % 16) - 2};
        Draw.DrawClipRect = clip;
        int mode = (int)(rng() % 6);
        int p = (int)(rng() % 256);
        // Two rounds in three use full bright, and the rest use a random 24-bit value.
        uint32_t bright = rng() % 3 ? 0xFFFFFF : rng() & 0xFFFFFF;
        uint32_t colour = rng();
        Mode(mode, p, bright);
        // Every seventh round fills the whole image through a null rectangle.
        ExpectPathsAgree(img, round % 7 ? &rect : nullptr, colour, "random");

        Image after(kind, w, h);
        memcpy(after.m.Pixels, img.m.Pixels, (size_t)img.m.Pitch * h);
        RenderMEMIMGFill(&after.m, round % 7 ? &rect : nullptr, colour);
        IntRect r = round % 7 ? rect : IntRect{0, 0, w, h};
        OrderRectCorners(&r);
        // The expected colour is brightened once, with a 16-bit colour first cut to its low 16
        // bits, and each pixel inside is then computed from it by FillReferencePixel.
        uint32_t c = FillBrightColor(kind, kind == MemImgColor16 ? colour & 0xFFFF : colour, bright);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom && x >= clip.left &&
                              x < clip.right && y >= clip.top && y < clip.bottom;
                uint32_t want = inside ? FillReferencePixel(kind, (uint32_t)mode, p, c, img.At(x, y)) : img.At(x, y);
                ASSERT_EQ(want, after.At(x, y)) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST_F(BoxFill, WorkedValues)
{
    struct Case {
        const char *what;
        int kind, mode, p;
        uint32_t bright, colour, dst, want;
    } cases[] = {
        {"bright by shift", MemImgColor32, 0, 0, 0xFFFFFE, 0x00FFFFFF, 0, 0x00FEFEFD},
        {"bright by shift 16", MemImgColor16, 0, 0, 0xFFFFFE, 0xFFFF, 0, 0xF7DE},
        {"plain fill writes byte 3", MemImgColor32, 0, 0, 0xFFFFFF, 0xAB123456, 0xCD000000, 0xAB123456},
        {"p 255 is plain", MemImgColor32, 1, 255, 0xFFFFFF, 0x11223344, 0, 0x11223344},
        {"no average at 128", MemImgColor32, 1, 128, 0xFFFFFF, 0x00FFFFFF, 0xAB000000, 0xAB7F7F7F},
        {"signed form: red 31 over 0", MemImgColor16, 1, 100, 0xFFFFFF, 0xF800, 0x0000, 0x6000},
        {"signed form: blue 0 over 31", MemImgColor16, 1, 100, 0xFFFFFF, 0x0000, 0x001F, 0x0013},
        {"add keeps the low-bit term at 255", MemImgColor32, 2, 255, 0xFFFFFF, 0x00808080, 0x00808080, 0x01FFFFFF},
        {"add 16 at 255", MemImgColor16, 2, 255, 0xFFFFFF, 0x0821, 0x0821, 0x0822},
        {"subtract 16", MemImgColor16, 3, 255, 0xFFFFFF, 0x0000, 0x1234, 0x1A14},
        {"subtract 32", MemImgColor32, 3, 255, 0xFFFFFF, 0x05050505, 0x10203040, 0x001D2D3B},
        {"multiply 16", MemImgColor16, 4, 0, 0xFFFFFF, 0xF800, 0xF800, 0xF000},
        {"multiply 32 keeps byte 3", MemImgColor32, 4, 0, 0xFFFFFF, 0xFFFF8040, 0x12808080, 0x127F4020},
    };
    for (int reference = 0; reference < 2; reference++)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (reference ? " (reference)" : ""));
            // Both the first and the last pixel of a 3×2 image are checked, so the whole image
            // must be filled.
            Image img(c.kind, 3, 2);
            FillMEMIMGRaw(&img.m, nullptr, c.dst);
            Mode(c.mode, c.p, c.bright);
            Kernels.Reference = reference;
            RenderMEMIMGFill(&img.m, nullptr, c.colour);
            EXPECT_EQ(c.want, img.At(2, 1));
            EXPECT_EQ(c.want, img.At(0, 0));
        }
}

// The plain fills store whole stretches at once: long rows (the string
// store), rows that follow each other without a gap (one stretch), odd 16-bit
// widths and starts off a 4-byte boundary. Exactly the rectangle changes; the
// rows' padding and the pixels beside it keep their bytes.
TEST_F(BoxFill, PlainFillsOfLongAndJoinedRows)
{
    struct Case {
        int kind, width, height, x1, x2;
        // raw selects FillMEMIMGRaw; otherwise the box fill runs in mode 0.
        bool raw;  // FillMEMIMGRaw, else the box fill in mode 0
    } const cases[] = {
        {MemImgColor32, 1100, 3, 0, 1100, false},  // 4400-byte rows without a gap
        {MemImgColor32, 1100, 3, 3, 1099, false},
        {MemImgColor32, 1030, 3, 0, 1030, false},  // 4120 bytes in a 4128-byte pitch
        {MemImgColor16, 2051, 3, 1, 2050, false},  // 4098 bytes from a 2-byte boundary
        {MemImgColor16, 2051, 3, 0, 2051, false},
        {MemImgColor16, 8, 64, 0, 8, false},       // 16-byte rows: one stretch of 1 KB
        {MemImgColor16, 13, 5, 1, 12, false},
        {MemImgColor32, 5, 4, 1, 3, false},
        {MemImgDepth16, 2051, 2, 0, 2051, true},
        {MemImgDepth16, 640, 4, 0, 640, true},
        {MemImgMono8, 4099, 2, 1, 4098, true},
    };
    std::mt19937 rng(77);
    Mode(0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " width " << c.width << " from " << c.x1);
        Image img(c.kind, c.width, c.height);
        const size_t block = (size_t)img.m.Pitch * c.height;
        // Every byte of the block is random, padding included, so a write past a row's pixels
        // shows in the comparison.
        for (size_t i = 0; i < block; i++) img.m.Pixels[i] = (uint8_t)rng();
        std::vector<uint8_t> want(img.m.Pixels, img.m.Pixels + block);
        const int b = img.m.Format->PixelByte;
        const uint32_t value = c.kind == MemImgColor32 ? 0x12C08040u : c.kind == MemImgMono8 ? 0x5Au : 0x8A51u;
        // The expected block is the starting bytes with only the rectangle's pixels replaced by
        // the value.
        for (int y = 0; y < c.height; y++)
            for (int x = c.x1; x < c.x2; x++) memcpy(&want[(size_t)y * img.m.Pitch + (size_t)x * b], &value, (size_t)b);
        const IntRect rect = {c.x1, 0, c.x2, c.height};
        if (c.raw) FillMEMIMGRaw(&img.m, &rect, value);
        else RenderMEMIMGFill(&img.m, &rect, value);
        // Compares the whole block, padding included.
        EXPECT_EQ(0, memcmp(want.data(), img.m.Pixels, block));
    }
}

TEST_F(BoxFill, RectanglesAndClipping)
{
    // Every check runs once through the loops and once through the reference.
    for (int reference = 0; reference < 2; reference++) {
        Kernels.Reference = reference;
        Mode(0, 0);

        // Reversed corners fill the same pixels.
        Image a(MemImgColor32, 10, 10), b(MemImgColor32, 10, 10);
        FillMEMIMGRaw(&a.m, nullptr, 0);
        FillMEMIMGRaw(&b.m, nullptr, 0);
        // Right and bottom are exclusive: corners 2,3 and 7,9 fill x 2 to 6 and y 3 to 8, which is
        // why pixel 7,8 stays 0.
        RenderMEMIMGBox(&a.m, 2, 3, 7, 9, 0x00FFFFFF);
        RenderMEMIMGBox(&b.m, 7, 9, 2, 3, 0x00FFFFFF);
        EXPECT_EQ(a.Bytes(), b.Bytes());
        EXPECT_EQ(0x00FFFFFFu, a.At(2, 3));
        EXPECT_EQ(0x00FFFFFFu, a.At(6, 8));
        EXPECT_EQ(0u, a.At(7, 8));

        // An odd-width 16-bit fill writes exactly its width.
        Image odd(MemImgColor16, 8, 1);
        FillMEMIMGRaw(&odd.m, nullptr, 0x1111);
        // Only x 1 to 3 change, so the pixels at 0 and 4 keep 0x1111.
        RenderMEMIMGBox(&odd.m, 1, 0, 4, 1, 0xFFFF);
        EXPECT_EQ(0x1111u, odd.At(0, 0));
        EXPECT_EQ(0xFFFFu, odd.At(3, 0));
        EXPECT_EQ(0x1111u, odd.At(4, 0));

        // Whatever image is filled, the draw clip rectangle clips it.
        Draw.DrawClipRect = {1, 1, 4, 3};
        Image c(MemImgColor16, 6, 6);
        FillMEMIMGRaw(&c.m, nullptr, 0);
        RenderMEMIMGFill(&c.m, nullptr, 0xFFFF);
        int filled = 0;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 6; x++) filled += c.At(x, y) != 0;
        // The clip is 3 wide and 2 high, which gives 6 pixels.
        EXPECT_EQ(6, filled);
        EXPECT_EQ(0xFFFFu, c.At(1, 1));
        EXPECT_EQ(0xFFFFu, c.At(3, 2));

        // An empty clip draws nothing.
        Draw.DrawClipRect = {3, 3, 3, 9};
        Image e(MemImgColor32, 6, 6);
        FillMEMIMGRaw(&e.m, nullptr, 0x42);
        std::vector<uint8_t> before = e.Bytes();
        RenderMEMIMGFill(&e.m, nullptr, 0xFFFFFFFF);
        EXPECT_EQ(before, e.Bytes());
        Draw.DrawClipRect = {0, 0, 4096, 4096};

        // A view: the fill stays inside its window of the parent.
        Image parent(MemImgColor32, 8, 8);
        FillMEMIMGRaw(&parent.m, nullptr, 0);
        MEMIMG view;
        memset(&view, 0, sizeof view);
        // The 3×3 window starts at 2,2 and covers parent pixels 2 to 4 in both directions, so 9
        // pixels fill, with 4,4 the last of them.
        SetupMEMIMGView(&view, &parent.m, 2, 2, 3, 3);
        RenderMEMIMGFill(&view, nullptr, 0x7);
        filled = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) filled += parent.At(x, y) == 7;
        EXPECT_EQ(9, filled);
        EXPECT_EQ(7u, parent.At(4, 4));

        // A rectangle past the image's edges, with a clip larger than the
        // image, still writes only the image (here: the view's window).
        RenderMEMIMGBox(&view, -5, -5, 50, 50, 0x8);
        filled = 0;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) filled += parent.At(x, y) == 8;
        EXPECT_EQ(9, filled);
        // Pixel 5,5 lies just past the window, and pixel 1,2 just left of it.
        EXPECT_EQ(0u, parent.At(5, 5));
        EXPECT_EQ(0u, parent.At(1, 2));
    }
}

// A parameter written into the draw state out of range is read as its clamp
// by both paths, never used as a table index as it stands.
TEST_F(BoxFill, AParameterOutOfRangeReadsAsItsClamp)
{
    const int params[][2] = {{256, 255}, {300, 255}, {INT_MAX, 255}, {-1, 0}, {-5, 0}, {INT_MIN, 0}};
    std::mt19937 rng(11);
    for (int kind : {MemImgColor16, MemImgColor32})
        for (int mode = 1; mode <= 4; mode++)
            for (const auto &p : params)
                for (int reference = 0; reference < 2; reference++) {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode << " p " << p[0]);
                    Kernels.Reference = reference;
                    Image got(kind, 9, 3), want(kind, 9, 3);
                    for (int y = 0; y < 3; y++)
                        for (int x = 0; x < 9; x++) {
                            uint32_t v = rng();
                            got.Set(x, y, v);
                            want.Set(x, y, v);
                        }
                    const uint32_t colour = rng();
                    // want is filled with the clamp and got with the raw out-of-range value, from
                    // the same pixels and colour, so equal bytes show the clamp.
                    Mode(mode, p[1], 0xC08040);
                    RenderMEMIMGFill(&want.m, nullptr, colour);
                    Mode(mode, p[0], 0xC08040);
                    RenderMEMIMGFill(&got.m, nullptr, colour);
                    EXPECT_EQ(want.Bytes(), got.Bytes());
                }
}

TEST_F(BoxFill, RefusalsLeaveTheImageUnchanged)
{
    struct Case {
        int kind, palette, alpha, mode, p;
    } cases[] = {
        {MemImgColor16, 1, 0, 0, 0}, {MemImgColor32, 0, 1, 0, 0}, {MemImgMono8, 0, 0, 0, 0},
        {MemImgDepth16, 0, 0, 0, 0}, {MemImgColor32, 0, 0, 1, 0}, {MemImgColor16, 0, 0, 2, 0},
        {MemImgColor32, 0, 0, 3, 0}, {MemImgColor32, 0, 0, 5, 255}, {MemImgColor16, 0, 0, 8, 255},
        {MemImgColor32, 0, 0, -1, 255},
    };
    for (int reference = 0; reference < 2; reference++)
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mode " << c.mode);
            Kernels.Reference = reference;
            Image img(c.kind, 5, 5, c.palette, c.alpha);
            // Every byte is set to 0x3C, padding included, so any write shows.
            memset(img.m.Pixels, 0x3C, (size_t)img.m.Pitch * 5);
            std::vector<uint8_t> before = img.Bytes();
            Mode(c.mode, c.p, 0x808080);
            RenderMEMIMGFill(&img.m, nullptr, 0xFFFFFFFF);
            EXPECT_EQ(before, img.Bytes());
        }
}

}  // namespace
