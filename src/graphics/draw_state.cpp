/*
 * Defines the single DrawState record and its reset, which zeroes all of it but suspension, counts
 * as a settings change, and installs the defaults.
 */
#include "graphics/draw_state.h"
#include <string.h>

DrawState Draw;

void ResetDrawState()
{
    int suspended = Draw.GraphicsSuspended;
    uint32_t generation = Draw.SettingsGeneration;
    memset(&Draw, 0, sizeof Draw);
    Draw.GraphicsSuspended = suspended;
    Draw.SettingsGeneration = generation + 1;

    Draw.ZCompare = 4;
    Draw.TextureAddressMode = 3;
    Draw.DrawZValue2D = 0.2f;
    Draw.BlendGraph = -1;
    Draw.Bright = BrightWhite;
    Draw.MaskUse = 1;
    Draw.NewGraph.Texture = 1;
    Draw.NewGraph.Transparent = 1;
}
