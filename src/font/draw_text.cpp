// The string draw: text through the font's texture cache on Direct3D (with
// subtraction in two passes around it), else through the back end's text twin.
#include "core/log.h"
#include "core/window_view.h"
#include "font/font.h"
#include "graphics/renderer.h"
#include "graphics/draw_ops.h"
#include "graphics/draw_setters.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/soft_bridge.h"

// Direct3D cannot subtract: the rectangle is inverted, the text added, and the
// rectangle inverted back.
static int DrawSubtractedTextureText(const IntRect &r, int x, int y, const char *text, uint32_t colour, int font,
                                     uint32_t edgeColour, int vertical)
{
    // The caller's brightness and blend parameter are kept so the text pass can use them again and
    // brightness can be put back at the end. This path runs only in BlendSubtract mode, so leaving
    // the mode as BlendSubtract afterwards matches what the caller had.
    uint32_t white = EncodeScreenColor(255, 255, 255), bright = Draw.Bright;
    int parameter = Draw.BlendParam;
    // Both rectangles are drawn at full brightness so the white fill is not tinted. Only the text
    // is drawn at the caller's brightness.
    SetBrightPacked(BrightWhite);
    Direct3DRenderer.DrawFilledRect(r.left, r.top, r.right, r.bottom, white);
    ChangeBlendMode(BlendAddPass, parameter);
    SetBrightPacked(bright);
    int result = Direct3DRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    SetBrightPacked(BrightWhite);
    ChangeBlendMode(BlendSubtract, parameter);
    Direct3DRenderer.DrawFilledRect(r.left, r.top, r.right, r.bottom, white);
    SetBrightPacked(bright);
    return result;
}

int DrawFontString(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical)
{
    // Null or empty text, suspended graphics, or drawing switched off return 0 before the handle
    // is checked, so these cases never log a bad handle.
    if (!text || !text[0] || Draw.GraphicsSuspended || Draw.DrawingOff) return 0;
    bool textureText = Draw.NewGraph.Texture && Draw.Direct3DUsable;
    // On an invalid handle the result is whatever the log call returns.
    if (!IsFontHandleValid(font)) return WriteLogText("フォントハンドル値が異常です\n");
    WindowView.WaitWhileInactive();
    // Subtraction takes its own path only on the texture route.
    bool subtract = Draw.BlendMode == BlendSubtract && textureText;
    bool softFront = Screen.SoftwareRendering && Draw.DrawScreen == DrawScreenFront;
    IntRect r = {0, 0, 0, 0};
    // A rectangle is needed only for subtraction, a mask or the software front screen. It runs
    // from x to the clip's right edge and is the font size plus 3 tall. For example, x 10, y 20,
    // clip right 640 and size 16 give {10, 20, 640, 39}.
    if (subtract || Draw.MaskActive || softFront) {
        if (x >= Draw.DrawClipRect.right) return 0;
        r = {x, y, Draw.DrawClipRect.right, y + GetFontSizeToHandle(font) + 3};
    }
    FontRecord *record = LookupFontRecord(font);
    // The mask brackets only fonts without a texture cache. A null record is never masked.
    bool masked = Draw.MaskActive && record && !record->UsesTextureCache;
    if (softFront && Screen.FrontImageStale) RefreshSoftFrontImage();
    if (masked) SoftRenderer.BeginMaskedDraw(r.left, r.top, r.right, r.bottom);
    int result;
    // The subtraction test comes first because subtraction also implies textureText.
    if (subtract)
        result = DrawSubtractedTextureText(r, x, y, text, colour, font, edgeColour, vertical);
    else if (textureText)
        result = Direct3DRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    else
        result = SoftRenderer.DrawFontString(x, y, text, colour, font, edgeColour, vertical);
    if (masked) SoftRenderer.EndMaskedDraw(r.left, r.top, r.right, r.bottom);
    // Only rectangle r of the software front screen is presented.
    if (softFront) PresentSoftFrontRect(&r);
    return result;
}
