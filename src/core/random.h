// Morva's one pseudo-random generator: MT19937 with the 1998 seeding routine.
// A regeneration computes and tempers all 624 words at once; with MMX two words
// at a time, giving the same words.
#pragma once
#include <stdint.h>

struct RandomState {
    uint32_t State[625];   // word 624 receives a copy of word 0 during a regeneration
    uint32_t Output[624];  // the tempered words of the last regeneration
    int Index;
    int Seeded;
    int UseMmx;
};

extern RandomState Random;

void SeedRandom(uint32_t seed);
int HasMmxInstructions();
void RegenerateRandom();
void RegenerateRandomMmx();
