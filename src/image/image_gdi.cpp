#include "image/image_gdi.h"

ImageGdiCalls ImageGdi = {
    CreateCompatibleDC, DeleteDC, CreateDIBSection, DeleteObject,
    SelectObject,       GetObjectA, SetDIBitsToDevice, StretchDIBits,
};

HBITMAP DrawIntoNewSection(const BITMAPINFO *header, void **pixels, void (*draw)(HDC dc, const void *context),
                           const void *context, SectionFailure *failure)
{
    *pixels = nullptr;
    HDC dc = ImageGdi.CreateCompatibleDC(nullptr);
    if (!dc) {
        *failure = SectionNotMade;
        return nullptr;
    }
    HBITMAP section = ImageGdi.CreateDIBSection(dc, header, DIB_RGB_COLORS, pixels, nullptr, 0);
    if (!section || !*pixels) {
        *failure = section ? SectionWithoutPixels : SectionNotMade;
        if (section) ImageGdi.DeleteObject(section);
        ImageGdi.DeleteDC(dc);
        *pixels = nullptr;
        return nullptr;
    }
    HGDIOBJ previous = ImageGdi.SelectObject(dc, section);
    draw(dc, context);
    ImageGdi.SelectObject(dc, previous);
    ImageGdi.DeleteDC(dc);
    return section;
}
