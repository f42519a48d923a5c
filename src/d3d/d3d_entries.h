// The Direct3D entries that the display and the draw state call. Until the
// Direct3D renderer exists each is an empty step that answers as Direct3D that
// was never started does, and notes its name in a trace that tests read.
#pragma once
#include "graphics/draw_state.h"
#include "graphics/rect.h"

// Start succeeds without starting anything, so that the display keeps its
// DirectDraw screens; every later entry then finds no Direct3D.
int G_D3D_InitSystem();
int G_D3D_EndSystem();
int G_D3D_InitGraphSystem();
int G_D3D_ReleaseObject();
int G_D3D_ReacquireObject();
int G_D3D_FlushBatch();
int G_D3D_EndScene();
int G_D3D_SelectDrawScreen(int screen);
int G_D3D_ClearDrawTarget();
int G_D3D_SetViewportFromRect(const IntRect *rect);
int G_D3D_SetMaskTarget(int flag);
int G_D3D_SetDrawFilter(int mode);
int G_D3D_RefreshDiffuseColor();
int G_D3D_SetWorldTransform(const Matrix4 *matrix, int index);
int G_D3D_SetViewTransform(const Matrix4 *matrix);
int G_D3D_SetProjectionTransform(const Matrix4 *matrix);
int G_D3D_FlushBeforeZStateChange(int value);

// The names of the entries called since the last clear, each followed by a space.
const char *D3DEntryTrace();
void ClearD3DEntryTrace();
