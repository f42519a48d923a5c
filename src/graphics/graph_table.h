// Graph handles and the graph table. Graphs are made by the graph operations;
// the display needs only the table, the lookups and the bulk steps of start,
// end and restore.
#pragma once

// The record of one graph: here only what the display's steps read.
struct GraphRecord {
    int CheckCounter;   // bits 16-26 of its handle
    int LostFlag;       // set before a device restore, cleared as it is reloaded
    int Width, Height;
};

const int GraphTableSize = 32768;

struct GraphTableState {
    GraphRecord *Records[GraphTableSize];
    int Count;
    int Mark;           // one above the highest slot used
};
extern GraphTableState GraphTable;

// Null for anything that is not a live graph's handle.
GraphRecord *LookupGraphRecord(int handle);
int IsGraphSlotEmpty(int slot);
int DestroyAllGraphs(int logFlag);
int RestoreAllGraphSurfaces();
// Screens give the screen size (640 by 480 while unset). 0; -1 for a bad handle.
int GetGraphOrScreenSize(int screen, int *width, int *height);
int GetCurrentDrawScreen();
int GetScreenSizeAndDepth(int *width, int *height, int *depth);
