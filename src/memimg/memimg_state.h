// The software renderer's own state: the draw settings that its loops read at
// every draw, the setting they read besides, the blend tables and the kernel
// settings.
#pragma once
#include "core/rect.h"
#include <stdint.h>

struct SoftRendererState {
    // Colour depth of the screens and graphs (the display sets it); 0 reads as
    // 16. SetupColorMEMIMG(-1) makes 32-bit images unless it is 16.
    int GraphColorDepth;
};

extern SoftRendererState SoftRender;

// The draw settings the loops read: the clip of every draw and how pixels
// combine. The one draw state (DrawState) begins with them, and PixelDraw is
// that part of it, so the loops read the settings as they stand at the draw.
struct PixelDrawSettings {
    IntRect DrawClipRect;          // clip of every draw, in draw-screen pixels
    int BlendMode;                 // BlendModeValue
    int BlendParam;                // 0..255
    uint32_t Bright;               // 0x00RRGGBB; BrightWhite leaves colours unchanged
};

extern PixelDrawSettings &PixelDraw;

// The blend parameter as 0..255. ChangeBlendMode stores it so, and every draw
// reads it through DrawBlendParam, which indexes the blend tables with it:
// the field alone is never trusted as an index.
inline int ClampBlendParam(int parameter) { return parameter < 0 ? 0 : parameter > 255 ? 255 : parameter; }
inline int DrawBlendParam() { return ClampBlendParam(PixelDraw.BlendParam); }
