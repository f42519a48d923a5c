// A window region from a 640×480 mask (solid, vertical stripes 8 pixels wide,
// a one-pixel checkerboard, noise of half density; 8- and 32-bit pixels)
// beside the system's own work on the same rectangles, made beforehand by
// Morva's scan: the peer makes the very region calls CreateRegionFromMask
// makes (RegionOfMaskRects: groups of 64 rectangles in one ExtCreateRegion
// each, joined with CombineRgn, equal sizes first), so that the two sides
// differ by the scan of the mask and nothing else. Rates
// are masks per second. Beside it, timed in the same rounds, Morva's scan
// alone against a plain read of the mask's bytes ("morva@scan" and
// "memory_read@scan", bytes of mask per second): the memory's read bandwidth
// that bounds the scan.
#include "compare.h"
#include "core/memory.h"
#include "region_masks.h"
#include "window/menu_cursor.h"
#include "window/region_mask.h"
#include <memory>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

void Register(const char *kind, int bpp)
{
    auto mask = std::make_shared<std::vector<unsigned char>>(BenchMask(kind, bpp));
    int count = 0;
    void *block = CollectMaskRects(MaskWidth, MaskHeight, mask->data(), MaskWidth * bpp, bpp, 0, &count);
    auto rects = std::make_shared<std::vector<MaskRect>>((const MaskRect *)block, (const MaskRect *)block + count);
    MV_FREE(block);
    std::string name = std::string("CreateRegionFromMask/") + kind + "/" + std::to_string(bpp * 8);
    benchcompare::Register(name, [mask, rects, bpp](benchmark::State &state) {
        std::vector<std::vector<double>> scan(2);
        const unsigned char *pixels = mask->data();
        std::vector<benchcompare::Side> sides = {
            {"morva",
             [&] {
                 HRGN r = CreateRegionFromMask(MaskWidth, MaskHeight, pixels, MaskWidth * bpp, bpp);
                 DeleteObject(r);
             }},
            {"system_calls",
             [&] {
                 HRGN r = RegionOfMaskRects(rects->data(), (int)rects->size());
                 DeleteObject(r);
             }},
            // The scan and the read, each timed by itself in the same rounds;
            // their own times go to "@scan" (the pass's time is not reported).
            {"scan_round",
             [&] {
                 // The two in turn first, so that neither always finds the
                 // mask fresh from the other.
                 const int first = scan[0].size() % 2;
                 double t[2];
                 for (int k = 0; k < 2; k++) {
                     const int which = (first + k) % 2;
                     const double t0 = benchcompare::Now();
                     if (which == 0) {
                         int n = 0;
                         void *b = CollectMaskRects(MaskWidth, MaskHeight, pixels, MaskWidth * bpp, bpp, 0, &n);
                         benchmark::DoNotOptimize(b);
                         t[0] = benchcompare::Now() - t0;
                         MV_FREE(b);
                     } else {
                         benchmark::DoNotOptimize(ReadAll(pixels, mask->size()));
                         t[1] = benchcompare::Now() - t0;
                     }
                 }
                 scan[0].push_back(t[0]);
                 scan[1].push_back(t[1]);
             }},
        };
        benchcompare::RunSides(state, sides, 1);
        for (const char *key : {"scan_round", "morva/scan_round"}) state.counters.erase(key);
        benchcompare::ReportTimes(state, {"morva@scan", "memory_read@scan"}, scan, (double)mask->size());
        state.counters["rects"] = (double)rects->size();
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
