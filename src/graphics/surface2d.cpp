#include "graphics/surface2d.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"

// The table of 2D surfaces: 32768 slots below a high-water mark. Until 2D
// surfaces can be made the mark stays 0 and every walk is empty.
static struct {
    int Count;
    int Mark;
} Surface2DTable;

int InitSurface2DTable()
{
    if (!IsGraphicsReady()) return -1;
    Surface2DTable.Count = 0;
    Surface2DTable.Mark = 0;
    return 0;
}

int DeleteAllSurface2D()
{
    if (!IsGraphicsReady()) return -1;
    Surface2DTable.Count = 0;
    Surface2DTable.Mark = 0;
    return 0;
}

int RestoreAllSurface2D()
{
    RestoreLostScreenSurfaces();
    return 0;
}

int ReleaseAllSurface2DData()
{
    if (!GetDirectDrawObject() && !Screen.GdiOutput) return 0;
    return 0;
}

int RecreateAllSurface2DData()
{
    if (!GetDirectDrawObject() && !Screen.GdiOutput) return 0;
    return 0;
}
