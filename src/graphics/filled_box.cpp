/*
 * Fills the box on software screens directly (into the mask work image while a mask is active), or
 * on surfaces through the software-draw bridge.
 */
#include "graphics/filled_box.h"
#include "graphics/renderer.h"
#include "graphics/mask_screen.h"
#include "graphics/draw_state.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "memimg/box_fill.h"

int RenderFilledBox(int x1, int y1, int x2, int y2, uint32_t colour)
{
    if (Screen.DrawingRefused || (!Screen.GdiOutput && !Screen.DirectDraw)) return -1;
    IntRect r = {x1, y1, x2, y2};
    if (Screen.MemImgScreens) {
        MEMIMG *image = Draw.MaskActive ? &Mask.MaskWorkImage : Screen.TargetImage;
        if (image) RenderMEMIMGFill(image, &r, colour);
        return 0;
    }
    // The pending Direct3D batch is sent and the scene ended before the software fill writes into
    // the surface.
    Direct3DRenderer.FlushBatch();
    if (Screen.Direct3DActive) Direct3DRenderer.EndScene();
    // The bridge clips an ordered rectangle; the fill orders its own.
    OrderRectCorners(&r);
    if (BeginSoftwareDraw(nullptr, 0, nullptr, &r, 1, &colour, nullptr) < 0) return -1;
    RenderMEMIMGFill(Screen.SoftDraw.DestImage, &r, colour);
    EndSoftwareDraw();
    return 0;
}
