// The processor's identification through CPUID, without any Windows header.
#pragma once
#include <stdint.h>

// 0 when bit 21 of EFLAGS cannot be toggled (no CPUID instruction).
int CpuHasCpuidInstruction();
// regs = EAX, EBX, ECX, EDX of CPUID leaf.
void CpuId(uint32_t leaf, uint32_t regs[4]);
// CPUID 1 EDX bit 23, or 0 without CPUID or with highest leaf 0.
int CpuHasMmxFeature();
// AVX2 that the system saves the registers of (CPUID 1 ECX bits 27 and 28,
// XGETBV bits 1 and 2, CPUID 7 EBX bit 5); 0 on other processors.
int CpuHasAvx2Feature();
// Fast short string moves (CPUID 7 EDX bit 4): a string move of a short row
// costs no more than a loop of vector moves.
int CpuHasFastShortStringMove();
