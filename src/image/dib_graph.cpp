/*
 * Builds GDI DIB sections from DIB data. ChooseLayout picks bit depth, compression and colour part
 * from the source header and an optional target format. CreateDIBGraph writes a top-down
 * BITMAPINFO for that layout, and DrawIntoNewSection draws the source into it through DrawSource.
 * CreateDIBGraphFromSource first reads an image source into DIB header and bits. The static
 * asserts tie the library's DIB records to GDI's, so one can be passed as the other, and a target
 * passed in may be rewritten as RGB888.
 */
#include "image/dib_graph.h"
#include "core/log.h"
#include "core/memory.h"
#include "image/dib.h"
#include "image/image_calls.h"
#include "image/image_gdi.h"
#include "image/image_loader.h"
#include <stddef.h>
#include <string.h>

// The DIB records of the computing code have GDI's layout.
static_assert(sizeof(DIBInfoHeader) == sizeof(BITMAPINFOHEADER), "BITMAPINFOHEADER size");
static_assert(offsetof(DIBInfoHeader, BitCount) == offsetof(BITMAPINFOHEADER, biBitCount), "biBitCount");
static_assert(offsetof(DIBInfoHeader, Compression) == offsetof(BITMAPINFOHEADER, biCompression), "biCompression");
static_assert(offsetof(DIBInfoHeader, ClrUsed) == offsetof(BITMAPINFOHEADER, biClrUsed), "biClrUsed");
static_assert(offsetof(DIBInfo, Colors) == offsetof(BITMAPINFO, bmiColors), "bmiColors");
static_assert(sizeof(PaletteColor) == sizeof(RGBQUAD) && offsetof(PaletteColor, Red) == offsetof(RGBQUAD, rgbRed),
              "RGBQUAD");
static_assert(sizeof(DIBInfo) == 1068, "DIB header with 256 colours and 4 bytes more");
static_assert(DIBBitFields == BI_BITFIELDS && DIBRLE4 == BI_RLE4, "compressions");

namespace {

struct SectionLayout {
    int BitCount;
    DWORD Compression;
    int Colors;     // colour entries copied from the source
    bool Masks;     // the target's three masks in place of colours
};

// What the section is made of. The colour part is sized from this choice, so
// that an 8-bit source made plain for a 16-bit target has room for its palette.
int ChooseLayout(const BITMAPINFOHEADER &source, PixelFormat *target, SectionLayout *layout)
{
    layout->Colors = 0;
    layout->Masks = false;
    // A missing target, or a 16-bit target while 24-bit DIBs are forced or dithering is on, gives
    // a plain section without bit fields.
    bool plain = !target || (target->ColorBitDepth == 16 &&
                             (Images.Force24BitDIB == 1 || DibDitherModeHook() != 0));
    if (plain) {
        if (source.biBitCount == 8) {
            layout->BitCount = 8;
            layout->Compression = source.biCompression;
            // An 8-bit source keeps its own compression and all 256 palette entries.
            layout->Colors = 256;
        } else {
            layout->BitCount = 24;
            layout->Compression = BI_RGB;
            // The target is rewritten so the caller sees the section's real layout.
            if (target) MakeRGB888PixelFormat(target);
        }
        return 0;
    }
    int depth = target->ColorBitDepth;
    if (depth != 16 && depth != 24 && depth != 32) return -1;  // no caller asks for another target
    // Example: a 16-bit target, or a 32-bit target with a 16-bit source, uses bit fields. A 24-bit
    // target, or a 32-bit target with a 24-bit source, is plain BI_RGB.
    if (depth == 16 || (depth > 24 && source.biBitCount != 24)) {
        layout->Masks = true;
        layout->Compression = BI_BITFIELDS;
    } else {
        layout->Compression = BI_RGB;
        if (depth == 32) MakeRGB888PixelFormat(target);
    }
    // Read after any remake above, so the bit count follows the target as it now stands.
    layout->BitCount = target->ColorBitDepth;
    return 0;
}

struct SourcePicture {
    const BITMAPINFO *Header;
    const void *Bits;
    int Mirror;
};

void DrawSource(HDC dc, const void *context)
{
    const SourcePicture &p = *(const SourcePicture *)context;
    const BITMAPINFOHEADER &h = p.Header->bmiHeader;
    int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (p.Mirror) {
        // A negative source width starting at the last column flips each row left to right.
        ImageCalls->StretchDIBits(dc, 0, 0, width, height, width - 1, 0, -width, height, p.Bits, p.Header,
                               DIB_RGB_COLORS, SRCCOPY);
    } else {
        ImageCalls->SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, p.Bits, p.Header, DIB_RGB_COLORS);
    }
}

}  // namespace

HBITMAP CreateDIBGraph(const BITMAPINFO *header, const void *bits, int mirror, PixelFormat *target)
{
    const BITMAPINFOHEADER &source = header->bmiHeader;
    SectionLayout layout;
    if (ChooseLayout(source, target, &layout) < 0) return nullptr;

    // Bit fields take three DWORD masks (12 bytes); otherwise there is one RGBQUAD per copied
    // colour, e.g. 256 × 4 = 1024 bytes for 8 bits, and 0 for plain 24 or 32 bits.
    int colourBytes = layout.Masks ? 12 : layout.Colors * (int)sizeof(RGBQUAD);
    BITMAPINFO *made = (BITMAPINFO *)MV_ALLOC((int)sizeof(BITMAPINFOHEADER) + colourBytes);
    if (!made) {
        WriteLogText("メモリの確保に失敗しました in CreateDIBGraph \n");
        return nullptr;
    }
    memset(&made->bmiHeader, 0, sizeof made->bmiHeader);
    made->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    made->bmiHeader.biWidth = source.biWidth;
    // The section is made top-down whatever the source's direction; the source header keeps its
    // own sign for drawing.
    made->bmiHeader.biHeight = source.biHeight < 0 ? source.biHeight : -source.biHeight;
    made->bmiHeader.biPlanes = 1;
    made->bmiHeader.biBitCount = (WORD)layout.BitCount;
    made->bmiHeader.biCompression = layout.Compression;
    if (layout.Masks) {
        DWORD masks[3] = {target->RM, target->GM, target->BM};
        memcpy(made->bmiColors, masks, sizeof masks);
    } else if (layout.Colors) {
        // Copies the source palette so the 8-bit section's indices keep their colours.
        memcpy(made->bmiColors, header->bmiColors, colourBytes);
    }

    SourcePicture picture = {header, bits, mirror};
    void *pixels;
    SectionFailure failure;
    HBITMAP section = DrawIntoNewSection(made, &pixels, DrawSource, &picture, &failure);
    // The temporary header is freed whether or not the section was made.
    MV_FREE(made);
    if (!section) {
        // Separate messages tell a section made without pixels apart from other failures.
        WriteLogText(failure == SectionWithoutPixels ? "ＤＩＢの作成に失敗しました2\n" : "ＤＩＢの作成に失敗しました3\n");
    }
    return section;
}

HBITMAP CreateDIBGraphFromSource(const char *name, const void *memory, int memorySize, int fromMemory, int mirror,
                                 PixelFormat *target)
{
    DIBInfo *header;
    void *bits;
    if (ReadImageSource(name, memory, memorySize, fromMemory, 1, 0, nullptr, &header, &bits) < 0) return nullptr;
    HBITMAP section = CreateDIBGraph((const BITMAPINFO *)header, bits, mirror, target);
    // The source's bits and header are freed on every path after the picture has been drawn into
    // the section.
    MV_FREE(bits);
    MV_FREE(header);
    return section;
}

HBITMAP CreateDIBGraphFromFile(const char *name, int mirror, PixelFormat *target)
{
    return CreateDIBGraphFromSource(name, nullptr, 0, 0, mirror, target);
}
