// The DirectDraw and software back end: the twins of the draw-state and screen
// operations for every target that is not a texture graph. Here: the target
// selection (screens and drawable graphs), the clear and the setters that it
// does not need.
#pragma once
#include "core/rect.h"
#include "graphics/draw_state.h"

int G_DD_SelectDrawScreen(int screen, int previous);
int G_DD_ClearDrawTarget();
int G_DD_SetViewportFromRect(const IntRect *rect);
int G_DD_SetMaskTarget(int flag);
int G_DD_SetWorldTransform(const Matrix4 *m, int index);
int G_DD_SetViewTransform(const Matrix4 *m);
int G_DD_SetProjectionTransform(const Matrix4 *m);
int G_DD_SetZWriteEnabled(int flag);
int G_DD_SetZCompareFunction(int function);
