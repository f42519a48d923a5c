// The display's entries that the rest of the library calls: start and end,
// modes, present, draw screen and clear, restore.
#pragma once
#include "graphics/directdraw_device.h"
#include "graphics/display_mode.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/mask_screen.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
