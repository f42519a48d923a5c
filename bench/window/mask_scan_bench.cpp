// The scan of a window-region mask into rectangles (CollectMaskRects, what
// CreateRegionFromMask does before the system's calls) beside a plain read of
// the same bytes: rates are bytes of mask per second, so the plain read is the
// memory's read bandwidth that bounds the scan.
#include "compare.h"
#include "core/memory.h"
#include "region_masks.h"
#include "window/region_mask.h"
#include <memory>
#include <stdint.h>
#include <string.h>

namespace {

void Register(const char *kind, int bpp)
{
    auto mask = std::make_shared<std::vector<unsigned char>>(BenchMask(kind, bpp));
    std::string name = std::string("MaskScan/") + kind + "/" + std::to_string(bpp * 8);
    benchcompare::Register(name, [mask, bpp](benchmark::State &state) {
        int rects = 0;
        std::vector<benchcompare::Side> sides = {
            {"morva",
             [&] {
                 void *block = CollectMaskRects(MaskWidth, MaskHeight, mask->data(), MaskWidth * bpp, bpp, 0, &rects);
                 benchmark::DoNotOptimize(block);
                 MV_FREE(block);
             }},
            {"memory_read", [&] { benchmark::DoNotOptimize(ReadAll(mask->data(), mask->size())); }},
        };
        benchcompare::RunSides(state, sides, (double)mask->size());
        state.counters["rects"] = rects;
    });
}

const bool Registered = [] {
    for (int bpp : {1, 4})
        for (const char *kind : BenchMaskKinds) Register(kind, bpp);
    return true;
}();

}  // namespace
