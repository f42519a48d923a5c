/*
 * Implements the mask screen, a byte-per-pixel mask buffer paired with a screen-sized work object.
 * The work object is a DirectDraw surface, or a MEMIMG under software rendering. A masked draw
 * first captures the target's rectangle into the work object. The write-back then marks the pixels
 * the buffer masks with the key colour and copies the rectangle back while skipping that colour.
 * Building, releasing and rebuilding share the global Mask record, whose MaskCreated flag survives
 * a release so that a rebuild knows what to make. Masks are kept in a fixed table addressed by
 * checked handles.
 */
#include "graphics/mask_screen.h"
#include "core/fatal_error.h"
#include "core/handle.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/dd_calls.h"
#include "graphics/draw_geometry.h"
#include "graphics/draw_state.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/soft_bridge.h"
#include "image/convert_blt.h"
#include "image/graph_image.h"
#include "memimg/memimg_copy.h"
#include "memimg/store_image.h"
#include <string.h>

MaskScreen Mask;
MaskRecord MaskTable[MaskTableSize];

// The size is checked only in 32-bit builds.
static_assert(sizeof(MaskRecord) == 28 || sizeof(void *) != 4, "MaskRecord is 28 bytes");

static void MaskScreenSize(int *w, int *h)
{
    *w = Screen.Width ? Screen.Width : 640;
    *h = Screen.Height ? Screen.Height : 480;
}

// Each part is made only when it is asked for and does not exist yet, so repeated calls keep what
// is there. A buffer that cannot be allocated gives -1, while a work object that cannot be made
// ends the process.
int BuildMaskScreen(int createBuffer, int createSurface)
{
    int w, h;
    MaskScreenSize(&w, &h);
    if (createBuffer && !Mask.MaskBuffer) {
        // Rows are padded to a multiple of 4 bytes; for example, a width of 641 gives a pitch of
        // 644.
        int pitch = (w + 3) / 4 * 4;
        uint8_t *buffer = (uint8_t *)MV_ALLOC_ZEROED(pitch * h);
        if (!buffer) return -1;
        Mask.MaskBuffer = buffer;
        Mask.MaskPitch = pitch;
    }
    if (createSurface && !Mask.MaskWorkSurface && !HasMEMIMGPixels(&Mask.MaskWorkImage)) {
        if (Screen.SoftwareRendering) {
            memset(&Mask.MaskWorkImage, 0, sizeof Mask.MaskWorkImage);
            if (SetupColorMEMIMG(&Mask.MaskWorkImage, w, h, -1) != 0)
                return ExitWithError("マスク用 MEMIMG の作成に失敗しました");
            Mask.MaskImageMode = 1;
            Draw.MaskSurfaceInVideo = 0;
        } else {
            DDSURFACEDESC2 desc;
            memset(&desc, 0, sizeof desc);
            desc.dwSize = sizeof desc;
            desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
            desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
            desc.dwWidth = w;
            desc.dwHeight = h;
            IDirectDrawSurface7 *s = nullptr;
            if (!Screen.DirectDraw || FAILED(DDCalls->CreateSurface(Screen.DirectDraw, &desc, &s)) || !s)
                return ExitWithError("マスク用サーフェスの作成に失敗しました");
            // Both key bounds are MaskKey, so source-key blits from this surface skip exactly that
            // colour.
            DDCOLORKEY key = {Mask.MaskKey, Mask.MaskKey};
            DDCalls->SetColorKey(s, DDCKEY_SRCBLT, &key);
            DDSCAPS2 caps = {};
            DDCalls->GetSurfaceCaps(s, &caps);
            // WriteBackMaskedRect reads this flag to route reads of a video-memory surface through
            // the system-memory work surface.
            Draw.MaskSurfaceInVideo = (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 1 : 0;
            Mask.MaskWorkSurface = s;
            Mask.MaskImageMode = 0;
        }
    }
    return 0;
}

// Frees the buffer and the work objects only; MaskCreated and MaskImageMode are left to the
// callers.
static void FreeMaskObjects()
{
    if (Mask.MaskBuffer) MV_FREE(Mask.MaskBuffer);
    Mask.MaskBuffer = nullptr;
    if (Mask.MaskWorkSurface) DDCalls->Release(Mask.MaskWorkSurface);
    Mask.MaskWorkSurface = nullptr;
    FreeMEMIMG(&Mask.MaskWorkImage);
    memset(&Mask.MaskWorkImage, 0, sizeof Mask.MaskWorkImage);
}

// The mask is switched off before the buffer is freed, because SetMaskEnabled refuses to act once
// the buffer is gone.
int DestroyMaskScreen()
{
    WindowView.WaitWhileInactive();
    if (Draw.MaskUse) SetMaskEnabled(0);
    FreeMaskObjects();
    Mask.MaskImageMode = 0;
    Mask.MaskCreated = 0;
    Draw.MaskActive = Draw.MaskUse && Mask.MaskCreated;
    return 0;
}

// Used around a lost device: MaskCreated is kept so that RebuildMaskScreen makes the same parts
// again.
int ReleaseMaskScreenObjects()
{
    FreeMaskObjects();
    Mask.MaskImageMode = 0;
    return 0;
}

// Builds nothing unless a mask screen was created; the build result is ignored.
int RebuildMaskScreen()
{
    BuildMaskScreen(Mask.MaskCreated, Mask.MaskCreated);
    if (Draw.MaskUse) SetMaskEnabled(1);
    return 0;
}

// Returns -1 with nothing changed when there is no buffer. The mask is active only while it is
// both enabled and created.
int SetMaskEnabled(int flag)
{
    if (!Mask.MaskBuffer) return -1;
    Draw.MaskUse = flag;
    Draw.MaskActive = flag && Mask.MaskCreated;
    // While the mask is on, draws go into the screen-sized work surface at
    // their draw coordinates; the write-back adds the window's position.
    if (!Draw.MaskActive && Draw.DrawScreen == DrawScreenFront && !Screen.UseTemporaryPrimary && WindowView.IsWindowMode() &&
        !Screen.MemImgScreens) {
        RECT client;
        WindowView.GetClientRectOnScreen(&client);
        Draw.DrawOffsetRect = {client.left, client.top, client.right, client.bottom};
    } else {
        Draw.DrawOffsetRect = {0, 0, Draw.DrawScreenWidth, Draw.DrawScreenHeight};
    }
    if (Draw.Direct3DUsable) Direct3DRenderer.SetMaskTarget(Draw.MaskUse);
    SoftRenderer.SetMaskTarget(Draw.MaskUse);
    return 0;
}

int GetMaskEnabled() { return Draw.MaskUse; }
IDirectDrawSurface7 *GetMaskWorkSurface() { return Mask.MaskWorkSurface; }
MEMIMG *GetMaskWorkImage() { return &Mask.MaskWorkImage; }

// Tells whether the work object of the current rendering mode exists.
static bool HasWorkObject()
{
    return Screen.SoftwareRendering ? HasMEMIMGPixels(&Mask.MaskWorkImage) != 0 : Mask.MaskWorkSurface != nullptr;
}

// The rectangle clipped by the draw clip; false when nothing is left. (dx, dy)
// is where its top-left lies in the target: moved by the window's position on
// the front screen of DirectDraw.
static bool ClipMaskRect(int x1, int y1, int x2, int y2, IntRect *r, int *dx, int *dy)
{
    *r = {x1, y1, x2, y2};
    // For example, (-10, 0, 50, 40) clipped by (0, 0, 640, 480) becomes (0, 0, 50, 40). An empty
    // result makes the caller draw nothing.
    ClipRectByRect(r, &Draw.DrawClipRect);
    if (r->left >= r->right || r->top >= r->bottom) return false;
    *dx = *dy = 0;
    // The window shift applies only to the DirectDraw front screen; a software front screen keeps
    // draw coordinates.
    if (Draw.DrawScreen == DrawScreenFront && !Screen.SoftwareRendering) {
        RECT client;
        GetScreenClientRect(&client);
        *dx = client.left;
        *dy = client.top;
    }
    return true;
}

// Copies the target's pixels under the clipped rectangle into the same place in the work object,
// so that the draw lands on a faithful copy. It returns 0 in every case, including when nothing
// was copied.
int CaptureMaskedRect(int x1, int y1, int x2, int y2, IDirectDrawSurface7 *surface, const GraphImage *image)
{
    if (!HasWorkObject()) return 0;
    Direct3DRenderer.EndScene();
    IntRect r;
    int dx, dy;
    if (!ClipMaskRect(x1, y1, x2, y2, &r, &dx, &dy)) return 0;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (Screen.SoftwareRendering) {
        // The software path copies only from an image; any surface argument is not read here.
        if (image) StoreGraphImageInMEMIMG(image, nullptr, &Mask.MaskWorkImage, r.left, r.top, w, h, r.left, r.top, 0);
        return 0;
    }
    if (surface) {
        IntRect inTarget = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        BlitSurfaceRect(Mask.MaskWorkSurface, r.left, r.top, surface, &inTarget, 0);
    }
    if (image) {
        int pitch;
        uint8_t *pixels = LockSurfaceRect(Mask.MaskWorkSurface, &r, DDLOCK_WRITEONLY, &pitch);
        if (!pixels) return 0;
        BltConvertPixelFormat(pixels, pitch, &Screen.ScreenFormat, image->Pixels, image->Pitch, &image->Format,
                              nullptr, 0, nullptr, 0, 0, &r, 0, 0, 0, 0, 0, 0, 0, 0);
        UnlockSurfaceRect(Mask.MaskWorkSurface, &r);
    }
    return 0;
}

int WriteBackMaskedRect(int x1, int y1, int x2, int y2, IDirectDrawSurface7 *surface, const GraphImage *image)
{
    if (!Draw.MaskActive || !HasWorkObject() || !Mask.MaskBuffer) return 0;
    Direct3DRenderer.EndScene();
    IntRect r;
    int dx, dy;
    if (!ClipMaskRect(x1, y1, x2, y2, &r, &dx, &dy)) return 0;
    int w = r.right - r.left, h = r.bottom - r.top, tx = r.left + dx, ty = r.top + dy;
    // The pixel size in bytes follows the graph depth: 32 gives 4, and an unset depth counts as
    // 16, which gives 2.
    int bytes = (Screen.GraphColorDepth ? Screen.GraphColorDepth : 16) / 8;

    uint8_t *pixels;
    int pitch;
    if (Screen.SoftwareRendering) {
        MEMIMG &work = Mask.MaskWorkImage;
        pitch = work.Pitch;
        pixels = work.Pixels + (intptr_t)r.top * pitch + (intptr_t)r.left * work.Format->PixelByte;
    } else {
        pixels = LockSurfaceRect(Mask.MaskWorkSurface, &r, DDLOCK_WRITEONLY, &pitch);
        if (!pixels) return 0;
    }
    // The mask buffer is offset by one byte per pixel to the same rectangle as the work pixels.
    MarkMaskedPixels(pixels, pitch, bytes, Mask.MaskBuffer + (intptr_t)r.top * Mask.MaskPitch + r.left,
                     Mask.MaskPitch, w, h, Mask.MaskKey, Mask.MaskReverse);
    if (!Screen.SoftwareRendering) UnlockSurfaceRect(Mask.MaskWorkSurface, &r);

    if (Screen.SoftwareRendering) {
        if (image)
            CopyMEMIMGToGraphImage((GraphImage *)image, &Mask.MaskWorkImage, r.left, r.top, w, h, tx, ty,
                                   Mask.MaskKey, 1);
        return 0;
    }
    // The copy back goes to the window-shifted position, with key pixels skipped.
    if (surface) BlitSurfaceRect(surface, tx, ty, Mask.MaskWorkSurface, &r, 1);
    if (image) {
        IDirectDrawSurface7 *read = Mask.MaskWorkSurface;
        IntRect from = r;
        if (Draw.MaskSurfaceInVideo) {
            // Reading video memory is slow: through the system-memory work surface.
            RECT rr = {r.left, r.top, r.right, r.bottom};
            // The rectangle goes to (0, 0) of the work surface, so the read rectangle below starts
            // at the origin; a failed copy writes nothing back.
            if (CopySurfaceRect(Screen.WorkSurface1, read, 0, 0, &rr, -1) != 0) return 0;
            read = Screen.WorkSurface1;
            from = {0, 0, w, h};
        }
        uint8_t *p = LockSurfaceRect(read, &from, DDLOCK_READONLY, &pitch);
        if (!p) return 0;
        IntRect all = {0, 0, w, h};
        // The rectangle is converted into the image at (tx, ty), with MaskKey passed so that
        // masked pixels are treated as key.
        BltConvertPixelFormat(image->Pixels, image->Pitch, &image->Format, p, pitch, &Screen.ScreenFormat, nullptr,
                              0, nullptr, tx, ty, &all, 0, 0, Mask.MaskKey, 0, 0, 0, 1, 0);
        UnlockSurfaceRect(read, &from);
    }
    return 0;
}

int DeleteMask(int handle)
{
    // The kind is read from bits 27 to 30, the check counter from bits 16 to 26 and the slot from
    // the low 16 bits.
    if (handle < 0 || (handle >> 27 & 0xF) != HandleKindMask) return -1;
    int slot = handle & 0xFFFF;
    if (slot >= MaskTableSize) return -1;
    MaskRecord &m = MaskTable[slot];
    // An unused slot, or a counter that no longer matches, gives -1.
    if (!m.Used || m.CheckCounter != (handle >> 16 & 0x7FF)) return -1;
    if (m.Data) MV_FREE(m.Data);
    // Zeroing clears Used, so deleting again with the same handle gives -1.
    memset(&m, 0, sizeof m);
    return 0;
}

int DeleteAllMasks()
{
    // Each used slot's handle is rebuilt from its own counter, so every check in DeleteMask
    // passes.
    for (int slot = 0; slot < MaskTableSize; slot++)
        if (MaskTable[slot].Used == 1)
            DeleteMask(MakeResourceHandle(slot, MaskTable[slot].CheckCounter, HandleKindMask));
    return 0;
}
