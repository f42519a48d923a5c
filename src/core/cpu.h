// The processor's identification through CPUID, without any Windows header.
#pragma once
#include <stdint.h>

// 0 when bit 21 of EFLAGS cannot be toggled (no CPUID instruction).
int CpuHasCpuidInstruction();
// regs = EAX, EBX, ECX, EDX of CPUID leaf.
void CpuId(uint32_t leaf, uint32_t regs[4]);
// CPUID 1 EDX bit 23, or 0 without CPUID or with highest leaf 0.
int CpuHasMmxFeature();
