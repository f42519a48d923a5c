/*
 * Writes the draw tests' fixture pictures, puts the drawing state back to a known start, and reads
 * pixels back as 0x00RRGGBB rows: from the back and front screens (their MEMIMG, or a locked
 * DirectDraw surface), from a graph's surface data, and from the window through a GDI copy. Every
 * reader decodes with the pixel format of the memory it reads, so results from different layouts
 * compare directly. ComparePixels then counts differing pixels and names the first few.
 */
#include "draw_fixture.h"
#include "archive_fixture.h"
#include "graphics/draw_screen.h"
#include "graphics/draw_setters.h"
#include "graphics/image_graph.h"
#include "graphics/present.h"
#include "graphics/screen_surfaces.h"
#include "image/image_loader.h"
#include "image_writers.h"
#include <stdio.h>
#include <string.h>

const char *const PictureFiles[3] = {"PICTURE.PNG", "PICTURE.JPG", "PICTURE.BMP"};
const char *const AlphaPictureFile = "ALPHA.PNG";
const char *const KeyedBmpFiles[2] = {"KEYED24.BMP", "KEYED16.BMP"};

// A picture with colours of every level, a few magenta pixels (the key of the
// keyed draws) and soft alpha.
static uint32_t PictureRgb(int x, int y)
{
    // Every pixel with (x + 2y) a multiple of 11 is the magenta key, e.g. (0,0), (11,0) and (1,5).
    if ((x + 2 * y) % 11 == 0) return 0xFF00FF;
    // Each channel is masked to 8 bits; at x = 47 red is 5·47 + 20 = 255, and blue wraps for large
    // x + y.
    return (uint32_t)((x * 5 + 20) & 0xFF) << 16 | (uint32_t)((y * 6 + x) & 0xFF) << 8 |
           (uint32_t)((255 - x * 3 - y * 2) & 0xFF);
}
// At (47,39) this gives (329 + 195) % 256 = 12.
static int PictureAlpha(int x, int y) { return (x * 7 + y * 5) % 256; }

void WriteDrawFixtures()
{
    // The static flag makes later calls in the same process write nothing.
    static bool written = false;
    if (written) return;
    written = true;
    const int w = 48, h = 40;
    PngRecipe png, alpha;
    png.Width = alpha.Width = w;
    png.Height = alpha.Height = h;
    // PNG colour type 2 is RGB and 6 is RGBA, so only the alpha file carries PictureAlpha.
    png.ColorType = 2;
    alpha.ColorType = 6;
    JpegRecipe jpeg;
    jpeg.Width = w;
    jpeg.Height = h;
    jpeg.Quality = 85;
    // Keeps each pixel as 0x00RRGGBB in row order for the BMP packers.
    std::vector<uint32_t> values;
    for (int y = 0; y < h; y++) {
        Bytes row, alphaRow;
        for (int x = 0; x < w; x++) {
            uint32_t c = PictureRgb(x, y);
            uint8_t rgb[3] = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c};
            row.insert(row.end(), rgb, rgb + 3);
            alphaRow.insert(alphaRow.end(), rgb, rgb + 3);
            alphaRow.push_back((uint8_t)PictureAlpha(x, y));
            jpeg.Pixels.insert(jpeg.Pixels.end(), rgb, rgb + 3);
            values.push_back(c);
        }
        png.Rows.push_back(row);
        alpha.Rows.push_back(alphaRow);
    }
    WriteBytes(PictureFiles[0], WritePng(png));
    WriteBytes(PictureFiles[1], WriteJpeg(jpeg));
    WriteBytes(AlphaPictureFile, WritePng(alpha));
    BmpRecipe bmp;
    bmp.Width = w;
    bmp.Height = h;
    bmp.BitCount = 24;
    bmp.Data = PackBmpRows(values, w, h, 24);
    WriteBytes(PictureFiles[2], WriteBmp(bmp));
    // The 24-bit keyed file is the same data as the plain BMP.
    WriteBytes(KeyedBmpFiles[0], WriteBmp(bmp));
    // The 16-bit file keeps 5 bits a channel: magenta is 0x7C1F.
    std::vector<uint32_t> packed;
    // Keeps the top five bits of each channel: red from bits 19–23, green from 11–15, blue from
    // 3–7.
    for (uint32_t c : values) packed.push_back((c >> 19 & 31) << 10 | (c >> 11 & 31) << 5 | (c >> 3 & 31));
    BmpRecipe bmp16 = bmp;
    bmp16.BitCount = 16;
    bmp16.Data = PackBmpRows(packed, w, h, 16);
    WriteBytes(KeyedBmpFiles[1], WriteBmp(bmp16));
}

void DrawTest::TearDown()
{
    // ResetDrawing touches the screens, so it runs only after a start.
    if (Started) ResetDrawing();
    GraphTest::TearDown();
}

void DrawTest::ResetDrawing()
{
    // The back screen is selected first so that the clip and the clear that follow apply to it.
    SelectDrawScreen(DrawScreenBack);
    SetDrawClipRect(0, 0, Screen.Width, Screen.Height);
    ChangeBlendMode(BlendNone, 0);
    SetBrightPacked(BrightWhite);
    SelectBlendGraph(-1, 0, 0);
    SetBackground(30, 60, 90);
    ClearDrawTarget();
}

static void ReadSurfaceRgb(IDirectDrawSurface7 *s, const IntRect &r, int dx, int dy, RgbPixels *out)
{
    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof desc;
    // On a failed lock nothing is appended to out.
    if (FAILED(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return;
    PixelFormat f;
    // The layout comes from the locked surface itself, so a forced screen format is decoded as it
    // is stored.
    MakePixelFormatFromDDPF((const DDPixelFormatRecord *)&desc.ddpfPixelFormat, &f);
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            // dx and dy shift the read into the surface; the primary surface needs the client
            // area's origin.
            const uint8_t *p = (const uint8_t *)desc.lpSurface + (intptr_t)(y + dy) * desc.lPitch +
                               (intptr_t)(x + dx) * f.PixelByte;
            uint32_t v = 0;
            // v starts at 0 so the bytes past PixelByte stay clear.
            memcpy(&v, p, f.PixelByte);
            int red, green, blue;
            DecodePixel(&f, v, &red, &green, &blue, nullptr);
            out->push_back((uint32_t)(red << 16 | green << 8 | blue));
        }
    s->Unlock(nullptr);
}

static void ReadImageRgb(const MEMIMG *img, const IntRect &r, RgbPixels *out)
{
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) {
            uint32_t v = 0;
            memcpy(&v, img->Pixels + (intptr_t)y * img->Pitch + (intptr_t)x * img->Format->PixelByte,
                   img->Format->PixelByte);
            int red, green, blue;
            DecodePixel(img->Format, v, &red, &green, &blue, nullptr);
            out->push_back((uint32_t)(red << 16 | green << 8 | blue));
        }
}

RgbPixels DrawTest::BackRgb(const IntRect &r)
{
    RgbPixels out;
    if (Screen.MemImgScreens)
        ReadImageRgb(&Screen.BackImage, r, &out);
    else
        ReadSurfaceRgb(Screen.BackSurface, r, 0, 0, &out);
    return out;
}

RgbPixels DrawTest::FrontRgb(const IntRect &r)
{
    RgbPixels out;
    if (Screen.MemImgScreens) {
        ReadImageRgb(&Screen.FrontImage, r, &out);
    } else {
        RECT client;
        GetScreenClientRect(&client);
        // The primary surface spans the desktop, so the client rectangle's corner is where the
        // window's pixels start.
        ReadSurfaceRgb(Screen.PrimarySurface, r, client.left, client.top, &out);
    }
    return out;
}

RgbPixels DrawTest::GraphPixels(int graph)
{
    RgbPixels out;
    Surface2DRecord *part = PartOf(graph);
    int pitch;
    void *pointer;
    const PixelFormat *f;
    // A missing graph or a failed lock gives an empty result.
    if (!part || LockSurfaceData(part->Data, &pitch, &pointer, 0, nullptr, &f) != 0) return out;
    // A graph's pixels can sit at an offset inside shared surface data, so the loops run over its
    // part only.
    for (int y = part->YInData; y < part->YInData + part->Height; y++)
        for (int x = part->XInData; x < part->XInData + part->Width; x++) {
            uint32_t v = 0;
            memcpy(&v, (const uint8_t *)pointer + (intptr_t)y * pitch + (intptr_t)x * f->PixelByte, f->PixelByte);
            int red, green, blue;
            DecodePixel(f, v, &red, &green, &blue, nullptr);
            out.push_back((uint32_t)(red << 16 | green << 8 | blue));
        }
    UnlockSurfaceData(part->Data, nullptr);
    return out;
}

RgbPixels DrawTest::WindowRgb(const IntRect &r)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    RgbPixels out((size_t)w * h);
    HDC window = GetDC(Window);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row 0 is the top row, as RgbPixels expects.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, window, r.left, r.top, SRCCOPY);
    // Makes sure the BitBlt has finished before the bits are read.
    GdiFlush();
    // The mask drops the unused top byte of each 32-bit pixel.
    for (size_t i = 0; i < out.size(); i++) out[i] = ((const uint32_t *)bits)[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(Window, window);
    return out;
}

bool DrawTest::WindowShowsPixels(const IntRect &r, const RgbPixels &expected)
{
    // 40 tries with 25 ms of pumping between them is about a second.
    for (int i = 0; i < 40; i++) {
        if (WindowRgb(r) == expected) return true;
        Pump(25);
    }
    return false;
}

int DrawTest::LoadGraph(const char *file)
{
    GraphImage image = {};
    if (ReadGraphImage(file, nullptr, 0, 0, &image, 0) != 0) return -1;
    int g = CreateGraphForGraphImage(&image, nullptr, 0);
    // A failed transfer reports -1; the loaded image is freed either way.
    if (g != -1 && TransferImageToGraph(nullptr, nullptr, nullptr, file, 0, &image, nullptr, 0, 0, g, 0) != 0) g = -1;
    FreeGraphImage(&image);
    return g;
}

int DrawTest::BlendGraphOf(const GraphImage &image)
{
    // The flag is set only around this creation, so graphs made afterwards are ordinary.
    Draw.NewGraph.BlendGraph = 1;
    int g = CreateSizedGraph(image.Width, image.Height, 0, 0, 0);
    Draw.NewGraph.BlendGraph = 0;
    if (g == -1) return -1;
    if (TransferImageToGraph(nullptr, nullptr, nullptr, nullptr, 0, &image, nullptr, 0, 0, g, 0) != 0) return -1;
    return g;
}

static bool WithinTolerance(uint32_t a, uint32_t b, int tolerance)
{
    // Checks blue, green and red in turn; 0x102030 against 0x112030 passes with tolerance 1 and
    // fails with 0.
    for (int shift = 0; shift < 24; shift += 8) {
        int d = (int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

PixelDiff ComparePixels(const RgbPixels &a, const RgbPixels &b, int width, int tolerance)
{
    PixelDiff d;
    // A size mismatch is reported as Count -1, with no pixel named.
    if (a.size() != b.size()) {
        d.Count = -1;
        d.First = "sizes differ";
        return d;
    }
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i] || WithinTolerance(a[i], b[i], tolerance)) continue;
        // Count takes every differing pixel, but only the first three are described; with width
        // 220, index 445 is named (5,2).
        if (d.Count++ < 3) {
            char text[96];
            snprintf(text, sizeof text, " (%d,%d) %06X vs %06X", (int)(i % width), (int)(i / width), a[i], b[i]);
            d.First += text;
        }
    }
    return d;
}
