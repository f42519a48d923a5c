// Mixed data as games ship it, for the LZ tests and benchmarks: script text
// (with two-byte characters), sprite pixels with flat and transparent areas,
// tables of numbers and noisy sound, in blocks of a few KB, seeded.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <vector>

std::vector<uint8_t> MakeMixedData(size_t size, uint32_t seed);
