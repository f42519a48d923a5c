// DrawState: the one record that every draw reads: where drawing goes, how
// pixels combine, the Z settings, the settings that shape new graphs and the 3D
// matrices. The software renderer reads its fields directly at every draw.
#pragma once
// windows.h names DrawStateA so; Morva's record keeps the name.
#ifdef DrawState
#undef DrawState
#endif
#include "graphics/rect.h"
#include <stdint.h>

// 16 floats, row-major, for row vectors (v' = v × M); translation in 12..14.
struct Matrix4 {
    float m[16];
};

enum BlendModeValue {
    BlendNone = 0,         // copy
    BlendAlpha = 1,        // the parameter is the opacity
    BlendAdd = 2,
    BlendSubtract = 3,
    BlendMultiply = 4,
    BlendAddPass = 5,      // the additive pass of subtraction on Direct3D targets
    BlendKeepColor = 8,    // depth-only drawing
};

// The draw-screen values of the two screens, as the public header has them.
#ifndef MORVA_DRAW_SCREEN_VALUES
#define MORVA_DRAW_SCREEN_VALUES
enum { DrawScreenBack = -2, DrawScreenFront = -4 };
#endif

enum { BrightWhite = 0x00FFFFFF };

// The settings that shape graphs made from now on.
struct GraphCreateSettings {
    int ColorDepth;        // 0: the default depth
    int Texture;
    int Drawable;
    int DrawableAlpha;
    int AlphaChannel;
    int Transparent;
    int SystemMemory;
    int BlendGraph;
    int Unmanaged;
    uint32_t TransColor;   // 0x00RRGGBB colour key of new surfaces
    int TransToAlphaOff;
    int DitherMode;        // 1: ordered 4×4
    int KeyAlphaPass;
};

struct DrawState {
    // Where drawing goes.
    int DrawScreen;                // DrawScreenFront, DrawScreenBack or a graph handle
    int TargetInVideoMemory;
    IntRect DrawOffsetRect;
    IntRect DrawClipRect;          // clip of every draw, in draw-screen pixels
    float DrawClipRectF[4];        // the same, kept equal by every writer
    int DrawScreenWidth, DrawScreenHeight;

    // Z and texture settings.
    int ZEnable;
    int ZWrite;
    int ZCompare;                  // 4 less-or-equal, 8 always
    int CullMode;
    int TextureAddressMode;        // 3: clamp
    float DrawZValue2D;
    int Filter;                    // 0 nearest, 1 bilinear

    // How pixels combine.
    int BlendMode;                 // BlendModeValue
    int BlendParam;                // 0..255
    int BlendGraph;                // graph handle, -1 none
    int BorderParam, BorderRange;  // 0..255 each
    uint32_t Bright;               // 0x00RRGGBB; BrightWhite leaves colours unchanged

    // Masked drawing.
    int MaskUse, MaskSurfaceInVideo, MaskActive;

    GraphCreateSettings NewGraph;
    int VertexAlpha;               // the parameter is vertex alpha even in mode 0

    // Counts changes of the settings a Direct3D run of draws stands on (the Z
    // settings, cull mode, filter, blend mode, bright, vertex alpha): whoever
    // writes one calls DrawSettingsChanged, and a run compares this alone.
    // Survives ResetDrawState, which counts as a change.
    uint32_t SettingsGeneration;
    int GraphicsSuspended;         // survives ResetDrawState
    int Direct3DUsable;            // graph-management start found Direct3D
    int DrawingOff;                // set while DrawClipRect is empty

    Matrix4 World, View, Projection, Viewport;
    Matrix4 ViewportCopy;
    Matrix4 Combined;              // World × View × Projection × Viewport
    Matrix4 ViewRotationTransposed;
};

extern DrawState Draw;

inline void DrawSettingsChanged() { Draw.SettingsGeneration++; }

// Graph-management start: clears the record, keeping GraphicsSuspended, and
// puts the defaults in place. The draw screen and its clip are set when a
// screen is selected.
void ResetDrawState();

// The blend parameter as 0..255. ChangeBlendMode stores it so, and every draw
// reads it through DrawBlendParam, which indexes the blend tables with it:
// the field alone is never trusted as an index.
inline int ClampBlendParam(int parameter) { return parameter < 0 ? 0 : parameter > 255 ? 255 : parameter; }
inline int DrawBlendParam() { return ClampBlendParam(Draw.BlendParam); }
