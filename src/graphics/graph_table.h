// Graph handles and graph records. A graph is Morva's drawable image: its
// record keeps the creation format, the handles of the parts that hold its
// pixels (one 2D surface, or the texture pieces of a Direct3D graph), the file
// and position it was loaded from so that it can be reloaded after a lost
// device, its size, its movie and its lost flag.
#pragma once
#include "core/handle.h"
#include "core/rect.h"
#include <windows.h>
#include <stdint.h>

struct GraphImage;
struct PixelFormat;

// How a graph was made; copied into every SurfaceData of the graph, which may
// correct some bytes for what it holds.
struct GraphFormat {
    uint8_t Texture;        // 1: Direct3D texture graph, 0: 2D graph
    uint8_t AlphaChFlag;    // the pixels carry an alpha channel
    uint8_t DrawValid;      // the graph can be a draw screen
    uint8_t SystemMemory;
    uint8_t Unmanaged;      // a texture Direct3D does not manage
    uint8_t AlphaTestFlag;  // draws drop pixels of the transparent colour
    uint8_t ColorBitDepth;  // 16 or 32
    uint8_t BlendGraph;     // one 8-bit channel, used as blend graph
    uint8_t Palette;        // the pixels are palette indices
};
static_assert(sizeof(GraphFormat) == 9, "GraphFormat is nine bytes");

const int GraphTableSize = 32768;
const int GraphPartLimit = 64;
const int GraphFileNameSize = 64;
const int GraphDirectorySize = 256;

// Counter (the handle's check value) and Notify come first, from the head.
struct GraphRecord : HandleRecordHead {
    int Handle;
    GraphFormat Format;
    int ReloadOption;          // load option of the last transfer, given back on reload
    int BlendGraphFlag;
    int Parts[GraphPartLimit]; // one Surface2D handle, or the texture pieces
    int PartCount;
    char FileName[GraphFileNameSize];     // "" when not loaded from a file
    char Directory[GraphDirectorySize];   // the data-file directory of that load
    int SourceX, SourceY;      // the graph's top-left pixel in the source image
    int Width, Height;
    int Movie;                 // -1: none
    int Lost;                  // set by a device restore until the pixels are reloaded
    void *OwnedBlock;          // tracked block freed with the graph; nothing sets it
    // The name or directory of the last transfer did not fit its field: the
    // fields are empty and the graph is never reloaded from a file.
    int SourceTooLong;
};

// The graph table: a handle table of kind Graph over 32768 slots, filled by
// the high-water mark.
extern HandleTable GraphTable;
// The record in a slot, null when the slot is empty or out of range.
GraphRecord *GraphRecordAt(int slot);
// Empties the table and restarts the check counter (graph-management start).
void ResetGraphTable();

// Takes a slot and a record and fills its format from the creation settings;
// makes no part. 0 without anything made while graphics are suspended. A full
// table or no memory ends the process.
int AllocGraphHandle(int width, int height, int textureAllowed, GraphRecord **out, int alphaChannel,
                     uint8_t palette);
// -1 when the parts cannot be made, with the record gone again.
int CreateSizedGraph(int width, int height, int textureAllowed, int alphaChannel, int palette);
int CreateBlankGraph(int width, int height, int notTexture);
// A graph showing the rectangle of the parent's pixels, sharing them. -1 for an
// invalid parent or a rectangle that does not start inside it or is empty.
int DeriveSubGraph(int x, int y, int width, int height, int parent);
int DestroyGraph(int handle, int logFlag);
int DestroyAllGraphs(int logFlag);
// Stores the caller's int (null allowed) and sets it to 0; it becomes 1 when
// the graph is deleted.
int SetGraphNotifyFlag(int handle, int *flag);

// Write an image, or GDI bitmaps (bitmapFlag 1), into the graph and record
// where the pixels came from.
int TransferImageToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                         int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage, int sourceX,
                         int sourceY, int handle, int reloadOption);
int TransferImageRectToGraph(const PixelFormat *format, HBITMAP bitmap, HBITMAP alphaBitmap, const char *fileName,
                             int bitmapFlag, const GraphImage *image, const GraphImage *alphaImage,
                             const IntRect *source, int destX, int destY, int handle, int reloadOption);
int RestoreGraphSurfaces(int handle);
int RestoreAllGraphSurfaces();

// Null for anything that is not a live graph's handle.
GraphRecord *GetGraphRecord(int handle);
GraphRecord *LookupGraphRecord(int handle);
int GetGraphRecordHandle(const GraphRecord *record);
int IsGraphSlotEmpty(int slot);
// Screens give the screen size (640 by 480 while unset). 0; -1 for a bad handle.
int GetGraphOrScreenSize(int screen, int *width, int *height);
int GetCurrentDrawScreen();
int GetDrawClipRect(IntRect *out);
int GetScreenSizeAndDepth(int *width, int *height, int *depth);
int CanCreateTextureGraphs();
