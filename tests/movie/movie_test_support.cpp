#include "movie_test_support.h"
#include <atomic>
#include <map>
#include <stdio.h>
#include <unistd.h>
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

namespace {

// The time-out of every wait in the movie tests: a test still running after
// a minute (a wait for the decoding thread that never ends) stops the
// program with its name, instead of leaving it to the test runner's limit.
// The state is static: the listener is deleted at the program's end while
// the watching thread goes on.
std::atomic<int64_t> TestStarted{0};
std::mutex TestNameLock;
std::string *TestName = new std::string;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Watchdog : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &info) override
    {
        std::lock_guard<std::mutex> g(TestNameLock);
        *TestName = std::string(info.test_suite_name()) + "." + info.name();
        TestStarted = NowMs();
    }
    void OnTestEnd(const testing::TestInfo &) override { TestStarted = 0; }
};

const bool WatchdogInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            int64_t started = TestStarted;
            if (started && NowMs() - started > 60000) {
                std::lock_guard<std::mutex> g(TestNameLock);
                fprintf(stderr, "%s: still waiting after 60 s\n", TestName->c_str());
                fflush(stderr);
                _exit(3);
            }
        }
    }).detach();
    return true;
}();

}  // namespace
