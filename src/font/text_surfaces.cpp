// The surfaces a font's cache draws through, made again when they were lost.
#include "font/font_entries.h"
#include "font/font_platform.h"

int PrepareTextCacheSurfaces(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    if (f->WorkSurfaceNeeded == 1) {
        f->WorkSurfaceNeeded = 0;
        f->WorkSurface = FontPlatform.AddWorkSurface(f, &f->WorkSurfaceNeeded);
        if (f->WorkSurface < 0) return -1;
    }
    return 0;
}
