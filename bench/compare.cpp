/*
 * Times several sides of one operation in one run. RunSides rotates which side goes first and
 * times each pass alone. ReportTimes turns the per-side time lists into medians, rates and paired
 * ratios. RunSidesNamed first runs the first side untimed under a trace hook, and the key it
 * catches labels the result.
 */
#include "compare.h"
#include <algorithm>
#include <chrono>

namespace benchcompare {

namespace {

// The middle value; for an even count the mean of the two middle values, so
// that neither half's outliers decide it.
double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    const size_t h = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + h, v.end());
    // For an even count, v[h] is the upper middle and the largest of the first h values is the
    // lower middle; {4,1,3,2} gives h 2, upper 3 and lower 2, so the median is 2.5.
    if (v.size() % 2) return v[h];
    return (v[h] + *std::max_element(v.begin(), v.begin() + h)) / 2;
}

// The median over iterations of one side's pass time over another's.
double PairedRatio(const std::vector<double> &over, const std::vector<double> &under)
{
    std::vector<double> r(over.size());
    // under needs at least over.size() entries. A zero under time gives 0 for that iteration, and
    // that 0 still counts in the median; over {2,3} with under {1,2} gives {2,1.5}, median 1.75.
    for (size_t j = 0; j < over.size(); j++) r[j] = under[j] > 0 ? over[j] / under[j] : 0;
    return Median(r);
}

// The build each figure comes from, as it was compiled, in every report's context.
const bool Labelled = [] {
    benchmark::AddCustomContext("morva_build", MORVA_BENCH_BUILD);
    return true;
}();

// Holds the last key the hook reported; it stays -1 if none was reported, so name may be called
// with -1.
int TracedKey = -1;
void TraceKey(int key) { TracedKey = key; }

}  // namespace

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RunSides(benchmark::State &state, const std::vector<Side> &sides, double itemsPerPass,
              const std::vector<std::string> &fastestOf)
{
    const size_t n = sides.size();
    std::vector<std::vector<double>> times(n);
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < n; k++) {
            // With three sides, turn 1 runs them in the order 1, 2, 0. Each iteration adds one
            // time per side, so the lists stay equal in length, as PairedRatio needs.
            const size_t i = (turn + k) % n;
            if (sides[i].Prepare) sides[i].Prepare();
            benchmark::ClobberMemory();
            const double t0 = Now();
            sides[i].Pass();
            benchmark::ClobberMemory();
            times[i].push_back(Now() - t0);
        }
        turn++;
    }
    std::vector<std::string> names;
    for (const Side &s : sides) names.push_back(s.Name);
    ReportTimes(state, names, times, itemsPerPass, fastestOf);
}

void RunSidesNamed(benchmark::State &state, const std::vector<Side> &sides, double itemsPerPass,
                   void (**trace)(int), const char *(*name)(int))
{
    if (sides[0].Prepare) sides[0].Prepare();
    TracedKey = -1;
    *trace = TraceKey;
    // Only this untimed pass runs with the hook set; the hook is cleared again before any timed
    // pass.
    sides[0].Pass();
    *trace = nullptr;
    const int key = TracedKey;
    // No fastestOf is passed, so ReportTimes sets no label for the next line to replace.
    RunSides(state, sides, itemsPerPass);
    state.SetLabel(name(key));
}

void ReportTimes(benchmark::State &state, const std::vector<std::string> &names,
                 const std::vector<std::vector<double>> &times, double itemsPerPass,
                 const std::vector<std::string> &fastestOf)
{
    const size_t n = names.size();
    if (n == 0 || times[0].empty()) return;
    std::vector<double> medians(n);
    for (size_t i = 0; i < n; i++) {
        medians[i] = Median(times[i]);
        // For example, 10,000 items at a 0.002 s median give 5,000,000 per second.
        state.counters[names[i]] = medians[i] > 0 ? itemsPerPass / medians[i] : 0;
    }
    for (size_t i = 1; i < n; i++) state.counters[names[0] + "/" + names[i]] = PairedRatio(times[i], times[0]);
    // n means no side has been chosen yet; the first side is never a candidate.
    size_t best = n;
    for (size_t i = 1; i < n; i++)
        if (std::find(fastestOf.begin(), fastestOf.end(), names[i]) != fastestOf.end() &&
            (best == n || medians[i] < medians[best]))
            best = i;
    if (best < n) {
        state.counters[names[0] + "/fastest"] = PairedRatio(times[best], times[0]);
        state.SetLabel("fastest: " + names[best]);
    }
}

benchmark::internal::Benchmark *Register(const std::string &name, std::function<void(benchmark::State &)> run,
                                         double minTime)
{
    return benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State &s) { run(s); })
        ->UseRealTime()
        ->MinTime(minTime);
}

}  // namespace benchcompare
