/*
 * Sets up, views, frees and fills MEMIMG records, and hands out the standard pixel formats they
 * point at. SetupMEMIMG first normalises the flags. It then picks the pixel size and pitch, checks
 * the sizes, points Format at a cached standard format and allocates whichever blocks the caller
 * left null. Only after that does it write Magic, which both FreeMEMIMG and a second SetupMEMIMG
 * test. The standard formats live in static arrays indexed by StandardFormatIndex and are built on
 * their first request. Views share the parent's pixels, palette and format and own no block.
 */
#include "memimg/memimg.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "memimg/row_stores.h"
#include "memimg/memimg_state.h"
#include <string.h>

// GraphColorDepth is read by SetupColorMEMIMG when it is asked to choose the depth itself.
SoftRendererState SoftRender;
void *(*MemImgAllocHook)(int bytes);

namespace {

// One colour entry: the bit depth and the four channel masks handed to the format builders; an
// alpha mask of 0 marks the entries without alpha.
struct StandardFormatRow {
    int Depth;
    uint32_t Red, Green, Blue, Alpha;
};

// Entry = kind × 4 + (alpha ? 0 : 2) + (palette ? 0 : 1) for the colour kinds,
// 8 for Mono8 and 9 for Depth16.
const StandardFormatRow ColorFormatRows[8] = {
    {8, 0xF800, 0x07E0, 0x001F, 0xFF0000},
    {32, 0xF800, 0x07E0, 0x001F, 0xFF0000},
    {8, 0xF800, 0x07E0, 0x001F, 0},
    {16, 0xF800, 0x07E0, 0x001F, 0},
    {8, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {8, 0xFF0000, 0xFF00, 0xFF, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0},
};

// Each cache has a built flag beside it; a slot is filled the first time its index is asked for,
// and the same pointer is returned from then on.
PixelFormat StandardPixelFormats[10];
int StandardPixelFormatBuilt[10];
DDPixelFormatRecord StandardDDPixelFormats[10];
int StandardDDPixelFormatBuilt[10];

// Example: MemImgColor32 (1) without alpha or palette gives 4 + 2 + 1 = 7. MemImgColor16 with
// alpha and without palette gives 1, the 32-deep row matching the 4-byte 16-bit alpha pixel. Kinds
// outside 0..3 give -1.
int StandardFormatIndex(int kind, int alphaFlag, int paletteFlag)
{
    switch (kind) {
    case MemImgColor16:
    case MemImgColor32:
        return kind * 4 + (alphaFlag == 1 ? 0 : 2) + (paletteFlag == 1 ? 0 : 1);
    case MemImgMono8: return 8;
    case MemImgDepth16: return 9;
    default: return -1;
    }
}

// A format whose four channels all cover the whole pixel.
void MakeWholePixelFormat(PixelFormat *f, int depth)
{
    uint32_t mask = depth == 8 ? 0xFF : 0xFFFF;
    f->ColorBitDepth = (uint16_t)depth;
    f->PixelByte = (uint16_t)(depth / 8);
    f->RW = f->GW = f->BW = f->AW = (uint8_t)depth;
    f->RL = f->GL = f->BL = f->AL = 0;
    f->RM = f->GM = f->BM = f->AM = mask;
    f->NM = 0;
}

// A palette image takes one byte per pixel whatever its kind. A 16-bit image with alpha takes 4
// (word, alpha, unused), and Depth16 falls to the default 2.
int BytesPerPixel(int kind, int paletteFlag, int alphaFlag)
{
    if (paletteFlag == 1) return 1;
    switch (kind) {
    case MemImgColor16: return alphaFlag == 1 ? 4 : 2;
    case MemImgColor32: return 4;
    case MemImgMono8: return 1;
    default: return 2;
    }
}

}  // namespace

// Example: width 10 at 2 bytes is 20 bytes, and (20 + 15) & ~15 is 32.
int DefaultImagePitch(int width, int bytesPerPixel) { return (width * bytesPerPixel + 15) & ~15; }

// Owned blocks carry no source name and line 0.
uint8_t *AllocImageBlock(int bytes)
{
    return (uint8_t *)(MemImgAllocHook ? MemImgAllocHook(bytes) : AllocTrackedMemory(bytes, nullptr, 0));
}

const PixelFormat *GetStandardPixelFormat(int kind, int alphaFlag, int paletteFlag)
{
    int i = StandardFormatIndex(kind, alphaFlag, paletteFlag);
    if (i < 0) return nullptr;
    PixelFormat *f = &StandardPixelFormats[i];
    if (!StandardPixelFormatBuilt[i]) {
        StandardPixelFormatBuilt[i] = 1;
        if (i < 8) {
            const StandardFormatRow &r = ColorFormatRows[i];
            MakePixelFormatFromMasks(f, r.Depth, r.Red, r.Green, r.Blue, r.Alpha);
        } else {
            // Index 8 is Mono8 (8 bits) and index 9 is Depth16 (16 bits).
            MakeWholePixelFormat(f, i == 8 ? 8 : 16);
        }
    }
    return f;
}

const DDPixelFormatRecord *GetStandardDDPixelFormat(int kind, int alphaFlag, int paletteFlag)
{
    int i = StandardFormatIndex(kind, alphaFlag, paletteFlag);
    if (i < 0) return nullptr;
    DDPixelFormatRecord *dd = &StandardDDPixelFormats[i];
    if (!StandardDDPixelFormatBuilt[i]) {
        StandardDDPixelFormatBuilt[i] = 1;
        if (i < 8) {
            const StandardFormatRow &r = ColorFormatRows[i];
            MakeDDPixelFormat(dd, r.Depth, r.Red, r.Green, r.Blue, r.Alpha);
        } else {
            // Only the bit count and the masks; size and flags stay 0.
            uint32_t mask = i == 8 ? 0xFF : 0xFFFF;
            dd->RGBBitCount = i == 8 ? 8 : 16;
            dd->RBitMask = dd->GBitMask = dd->BBitMask = dd->RGBAlphaBitMask = mask;
        }
    }
    return dd;
}

int SetupMEMIMG(MEMIMG *img, int width, int height, int pitch, uint32_t transColor, int kind,
                int paletteFlag, int alphaFlag, int extras)
{
    // Refusing a record that is already set up keeps its owned blocks from being overwritten and
    // lost.
    if (img->Magic == MemImgMagic) return -1;
    if (kind < MemImgColor16 || kind > MemImgDepth16) return -1;  // Format would be null
    // A flag is set only when it is exactly 1; the record keeps 0 or 1, so
    // that the pixel size, the format and every later reader agree.
    paletteFlag = paletteFlag == 1;
    // A palette image never has alpha as well: palette 1 with alpha 1 stores alpha 0.
    alphaFlag = alphaFlag == 1 && !paletteFlag;
    // Mono8 and Depth16 keep neither flag; their format entries ignore the flags anyway.
    if (kind == MemImgMono8 || kind == MemImgDepth16) paletteFlag = alphaFlag = 0;

    int b = BytesPerPixel(kind, paletteFlag, alphaFlag);
    int imageBytes, blockBytes, runCodeBytes = 0;
    if (CheckedImageSize(width, height, b, &imageBytes) < 0) return -1;
    if (pitch == -1) {
        pitch = DefaultImagePitch(width, b);
    } else if (pitch < width * b || pitch % b != 0) {
        // A row must hold its pixels, and every pixel must start on its own
        // size: the loops read whole pixels from each row's start.
        return -1;
    }
    if (CheckedBlockSize(height, pitch, &blockBytes) < 0) return -1;
    // The run-code block is height rows of width + 5 bytes, checked only when extras are asked
    // for; the 64-bit width keeps the + 5 from overflowing.
    if (extras && CheckedBlockSize(height, (int64_t)width + 5, &runCodeBytes) < 0) return -1;

    img->Width = width;
    img->Height = height;
    img->TransColor = transColor;
    img->Kind = (MemImgKind)kind;
    img->PaletteFlag = paletteFlag;
    img->AlphaFlag = alphaFlag;
    img->PremultipliedValid = 0;
    img->RunCodesValid = 0;
    // A set-up record always reads its palette from its own store; only views point elsewhere.
    img->Palette = img->PaletteStore;
    img->Pitch = pitch;
    // Never null here, since the kind was range-checked above.
    img->Format = GetStandardPixelFormat(kind, alphaFlag, paletteFlag);

    // Every block this call allocates is freed again when a later one fails.
    uint8_t *ownPixels = nullptr, *ownPremultiplied = nullptr;
    // A non-null Pixels is the caller's block and is marked borrowed, so FreeMEMIMG leaves it
    // alone.
    if (img->Pixels == nullptr) {
        ownPixels = AllocImageBlock(blockBytes);
        if (!ownPixels) return -1;
        img->Pixels = ownPixels;
        img->PixelsBorrowed = 0;
    } else {
        img->PixelsBorrowed = 1;
    }
    // The premultiplied copy and the run codes are allocated only with extras and only when the
    // caller left them null; Mono8 never gets run codes.
    if (alphaFlag == 1 && img->Premultiplied == nullptr && extras) {
        ownPremultiplied = AllocImageBlock(blockBytes);
        if (!ownPremultiplied) goto fail;
        img->Premultiplied = ownPremultiplied;
    }
    if (kind != MemImgMono8 && img->RunCodes == nullptr && extras) {
        img->RunCodes = AllocImageBlock(runCodeBytes);
        if (!img->RunCodes) goto fail;
    }
    // Magic is written last, so a failed call leaves the record not set up, and FreeMEMIMG ignores
    // it.
    img->Magic = MemImgMagic;
    return 0;

fail:
    // Only blocks this call allocated are freed; blocks the caller supplied stay where they were.
    if (ownPremultiplied) {
        FreeTrackedMemory(ownPremultiplied);
        img->Premultiplied = nullptr;
    }
    if (ownPixels) {
        FreeTrackedMemory(ownPixels);
        img->Pixels = nullptr;
    }
    return -1;
}

int SetupColorMEMIMG(MEMIMG *img, int width, int height, int is32Bit)
{
    // Depth 16, or 0 when unset, gives 16-bit images; any other depth gives 32-bit ones.
    if (is32Bit == -1) is32Bit = SoftRender.GraphColorDepth == 16 || SoftRender.GraphColorDepth == 0 ? 0 : 1;
    // Zeroing clears Magic and the block pointers, so SetupMEMIMG allocates the pixels; extras 0
    // means no premultiplied copy and no run codes.
    memset(img, 0, sizeof *img);
    return SetupMEMIMG(img, width, height, -1, 0, is32Bit ? MemImgColor32 : MemImgColor16, 0, 0, 0);
}

int SetupDepthMEMIMG(MEMIMG *img, int width, int height)
{
    memset(img, 0, sizeof *img);
    return SetupMEMIMG(img, width, height, -1, 0, MemImgDepth16, 0, 0, 0);
}

MEMIMG *SetupMEMIMGView(MEMIMG *view, const MEMIMG *parent, int x, int y, int width, int height)
{
    // x, y, width and height are used as given, with no clip to the parent. The parent's pitch is
    // kept so the view's rows step through the parent's rows.
    view->Magic = MemImgMagic;
    view->Width = width;
    view->Height = height;
    view->Pitch = parent->Pitch;
    view->Format = parent->Format;
    view->TransColor = parent->TransColor;
    view->Kind = parent->Kind;
    view->PaletteFlag = parent->PaletteFlag;
    view->PaletteCount = parent->PaletteCount;
    view->AlphaFlag = parent->AlphaFlag;
    view->PremultipliedValid = 0;
    view->RunCodesValid = 0;
    view->Palette = parent->Palette;
    // Example: x 3, y 2, 2-byte pixels and pitch 32 start the view 6 + 64 = 70 bytes into the
    // parent.
    view->Pixels = parent->Pixels + (intptr_t)x * parent->Format->PixelByte + (intptr_t)y * parent->Pitch;
    view->Premultiplied = nullptr;
    view->RunCodes = nullptr;
    // With the extras null and the pixels borrowed, FreeMEMIMG on a view frees nothing and only
    // clears Magic.
    view->PixelsBorrowed = 1;
    return view;
}

void FreeMEMIMG(MEMIMG *img)
{
    // A record that is not set up, or already freed, is left as it is, so freeing twice does
    // nothing.
    if (img->Magic != MemImgMagic) return;
    if (img->Pixels && img->PixelsBorrowed != 1) FreeTrackedMemory(img->Pixels);
    img->Pixels = nullptr;
    // Premultiplied and RunCodes are freed whenever non-null, including blocks the caller filled
    // in before setup.
    if (img->Premultiplied) FreeTrackedMemory(img->Premultiplied);
    img->Premultiplied = nullptr;
    if (img->RunCodes) FreeTrackedMemory(img->RunCodes);
    img->RunCodes = nullptr;
    img->Magic = 0;
}

int HasMEMIMGPixels(const MEMIMG *img)
{
    return img->Pixels != nullptr;
}

void FillMEMIMGRaw(MEMIMG *img, const IntRect *rect, uint32_t value)
{
    IntRect whole = {0, 0, img->Width, img->Height};
    IntRect r = whole;
    if (rect) {
        r = *rect;
        ClipRectByRect(&r, &whole);
    }
    // The rectangle is clipped to the image first; a clip that leaves nothing draws nothing.
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    int b = img->Format->PixelByte;
    uint32_t pattern;
    // The value is repeated across a 32-bit word: 0xAB for 1-byte pixels becomes 0xABABABAB and
    // 0x1234 for 2-byte ones 0x12341234, so FillPatternRows gets one pattern whatever the pixel
    // size.
    switch (b) {
    case 1: pattern = (value & 0xFF) * 0x01010101u; break;
    case 2: pattern = (value & 0xFFFF) * 0x10001u; break;
    case 4: pattern = value; break;
    default: return;  // no other pixel size is written
    }
    // Starts at the clipped top-left pixel; each of the h rows gets w × b bytes, the rows a pitch
    // apart.
    uint8_t *row = img->Pixels + (intptr_t)r.top * img->Pitch + (intptr_t)r.left * b;
    FillPatternRows(row, img->Pitch, (size_t)w * b, h, pattern);
}
