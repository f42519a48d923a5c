// A window region from a 640×480 mask (solid, vertical stripes 8 pixels wide,
// a one-pixel checkerboard, noise of half density; 8- and 32-bit pixels)
// beside the system's own work on the same rectangles, made beforehand by
// Morva's scan and handed over as CreateRegionFromMask hands them (groups of
// 64 rectangles in one ExtCreateRegion each, the groups' regions joined two
// by two with CombineRgn): the scan of the mask is what Morva adds to the
// system's work (MaskScan measures it alone). Rates are masks per second.
#include "compare.h"
#include "core/memory.h"
#include "region_masks.h"
#include "window/menu_cursor.h"
#include "window/region_mask.h"
#include <memory>
#include <string>
#include <vector>

namespace {

const int Group = 64;

// One region description of up to Group rectangles.
HRGN GroupRegion(const MaskRect *rects, int count)
{
    struct {
        RGNDATAHEADER Header;
        RECT Rects[Group];
    } data;
    RECT bound = {0, 0, 0, 0};
    for (int i = 0; i < count; i++) {
        SetRect(&data.Rects[i], rects[i].Left, rects[i].Top, rects[i].Right, rects[i].Bottom);
        UnionRect(&bound, &bound, &data.Rects[i]);
    }
    data.Header.dwSize = sizeof data.Header;
    data.Header.iType = RDH_RECTANGLES;
    data.Header.nCount = (DWORD)count;
    data.Header.nRgnSize = (DWORD)(count * sizeof(RECT));
    data.Header.rcBound = bound;
    return ExtCreateRegion(nullptr, (DWORD)(sizeof data.Header + count * sizeof(RECT)), (const RGNDATA *)&data);
}

// The region of the rectangles: the groups in order, the first power of two of
// them joined with the rest, so that regions of equal size meet.
HRGN RegionOfGroups(const MaskRect *rects, int count)
{
    if (count <= Group) return GroupRegion(rects, count);
    int groups = (count + Group - 1) / Group, left = 1;
    while (left * 2 < groups) left *= 2;
    HRGN a = RegionOfGroups(rects, left * Group);
    HRGN b = RegionOfGroups(rects + left * Group, count - left * Group);
    CombineRgn(a, a, b, RGN_OR);
    DeleteObject(b);
    return a;
}

void Register(const char *kind, int bpp)
{
    auto mask = std::make_shared<std::vector<unsigned char>>(BenchMask(kind, bpp));
    int count = 0;
    void *block = CollectMaskRects(MaskWidth, MaskHeight, mask->data(), MaskWidth * bpp, bpp, 0, &count);
    auto rects = std::make_shared<std::vector<MaskRect>>((const MaskRect *)block, (const MaskRect *)block + count);
    MV_FREE(block);
    std::string name = std::string("CreateRegionFromMask/") + kind + "/" + std::to_string(bpp * 8);
    benchcompare::Register(name, [mask, rects, bpp](benchmark::State &state) {
        std::vector<benchcompare::Side> sides = {
            {"morva",
             [&] {
                 HRGN r = CreateRegionFromMask(MaskWidth, MaskHeight, mask->data(), MaskWidth * bpp, bpp);
                 DeleteObject(r);
             }},
            {"system_calls",
             [&] {
                 HRGN r = RegionOfGroups(rects->data(), (int)rects->size());
                 DeleteObject(r);
             }},
        };
        state.counters["rects"] = (double)rects->size();
        benchcompare::RunSides(state, sides, 1);
    });
}

// The pixel size weighs only on the scan (MaskScan measures every kind at
// both), so the costlier kinds run with 8-bit pixels only.
const bool Registered = [] {
    for (const char *kind : BenchMaskKinds) Register(kind, 1);
    for (const char *kind : {"solid", "stripes"}) Register(kind, 4);
    return true;
}();

}  // namespace
