/*
 * Keeps the nine-entry texture format table. Entries 0 and 1 are plain 16-bit and 32-bit formats,
 * 2 to 5 are chosen by alpha mask, and 6 to 8 are the drawable formats. FillTextureFormatTable
 * clears the table, lets the enumeration callback fill what the device offers, then fills the gaps
 * from other entries. Callers pick an entry with ChooseTextureFormatIndex.
 */
#include "d3d/d3d_texture_format.h"
#include "d3d/d3d_values.h"
#include <assert.h>
#include <string.h>

int ChooseTextureFormatIndex(int alphaChannel, int alphaTest, int drawable, int colorDepth)
{
    // Any depth other than 16 counts as wide. For example alphaTest with no alpha channel, not
    // drawable, at 32 bits gives 4 + 1 = 5; a drawable format with either alpha flag gives 8 at
    // any depth.
    int wide = colorDepth == 16 ? 0 : 1;
    if (drawable) return alphaChannel || alphaTest ? 8 : 6 + wide;
    if (alphaChannel) return 2 + wide;
    if (alphaTest) return 4 + wide;
    return wide;
}

const PixelFormat *G_D3D_SelectTexturePixelFormat(int alphaChannel, int alphaTest, int is32, int renderTarget)
{
    return G_D3D_GetTexturePixelFormat(ChooseTextureFormatIndex(alphaChannel, alphaTest, renderTarget, is32 ? 32 : 16));
}

const DDPixelFormatRecord *G_D3D_GetTextureDDPixelFormat(int index)
{
    assert(index >= 0 && index < TextureFormatCount);
    return &D3D.TextureFormats[index].DDFormat;
}

const PixelFormat *G_D3D_GetTexturePixelFormat(int index)
{
    assert(index >= 0 && index < TextureFormatCount);
    return &D3D.TextureFormats[index].Format;
}

const DDPixelFormatRecord *G_D3D_GetZBufferDDPixelFormat() { return &D3D.ZBufferFormat; }

static void TakeFormat(int index, const DDPixelFormatRecord *dd, const PixelFormat *format)
{
    D3D.TextureFormats[index].DDFormat = *dd;
    D3D.TextureFormats[index].Format = *format;
}

static bool IsEmpty(int index) { return D3D.TextureFormats[index].Format.ColorBitDepth == 0; }

int G_D3D_EnumTextureFormatCallback(DDPixelFormatRecord *dd, void *context)
{
    TextureFormatScan *scan = (TextureFormatScan *)context;
    // FourCC, alpha-only, luminance and bump formats are skipped.
    if (dd->Flags & (PfFourCC | PfAlpha | PfLuminance | PfBumpLuminance | PfBumpDuDv)) return EnumNext;
    PixelFormat format;
    MakePixelFormatFromDDPF(dd, &format);
    if (format.AM) {
        // By the alpha mask alone; a later format with the same mask replaces it.
        if (format.AM == 0xF000) TakeFormat(2, dd, &format);
        if (format.AM == 0xFF000000) TakeFormat(3, dd, &format), TakeFormat(5, dd, &format);
        if (format.AM == 0x8000) TakeFormat(4, dd, &format);
        return EnumNext;
    }
    // A plain format matching the screen's replaces an earlier one of its depth. Only a 16-bit
    // format sets Found, so a device offering only 32-bit plain formats fails the table.
    bool screen = scan->Screen && IsSamePixelFormat(&format, scan->Screen);
    if (format.ColorBitDepth == 16 && (IsEmpty(0) || screen)) {
        TakeFormat(0, dd, &format);
        scan->Found = 1;
    } else if (format.ColorBitDepth == 32 && (IsEmpty(1) || screen)) {
        TakeFormat(1, dd, &format);
    }
    return EnumNext;
}

int G_D3D_EnumZBufferFormatCallback(DDPixelFormatRecord *dd, void *found)
{
    // Stops the enumeration on a null record. The first format whose flags are exactly the
    // Z-buffer flag with a depth of 16 is kept, and the search ends there.
    if (!dd) return EnumCancel;
    if (dd->Flags != PfZBuffer || dd->RGBBitCount != 16) return EnumNext;  // RGBBitCount holds the Z depth
    D3D.ZBufferFormat = *dd;
    *(int *)found = 1;
    return EnumCancel;
}

int FillTextureFormatTable(IDirect3DDevice7 *device, const PixelFormat *screen)
{
    memset(D3D.TextureFormats, 0, sizeof D3D.TextureFormats);
    TextureFormatScan scan = {0, screen};
    if (D3DCalls->EnumTextureFormats(device, G_D3D_EnumTextureFormatCallback, &scan) < 0 || !scan.Found) return -1;
    // Empty entries take another's, in this order: a later step sees an earlier one's result.
    static const int fills[7][2] = {{1, 0}, {3, 2}, {4, 2}, {5, 3}, {6, 0}, {7, 1}, {8, 3}};
    for (const int *f : fills)
        if (IsEmpty(f[0])) D3D.TextureFormats[f[0]] = D3D.TextureFormats[f[1]];
    return 0;
}
