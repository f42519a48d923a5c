// Writes the seed corpus of the image fuzz targets: small files of every kind
// each loader reads, one directory per target (image_bmp, image_tga,
// image_bgra, image_dds, image_png, image_jpeg) under the given directory, and
// all of them again in image_chain, each after the byte of the front-end
// target's options (mirror and DIB data).
#include "fuzz_support.h"
#include "image_writers.h"
#include <stdio.h>
#include <string>

namespace {

// Counts the files that reached both their own directory and the chain directory. It also picks
// the option byte of the next chain copy, and main judges the whole run by it.
int Saved;
// Set by main before any writer runs, because every Save writes a second copy here.
std::string ChainDir;

// With options, the one byte goes ahead of the file's bytes, so the chain target reads it as its
// option byte. Success hangs on the open and on fclose, which also reports a write that fails when
// flushed.
bool Write(const std::string &path, const uint8_t *options, const Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    if (options) fputc(*options, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    return fclose(f) == 0;
}

void Save(const std::string &dir, const std::string &name, const Bytes &bytes)
{
    // Saved % 8 steps through every value of the three low bits. The chain target reads bits 0–1
    // as the mirror mode and bit 2 as the DIB flag. For example, the eleventh saved file gets 10 %
    // 8 = 2: mirror 2, no DIB. A failed save does not advance Saved, so the next file reuses the
    // same byte.
    uint8_t options = (uint8_t)(Saved % 8);
    if (Write(dir + "/" + name, nullptr, bytes) && Write(ChainDir + "/" + name, &options, bytes)) Saved++;
}

Bytes Pattern(size_t n, unsigned seed)
{
    Bytes b(n);
    // Deterministic filler, so every run writes the same corpus. With seed 1, byte 0 is 101, and
    // byte 9 is (117 + 101) ^ 1 = 219.
    for (size_t i = 0; i < n; i++) b[i] = (uint8_t)((i * 13 + seed * 101) ^ (i >> 3));
    return b;
}

void Bmps(const std::string &dir)
{
    const int w = 5, h = 3;
    // sign −1 makes the height negative, and compressions 1 and 2 take the run-length path below.
    struct Kind {
        int bits, compression, header, sign;
    } kinds[] = {{1, 0, 40, 1}, {4, 0, 40, -1}, {8, 0, 40, 1},  {8, 1, 40, 1},   {4, 2, 40, 1},  {16, 0, 40, 1},
                 {16, 3, 40, -1}, {24, 0, 40, 1}, {24, 0, 124, -1}, {32, 0, 108, 1}, {32, 3, 124, 1}, {8, 0, 124, 1}};
    int n = 0;
    for (const Kind &k : kinds) {
        BmpRecipe s;
        s.Width = w, s.Height = h * k.sign, s.BitCount = k.bits, s.Compression = k.compression, s.HeaderSize = k.header;
        s.Masks[0] = 0xF800, s.Masks[1] = 0x07E0, s.Masks[2] = 0x1F;
        if (k.bits == 32) s.Masks[0] = 0xFF0000, s.Masks[1] = 0xFF00, s.Masks[2] = 0xFF, s.Masks[3] = 0xFF000000;
        std::vector<uint32_t> values;
        std::vector<uint8_t> indexes;
        for (int i = 0; i < w * h; i++) {
            // Paletted kinds give pairs of neighbouring pixels the same index (1 bit:
            // 0,0,1,1,0,…). With 15 pixels, i / 2 never passes 7, so the 16-entry palette cap
            // below still covers every index.
            uint32_t v = k.bits <= 8 ? (uint32_t)(i / 2 % (1 << k.bits)) : (uint32_t)(i * 0x1F3A57);
            values.push_back(v);
            indexes.push_back((uint8_t)v);
        }
        if (k.bits <= 8) {
            for (int i = 0; i < (1 << k.bits) && i < 16; i++) s.Palette.push_back((uint32_t)i * 0x102030);
        }
        s.Data = k.compression == 1 || k.compression == 2 ? EncodeRle(indexes, w, s.Height, k.compression == 2)
                                                          : PackBmpRows(values, w, s.Height, k.bits);
        Save(dir, "bmp" + std::to_string(n++), WriteBmp(s));
    }
}

void Tgas(const std::string &dir)
{
    int n = 0;
    for (int type : {1, 2, 9, 10}) {
        for (int depth : {16, 24, 32}) {
            TgaRecipe s;
            // Descriptor cycles 0x00, 0x10, 0x20, 0x30 over the image-origin bits, and Footer
            // alternates, so the 12 files mix the row orders with and without a footer.
            s.Type = type, s.Width = 6, s.Height = 2, s.Descriptor = n % 4 * 0x10, s.Footer = n % 2;
            int bytes = depth / 8;
            Bytes values;
            if (type == 1 || type == 9) {
                s.MapType = 1, s.MapFirst = 2, s.MapLength = 4, s.MapEntryBits = depth, s.PixelDepth = 8;
                s.Map = Pattern(4 * bytes, n);
                // The map starts at entry 2 with 4 entries, so the indexes run
                // 2,2,2,3,3,3,4,4,4,5,5,5 and every one falls inside the map.
                for (int i = 0; i < 12; i++) values.push_back((uint8_t)(2 + i / 3 % 4));
            } else {
                s.PixelDepth = depth;
                values = Pattern(12 * bytes, n);
                // At depth 16 this makes the first two pixels equal (bytes 2–3 copy bytes 0–1),
                // which gives the run-length encoder a repeat. At depth 32 it changes nothing,
                // since i % 4 is i.
                for (int i = 0; i < 4; i++) values[i] = values[i % bytes];
            }
            // Type 9 is encoded over 1-byte indexes, and type 10 over whole pixels of depth / 8
            // bytes.
            s.Data = type >= 9 ? EncodeTgaRle(values, type == 9 ? 1 : bytes) : values;
            Save(dir, "tga" + std::to_string(n++), WriteTga(s));
        }
    }
}

void Bgras(const std::string &dir)
{
    // The byte counts match the sizes: 24 = 3 × 2 × 4 and 32 = 2 × 2 × 8.
    Save(dir, "bgra8", WriteBgra(0x08080808, 3, 2, Pattern(24, 1)));
    Save(dir, "bgra16", WriteBgra(0x10101010, 2, 2, Pattern(32, 2)));
}

void Ddss(const std::string &dir)
{
    int n = 0;
    auto add = [&](DdsRecipe s) { Save(dir, "dds" + std::to_string(n++), WriteDds(s)); };
    DdsRecipe s;
    s.Width = 4, s.Height = 2, s.BitCount = 16, s.Masks[0] = 0xF800, s.Masks[1] = 0x07E0, s.Masks[2] = 0x1F;
    s.Data = Pattern(16, 1);
    add(s);
    // This reuses the first record. A pitch of 20 for 4 pixels of 4 bytes leaves 4 padding bytes
    // per row, and 40 = 20 × 2.
    s.BitCount = 32, s.FormatFlags = 0x41, s.Masks[0] = 0xFF0000, s.Masks[1] = 0xFF00, s.Masks[2] = 0xFF;
    s.Masks[3] = 0xFF000000, s.Flags |= 0x8, s.Pitch = 20, s.Data = Pattern(40, 2);
    add(s);
    for (uint32_t code : {23u, 27u, 35u, 20u}) {
        DdsRecipe c;
        c.Width = 3, c.Height = 2, c.FormatFlags = 0x4, c.FourCC = code, c.Data = Pattern(24, code);
        add(c);
    }
}

void Pngs(const std::string &dir)
{
    int n = 0;
    struct Kind {
        int colorType, depth;
        bool trns, interlace;
    } kinds[] = {{0, 1, false, false}, {0, 8, true, true},  {0, 16, false, false}, {2, 8, false, false},
                 {2, 16, true, true},  {3, 1, false, false}, {3, 4, true, false},  {3, 8, false, true},
                 {4, 8, false, false}, {6, 8, false, true},  {6, 16, false, false}};
    for (const Kind &k : kinds) {
        PngRecipe s;
        s.Width = 5, s.Height = 4, s.ColorType = k.colorType, s.BitDepth = k.depth, s.Interlace = k.interlace;
        // Samples per pixel by PNG colour type: 0 grey, 2 RGB, 3 palette index, 4 grey + alpha, 6
        // RGBA.
        int channels = k.colorType == 0 || k.colorType == 3 ? 1 : k.colorType == 4 ? 2 : k.colorType == 2 ? 3 : 4;
        if (k.colorType == 3) {
            for (int i = 0; i < (1 << k.depth) && i < 8; i++) s.Palette.push_back((uint32_t)i * 0x203040);
            // A paletted tRNS holds one alpha per entry. A grey one holds one 16-bit sample, and
            // an RGB one holds three.
            if (k.trns) s.Trns = {0, 128};
        } else if (k.trns) {
            s.Trns = k.colorType == 0 ? Bytes{0, 1} : Bytes{0, 1, 0, 2, 0, 3};
        }
        for (int y = 0; y < 4; y++) {
            // Row bytes are rounded up from bits. For RGB at 16 bits: 5 × 3 × 16 = 240 bits = 30
            // bytes. For grey at 1 bit: 5 bits = 1 byte.
            Bytes row(((size_t)5 * channels * k.depth + 7) / 8);
            // Paletted rows keep to bytes 0 and 1, which stay within even the 2-entry palette of
            // depth 1.
            for (size_t i = 0; i < row.size(); i++) row[i] = (uint8_t)(k.colorType == 3 ? (i + y) % 2 : i * 37 + y);
            s.Rows.push_back(row);
        }
        Save(dir, "png" + std::to_string(n++), WritePng(s));
    }
}

void Jpegs(const std::string &dir)
{
    int n = 0;
    for (int kind = 0; kind < 4; kind++) {
        JpegRecipe s;
        // Widths 16–19 vary the last block column. The kinds are colour baseline, grey,
        // progressive, and restart markers.
        s.Width = 16 + kind, s.Height = 9, s.Components = kind == 1 ? 1 : 3, s.Quality = 75;
        s.Progressive = kind == 2, s.RestartRows = kind == 3 ? 1 : 0;
        Bytes rgb = PhotoLikePixels(s.Width, s.Height, kind);
        if (s.Components == 1) {
            // The grey picture keeps the first byte of each RGB triple.
            for (size_t i = 0; i < rgb.size(); i += 3) s.Pixels.push_back(rgb[i]);
        } else {
            s.Pixels = rgb;
        }
        Save(dir, "jpeg" + std::to_string(n++), WriteJpeg(s));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    // Must come first, since every Save writes into ChainDir.
    ChainDir = FuzzSeedDir(argc, argv, "image_chain");
    if (ChainDir.empty()) return 2;
    const char *kinds[] = {"image_bmp", "image_tga", "image_bgra", "image_dds", "image_png", "image_jpeg"};
    void (*writers[])(const std::string &) = {Bmps, Tgas, Bgras, Ddss, Pngs, Jpegs};
    for (int i = 0; i < 6; i++) writers[i](FuzzSeedDir(argc, argv, kinds[i]));
    // If every save succeeds, 12 BMP + 12 TGA + 2 BGRA + 6 DDS + 11 PNG + 4 JPEG = 47 files are
    // written. Any result of 40 or fewer counts as a failed run.
    return Saved > 40 ? 0 : 1;
}
