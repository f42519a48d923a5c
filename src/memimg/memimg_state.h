// The software renderer's own state: the setting that its loops read besides
// the draw state, the blend tables and the kernel settings.
#pragma once

struct SoftRendererState {
    // Colour depth of the screens and graphs (the display sets it); 0 reads as
    // 16. SetupColorMEMIMG(-1) makes 32-bit images unless it is 16.
    int GraphColorDepth;
};

extern SoftRendererState SoftRender;
