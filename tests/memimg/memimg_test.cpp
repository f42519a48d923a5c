// MEMIMG set-up, views, raw fills and release, with the tracked memory count.
#include "core/memory.h"
#include "memimg/memimg.h"
#include "memimg/memimg_state.h"
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

namespace {

// Zeroing the record first makes SetupMEMIMG see one that was never set up. The destructor frees
// on every exit path, including a failed ASSERT, so each test can compare TrackedBlockCount with
// its start. A second free after a test's own FreeMEMIMG is ignored, because the magic is already
// cleared.
struct Image {
    MEMIMG m;
    Image() { memset(&m, 0, sizeof m); }
    ~Image() { FreeMEMIMG(&m); }
};

// With a pitch of -1, the pitch is the row's bytes rounded up to a multiple of 16. For example,
// Color16 at width 10 needs 20 bytes, giving 32. With alpha it uses 4 bytes a pixel, so 40 bytes,
// giving 48. With a palette it uses 1 byte, so 10 bytes, giving 16.
TEST(MemImg, PitchAndBytesPerPixelByKindAndFlags)
{
    struct Case {
        int kind, width, palette, alpha;
        int pitch, pixelByte, gotPalette, gotAlpha;
    } cases[] = {
        {MemImgColor16, 10, 0, 0, 32, 2, 0, 0},
        {MemImgColor16, 10, 0, 1, 48, 4, 0, 1},
        {MemImgColor16, 10, 1, 0, 16, 1, 1, 0},
        {MemImgColor16, 1, 0, 0, 16, 2, 0, 0},
        {MemImgColor16, 640, 0, 0, 1280, 2, 0, 0},
        {MemImgColor32, 5, 0, 0, 32, 4, 0, 0},
        {MemImgColor32, 5, 1, 1, 16, 1, 1, 0},   // a palette image never has alpha
        {MemImgMono8, 17, 1, 1, 32, 1, 0, 0},    // Mono8 never has palette or alpha
        {MemImgDepth16, 9, 1, 1, 32, 2, 0, 0},
    };
    // Each set-up without extras allocates just the pixel block. It is released when `img` leaves
    // scope at the end of the iteration, so the count is back to `before` after the loop.
    int before = TrackedBlockCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " width " << c.width);
        Image img;
        // The last argument 0 asks for no extra blocks, which is why RunCodes and Premultiplied
        // stay null below.
        ASSERT_EQ(0, SetupMEMIMG(&img.m, c.width, 3, -1, 0, c.kind, c.palette, c.alpha, 0));
        EXPECT_EQ((uint32_t)MemImgMagic, img.m.Magic);
        EXPECT_EQ(c.pitch, img.m.Pitch);
        EXPECT_EQ(c.pixelByte, img.m.Format->PixelByte);
        EXPECT_EQ(c.gotPalette, img.m.PaletteFlag);
        EXPECT_EQ(c.gotAlpha, img.m.AlphaFlag);
        // The format is the shared standard one for the flags as corrected, not as passed. A
        // palette request on Mono8 therefore yields the plain Mono8 format.
        EXPECT_EQ(GetStandardPixelFormat(c.kind, c.gotAlpha, c.gotPalette), img.m.Format);
        // A set-up image draws through its own palette store; views further down point elsewhere.
        EXPECT_EQ((void *)img.m.PaletteStore, img.m.Palette);
        EXPECT_EQ(0, img.m.PixelsBorrowed);
        EXPECT_EQ(nullptr, img.m.RunCodes);
        EXPECT_EQ(nullptr, img.m.Premultiplied);
        EXPECT_EQ(before + 1, TrackedBlockCount());
    }
    EXPECT_EQ(before, TrackedBlockCount());
}

// Kinds are the raw numbers 0 to 3. A palette always gives an 8-bit, 1-byte format whatever the
// alpha. Alpha on kind 0 widens it to 32 bits and 4 bytes.
TEST(MemImg, StandardFormats)
{
    struct Case {
        int kind, alpha, palette, depth, pixelByte;
        uint32_t r, a;
    } cases[] = {
        {0, 1, 1, 8, 1, 0xF800, 0xFF0000},      {0, 1, 0, 32, 4, 0xF800, 0xFF0000},
        {0, 0, 1, 8, 1, 0xF800, 0},             {0, 0, 0, 16, 2, 0xF800, 0},
        {1, 1, 1, 8, 1, 0xFF0000, 0xFF000000},  {1, 1, 0, 32, 4, 0xFF0000, 0xFF000000},
        {1, 0, 1, 8, 1, 0xFF0000, 0},           {1, 0, 0, 32, 4, 0xFF0000, 0},
        {2, 1, 1, 8, 1, 0xFF, 0xFF},            {3, 0, 1, 16, 2, 0xFFFF, 0xFFFF},
    };
    for (const Case &c : cases) {
        const PixelFormat *f = GetStandardPixelFormat(c.kind, c.alpha, c.palette);
        ASSERT_NE(nullptr, f);
        // A second call returns the same pointer, so formats can be compared by address, as the
        // other tests do.
        EXPECT_EQ(f, GetStandardPixelFormat(c.kind, c.alpha, c.palette));
        EXPECT_EQ(c.depth, f->ColorBitDepth);
        EXPECT_EQ(c.pixelByte, f->PixelByte);
        EXPECT_EQ(c.r, f->RM);
        EXPECT_EQ(c.a, f->AM);
        const DDPixelFormatRecord *dd = GetStandardDDPixelFormat(c.kind, c.alpha, c.palette);
        EXPECT_EQ(dd, GetStandardDDPixelFormat(c.kind, c.alpha, c.palette));
        EXPECT_EQ((uint32_t)c.depth, dd->RGBBitCount);
        EXPECT_EQ(c.r, dd->RBitMask);
        EXPECT_EQ(c.a, dd->RGBAlphaBitMask);
        // Only kinds below 2 get a non-zero Size in their record.
        EXPECT_EQ(c.kind < 2 ? 32u : 0u, dd->Size);
    }
    const PixelFormat *mono = GetStandardPixelFormat(MemImgMono8, 0, 0);
    EXPECT_EQ(8, mono->RW);
    EXPECT_EQ(8, mono->AW);
    EXPECT_EQ(0, mono->RL);
    EXPECT_EQ(0u, mono->NM);
    // Kinds outside 0..3 have no format, and both lookups return null for them.
    EXPECT_EQ(nullptr, GetStandardPixelFormat(4, 0, 0));
    EXPECT_EQ(nullptr, GetStandardPixelFormat(-1, 0, 0));
    EXPECT_EQ(nullptr, GetStandardDDPixelFormat(4, 0, 0));
}

// The fifth argument is the transparent colour; 5 is kept after the refused call.
TEST(MemImg, SetupTwiceIsRefusedAndKeepsTheFirst)
{
    Image img;
    ASSERT_EQ(0, SetupMEMIMG(&img.m, 8, 8, -1, 5, MemImgColor32, 0, 0, 0));
    uint8_t *pixels = img.m.Pixels;
    int count = TrackedBlockCount();
    // The record already carries the magic, so this second set-up returns -1. It changes no field
    // and allocates nothing.
    EXPECT_EQ(-1, SetupMEMIMG(&img.m, 4, 4, -1, 0, MemImgColor16, 0, 0, 0));
    EXPECT_EQ(pixels, img.m.Pixels);
    EXPECT_EQ(8, img.m.Width);
    EXPECT_EQ(5u, img.m.TransColor);
    EXPECT_EQ(MemImgColor32, img.m.Kind);
    EXPECT_EQ(count, TrackedBlockCount());
}

// The cases are refused for different reasons. Some have unknown kinds (4, -1). One has 0x10000
// squared pixels of 4 bytes. One has a Color16 width of 32768, and others have negative sizes. One
// has a huge given pitch times 20000 rows, and one has a pitch of -2 (only -1 asks for a computed
// pitch).
TEST(MemImg, RefusesUnknownKindsAndBadSizesWithoutAllocating)
{
    int before = TrackedBlockCount();
    struct Case {
        int w, h, pitch, kind;
    } cases[] = {
        {4, 4, -1, 4}, {4, 4, -1, -1}, {0x10000, 0x10000, -1, MemImgColor32},
        {32768, 1, -1, MemImgColor16}, {-1, 1, -1, MemImgColor16}, {1, -1, -1, MemImgColor16},
        {16, 20000, 0x7FFFFFF0, MemImgColor32}, {4, 4, -2, MemImgColor32},
    };
    for (const Case &c : cases) {
        Image img;
        EXPECT_EQ(-1, SetupMEMIMG(&img.m, c.w, c.h, c.pitch, 0, c.kind, 0, 0, 0));
        // A refused set-up never marks the record, so it can still be set up or freed safely.
        EXPECT_NE((uint32_t)MemImgMagic, img.m.Magic);
        EXPECT_EQ(nullptr, img.m.Pixels);
        EXPECT_EQ(before, TrackedBlockCount());
    }
    Image zero;
    // A 0 × 0 image is accepted, unlike the negative sizes above.
    EXPECT_EQ(0, SetupMEMIMG(&zero.m, 0, 0, -1, 0, MemImgColor16, 0, 0, 0));
}

// A given pitch must hold a row of pixels and step by whole pixels; the
// pixel size is the kind's after the flags were read.
TEST(MemImg, AGivenPitchHoldsARowOfWholePixels)
{
    // The rule is shown by Color32 at width 10. A pitch of 36 is short of 40, and 42 is not a
    // multiple of 4, so both fail, while 40 and 44 pass. Pitch 0 passes only for width 0.
    struct Case {
        int kind, palette, alpha, width, pitch, ok;
    } cases[] = {
        {MemImgColor32, 0, 0, 10, 0, 0},   {MemImgColor32, 0, 0, 10, 36, 0},  {MemImgColor32, 0, 0, 10, 42, 0},
        {MemImgColor32, 0, 0, 10, 40, 1},  {MemImgColor32, 0, 0, 10, 44, 1},  {MemImgColor16, 0, 0, 10, 21, 0},
        {MemImgColor16, 0, 0, 10, 19, 0},  {MemImgColor16, 0, 0, 10, 22, 1},  {MemImgColor16, 0, 1, 10, 22, 0},
        {MemImgColor16, 0, 1, 10, 42, 0},  {MemImgColor16, 0, 1, 10, 44, 1},  {MemImgColor16, 1, 0, 10, 11, 1},
        {MemImgColor32, 1, 1, 10, 13, 1},  {MemImgMono8, 0, 0, 10, 9, 0},     {MemImgMono8, 0, 0, 10, 13, 1},
        {MemImgDepth16, 0, 0, 10, 23, 0},  {MemImgDepth16, 0, 0, 10, 20, 1},  {MemImgColor32, 0, 0, 0, 0, 1},
        {MemImgColor32, 0, 0, 0, -4, 0},
    };
    int before = TrackedBlockCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " palette " << c.palette << " alpha " << c.alpha
                                        << " pitch " << c.pitch);
        Image img;
        // The last argument 1 requests the extra blocks, so refusals must also leave those
        // unallocated.
        ASSERT_EQ(c.ok ? 0 : -1, SetupMEMIMG(&img.m, c.width, 4, c.pitch, 0, c.kind, c.palette, c.alpha, 1));
        if (c.ok) {
            EXPECT_EQ(c.pitch, img.m.Pitch);
            // Filling the whole image with the given pitch touches every row, so a block sized too
            // small would show.
            FillMEMIMGRaw(&img.m, nullptr, 0x12345678);  // inside the block (the sanitizer would see it)
        } else {
            EXPECT_NE((uint32_t)MemImgMagic, img.m.Magic);
            EXPECT_EQ(nullptr, img.m.Pixels);
            EXPECT_EQ(before, TrackedBlockCount());
        }
    }
    // Borrowed pixels are held to the same rule.
    std::vector<uint8_t> block(64);
    Image borrowed;
    borrowed.m.Pixels = block.data();
    // Pitch 30 is both below 8 × 4 and not a multiple of 4. It is refused before anything is
    // allocated, and the caller's block is left alone.
    EXPECT_EQ(-1, SetupMEMIMG(&borrowed.m, 8, 2, 30, 0, MemImgColor32, 0, 0, 0));
    EXPECT_EQ(before, TrackedBlockCount());
}

// A flag counts only when it is exactly 1, the same for the pixel size, the
// format and the record: the format's pixel size is always the block's.
TEST(MemImg, FlagsAreSetOnlyWhenExactlyOne)
{
    // Any value other than 1 is dropped, for example palette 2, alpha 2, alpha -1 or alpha 256.
    // When both flags are 1, palette wins and alpha is dropped. The pitch then follows: 48 only
    // where alpha survived on a 10-wide image.
    struct Case {
        int kind, palette, alpha;
        int gotPalette, gotAlpha, pitch;
    } cases[] = {
        {MemImgColor16, 0, 2, 0, 0, 32},  {MemImgColor16, 0, -1, 0, 0, 32}, {MemImgColor16, 2, 1, 0, 1, 48},
        {MemImgColor32, 2, 0, 0, 0, 48},  {MemImgColor32, 1, 2, 1, 0, 16},  {MemImgColor16, 1, 1, 1, 0, 16},
        {MemImgColor32, 0, 256, 0, 0, 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " palette " << c.palette << " alpha " << c.alpha);
        Image img;
        ASSERT_EQ(0, SetupMEMIMG(&img.m, 10, 2, -1, 0, c.kind, c.palette, c.alpha, 1));
        EXPECT_EQ(c.gotPalette, img.m.PaletteFlag);
        EXPECT_EQ(c.gotAlpha, img.m.AlphaFlag);
        EXPECT_EQ(c.pitch, img.m.Pitch);
        EXPECT_EQ(GetStandardPixelFormat(c.kind, c.gotAlpha, c.gotPalette), img.m.Format);
        EXPECT_LE(10 * img.m.Format->PixelByte, img.m.Pitch);
        // With extras requested, a premultiplied block exists exactly when the alpha flag was
        // kept.
        EXPECT_EQ(c.gotAlpha == 1, img.m.Premultiplied != nullptr);
    }
    EXPECT_EQ(GetStandardPixelFormat(MemImgColor16, 0, 0), GetStandardPixelFormat(MemImgColor16, 2, 0));
    EXPECT_EQ(GetStandardPixelFormat(MemImgColor16, 0, 0), GetStandardPixelFormat(MemImgColor16, -1, 0));
    EXPECT_EQ(GetStandardPixelFormat(MemImgColor32, 1, 0), GetStandardPixelFormat(MemImgColor32, 1, 2));
    EXPECT_EQ(GetStandardDDPixelFormat(MemImgColor16, 0, 0), GetStandardDDPixelFormat(MemImgColor16, 2, 0));
}

// Pixels placed in the record before set-up are used as they are. They are marked borrowed and add
// no tracked block.
TEST(MemImg, BorrowedPixelsSurviveFree)
{
    std::vector<uint8_t> block(64 * 4, 0x5A);
    Image img;
    img.m.Pixels = block.data();
    int before = TrackedBlockCount();
    ASSERT_EQ(0, SetupMEMIMG(&img.m, 8, 4, 64, 0, MemImgColor32, 0, 0, 0));
    EXPECT_EQ(block.data(), img.m.Pixels);
    EXPECT_EQ(1, img.m.PixelsBorrowed);
    EXPECT_EQ(64, img.m.Pitch);
    EXPECT_EQ(before, TrackedBlockCount());
    // Free clears the pointer and the magic but leaves the caller's memory alone; byte 100 still
    // reads 0x5A.
    FreeMEMIMG(&img.m);
    EXPECT_EQ(nullptr, img.m.Pixels);
    EXPECT_EQ(0u, img.m.Magic);
    EXPECT_EQ(0x5A, block[100]);  // still ours (the sanitizer would see a free)
}

TEST(MemImg, FreeClearsTheRecordAndIgnoresOneNeverSetUp)
{
    // A zero magic marks the record as never set up, so FreeMEMIMG must not touch the bogus Pixels
    // pointer.
    MEMIMG never;
    memset(&never, 0, sizeof never);
    never.Pixels = (uint8_t *)&never;  // not a block: freeing it would crash
    FreeMEMIMG(&never);
    EXPECT_EQ((uint8_t *)&never, never.Pixels);

    int before = TrackedBlockCount();
    Image img;
    ASSERT_EQ(0, SetupMEMIMG(&img.m, 7, 5, -1, 0, MemImgColor32, 0, 1, 1));
    EXPECT_NE(nullptr, img.m.Premultiplied);
    EXPECT_NE(nullptr, img.m.RunCodes);
    // Alpha with extras gives three blocks: pixels, premultiplied and run codes.
    EXPECT_EQ(before + 3, TrackedBlockCount());
    FreeMEMIMG(&img.m);
    EXPECT_EQ(0u, img.m.Magic);
    EXPECT_EQ(nullptr, img.m.Pixels);
    EXPECT_EQ(nullptr, img.m.Premultiplied);
    EXPECT_EQ(nullptr, img.m.RunCodes);
    // Free clears only the pointers and the magic; the size and kind fields stay as they were.
    EXPECT_EQ(MemImgColor32, img.m.Kind);  // the rest stays
    EXPECT_EQ(7, img.m.Width);
    EXPECT_EQ(before, TrackedBlockCount());

    // Freed, the record can be set up again; Mono8 gets no run codes.
    ASSERT_EQ(0, SetupMEMIMG(&img.m, 7, 5, -1, 0, MemImgMono8, 0, 0, 1));
    EXPECT_EQ(nullptr, img.m.RunCodes);
    // Mono8 without alpha has neither extra block, so only the pixel block is added.
    EXPECT_EQ(before + 1, TrackedBlockCount());
}

// This counts down the allocations still allowed. It is decremented even on the failing call, so
// it only goes further below zero.
int AllocationsLeft;
// This hook grants AllocationsLeft tracked allocations and then returns null, forcing each block
// of a set-up to fail in turn.
void *FailingAlloc(int bytes)
{
    if (AllocationsLeft-- <= 0) return nullptr;
    return AllocTrackedMemory(bytes, nullptr, 0);
}

TEST(MemImg, AFailedAllocationKeepsNothing)
{
    int before = TrackedBlockCount();
    MemImgAllocHook = FailingAlloc;
    // With left set to 0, 1 and 2, the first, second and third of the three blocks fail. Set-up
    // must release whatever it had already made and leave the record unmarked.
    for (int left = 0; left < 3; left++) {
        SCOPED_TRACE(left);
        AllocationsLeft = left;
        Image img;
        EXPECT_EQ(-1, SetupMEMIMG(&img.m, 16, 16, -1, 0, MemImgColor16, 0, 1, 1));
        EXPECT_NE((uint32_t)MemImgMagic, img.m.Magic);
        EXPECT_EQ(nullptr, img.m.Pixels);
        EXPECT_EQ(nullptr, img.m.Premultiplied);
        EXPECT_EQ(nullptr, img.m.RunCodes);
        EXPECT_EQ(before, TrackedBlockCount());
    }
    // A caller's pixels are left to the caller when a later block fails.
    uint8_t own[16 * 64];
    // The caller supplies the pixels, so the first allocation is an extra block, and it fails. The
    // record keeps the caller's pointer and frees nothing of it.
    AllocationsLeft = 0;
    Image img;
    img.m.Pixels = own;
    EXPECT_EQ(-1, SetupMEMIMG(&img.m, 16, 16, 64, 0, MemImgColor16, 0, 1, 1));
    EXPECT_EQ(own, img.m.Pixels);
    // The hook is global, so it is cleared before the last check and before later tests allocate.
    MemImgAllocHook = nullptr;
    EXPECT_EQ(before, TrackedBlockCount());
}

TEST(MemImg, ColorAndDepthSetupZeroTheRecordFirst)
{
    Image img;
    // Filling the record with 0xEE proves the colour and depth set-ups zero it before the magic
    // check. Otherwise they would be refused, and PaletteCount would not read 0.
    memset(&img.m, 0xEE, sizeof img.m);
    SoftRender.GraphColorDepth = 0;
    ASSERT_EQ(0, SetupColorMEMIMG(&img.m, 3, 3, -1));
    EXPECT_EQ(MemImgColor16, img.m.Kind);
    EXPECT_EQ(0, img.m.PaletteCount);
    FreeMEMIMG(&img.m);
    // The kind follows SoftRender.GraphColorDepth: 32 gives Color32, while 0 and 16 give Color16.
    SoftRender.GraphColorDepth = 32;
    ASSERT_EQ(0, SetupColorMEMIMG(&img.m, 3, 3, -1));
    EXPECT_EQ(MemImgColor32, img.m.Kind);
    FreeMEMIMG(&img.m);
    SoftRender.GraphColorDepth = 16;
    ASSERT_EQ(0, SetupColorMEMIMG(&img.m, 3, 3, -1));
    EXPECT_EQ(MemImgColor16, img.m.Kind);
    FreeMEMIMG(&img.m);
    // A fourth argument of 1 gives Color32 even at depth 16.
    ASSERT_EQ(0, SetupColorMEMIMG(&img.m, 3, 3, 1));
    EXPECT_EQ(MemImgColor32, img.m.Kind);
    FreeMEMIMG(&img.m);
    SoftRender.GraphColorDepth = 0;
    ASSERT_EQ(0, SetupDepthMEMIMG(&img.m, 3, 3));
    EXPECT_EQ(MemImgDepth16, img.m.Kind);
    // Depth16 at width 3 needs 6 bytes a row, which rounds up to 16.
    EXPECT_EQ(16, img.m.Pitch);
}

TEST(MemImg, ViewsWindowTheParentAndOwnNothing)
{
    int before = TrackedBlockCount();
    Image parent;
    ASSERT_EQ(0, SetupMEMIMG(&parent.m, 20, 10, -1, 7, MemImgColor32, 0, 0, 0));
    parent.m.PaletteCount = 12;
    MEMIMG view;
    // The view is set up over garbage; SetupMEMIMGView overwrites the record rather than freeing
    // anything in it.
    memset(&view, 0xEE, sizeof view);
    EXPECT_EQ(&view, SetupMEMIMGView(&view, &parent.m, 2, 3, 5, 4));
    EXPECT_EQ((uint32_t)MemImgMagic, view.Magic);
    // The view starts at pixel (2, 3): 2 × 4 bytes across plus 3 pitches down, keeping the
    // parent's pitch.
    EXPECT_EQ(parent.m.Pixels + 2 * 4 + 3 * parent.m.Pitch, view.Pixels);
    EXPECT_EQ(5, view.Width);
    EXPECT_EQ(4, view.Height);
    EXPECT_EQ(parent.m.Pitch, view.Pitch);
    EXPECT_EQ(parent.m.Format, view.Format);
    EXPECT_EQ(7u, view.TransColor);
    EXPECT_EQ(12, view.PaletteCount);
    EXPECT_EQ(1, view.PixelsBorrowed);
    EXPECT_EQ(nullptr, view.RunCodes);
    EXPECT_EQ(nullptr, view.Premultiplied);
    // Only the parent's pixel block is tracked; the view allocates nothing.
    EXPECT_EQ(before + 1, TrackedBlockCount());

    // A view draws through the parent's palette; its own store is untouched.
    Image pal;
    ASSERT_EQ(0, SetupMEMIMG(&pal.m, 20, 10, -1, 0, MemImgColor16, 1, 0, 0));
    // A view can be set up again over a used view record without freeing first.
    SetupMEMIMGView(&view, &pal.m, 4, 1, 2, 2);
    EXPECT_EQ((void *)pal.m.PaletteStore, view.Palette);
    // The palette image has 1 byte a pixel, so the offset of (4, 1) is 4 + pitch.
    EXPECT_EQ(pal.m.Pixels + 4 + pal.m.Pitch, view.Pixels);
    EXPECT_EQ(0xEEEEEEEEu, view.PaletteStore[0]);

    // Filling through a view writes only its window of the parent.
    FillMEMIMGRaw(&pal.m, nullptr, 0);
    // With 1-byte pixels only the low byte 0x34 of the value is written, over the view's 2 × 2
    // window.
    FillMEMIMGRaw(&view, nullptr, 0x1234);
    int written = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 20; x++) {
            uint8_t v = pal.m.Pixels[y * pal.m.Pitch + x];
            bool inside = x >= 4 && x < 6 && y >= 1 && y < 3;
            EXPECT_EQ(inside ? 0x34 : 0, v) << x << "," << y;
            written += inside;
        }
    EXPECT_EQ(4, written);
}

TEST(MemImg, RawFillClipsToTheImageAndWritesPixelSizedValues)
{
    // The rectangle is clipped to the image, and a null rectangle fills the whole image.
    struct Case {
        int kind;
        IntRect rect;
        int useRect;
        int x0, y0, x1, y1;  // expected filled area
    } cases[] = {
        {MemImgColor32, {-5, -5, 3, 3}, 1, 0, 0, 3, 3},
        {MemImgColor16, {20, 20, 30, 30}, 1, 0, 0, 0, 0},
        {MemImgColor16, {-9, 4, -1, 6}, 1, 0, 0, 0, 0},
        {MemImgMono8, {2, 3, 7, 4}, 1, 2, 3, 7, 4},
        {MemImgDepth16, {0, 0, 0, 0}, 0, 0, 0, 10, 10},
        {MemImgColor32, {8, 2, 3, 9}, 1, 8, 2, 8, 9},  // reversed: clipped empty
    };
    const uint32_t value = 0xA1B2C3D4;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " left " << c.rect.left);
        Image img;
        ASSERT_EQ(0, SetupMEMIMG(&img.m, 10, 10, -1, 0, c.kind, 0, 0, 0));
        memset(img.m.Pixels, 0, (size_t)img.m.Pitch * 10);
        FillMEMIMGRaw(&img.m, c.useRect ? &c.rect : nullptr, value);
        int b = img.m.Format->PixelByte;
        for (int y = 0; y < 10; y++) {
            // Columns run to pitch / bytes, so the padding past width 10 is checked and must stay
            // 0.
            for (int x = 0; x < img.m.Pitch / b; x++) {
                uint32_t v = 0;
                memcpy(&v, img.m.Pixels + y * img.m.Pitch + x * b, (size_t)b);
                bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                // Each pixel gets the value cut to its size: 0xC3D4 for 2 bytes, 0xD4 for Mono8,
                // or all 4 bytes.
                uint32_t want = inside ? (b == 4 ? value : value & ((1u << (8 * b)) - 1)) : 0;
                ASSERT_EQ(want, v) << x << "," << y;  // also: the row padding stays
            }
        }
    }
}

TEST(MemImg, EveryKindSetsUpFillsAndFreesWithoutALeak)
{
    int before = TrackedBlockCount();
    // This covers every kind 0..3 with each palette, alpha and extras combination. The flag
    // corrections above decide which blocks each one gets.
    for (int extras = 0; extras < 2; extras++)
        for (int kind = 0; kind < 4; kind++)
            for (int palette = 0; palette < 2; palette++)
                for (int alpha = 0; alpha < 2; alpha++) {
                    Image img;
                    ASSERT_EQ(0, SetupMEMIMG(&img.m, 33, 17, -1, 0, kind, palette, alpha, extras));
                    FillMEMIMGRaw(&img.m, nullptr, 0xFFFFFFFF);
                    MEMIMG view;
                    memset(&view, 0, sizeof view);
                    // The view is the inner window, one pixel in from each edge of the 33 × 17
                    // image. Filling it exercises the pitch step over a parent of any pixel size.
                    SetupMEMIMGView(&view, &img.m, 1, 1, 31, 15);
                    FillMEMIMGRaw(&view, nullptr, 0);
                    EXPECT_EQ(1, HasMEMIMGPixels(&img.m));
                    FreeMEMIMG(&img.m);
                    // HasMEMIMGPixels turns 0 once free has cleared the pixels. The destructor's
                    // second free is then ignored.
                    EXPECT_EQ(0, HasMEMIMGPixels(&img.m));
                    EXPECT_EQ(before, TrackedBlockCount());
                }
    EXPECT_EQ(before, TrackedBlockCount());
}

}  // namespace
