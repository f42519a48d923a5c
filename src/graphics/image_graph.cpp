/*
 * Turns decoded images into graphs and records the file a graph's pixels came from. A conversion
 * may first build a key-alpha copy of the image, may take the transparent colour from the corner
 * pixel and may mirror the images. It then makes an empty graph of the image's size and writes the
 * pixels into it. Every change to the caller's images and to the draw state's transparent colour
 * is undone before it returns. StoreGraphSourceName is the step that decides whether a graph can
 * be reloaded later.
 */
#include "graphics/image_graph.h"
#include "core/routines.h"
#include "core/window_view.h"
#include "file/file_access.h"
#include "graphics/draw_setters.h"
#include "graphics/draw_state.h"
#include "graphics/graph_table.h"
#include "graphics/renderer.h"
#include "image/dib_graph.h"
#include <string.h>

// Only the value 1 acts: ConvertGraphImageToGraph then reads the key from pixel (0, 0).
int CornerPixelKeyColor;
// The DIB sections read the draw state's dither mode through it.
int (*DibDitherModeHook)() = GetColorReduceDitherMode;

// key holds red, green and blue in its low three bytes. For example, 0xFF00FF matches r 255, g 0,
// b 255.
static bool IsKeyColour(int r, int g, int b, uint32_t key)
{
    return r == (int)(key >> 16 & 0xFF) && g == (int)(key >> 8 & 0xFF) && b == (int)(key & 0xFF);
}

// The key colour as alpha: key pixels become transparent and take the colour
// of an opaque neighbour, so that filtered edges do not bleed the key in.
static int MakeKeyAlphaImage(const GraphImage *image, GraphImage *out)
{
    if (CreateARGB8888GraphImage(image->Width, image->Height, out) != 0) return -1;
    uint32_t key = Draw.NewGraph.TransColor;
    bool hasAlpha = image->Format.AW != 0;
    for (int y = 0; y < image->Height; y++)
        for (int x = 0; x < image->Width; x++) {
            int r, g, b, a;
            GetGraphImagePixel(image, x, y, &r, &g, &b, &a);
            // Key pixels get alpha 0. Other pixels keep the image's alpha when its format has an
            // alpha width, and get 255 when it does not.
            SetGraphImagePixel(out, x, y, r, g, b, IsKeyColour(r, g, b, key) ? 0 : hasAlpha ? a : 255);
        }
    // Second pass: each non-key pixel paints its colour, with alpha 0, into its four key
    // neighbours. Later pixels in scan order overwrite earlier ones. For example, a key pixel at
    // (5,5) with opaque pixels on every side ends with the colour of (5,6), the one visited last.
    static const int Steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (int y = 0; y < image->Height; y++)
        for (int x = 0; x < image->Width; x++) {
            int r, g, b;
            GetGraphImagePixel(image, x, y, &r, &g, &b, nullptr);
            if (IsKeyColour(r, g, b, key)) continue;
            for (const auto &step : Steps) {
                int nx = x + step[0], ny = y + step[1];
                if (nx < 0 || ny < 0 || nx >= image->Width || ny >= image->Height) continue;
                int nr, ng, nb;
                GetGraphImagePixel(image, nx, ny, &nr, &ng, &nb, nullptr);
                if (IsKeyColour(nr, ng, nb, key)) SetGraphImagePixel(out, nx, ny, r, g, b, 0);
            }
        }
    return 0;
}

int ConvertGraphImageToGraph(GraphImage *image, GraphImage *alphaImage, int texture, int mirrorEnable, int mirror)
{
    GraphImage keyAlpha = {};
    // If the key-alpha copy cannot be made, the graph is built from the original image without it.
    bool madeKeyAlpha = Draw.NewGraph.KeyAlphaPass && MakeKeyAlphaImage(image, &keyAlpha) == 0;
    if (madeKeyAlpha) image = &keyAlpha;
    RecalcNoneMask(&image->Format);
    if (alphaImage) RecalcNoneMask(&alphaImage->Format);
    Direct3DRenderer.EndScene();

    uint32_t keptTransColor = Draw.NewGraph.TransColor;
    // This key is chosen after the key-alpha copy was built, so that copy used the previous
    // transparent colour; the value is put back below.
    if (CornerPixelKeyColor == 1) Draw.NewGraph.TransColor = GetGraphImagePixelCode(image, 0, 0) & 0xFFFFFF;
    bool mirrored = mirrorEnable == 1 && mirror == 1;
    // The images are mirrored in place and mirrored again after the transfer, so callers get them
    // back as they were.
    if (mirrored) {
        MirrorGraphImage(image);
        if (alphaImage) MirrorGraphImage(alphaImage);
    }
    // The transfer passes a null name, so the graph's file name is empty and the restore handler
    // leaves it lost rather than reloading it.
    int handle = CreateGraphForGraphImage(image, alphaImage, texture);
    if (handle > 0 &&
        TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, image, alphaImage, 0, 0, handle, 0) == -1) {
        // A graph whose pixels could not be written is no result.
        DestroyGraph(handle, 0);
        handle = -1;
    }
    Draw.NewGraph.TransColor = keptTransColor;
    if (mirrored) {
        MirrorGraphImage(image);
        if (alphaImage) MirrorGraphImage(alphaImage);
    }
    if (madeKeyAlpha) FreeGraphImage(&keyAlpha);
    return handle;
}

int ConvertSingleGraphImageToGraph(GraphImage *image, int texture, int mirrorEnable, int mirror)
{
    return ConvertGraphImageToGraph(image, nullptr, texture, mirrorEnable, mirror);
}

int ConvertGraphImageToGraphDefault(GraphImage *image) { return ConvertSingleGraphImageToGraph(image, 1, 0, 1); }

int CreateGraphForGraphImage(const GraphImage *image, const GraphImage *alphaImage, int texture)
{
    Direct3DRenderer.EndScene();
    WindowView.WaitWhileInactive();
    // Differing sizes are refused before any graph is made.
    if (alphaImage && (alphaImage->Width != image->Width || alphaImage->Height != image->Height)) return -1;
    bool hasAlpha = image->Format.AW != 0;
    // For example, 1-byte pixels with no alpha and no alpha image give a palette graph, while an
    // image with an alpha width gives an alpha graph without a palette.
    int palette = image->Format.PixelByte == 1 && !hasAlpha && !alphaImage;
    int alpha = hasAlpha || alphaImage;
    return CreateSizedGraph(image->Width, image->Height, texture, alpha, palette);
}

int StoreGraphSourceName(int handle, const char *fileName)
{
    GraphRecord *g = GetGraphRecord(handle);
    if (!g) return -1;
    char directory[260];
    if (GetDataFileDir(directory) != 0) directory[0] = 0;
    // The last byte is forced to a terminator whatever GetDataFileDir wrote.
    directory[sizeof directory - 1] = 0;
    if (!fileName) fileName = "";
    // A cut name would reload another file: too long is stored as nothing.
    g->SourceTooLong = strlen(fileName) >= sizeof g->FileName || strlen(directory) >= sizeof g->Directory;
    // For example, a name of 64 characters does not fit the 64-byte field with its terminator.
    // Both fields are then left empty and the restore handler clears the graph's lost flag without
    // reading any file.
    if (g->SourceTooLong) {
        g->FileName[0] = g->Directory[0] = 0;
        return 0;
    }
    CopyString(g->Directory, directory);
    CopyString(g->FileName, fileName);
    return 0;
}
