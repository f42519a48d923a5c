// The random generator's regeneration, scalar and MMX.
#include "core/random.h"
#include <benchmark/benchmark.h>

static void BM_RegenerateRandom(benchmark::State &state)
{
    // A fixed seed, so every run regenerates from the same state.
    SeedRandom(4357);
    Random.UseMmx = (int)state.range(0);
    if (Random.UseMmx && !HasMmxInstructions()) {
        state.SkipWithError("no MMX");
        return;
    }
    for (auto _ : state) {
        RegenerateRandom();
        benchmark::DoNotOptimize(Random.Output[623]);
    }
    // Counts 624 items per regeneration; reading Output[623] in the loop keeps the regeneration
    // from being dropped.
    state.SetItemsProcessed(state.iterations() * 624);
    state.SetLabel(Random.UseMmx ? "mmx" : "scalar");
}
BENCHMARK(BM_RegenerateRandom)->Arg(0)->Arg(1);
