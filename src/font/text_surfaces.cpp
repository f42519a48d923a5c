// The surfaces a font's cache draws through, made again when they were lost.
#include "font/font.h"
#include "font/font_platform.h"
#include "font/text_cache.h"

int PrepareTextCacheSurfaces(int font)
{
    FontRecord *f = LookupFontRecord(font);
    if (!f) return -1;
    if (f->WorkSurfaceNeeded == 1) {
        f->WorkSurfaceNeeded = 0;
        f->WorkSurface = FontPlatform->AddWorkSurface(f, &f->WorkSurfaceNeeded);
        if (f->WorkSurface < 0) return -1;
    }
    if (f->CacheGraphNeeded == 1) {
        f->CacheGraphNeeded = 0;
        if (FontPlatform->MakeCacheGraph(f, &f->CacheGraphNeeded) < 0) return -1;
        // Every glyph image went with the old graph.
        ResetTextCache(f);
    }
    return 0;
}
