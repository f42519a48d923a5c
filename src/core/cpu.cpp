#include "core/cpu.h"
#include <cpuid.h>

int CpuHasCpuidInstruction()
{
#if defined(__i386__)
    uint32_t before, after;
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
    if (r[0] == 0) return 0;
    CpuId(1, r);
    return (r[3] >> 23) & 1;
}
