/*
 * Probes the processor through CPUID: whether the instruction exists, raw leaves, and the MMX,
 * AVX2 and fast-short-move flags. Each flag checks the highest leaf before reading the leaf it
 * needs.
 */
#include "core/cpu.h"
#include <cpuid.h>

int CpuHasCpuidInstruction()
{
#if defined(__i386__)
    uint32_t before, after;
    // Flips the ID bit (bit 21) of EFLAGS and reads it back; only a processor with CPUID lets the
    // change stick. The first value is pushed back at the end.
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl"  // EFLAGS restored
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return ((before ^ after) & 0x200000) != 0;
#else
    return 1;  // every x86-64 processor has CPUID
#endif
}

void CpuId(uint32_t leaf, uint32_t regs[4])
{
    __cpuid(leaf, regs[0], regs[1], regs[2], regs[3]);
}

int CpuHasMmxFeature()
{
    if (!CpuHasCpuidInstruction()) return 0;
    uint32_t r[4];
    CpuId(0, r);
    // A highest standard leaf of 0 means leaf 1 is not there.
    if (r[0] == 0) return 0;
    CpuId(1, r);
    return (r[3] >> 23) & 1;
}

namespace {

// CPUID leaf 7, subleaf 0, when the processor has it; zeros otherwise.
void CpuIdLeaf7(uint32_t regs[4])
{
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (!CpuHasCpuidInstruction()) return;
    uint32_t r[4];
    CpuId(0, r);
    // Leaf 7 exists only when the highest standard leaf is at least 7; otherwise the zeros stay.
    if (r[0] < 7) return;
    __cpuid_count(7, 0, regs[0], regs[1], regs[2], regs[3]);
}

}  // namespace

int CpuHasAvx2Feature()
{
    if (!CpuHasCpuidInstruction()) return 0;
    uint32_t r[4];
    CpuId(0, r);
    if (r[0] < 7) return 0;
    CpuId(1, r);
    // ECX bit 27 (OSXSAVE) makes XGETBV usable, and bit 28 is AVX.
    if (!(r[2] & (1u << 27)) || !(r[2] & (1u << 28))) return 0;
    uint32_t lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    // XCR0 bits 1 and 2 say the system saves the SSE and AVX register state.
    if ((lo & 6) != 6) return 0;
    CpuIdLeaf7(r);
    return (r[1] >> 5) & 1;
}

int CpuHasFastShortStringMove()
{
    uint32_t r[4];
    // Without CPUID or leaf 7 the registers are zero, so the answer is 0.
    CpuIdLeaf7(r);
    return (r[3] >> 4) & 1;
}
