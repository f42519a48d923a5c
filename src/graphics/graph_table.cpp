/*
 * Keeps the table of graph records behind graph handles, and creates, derives and destroys graphs.
 * Allocation reserves a slot, allocates a zeroed record, registers it for its handle and sets its
 * format from Draw.NewGraph. The graph's renderer then builds its surfaces, and if that fails the
 * record is destroyed again. Destruction moves drawing off the graph, closes its movie, deletes
 * its surfaces through the renderer and frees the record.
 */
#include "graphics/graph_table.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/memory.h"
#include "graphics/renderer.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_state.h"
#include "graphics/graph_clients.h"
#include "graphics/graphics_start.h"
#include "graphics/screen_state.h"
#include <string.h>

static HandleRecordHead *GraphSlots[GraphTableSize];
HandleTable GraphTable = {HandleKindGraph, HandleSlotHighWaterMark, GraphTableSize, GraphTableSize, GraphSlots, 0, 0, 0};

// Takes a raw slot index and checks only its range.
GraphRecord *GraphRecordAt(int slot)
{
    if (slot < 0 || slot >= GraphTableSize) return nullptr;
    return static_cast<GraphRecord *>(GraphSlots[slot]);
}

void ResetGraphTable() { InitHandleTable(&GraphTable, HandleKindGraph, HandleSlotHighWaterMark, GraphSlots, GraphTableSize, GraphTableSize); }

GraphRecord *GetGraphRecord(int handle) { return static_cast<GraphRecord *>(LookupHandle(&GraphTable, handle)); }
GraphRecord *LookupGraphRecord(int handle) { return GetGraphRecord(handle); }
int GetGraphRecordHandle(const GraphRecord *record) { return record->Handle; }
// A slot out of range also counts as empty.
int IsGraphSlotEmpty(int slot) { return GraphRecordAt(slot) == nullptr; }

// The creation format from the settings that shape new graphs.
static void ComputeGraphFormat(GraphRecord *g, int textureAllowed, int alphaChannel, uint8_t palette)
{
    const GraphCreateSettings &s = Draw.NewGraph;
    GraphFormat &f = g->Format;
    // A texture needs all four: the caller allows it, the settings ask for it, Direct3D is usable
    // and rendering is not software.
    f.Texture = textureAllowed && s.Texture && Draw.Direct3DUsable && !Screen.SoftwareRendering ? 1 : 0;
    f.Palette = 0;
    f.Unmanaged = (uint8_t)s.Unmanaged;
    // Only a value of exactly 1 makes a drawable graph, whose alpha comes from DrawableAlpha, with
    // no alpha test and no blend graph.
    if (s.Drawable == 1) {
        f.DrawValid = 1;
        f.AlphaChFlag = s.DrawableAlpha == 1 ? 1 : 0;
        f.AlphaTestFlag = 0;
        f.BlendGraph = 0;
    } else {
        f.DrawValid = 0;
        f.AlphaChFlag = (uint8_t)alphaChannel;
        f.AlphaTestFlag = (uint8_t)s.Transparent;
        f.BlendGraph = (uint8_t)g->BlendGraphFlag;
    }
    if (f.Texture) {
        // An explicit depth wins, else 32 for alpha channel 1, else the graph depth; blend-graph
        // textures are forced to 32-bit alpha and not drawable.
        f.ColorBitDepth = (uint8_t)(s.ColorDepth ? s.ColorDepth : alphaChannel == 1 ? 32 : GetGraphColorDepth());
        f.SystemMemory = 0;
        if (g->BlendGraphFlag == 1) {
            f.ColorBitDepth = 32;
            f.AlphaTestFlag = 0;
            f.AlphaChFlag = 1;
            f.DrawValid = 0;
        }
    } else {
        // An explicit depth counts here only on DirectDraw output; only non-texture graphs take
        // the palette, and they are never unmanaged.
        f.ColorBitDepth = (uint8_t)(s.ColorDepth && IsDirectDrawOutput() ? s.ColorDepth : GetGraphColorDepth());
        f.SystemMemory = (uint8_t)s.SystemMemory;
        f.Palette = palette;
        f.Unmanaged = 0;
    }
}

int AllocGraphHandle(int width, int height, int textureAllowed, GraphRecord **out, int alphaChannel, uint8_t palette)
{
    if (Draw.GraphicsSuspended) return 0;
    // With a full table, ExitWithError's result is returned.
    if (GraphTable.Count >= GraphTableSize) return ExitWithError("グラフィックの数が許容量を越えました終了します");
    int slot = ChooseHandleSlot(&GraphTable);
    GraphRecord *g = (GraphRecord *)MV_ALLOC_ZEROED(sizeof(GraphRecord));
    if (!g) return ExitWithError("メモリの確保に失敗しました");
    g->Width = width;
    g->Height = height;
    g->Movie = -1;
    g->BlendGraphFlag = Draw.NewGraph.BlendGraph;
    // The record is registered before its format is set; out is filled only at the end.
    g->Handle = AddHandleRecord(&GraphTable, slot, g);
    ComputeGraphFormat(g, textureAllowed, alphaChannel, palette);
    if (out) *out = g;
    return g->Handle;
}

int CreateSizedGraph(int width, int height, int textureAllowed, int alphaChannel, int palette)
{
    GraphRecord *g = nullptr;
    int handle = AllocGraphHandle(width, height, textureAllowed, &g, alphaChannel, (uint8_t)palette);
    // 0 during suspension and -1 pass straight through.
    if (handle <= 0) return handle;
    int result = GraphRenderer(g)->CreateGraph(g);
    if (result == -1) {
        // The caller gets no handle, so the record goes with whatever parts were made.
        WriteLogText("グラフィックの作成に失敗しました\n");
        DestroyGraph(handle, 0);
        return -1;
    }
    return handle;
}

int CreateBlankGraph(int width, int height, int notTexture)
{
    return CreateSizedGraph(width, height, !notTexture, Draw.NewGraph.AlphaChannel, 0);
}

int DeriveSubGraph(int x, int y, int width, int height, int parent)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *p = GetGraphRecord(parent);
    if (!p) return -1;
    // The rectangle must start inside the parent, and its far edges are cut: for a 100×100 parent,
    // x = 80 with width 50 gives width 20.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x >= p->Width || y >= p->Height) return -1;
    if (x + width > p->Width) width = p->Width - x;
    if (y + height > p->Height) height = p->Height - y;
    GraphRecord *g = nullptr;
    int handle = AllocGraphHandle(width, height, p->Format.Texture, &g, p->Format.AlphaChFlag, p->Format.Palette);
    if (handle == -1) return -1;
    g->Movie = p->Movie;
    memcpy(g->FileName, p->FileName, sizeof g->FileName);
    memcpy(g->Directory, p->Directory, sizeof g->Directory);
    g->SourceTooLong = p->SourceTooLong;
    g->ReloadOption = p->ReloadOption;
    // Offsets add up, so parent SourceX 10 with x = 5 gives 15 in the original image.
    g->SourceX = p->SourceX + x;
    g->SourceY = p->SourceY + y;
    // The parent's format replaces the one AllocGraphHandle computed.
    g->Format = p->Format;
    int result = GraphRenderer(g)->DeriveGraph(g, x, y, width, height, p);
    if (result == -1) {
        WriteLogText("グラフィックの派生に失敗しました終了します");
        DestroyGraph(handle, 0);
        return -1;
    }
    return handle;
}

int DestroyGraph(int handle, int logFlag)
{
    if (Draw.GraphicsSuspended) return 0;
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    // Drawing must not go on into pixels that are about to go.
    if (Draw.DrawScreen == handle) SelectDrawScreen(DrawScreenBack);
    GraphMovies->CloseGraphMovie(handle);
    GraphRenderer(g)->DeleteGraph(g);
    if (logFlag) WriteLogFormat("グラフィック %s の削除", g->FileName);
    if (g->OwnedBlock) MV_FREE(g->OwnedBlock);
    MV_FREE(RemoveHandleRecord(&GraphTable, HandleSlot(handle)));
    return 0;
}

int DestroyAllGraphs(int logFlag)
{
    if (!IsGraphManagementStarted() || Draw.GraphicsSuspended) return 0;
    // Goes up to the high-water mark and rebuilds each live handle from its slot and counter.
    for (int slot = 0; slot < GraphTable.Mark; slot++)
        if (GraphRecord *g = GraphRecordAt(slot)) DestroyGraph(MakeResourceHandle(slot, g->Counter, HandleKindGraph), logFlag);
    return 0;
}

int SetGraphNotifyFlag(int handle, int *flag) { return SetHandleNotify(&GraphTable, handle, flag); }

int GetGraphOrScreenSize(int screen, int *width, int *height)
{
    if (screen == DrawScreenFront || screen == DrawScreenBack) {
        GetScreenSize(width, height);
        return 0;
    }
    GraphRecord *g = GetGraphRecord(screen);
    if (!g) return -1;
    if (width) *width = g->Width;
    if (height) *height = g->Height;
    return 0;
}

int GetCurrentDrawScreen() { return Draw.DrawScreen; }

int GetDrawClipRect(IntRect *out)
{
    *out = Draw.DrawClipRect;
    return 0;
}

int GetScreenSizeAndDepth(int *width, int *height, int *depth)
{
    GetGraphOrScreenSize(DrawScreenFront, width, height);
    if (depth) *depth = GetGraphColorDepth();
    return 0;
}

int CanCreateTextureGraphs()
{
    // Needs the settings flag set to exactly 1, Direct3D usable, no software rendering and a
    // Direct3D device.
    return Draw.NewGraph.Texture == 1 && Draw.Direct3DUsable && !Screen.SoftwareRendering &&
                   Direct3DRenderer.HasDevice()
               ? 1
               : 0;
}
