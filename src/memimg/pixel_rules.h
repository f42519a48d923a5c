// The pixel rules of the software renderer, written once and plainly: what a
// destination pixel becomes when one source pixel is drawn onto it, for every
// blend mode, parameter, bright, blend image, alpha and transparency. The
// specialised loops (fills, blits, triangles) must give exactly these values,
// including the low bits that the packed add and subtract leave behind; each
// loop family's own deviations are written beside the rules, at the end of
// this file.
#pragma once
#include <stdint.h>

enum PixelSourceType {
    PixelSourcePlain = 0,    // pixels of the kind itself
    PixelSourcePalette = 1,  // one-byte indices into a palette of the kind's pixels
    PixelSourceAlpha = 2,    // 16-bit: RGB565 word, alpha in byte 2; 32-bit: alpha in byte 3
};

// What stays the same over the pixels of one draw.
struct PixelRuleParams {
    int Kind;              // MemImgColor16 or MemImgColor32, source and destination alike
    int Source;            // PixelSourceType
    const void *Palette;   // palette sources: uint16_t or uint32_t entries
    int Trans;             // nonzero: transparent pixels are left out
    uint32_t TransKey;     // the source's TransColor: raw value or palette index
    uint32_t Mode;         // BlendMode; any value above 4 draws nothing
    int Param;             // 0..255
    uint32_t Bright;       // 0x00RRGGBB
    int BlendImage;        // each pixel has a blend-image value (through BlendGraphAlphaTable)
    int RunCoded;          // each pixel has a run type (0 skip, 1 opaque, 2 translucent)
    int Mmx;               // the byte-saturating forms of the 32-bit special kernels
    int NoShortcuts;       // no average, Blend64 or special add and subtract forms
};

// One pixel. raw is the source pixel as stored (a palette index for palette
// sources); blendValue the blend image's pixel; runType the pixel's run type.
// Returns the new destination value (16-bit kinds in the low half). A pixel of
// the 16-bit special add or subtract is computed alone, as the last pixel of
// an odd row is; ReferenceDrawRow pairs them.
uint32_t ReferencePixel(const PixelRuleParams &params, uint32_t raw, int blendValue, int runType,
                        uint32_t dst);

// A row of count pixels, left to right, in the images' own layouts: source
// pixels of 1, 2 or 4 bytes, destination pixels of 2 or 4 bytes; blend and
// runTypes one byte per pixel or null when not used.
void ReferenceDrawRow(const PixelRuleParams &params, const void *src, const uint8_t *blend,
                      const uint8_t *runTypes, void *dst, int count);

// Bytes per source pixel under the params.
int ReferenceSourcePixelBytes(const PixelRuleParams &params);

// The packed operations on whole pixels (s is the scaled source). The low-bit
// term of the add is left out in the special forms.
uint32_t PackedAdd16(uint32_t s, uint32_t d, int lowBits);
uint32_t PackedSubtract16(uint32_t s, uint32_t d);
uint32_t PackedAdd32(uint32_t s, uint32_t d, int lowBits);
uint32_t PackedSubtract32(uint32_t s, uint32_t d);
// Two 16-bit pixels in one word, the left one in the low half.
uint32_t PackedAddPair16(uint32_t s, uint32_t d);
uint32_t PackedSubtractPair16(uint32_t s, uint32_t d);
// The MMX forms: each of the four bytes saturated.
uint32_t SaturatedAdd32(uint32_t s, uint32_t d);
uint32_t SaturatedSubtract32(uint32_t s, uint32_t d);

// Box fills. The colour gets the bright by a shift, not through Mul255Table,
// and the fill has no shortcut forms: the 16-bit alpha blend is always the
// signed form, there is no average at 128, modes 2 and 3 at 255 still scale
// and keep the low-bit term, and there is no MMX form.
uint32_t FillBrightColor(int kind, uint32_t colour, uint32_t bright);
// One destination pixel under a fill of a colour that already has its bright.
uint32_t FillReferencePixel(int kind, uint32_t mode, int param, uint32_t colour, uint32_t dst);

// The stretched blit. It keeps the rules above except: mode 1 has no average
// form and its 16-bit form is always the signed one (no Blend64Table); mode 2
// has no special form; mode 3's special form (p = 255, non-alpha source, no
// blend image, white bright) takes one pixel at a time (16-bit: the one-pixel
// packed subtract; 32-bit: the saturating subtract with the MMX flag, else the
// packed one); an alpha source drawn with transparency leaves a = 0 alone in
// every mode, and drawn without it always weighs by a, in mode 0 too.
// Transparency as above. params.RunCoded is not used.
uint32_t StretchReferencePixel(const PixelRuleParams &params, uint32_t raw, int blendValue, uint32_t dst);
