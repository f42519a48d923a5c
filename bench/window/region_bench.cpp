// A window region from a 640×480 mask (solid, vertical stripes 8 pixels wide,
// a one-pixel checkerboard, noise of half density; 8- and 32-bit pixels)
// beside one ExtCreateRegion of the same rectangles, made beforehand: the
// scan of the mask is what Morva adds to the system's own work. Rates are
// masks per second.
#include "compare.h"
#include "window/menu_cursor.h"
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int Width = 640, Height = 480;

bool Inside(const char *kind, int x, int y, std::mt19937 &rng)
{
    std::string k = kind;
    if (k == "solid") return true;
    if (k == "stripes") return x / 8 % 2 == 0;
    if (k == "checkerboard") return (x + y) % 2 == 0;
    return rng() % 2 == 0;
}

// The same rectangles as one region description.
std::vector<char> RegionDataOf(const std::vector<unsigned char> &mask, int bpp)
{
    std::vector<RECT> rects;
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width;) {
            if (!mask[(y * Width + x) * bpp]) {
                x++;
                continue;
            }
            int end = x;
            while (end < Width && mask[(y * Width + end) * bpp]) end++;
            rects.push_back({x, y, end, y + 1});
            x = end;
        }
    std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER *h = (RGNDATAHEADER *)data.data();
    h->dwSize = sizeof *h;
    h->iType = RDH_RECTANGLES;
    h->nCount = (DWORD)rects.size();
    h->nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    SetRect(&h->rcBound, 0, 0, Width, Height);
    memcpy(data.data() + sizeof *h, rects.data(), rects.size() * sizeof(RECT));
    return data;
}

void Register(const char *kind, int bpp)
{
    auto mask = std::make_shared<std::vector<unsigned char>>(Width * Height * bpp, 0);
    std::mt19937 rng(7);
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++)
            if (Inside(kind, x, y, rng)) (*mask)[(y * Width + x) * bpp] = 1;
    auto data = std::make_shared<std::vector<char>>(RegionDataOf(*mask, bpp));
    std::string name = std::string("CreateRegionFromMask/") + kind + "/" + std::to_string(bpp * 8);
    benchcompare::Register(name, [mask, data, bpp](benchmark::State &state) {
        std::vector<benchcompare::Side> sides = {
            {"morva",
             [&] {
                 HRGN r = CreateRegionFromMask(Width, Height, mask->data(), Width * bpp, bpp);
                 DeleteObject(r);
             }},
            {"ExtCreateRegion",
             [&] {
                 HRGN r = ExtCreateRegion(nullptr, (DWORD)data->size(), (const RGNDATA *)data->data());
                 DeleteObject(r);
             }},
        };
        state.counters["rects"] = ((const RGNDATAHEADER *)data->data())->nCount;
        benchcompare::RunSides(state, sides, 1);
    });
}

// The system's own call takes minutes on the checkerboard and the noise under
// Wine (its time grows with the square of the rectangles), so those two run
// with 8-bit pixels only; the pixel size weighs only on the scan.
const bool Registered = [] {
    for (const char *kind : {"solid", "stripes", "checkerboard", "noise"}) Register(kind, 1);
    for (const char *kind : {"solid", "stripes"}) Register(kind, 4);
    return true;
}();

}  // namespace
