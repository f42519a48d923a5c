// The software renderer's blend-graph table, rebuilt whenever a blend graph is
// selected: what alpha a blend-graph pixel value gives the pixel drawn.
#pragma once

struct GraphRecord;

// A ramp of slope 256 / (borderRange + 1), moved down as borderParam rises, so
// that low blend-graph values turn transparent first; borderParam 0 leaves
// every entry 255. Both values 0..255; the graph is not read. Returns 0.
int BuildBlendGraphAlphaTable(const GraphRecord *graph, int borderParam, int borderRange);
