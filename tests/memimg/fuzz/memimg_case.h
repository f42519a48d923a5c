// The software-image fuzz target's input: this record as it lies in memory
// (the seed maker writes it the same way), then up to MaxFuzzSteps steps of
// FuzzStep. Every field is cut to its range by the target; short inputs read
// as zeros.
#pragma once
#include <stdint.h>

struct FuzzImage {
    uint8_t Kind;       // % 5: the four kinds and one unknown
    uint8_t Palette;    // flags as given (only 1 sets them)
    uint8_t Alpha;
    uint8_t Extras;
    uint8_t Width;      // % 33
    uint8_t Height;     // % 17
    uint8_t PitchForm;  // % 4: computed; row + Pad bytes; Pad as it stands; row − Pad bytes
    uint8_t Pad;
    uint8_t Borrowed;   // odd: pixels in a block of exactly Height × Pitch
    uint8_t Unused[3];
    uint32_t TransColor;
    uint32_t Seed;      // pixel contents
};

struct FuzzImages {
    FuzzImage Dst, Src, Blend;
    uint8_t GraphMaker, GraphWidth, GraphHeight, GraphPad;  // the GraphImage stores read and copies write
    uint32_t GraphMasks[4];
    uint8_t GraphDepth, Unused[3];
};

struct FuzzStep {
    uint8_t Op;          // % FuzzOpCount
    uint8_t Trans;       // as given
    uint8_t UseBlend;    // odd: the blend image
    uint8_t Mmx;         // odd
    uint8_t Target;      // odd: draw into a view of the destination; stores: into the source
    uint8_t SourceView;  // odd: draw from a view of the source
    uint8_t NullRect;    // odd: a null rectangle where one is allowed
    uint8_t Unused;
    int32_t Mode, Param; // shaped (see Shape): small values mostly, any int at times
    uint32_t Bright, Colour;
    int32_t Rect[4];     // shaped: rectangles, positions, sizes
    int32_t Clip[4];     // shaped
    int32_t View[4];     // the views' windows, cut to lie inside their images
};

enum {
    FuzzOpFill,
    FuzzOpBox,
    FuzzOpBlit,
    FuzzOpStretch,
    FuzzOpStore,
    FuzzOpRawFill,
    FuzzOpCopy,
    FuzzOpCopyToGraph,
    FuzzOpRefreshExtras,
    FuzzOpCount,
    MaxFuzzSteps = 6,
};
