// A box on the draw target without Direct3D: the software renderer's box fill
// on the software screens. Boxes on DirectDraw surfaces need the software-draw
// bridge, which does not draw yet: they are refused.
#include "graphics/filled_box.h"
#include "d3d/d3d_entries.h"
#include "graphics/screen_state.h"
#include "memimg/box_fill.h"

int RenderFilledBox(int x1, int y1, int x2, int y2, uint32_t colour)
{
    if (Screen.DrawingRefused || (!Screen.GdiOutput && !Screen.DirectDraw)) return -1;
    IntRect r = {x1, y1, x2, y2};
    if (Screen.SoftwareRendering && Screen.ColorDepth != 8) {
        if (Screen.TargetImage) RenderMEMIMGFill(Screen.TargetImage, &r, colour);
        return 0;
    }
    G_D3D_FlushBatch();
    if (Screen.Direct3DActive) G_D3D_EndScene();
    return -1;
}
