/*
 * Fills Kernels at static initialization from the build's SSE2 flag and CPU probes.
 */
#include "core/kernel_settings.h"
#include "core/cpu.h"

int WidestSimdLevel()
{
#if defined(__SSE2__)
    // 1 for SSE2, and 2 with AVX2 too.
    return 1 + CpuHasAvx2Feature();
#else
    return 0;
#endif
}

KernelSettings Kernels = {0, WidestSimdLevel(), CpuHasMmxFeature(), 0};
