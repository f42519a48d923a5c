// The surfaces a font's cache draws through, made again when they were lost.
#include "font/font_entries.h"

int PrepareTextCacheSurfaces(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    // No 2D surface can be made yet: blended and anti-aliased text has no
    // work surface.
    f->WorkSurfaceNeeded = 0;
    return 0;
}
