// The library as the graph benchmarks run it: started in a 640 × 480 window
// (software rendering at the given depth, or DirectDraw screens), its lock
// held as a program's calls hold it, new graphs kept 2D.
#pragma once

bool StartBenchLibrary(bool software, int depth);
// Ends it; the next start finds the display as before any start.
void EndBenchLibrary();
