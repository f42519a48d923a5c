// The two extras of a MEMIMG, derived from its pixels: the transparency run
// codes that let the unscaled blit skip transparent stretches and draw opaque
// ones untested, and the premultiplied copy of an alpha image.
#pragma once
#include "memimg/memimg.h"

// Run codes: per line, bytes type × 64 + (length − 1) with type 0 transparent,
// 1 opaque, 2 translucent (alpha images only) and length 1..64, then 0xC0.
enum {
    RunCodeSkip = 0,
    RunCodeOpaque = 1,
    RunCodeTranslucent = 2,
    RunCodeLineEnd = 0xC0,
};

// After width × height pixels were stored into img: the extras are marked
// stale, and when the store covered the whole image, the image is a colour
// kind and has a run-code buffer, the run codes (and, for an alpha image with
// a premultiplied buffer, the premultiplied copy) are rebuilt from the pixels
// and marked valid.
void RefreshMEMIMGExtras(MEMIMG *img, int width, int height);

// The builders themselves, on the whole image; the buffers must exist.
void BuildTransRunCodes(MEMIMG *img);
void BuildPremultipliedCopy(MEMIMG *img);
