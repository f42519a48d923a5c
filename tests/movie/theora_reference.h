// What the tests compare the player with: an Ogg page walk of their own over
// the file's bytes, and a sequential decode of every frame with libtheora.
#pragma once
#include "movie_fixture.h"
#include <vector>

struct ReferencePage {
    int Offset, FirstFrame, KeyFlag, FrameCount;
};

struct ReferenceTables {
    std::vector<ReferencePage> Pages;  // pages in which a frame packet ends
    std::vector<uint8_t> Keys;         // per frame
};

// Walks the page headers and lacing values of the first Theora stream.
ReferenceTables WalkTheoraPages(const MovieBytes &file);

// Every frame's luma, decoded in order, Width × Height bytes each, top row first.
struct ReferenceDecode {
    int Width = 0, Height = 0;
    std::vector<MovieBytes> Luma;
};
ReferenceDecode DecodeAllFrames(const MovieBytes &file);
