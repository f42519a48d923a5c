// The system report written once per start: library version, Windows version,
// processor and its instruction sets, kept in SystemReport and CoreState.
#pragma once
#include <windows.h>
#include <stdint.h>

int LogSystemInfo();
// Ends the timer period the report began (at end, and when a start fails).
void EndSystemReportTimerPeriod();

// What CPUID tells the report.
struct CpuReport {
    int Level;          // 0 no CPUID, 1 CPUID, 3 MMX, 4 SSE, 5 SSE2
    char Vendor[13];
    char Brand[49];
    int HasTsc;
};

// Seams: the OS version record (GetVersionExA, or a stand-in of its type) and
// the processor identification.
extern decltype(&GetVersionExA) GetOsVersionHook;
extern void (*DetectCpuHook)(CpuReport *cpu);
void DetectCpu(CpuReport *cpu);
