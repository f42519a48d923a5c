#include "movie_test_support.h"
#include <map>
#include <mutex>
#include <string.h>

const MovieBytes &FixtureBytes(Fixture which)
{
    static std::mutex lock;
    static std::map<Fixture, MovieBytes> made;
    std::lock_guard<std::mutex> g(lock);
    auto it = made.find(which);
    if (it == made.end()) it = made.emplace(which, MakeTheoraMovie(FixtureOptions(which))).first;
    return it->second;
}

std::set<int> StockedFrames(TheoraContext *c)
{
    std::set<int> frames;
    for (int i = 0; i < c->StockSize; i++)
        if (c->Stock[i].Valid.load()) frames.insert(c->Stock[i].Frame.load());
    return frames;
}

const FrameStockSlot *SlotOf(TheoraContext *c, int frame)
{
    for (int i = 0; i < c->StockSize; i++)
        if (c->Stock[i].Valid.load() && c->Stock[i].Frame.load() == frame) return &c->Stock[i];
    return nullptr;
}

MovieBytes StockedLuma(TheoraContext *c, int frame)
{
    const FrameStockSlot *s = SlotOf(c, frame);
    if (!s) return {};
    MovieBytes luma((size_t)s->YWidth * s->YHeight);
    for (int y = 0; y < s->YHeight; y++) memcpy(&luma[(size_t)y * s->YWidth], s->Y + (size_t)y * s->YStride, s->YWidth);
    return luma;
}
