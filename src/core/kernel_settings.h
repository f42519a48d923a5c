// Which loops the kernel families run: the blits, fills, triangles and text,
// the pixel-format conversions, the window mask scan, the movie's colour
// conversion and the archive keys all read this one record. Start finds the
// processor's forms; tests and benchmarks change it to compare each form with
// the plain reference.
#pragma once

struct KernelSettings {
    // Every family runs its plain reference in place of its specialised loops.
    int Reference;
    // The widest vector forms taken, each giving exactly its scalar twin's
    // result: 0 none, 1 SSE2 (where the build has it), 2 SSE2 and AVX2 (where
    // the processor and the system have AVX2 too).
    int SimdLevel;
    // The conversions' MMX forms of the 16-bit pairs (the same pixels), where
    // the processor has MMX.
    int Mmx;
    // The byte-saturating rules of the blits' 32-bit add and subtract special
    // forms, as drawn with MMX: unlike the forms above they change pixels
    // (where a channel overflows). 0 until the DirectDraw start copies the
    // processor's MMX feature.
    int MmxBlend;
};

extern KernelSettings Kernels;

// The widest SimdLevel this build and processor run (start's value).
int WidestSimdLevel();
