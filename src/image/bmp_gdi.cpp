// The BMP loader's GDI step: GDI draws the file's rows, with the loader's
// palette or masks, into a top-down 24-bit section, whose rows become the image.
#include "image/bmp_gdi.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/size_check.h"
#include "image/image_calls.h"
#include "image/image_gdi.h"
#include <string.h>

namespace {

// Carries the file's header, bits and size through DrawIntoNewSection's untyped context pointer to
// DrawFileRows.
struct FileRows {
    const BITMAPINFO *Header;
    const void *Bits;
    int Width, Height;
};

void DrawFileRows(HDC dc, const void *context)
{
    const FileRows &f = *(const FileRows *)context;
    ImageCalls->SetDIBitsToDevice(dc, 0, 0, f.Width, f.Height, 0, 0, 0, f.Height, f.Bits, f.Header, DIB_RGB_COLORS);
}

}  // namespace

int ConvertBMPWithGDI(const DIBInfo *info, const void *bits, int bitsSize, GraphImage *result)
{
    const DIBInfoHeader &h = info->Header;
    int height = h.Height < 0 ? -h.Height : h.Height;  // the loader checked both sides

    BITMAPINFO section;
    memset(&section, 0, sizeof section);
    section.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    section.bmiHeader.biWidth = h.Width;
    // A negative height makes the section top-down, so its rows are copied out in order.
    section.bmiHeader.biHeight = -height;
    section.bmiHeader.biPlanes = 1;
    section.bmiHeader.biBitCount = 24;
    section.bmiHeader.biCompression = BI_RGB;

    FileRows file = {(const BITMAPINFO *)info, bits, h.Width, height};
    void *pixels;
    SectionFailure failure;
    HBITMAP made = DrawIntoNewSection(&section, &pixels, DrawFileRows, &file, &failure);
    if (!made) return WriteLogText("ＤＩＢの作成に失敗しました3\n");

    BITMAP shape;
    memset(&shape, 0, sizeof shape);
    ImageCalls->GetObjectA(made, sizeof shape, &shape);
    // Rounds the section's row up to 4 bytes, e.g. 30 bytes becomes a pitch of 32; each row copy
    // still moves only bmWidthBytes.
    int pitch = (shape.bmWidthBytes + 3) / 4 * 4;
    int rows = shape.bmHeight < 0 ? -shape.bmHeight : shape.bmHeight;
    int size;
    uint8_t *out = nullptr;
    if (CheckedBlockSize(rows, pitch, &size) == 0) out = (uint8_t *)MV_ALLOC(size);
    if (!out) {
        // The section is deleted here too, so a failed allocation leaves nothing behind.
        ImageCalls->DeleteObject(made);
        return WriteLogText("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました\n");
    }
    for (int y = 0; y < rows; y++) {
        memcpy(out + (intptr_t)y * pitch, (const uint8_t *)pixels + (intptr_t)y * shape.bmWidthBytes,
               shape.bmWidthBytes);
    }
    // The rows are copied out first because pixels belongs to the section and goes with it.
    ImageCalls->DeleteObject(made);

    MakeRGB888PixelFormat(&result->Format);
    result->Width = h.Width;
    result->Height = rows;
    result->Pitch = pitch;
    result->Pixels = out;
    return 0;
}
