// The software renderer's own state: the few settings that its loops read
// besides the draw state and the blend tables.
#pragma once

struct SoftRendererState {
    // Selects the byte-saturating forms of the 32-bit add and subtract kernels;
    // the DirectDraw start copies it from the processor's MMX feature.
    int MmxUsed;
    // Colour depth of the screens and graphs (the display sets it); 0 reads as
    // 16. SetupColorMEMIMG(-1) makes 32-bit images unless it is 16.
    int GraphColorDepth;
    // Makes every specialised loop family run the plain reference of the
    // pixel rules instead (tests compare the two).
    int ForceReference;
};

extern SoftRendererState SoftRender;
