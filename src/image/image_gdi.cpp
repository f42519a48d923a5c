/*
 * Binds the image code's GDI call table to the real GDI functions and makes DIB sections that a
 * caller's callback draws into.
 */
#include "image/image_gdi.h"
#include "image/image_calls.h"

static const ImageCallTable GdiCalls = {
    CreateCompatibleDC,
    DeleteDC,
    CreateDIBSection,
    DeleteObject,
    SelectObject,
    GetObjectA,
    SetDIBitsToDevice,
    StretchDIBits,
};

const ImageCallTable *ImageCalls = &GdiCalls;

HBITMAP DrawIntoNewSection(const BITMAPINFO *header, void **pixels, void (*draw)(HDC dc, const void *context),
                           const void *context, SectionFailure *failure)
{
    *pixels = nullptr;
    HDC dc = ImageCalls->CreateCompatibleDC(nullptr);
    if (!dc) {
        *failure = SectionNotMade;
        return nullptr;
    }
    HBITMAP section = ImageCalls->CreateDIBSection(dc, header, DIB_RGB_COLORS, pixels, nullptr, 0);
    // When the section has no pixels, both the section and the DC are deleted, so a failure leaves
    // no GDI object.
    if (!section || !*pixels) {
        *failure = section ? SectionWithoutPixels : SectionNotMade;
        if (section) ImageCalls->DeleteObject(section);
        ImageCalls->DeleteDC(dc);
        *pixels = nullptr;
        return nullptr;
    }
    HGDIOBJ previous = ImageCalls->SelectObject(dc, section);
    draw(dc, context);
    // Restoring the DC's first object before DeleteDC unselects the section, which is then
    // returned.
    ImageCalls->SelectObject(dc, previous);
    ImageCalls->DeleteDC(dc);
    return section;
}
