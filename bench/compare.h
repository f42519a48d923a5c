// One operation done by several sides (Morva and the libraries or plain loops
// it is measured beside), timed in one run. Each iteration runs one pass of
// every side, the first side rotating, and times each pass alone on the wall
// clock; a side's Prepare (untimed) puts back what earlier passes changed,
// such as a destination that a blend would otherwise drive to one flat colour.
// The load of the rest of the machine then weighs on all sides alike.
//
// Counters: "<side>" is each side's items per second at its median pass time
// (for an even count of passes, the mean of the two middle ones);
// "<first>/<side>" is the median over iterations of that side's pass time over
// the first side's pass time (above 1: the first side is faster). A part of
// each pass timed on its own (a frame's present) is reported beside, its sides
// named "<side>@<part>"; scripts/bench-table shows it as a row of its own.
#pragma once
#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchcompare {

struct Side {
    std::string Name;
    std::function<void()> Pass;
    std::function<void()> Prepare;  // may be empty
    Side(std::string name, std::function<void()> pass, std::function<void()> prepare = {})
        : Name(std::move(name)), Pass(std::move(pass)), Prepare(std::move(prepare))
    {
    }
};

// Seconds on a monotonic wall clock.
double Now();

// Runs the sides until the benchmark has enough iterations; itemsPerPass is
// what one pass does (pixels, bytes) for the per-side rates. With fastestOf,
// "<first>/fastest" is also given: the ratio to whichever of the named sides
// had the shortest median pass, named in the label.
void RunSides(benchmark::State &state, const std::vector<Side> &sides, double itemsPerPass,
              const std::vector<std::string> &fastestOf = {});

// RunSides with a label naming what drew the first side: one untimed pass of
// it runs first with *trace set to catch the key the drawing code reports
// (its kernel or span loop), and the label is name(key).
void RunSidesNamed(benchmark::State &state, const std::vector<Side> &sides, double itemsPerPass,
                   void (**trace)(int), const char *(*name)(int));

// Sets the counters above from pass times the caller took itself (times[i][j]:
// side i's pass in iteration j), for a part of the pass that RunSides cannot
// time alone.
void ReportTimes(benchmark::State &state, const std::vector<std::string> &names,
                 const std::vector<std::vector<double>> &times, double itemsPerPass,
                 const std::vector<std::string> &fastestOf = {});

// Registers a comparison timed on the wall clock (the only fine clock under
// Wine), with the minimum time per benchmark given.
benchmark::internal::Benchmark *Register(const std::string &name, std::function<void(benchmark::State &)> run,
                                         double minTime = 0.3);

}  // namespace benchcompare
