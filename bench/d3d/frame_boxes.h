// The boxes of one benchmark frame: 32 × 32 at scattered places of a 640 × 480
// screen, the same every run.
#pragma once
#include "core/rect.h"
#include <benchmark/benchmark.h>
#include <vector>

inline std::vector<IntRect> FrameBoxes(int count, uint32_t seed)
{
    std::vector<IntRect> boxes;
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245 + 12345;
        int x = (int)(seed >> 8) % 608, y = (int)(seed >> 18) % 448;
        boxes.push_back({x, y, x + 32, y + 32});
    }
    return boxes;
}

// The plain loop a draw is timed against: six vertices per box, written by
// write(vertices, box), into a buffer of the batch's capacity that starts
// again when full, and nothing else.
template <typename Vertex, int Capacity, typename Write>
void PlainFrame(const std::vector<IntRect> &boxes, Write write)
{
    static Vertex buffer[Capacity];
    int count = 0;
    for (const IntRect &r : boxes) {
        if (count + 6 > Capacity) {
            benchmark::DoNotOptimize(buffer);
            count = 0;
        }
        write(buffer + count, r);
        count += 6;
    }
    benchmark::DoNotOptimize(buffer);
}
