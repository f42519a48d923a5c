// A filled box on the current draw target without Direct3D, with the current
// blend mode, parameter and bright, clipped by the draw clip rectangle: on the
// software screens directly, on DirectDraw surfaces through the software-draw
// bridge.
#pragma once
#include <stdint.h>

// colour: a raw pixel value of the draw target's format. 0 after filling (also
// when nothing was inside the clip); -1 when it cannot draw.
int RenderFilledBox(int x1, int y1, int x2, int y2, uint32_t colour);
