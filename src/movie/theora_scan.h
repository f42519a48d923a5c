// The open's pass over a Theora file (theora_scan.cpp).
#pragma once

struct TheoraContext;

// The page and key-frame tables grow by this many entries at a time.
const int TheoraTableStep = 1000;

// From the file's start, with the decoder's stream reset: fills the page and
// key-frame tables and the total. 0; -1 when a table cannot be made or grown
// (logged), when no frame packet was found or when offsets or frame numbers
// would pass the int range (silent).
int ScanTheoraPages(TheoraContext *context);
