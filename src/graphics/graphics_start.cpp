#include "graphics/graphics_start.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "file/file_access.h"
#include "graphics/directdraw_device.h"
#include "graphics/display_mode.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_clients.h"
#include "graphics/graph_table.h"
#include "graphics/mask_screen.h"
#include "graphics/screen_state.h"
#include "graphics/surface2d.h"
#include "image/image_loader.h"
#include <string.h>

// Graph management's own state; the handler survives every clear.
static struct {
    GraphRestoreHandler RestoreHandler;
    int Started;
    HWND Window;
} Graphics;

int IsGraphManagementStarted() { return Graphics.Started; }
int IsGraphicsReady() { return Screen.DirectDraw != nullptr || Screen.GdiOutput; }
HWND GetGraphicsWindow() { return Graphics.Window; }

int StartGraphics(HWND window)
{
    Graphics.Window = window;
    if (StartDirectDraw() < 0) {
        if (Screen.SoftwareRendering) return ExitWithError("DirectDraw の初期化に失敗しました");
        WriteLogText("ソフトウエアレンダリングモードに変更します\n");
        SetHardwareRendering(0);
        if (StartDirectDraw() < 0) return ExitWithError("DirectDraw の初期化に失敗しました");
    }
    Graphics.Started = 1;
    return 0;
}

int StopGraphics()
{
    StopDirectDraw();
    Graphics.Started = 0;
    return 0;
}

int StartGraphManagement()
{
    if (Graphics.Started) return 0;
    WriteLogText("グラフィック管理系の初期化を行います\n");
    IncreaseLogIndent();

    // The whole state is cleared; ResetDrawState keeps the suspend flag and
    // puts the draw state's defaults in place.
    ResetDrawState();
    ResetGraphTable();
    memset(&Mask, 0, sizeof Mask);
    SetBrightPacked(0xFFFFFF);
    Graphics.Started = 1;

    InitSurface2DTable();
    Draw.Direct3DUsable = Direct3DRenderer.InitGraphSystem() != -1;
    WriteLogText(Draw.Direct3DUsable ? "３Ｄグラフィック描画機能を使用します\n" : "３Ｄグラフィック描画機能は使用しません\n");

    SetNewGraphColorDepth(0);
    Draw.MaskUse = 1;
    Draw.MaskActive = Draw.MaskUse && Mask.MaskCreated;

    Draw.DrawScreen = DrawScreenBack;
    SelectDrawScreen(DrawScreenFront);
    int w, h;
    GetGraphOrScreenSize(Draw.DrawScreen, &w, &h);
    SetDrawClipRect(0, 0, w, h);

    Draw.GraphicsSuspended = 0;
    GraphFonts->ResetTable();
    GraphFonts->StartSystem();

    DecreaseLogIndent();
    WriteLogText("グラフィック管理系の初期化は正常に終了しました\n");
    return 0;
}

int StopGraphManagement()
{
    if (!Graphics.Started) return 0;
    DestroyMaskScreen();
    DeleteAllMasks();
    DestroyAllGraphs(0);
    GraphFonts->EndSystem();
    Graphics.Started = 0;
    WriteLogText("グラフィック管理系の終了処理は正常に終了しました\n");
    return 0;
}

int RegisterGraphRestoreHandler(GraphRestoreHandler handler)
{
    Graphics.RestoreHandler = handler ? handler : DefaultGraphRestoreHandler;
    return 0;
}

int HasGraphRestoreHandler() { return Graphics.RestoreHandler != nullptr; }

int ReloadLostGraphs()
{
    for (int slot = 0, seen = 0; slot < GraphTableSize && seen < GraphTable.Count; slot++) {
        GraphRecord *g = GraphRecordAt(slot);
        if (!g) continue;
        g->Lost = 1;
        seen++;
    }
    if (Graphics.RestoreHandler) Graphics.RestoreHandler();
    GraphFonts->RecreateAll();
    return 0;
}

// The images of the last file read, kept for the next graph cut from the
// same file with the same load option.
struct HeldImages {
    GraphImage Image, Alpha;
    int Held, HasAlpha;
    char Name[GraphFileNameSize], Directory[GraphDirectorySize];
    int Option;
    int Remembered;
};

static void ForgetImages(HeldImages *h)
{
    if (h->Held) {
        FreeGraphImage(&h->Image);
        if (h->HasAlpha) FreeGraphImage(&h->Alpha);
    }
    h->Held = h->HasAlpha = 0;
}

static void Remember(HeldImages *h, const GraphRecord *g)
{
    memcpy(h->Name, g->FileName, sizeof h->Name);
    memcpy(h->Directory, g->Directory, sizeof h->Directory);
    h->Option = g->ReloadOption;
    h->Remembered = 1;
}

static bool SameSource(const HeldImages *h, const GraphRecord *g)
{
    return h->Remembered && h->Held && strcmp(h->Name, g->FileName) == 0 && strcmp(h->Directory, g->Directory) == 0 &&
           h->Option == g->ReloadOption;
}

// The graph's rectangle lies inside the image read (the file may have changed).
static bool RectFits(const GraphRecord *g, const GraphImage *image)
{
    return g->SourceX >= 0 && g->SourceY >= 0 && (int64_t)g->SourceX + g->Width <= image->Width &&
           (int64_t)g->SourceY + g->Height <= image->Height;
}

// Reloads every lost graph from the file it came from. Graphs cut from one
// file one after another are reloaded from one read of it.
int DefaultGraphRestoreHandler()
{
    WriteLogText("グラフィックを復帰します\n");
    char kept[260];
    if (GetDataFileDir(kept) != 0) kept[0] = 0;
    HeldImages held = {};
    for (int slot = 0; slot < GraphTable.Mark; slot++) {
        GraphRecord *g = GraphRecordAt(slot);
        if (!g || g->Lost != 1) continue;
        if (g->SourceTooLong || strlen(g->Directory) > 128 || strlen(g->FileName) > 64) {
            g->Lost = 0;
            continue;
        }
        if (g->FileName[0] == 0) continue;  // nothing to reload from: it stays lost
        if (slot == 0 || !SameSource(&held, g)) {
            ForgetImages(&held);
            SetDataFileDir(g->Directory);
            int r = ReadGraphImageWithAlpha(g->FileName, nullptr, 0, 0, nullptr, 0, 0, &held.Image, &held.Alpha,
                                            g->ReloadOption);
            if (r != -1) held.Held = 1, held.HasAlpha = r == 0;
        }
        Remember(&held, g);
        // A file that cannot be read, or no longer holds the graph's
        // rectangle, leaves the pixels as they are.
        if (held.Held && RectFits(g, &held.Image) && (!held.HasAlpha || RectFits(g, &held.Alpha))) {
            char name[GraphFileNameSize];
            memcpy(name, g->FileName, sizeof name);
            TransferImageToGraph(nullptr, nullptr, nullptr, name, 0, &held.Image, held.HasAlpha ? &held.Alpha : nullptr,
                                 g->SourceX, g->SourceY, MakeResourceHandle(slot, g->Counter, HandleKindGraph),
                                 g->ReloadOption);
        }
        g->Lost = 0;
    }
    ForgetImages(&held);
    return kept[0] ? SetDataFileDir(kept) : 0;
}

// Every step of the release and of the restore is a row of the tables in
// window/restore_steps.cpp.
int RestoreGraphicsDevice()
{
    WindowView.RunReleaseSteps(TriggerLostDevice);
    WindowView.RunRestoreSteps(TriggerLostDevice);
    return 0;
}

int ReapplyDrawTransforms()
{
    Matrix4 world = Draw.World, view = Draw.View, projection = Draw.Projection, viewport = Draw.Viewport;
    SetWorldTransform(&world, 0);
    SetViewTransform(&view);
    SetProjectionTransform(&projection);
    SetViewportTransform(&viewport);
    return 0;
}
