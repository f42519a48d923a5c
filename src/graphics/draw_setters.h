// The setters of the draw state that the display uses, and the matrix helpers
// of the default camera. Each change is mirrored to Direct3D while it is usable.
#pragma once
#include "graphics/draw_state.h"
#include <windows.h>

int SetDrawOffsetRect(const RECT *rect);
int ChangeBlendMode(int mode, int parameter);
int SetBrightPacked(uint32_t rgb);
int SetNewGraphTexture(int flag);
int SetNewGraphSystemMemory(int flag);
int SetNewGraphVideoMemory(int flag);
int SetNewGraphColorDepth(int depth);
int GetNewGraphColorDepth();
// The dither option of colour reduction (1: ordered 4×4); nothing sets it.
int GetColorReduceDitherMode();
int SetNewGraphTransparent(int flag);
int GetNewGraphTransparent();
int SetNewGraphDrawable(int flag);
int SetNewGraphAlphaChannel(int flag);
int GetNewGraphAlphaChannel();

int SetDrawFilter(int mode);
int GetDrawFilter();
// graph -1 clears the blend graph; -1 with nothing changed for a graph that
// does not exist. Both values are clamped to 0..255.
int SelectBlendGraph(int graph, int borderParam, int borderRange);
// Each channel clamped to 0..255.
int SetBrightRGB(int red, int green, int blue);
int SetDrawZValue(float z);
int SetZWriteEnabled(int flag);
int SetZCompareFunction(int function);

// Direct3D cannot subtract: a subtractive draw runs between these two, which
// invert the rectangle before (and after) the draw adds.
int BeginSubtractiveBlend(const IntRect *rect);
int EndSubtractiveBlend(const IntRect *rect);
// Drawing that writes only depth: far (1) or near (0) Z, colours kept.
int BeginDepthOnlyDraw(int farFlag);
int EndDepthOnlyDraw();

int SetWorldTransform(const Matrix4 *m, int index);
int SetViewTransform(const Matrix4 *m);
int SetProjectionTransform(const Matrix4 *m);
int SetViewportTransform(const Matrix4 *m);

int UpdateCombinedMatrix();
int GetIdentityMatrix(Matrix4 *out);
int MultiplyMatrix(Matrix4 *out, const Matrix4 *a, const Matrix4 *b);
int MakeLookAtMatrix(Matrix4 *out, const float eye[3], const float at[3], const float up[3]);
// 0; -1 with out unchanged when near and far (or the half angle's sine) are too close.
int MakePerspectiveMatrix(Matrix4 *out, float fov, float nearZ, float farZ);
int MakeViewportMatrix(Matrix4 *out, float cx, float cy, float width, float height);
int NormalizeVector(float out[3], const float in[3]);
