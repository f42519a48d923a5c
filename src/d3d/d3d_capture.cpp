// Capture of the draw screen into a texture graph. Each method fixes the
// surface it reads and its extent, checks the rectangle, then fills the
// graph's pieces in order, each from the part of the screen that lies over it.
// The copy starts at (x1, y1) and covers the graph's own size, limited by the
// draw screen; x2 and y2 only take part in the check (and in method 5, which
// reads nothing beyond them).
#include "d3d/d3d_capture.h"
#include "core/log.h"
#include "core/window_view.h"
#include "d3d/d3d.h"
#include "d3d/d3d_batch.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include "d3d/d3d_tile_graph.h"
#include "d3d/d3d_tiles.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/surface_data.h"
#include "image/convert_blt.h"
#include <string.h>

// What the methods read: the surface, its extent W by H in draw-screen pixels
// and where the draw screen's (0, 0) lies on it.
struct CaptureSource {
    IDirectDrawSurface7 *Surface;
    int Width, Height;
    int OffsetX, OffsetY;
    int Desktop;  // the whole desktop, read at (0, 0)
};

// One piece as a method fills it.
struct CapturePiece {
    const Surface3DData *Piece;
    int DataHandle;
    SurfaceData *Data;
    int X, Y;           // place in the graph
    int ToX, ToY;       // place in its texture
    int FullWidth, FullHeight;  // the piece's size
    int Width, Height;  // the part copied
    RECT From;          // on the source surface
};

enum PieceStep { PieceInvalid, PieceSkipped, PieceReady };

// A piece filled: the texture's unused part takes its repeated edges (when
// the copy reached them) and the colour key is set again.
static void FinishPiece(const CapturePiece *p)
{
    IntRect written = {p->ToX, p->ToY, p->ToX + p->Width, p->ToY + p->Height};
    RepeatPieceTextureEdges(p->Piece, written);
    ApplySurfaceColorKey(p->DataHandle);
}

// In window mode with the front screen as draw screen, a client flag of 0
// reads the desktop (method 1 only while drawing to the window's primary).
static void FixCaptureSource(int clientFlag, int needsWindowPrimary, CaptureSource *s)
{
    s->Surface = GetDrawTargetSurface();
    s->Desktop = clientFlag == 0 && WindowView.IsWindowMode() && Draw.DrawScreen == DrawScreenFront &&
                 (!needsWindowPrimary || IsDrawingToWindowPrimary());
    if (s->Desktop) {
        s->Width = GetSystemMetrics(SM_CXSCREEN);
        s->Height = GetSystemMetrics(SM_CYSCREEN);
        s->OffsetX = s->OffsetY = 0;
        return;
    }
    s->Width = s->Height = 0;
    GetGraphOrScreenSize(Draw.DrawScreen, &s->Width, &s->Height);
    // A graph as draw screen sits at its place on its surface (a derived
    // graph's pixels are its parent's); the screens sit at (0, 0).
    s->OffsetX = Draw.DrawOffsetRect.left + Screen.TargetOffsetX;
    s->OffsetY = Draw.DrawOffsetRect.top + Screen.TargetOffsetY;
}

// Every method refuses a bad rectangle silently.
static bool ValidCaptureRect(int x1, int y1, int x2, int y2, const GraphRecord *graph, const CaptureSource *s)
{
    return s->Surface && x1 >= 0 && x1 < x2 && y1 >= 0 && y1 < y2 && x1 <= s->Width && y1 <= s->Height &&
           graph->Width >= x2 - x1 && graph->Height >= y2 - y1;
}

// Part i of the graph: where it comes from and goes to. Pieces that start
// beyond the draw screen's edge are skipped and keep their pixels.
static PieceStep PreparePiece(const GraphRecord *graph, int i, int x1, int y1, const CaptureSource *s,
                              CapturePiece *p)
{
    Surface3DData *piece = GetSurface3DData(graph->Parts[i]);
    SurfaceData *data = piece ? GetSurfaceData(piece->Data) : nullptr;
    if (!data || !data->Surface) return PieceInvalid;
    p->Piece = piece;
    p->DataHandle = piece->Data;
    p->Data = data;
    p->X = piece->X;
    p->Y = piece->Y;
    p->ToX = piece->TextureX;
    p->ToY = piece->TextureY;
    p->FullWidth = piece->Width;
    p->FullHeight = piece->Height;
    int sx = x1 + p->X, sy = y1 + p->Y;
    if (sx > s->Width || sy > s->Height) return PieceSkipped;
    p->Width = piece->Width < s->Width - sx ? piece->Width : s->Width - sx;
    p->Height = piece->Height < s->Height - sy ? piece->Height : s->Height - sy;
    if (p->Width <= 0 || p->Height <= 0) return PieceSkipped;
    p->From = {s->OffsetX + sx, s->OffsetY + sy, s->OffsetX + sx + p->Width, s->OffsetY + sy + p->Height};
    return PieceReady;
}

static const PixelFormat *TextureFormatOf(const CapturePiece *p)
{
    return G_D3D_GetTexturePixelFormat(p->Data->FormatIndex);
}

// The conversion every locking method makes: pixels of the colour key become
// alpha 0 when the texture keeps alpha.
static void ConvertIntoTexture(void *to, int toPitch, int toX, int toY, const void *from, int fromPitch,
                               const PixelFormat *fromFormat, const IntRect *fromRect, const CapturePiece *p)
{
    const PixelFormat *format = TextureFormatOf(p);
    BltConvertPixelFormat(to, toPitch, format, from, fromPitch, fromFormat, nullptr, 0, nullptr, toX, toY, fromRect,
                          0, format->AW != 0, p->Data->TransColor, GetColorReduceDitherMode(), 0, 0, 0, 0);
}

static HRESULT LockForCapture(IDirectDrawSurface7 *surface, RECT *rect, DDSURFACEDESC2 *desc)
{
    memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    return DDCalls->Lock(surface, rect, desc, DDLOCK_WAIT | DDLOCK_WRITEONLY);
}

// Method 1: BltFast from the draw target into each texture.
static int G_D3D_GetDrawScreenGraphFunction1(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    CaptureSource s;
    FixCaptureSource(clientFlag, 1, &s);
    if (!ValidCaptureRect(x1, y1, x2, y2, graph, &s)) return -1;
    for (int i = 0; i < graph->PartCount; i++) {
        CapturePiece p;
        PieceStep step = PreparePiece(graph, i, x1, y1, &s, &p);
        if (step == PieceInvalid) return -1;
        if (step == PieceSkipped) continue;
        HRESULT hr = DDCalls->BltFast(p.Data->Surface, p.ToX, p.ToY, s.Surface, &p.From, 0);
        if (FAILED(hr)) {
            WriteLogFormat("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:%d", (int)hr);
            return -1;
        }
        FinishPiece(&p);
    }
    return 0;
}

// The texts of a method that copies through GDI.
struct GdiCaptureTexts {
    const char *SourceDC, *CreateWork, *TargetDC, *Transfer, *TargetRelease;
};

static const GdiCaptureTexts Method2Texts = {
    "Error  G_D3D_GetDrawScreenGraphFunction2  ＤＣ取得に失敗しました  GetDC ReturnValue:%d",
    nullptr,
    "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
    "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC ReturnValue:%d",
};
static const GdiCaptureTexts Method3Texts = {
    "Error  G_D3D_GetDrawScreenGraphFunction3 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
    "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  ReturnValue:%d",
};
static const GdiCaptureTexts Method4Texts = {
    "Error  G_D3D_GetDrawScreenGraphFunction4 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
    "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
    "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  ReturnValue:%d",
};

static HDC SourceDC(const CaptureSource *s, const GdiCaptureTexts *texts)
{
    HDC dc;
    HRESULT hr = DDCalls->SurfaceGetDC(s->Surface, &dc);
    if (FAILED(hr)) {
        WriteLogFormat(texts->SourceDC, (int)hr);
        return nullptr;
    }
    return dc;
}

// GDI copies the piece's screen part to (tx, ty) of the target; no DC of the
// target is held afterwards. 0, or -1 logged.
static int BlitPieceThroughDC(IDirectDrawSurface7 *target, HDC source, const CapturePiece *p,
                              const GdiCaptureTexts *texts)
{
    HDC dc;
    HRESULT hr = DDCalls->SurfaceGetDC(target, &dc);
    if (FAILED(hr)) {
        WriteLogFormat(texts->TargetDC, (int)hr);
        return -1;
    }
    int result = 0;
    if (!DDCalls->BitBlt(dc, p->ToX, p->ToY, p->Width, p->Height, source, p->From.left, p->From.top)) {
        WriteLogFormat(texts->Transfer, (unsigned)GetLastError());
        result = -1;
    }
    hr = DDCalls->SurfaceReleaseDC(target, dc);
    if (FAILED(hr) && result == 0) {
        WriteLogFormat(texts->TargetRelease, (int)hr);
        result = -1;
    }
    return result;
}

// Method 2: GDI from the draw target's DC into each texture's DC.
static int G_D3D_GetDrawScreenGraphFunction2(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    CaptureSource s;
    FixCaptureSource(clientFlag, 0, &s);
    if (!ValidCaptureRect(x1, y1, x2, y2, graph, &s)) return -1;
    HDC source = SourceDC(&s, &Method2Texts);
    if (!source) return -1;
    int result = 0;
    for (int i = 0; i < graph->PartCount && result == 0; i++) {
        CapturePiece p;
        PieceStep step = PreparePiece(graph, i, x1, y1, &s, &p);
        if (step == PieceInvalid) result = -1;
        if (step != PieceReady) continue;
        result = BlitPieceThroughDC(p.Data->Surface, source, &p, &Method2Texts);
        if (result == 0) FinishPiece(&p);
    }
    DDCalls->SurfaceReleaseDC(s.Surface, source);
    return result;
}

// A system-memory texture of the piece texture's size and format, filled
// through GDI with the piece's screen part at (tx, ty); null, logged and with
// nothing held, on failure.
static IDirectDrawSurface7 *FilledWorkTexture(HDC source, const CapturePiece *p, const GdiCaptureTexts *texts)
{
    DDSURFACEDESC2 desc;
    memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = p->Data->Width;
    desc.dwHeight = p->Data->Height;
    const DDPixelFormatRecord *format = G_D3D_GetTextureDDPixelFormat(p->Data->FormatIndex);
    if (format) memcpy(&desc.ddpfPixelFormat, format, sizeof desc.ddpfPixelFormat);
    IDirectDrawSurface7 *work = nullptr;
    HRESULT hr = DDCalls->CreateSurface(GetDirectDrawObject(), &desc, &work);
    if (FAILED(hr) || !work) {
        WriteLogFormat(texts->CreateWork, (int)hr);
        return nullptr;
    }
    if (BlitPieceThroughDC(work, source, p, texts) != 0) {
        DDCalls->Release(work);
        return nullptr;
    }
    return work;
}

// The piece's rectangle of the work texture converted into its texture at the
// same place: the rest of the texture (a parent's pixels, for a derived graph)
// is left alone.
static int ConvertWorkTexture(IDirectDrawSurface7 *work, const CapturePiece *p, int, int, const CaptureSource *)
{
    DDSURFACEDESC2 to, from;
    HRESULT hr = LockForCapture(p->Data->Surface, nullptr, &to);
    if (FAILED(hr)) {
        WriteLogFormat("Error  G_D3D_GetDrawScreenGraphFunction3 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d", (int)hr);
        return -1;
    }
    hr = LockForCapture(work, nullptr, &from);
    if (FAILED(hr)) {
        WriteLogFormat("Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d", (int)hr);
        DDCalls->Unlock(p->Data->Surface, nullptr);
        return -1;
    }
    IntRect rect = {p->ToX, p->ToY, p->ToX + p->Width, p->ToY + p->Height};
    // GDI leaves no alpha of meaning in the work texture: it is read as the
    // same layout without alpha, so that the key becomes alpha 0 and every
    // other pixel opaque.
    PixelFormat drawn = *TextureFormatOf(p);
    drawn.AW = drawn.AL = 0;
    drawn.AM = 0;
    RecalcNoneMask(&drawn);
    ConvertIntoTexture(to.lpSurface, (int)to.lPitch, p->ToX, p->ToY, from.lpSurface, (int)from.lPitch, &drawn,
                       &rect, p);
    DDCalls->Unlock(work, nullptr);
    DDCalls->Unlock(p->Data->Surface, nullptr);
    return 0;
}

const HRESULT SurfaceBusy = (HRESULT)0x887601AE;  // DDERR_SURFACEBUSY
const int LoadAttempts = 10;

// A busy texture is restored and tried again after a millisecond.
static HRESULT LoadWorkTexture(IDirectDrawSurface7 *work, const CapturePiece *p)
{
    IDirect3DDevice7 *device = G_D3D_GetCurrentDeviceInterface();
    if (!device) return DDERR_GENERIC;
    HRESULT hr = DD_OK;
    for (int attempt = 0; attempt < LoadAttempts; attempt++) {
        if (attempt > 0) {
            DDCalls->Restore(p->Data->Surface);
            Sleep(1);
        }
        hr = D3DCalls->Load(device, p->Data->Surface, p->ToX, p->ToY, work, p->ToX, p->ToY, p->ToX + p->Width,
                            p->ToY + p->Height, 0);
        if (hr != SurfaceBusy) break;
    }
    return hr;
}

static void LogLoadFailure(HRESULT hr, int x1, int y1, const CaptureSource *s, const CapturePiece *p)
{
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    WriteLogFormat("hr:%d  W:%d  H:%d  FullMode:%d  Point x:%d y:%d   Rect top:%d bottom:%d left:%d right:%d",
                   (int)hr, w, h, WindowView.IsWindowMode() ? 0 : 1, p->ToX, p->ToY, p->ToY, p->ToY + p->Height, p->ToX,
                   p->ToX + p->Width);
    const GraphFormat &f = p->Data->Format;
    WriteLogFormat("AlphaCh:%d  AlphaTest:%d  ColorBitDepth:%d", f.AlphaChFlag, f.AlphaTestFlag, f.ColorBitDepth);
    WriteLogFormat("ScreenColor:%d  SizeX:%d  SizeY:%d  DrawPointX:%d  DrawPointY:%d  WndRect.left:%d  "
                   "WndRect.top:%d  left:%d  top:%d",
                   GetGraphColorDepth(), p->Width, p->Height, p->X, p->Y, s->OffsetX, s->OffsetY, x1, y1);
}

static int LoadIntoTexture(IDirectDrawSurface7 *work, const CapturePiece *p, int x1, int y1, const CaptureSource *s)
{
    HRESULT hr = LoadWorkTexture(work, p);
    if (SUCCEEDED(hr)) return 0;
    LogLoadFailure(hr, x1, y1, s, p);
    return -1;
}

// What a work-texture method does with a piece's filled work texture: 0, or
// -1 logged.
typedef int (*WorkTextureStep)(IDirectDrawSurface7 *work, const CapturePiece *p, int x1, int y1,
                               const CaptureSource *s);

static int CaptureThroughWorkTextures(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag,
                                      const GdiCaptureTexts *texts, WorkTextureStep step)
{
    CaptureSource s;
    FixCaptureSource(clientFlag, 0, &s);
    if (!ValidCaptureRect(x1, y1, x2, y2, graph, &s)) return -1;
    HDC source = SourceDC(&s, texts);
    if (!source) return -1;
    int result = 0;
    for (int i = 0; i < graph->PartCount && result == 0; i++) {
        CapturePiece p;
        if (PreparePiece(graph, i, x1, y1, &s, &p) != PieceReady) continue;
        IDirectDrawSurface7 *work = FilledWorkTexture(source, &p, texts);
        if (!work) {
            result = -1;
            break;
        }
        result = step(work, &p, x1, y1, &s);
        DDCalls->Release(work);
        if (result == 0) FinishPiece(&p);
    }
    DDCalls->SurfaceReleaseDC(s.Surface, source);
    return result;
}

// Method 3: GDI into a work texture per piece, then a conversion into the
// locked texture.
static int G_D3D_GetDrawScreenGraphFunction3(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    return CaptureThroughWorkTextures(x1, y1, x2, y2, graph, clientFlag, &Method3Texts, ConvertWorkTexture);
}

// Method 4: GDI into a work texture per piece, then IDirect3DDevice7::Load of
// the piece's rectangle into the texture.
static int G_D3D_GetDrawScreenGraphFunction4(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    return CaptureThroughWorkTextures(x1, y1, x2, y2, graph, clientFlag, &Method4Texts, LoadIntoTexture);
}

// Method 5: the rectangle copied once into the screen-sized work surface, then
// each piece converted from it into its locked texture rectangle. Every piece
// reads inside the rectangle copied; one with nothing inside keeps its pixels.
static int G_D3D_GetDrawScreenGraphFunction5(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    CaptureSource s;
    FixCaptureSource(clientFlag, 0, &s);
    if (!ValidCaptureRect(x1, y1, x2, y2, graph, &s) || s.Desktop) return -1;
    // A draw screen larger than the screen is left to the other methods.
    IDirectDrawSurface7 *workSurface = GetWorkSurface();
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    int w = x2 - x1, h = y2 - y1;
    if (!workSurface || w > screenWidth || h > screenHeight) return -1;
    RECT area = {x1 + s.OffsetX, y1 + s.OffsetY, x2 + s.OffsetX, y2 + s.OffsetY};
    if (CopySurfaceRect(workSurface, s.Surface, 0, 0, &area, -1) != 0) return -1;
    RECT copied = {0, 0, w, h};
    DDSURFACEDESC2 from;
    HRESULT hr = LockForCapture(workSurface, &copied, &from);
    if (FAILED(hr)) {
        WriteLogFormat("Error  G_D3D_GetDrawScreenGraphFunction5 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d", (int)hr);
        return -1;
    }
    int result = 0;
    for (int i = 0; i < graph->PartCount; i++) {
        CapturePiece p;
        if (PreparePiece(graph, i, x1, y1, &s, &p) != PieceReady) continue;
        if (p.Width > w - p.X) p.Width = w - p.X;
        if (p.Height > h - p.Y) p.Height = h - p.Y;
        if (p.Width <= 0 || p.Height <= 0) continue;
        RECT place = {p.ToX, p.ToY, p.ToX + p.FullWidth, p.ToY + p.FullHeight};
        DDSURFACEDESC2 to;
        hr = LockForCapture(p.Data->Surface, &place, &to);
        if (FAILED(hr)) {
            WriteLogFormat("Error  G_D3D_GetDrawScreenGraphFunction5 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d", (int)hr);
            result = -1;
            break;
        }
        IntRect rect = {p.X, p.Y, p.X + p.Width, p.Y + p.Height};
        ConvertIntoTexture(to.lpSurface, (int)to.lPitch, 0, 0, from.lpSurface, (int)from.lPitch,
                           GetScreenPixelFormat(), &rect, &p);
        DDCalls->Unlock(p.Data->Surface, &place);
        FinishPiece(&p);
    }
    DDCalls->Unlock(workSurface, &copied);
    return result;
}

const DrawScreenGraphFunction DrawScreenGraphFunctionTable[DrawScreenGraphFunctionCount + 1] = {
    G_D3D_GetDrawScreenGraphFunction5, G_D3D_GetDrawScreenGraphFunction1, G_D3D_GetDrawScreenGraphFunction3,
    G_D3D_GetDrawScreenGraphFunction2, G_D3D_GetDrawScreenGraphFunction4, nullptr,
};

int G_D3D_GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphRecord *graph, int clientFlag)
{
    if (!D3D.Direct3D) return -1;
    if (D3D.NotRenderable) return 0;
    // The screen holds everything drawn so far.
    G_D3D_FlushDeviceBatch(D3D.CurrentDevice);
    G_D3D_EndScene();
    Surface3DData *first = graph->PartCount > 0 ? GetSurface3DData(graph->Parts[0]) : nullptr;
    SurfaceData *data = first ? GetSurfaceData(first->Data) : nullptr;
    if (!data) return -1;
    int *remembered = &D3D.CaptureMethod[data->Format.AlphaChFlag || data->Format.AlphaTestFlag ? 1 : 0];
    int result = -1;
    if (*remembered != -1) result = DrawScreenGraphFunctionTable[*remembered](x1, y1, x2, y2, graph, clientFlag);
    if (result >= 0) return result;
    // The search starts again from the first method, the one that just
    // failed among them.
    for (*remembered = 0; DrawScreenGraphFunctionTable[*remembered]; ++*remembered) {
        result = DrawScreenGraphFunctionTable[*remembered](x1, y1, x2, y2, graph, clientFlag);
        if (result == 0) return 0;
    }
    *remembered = -1;
    return result;
}
