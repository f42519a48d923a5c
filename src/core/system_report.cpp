#include "core/system_report.h"
#include "core/clock.h"
#include "core/core_state.h"
#include "core/cpu.h"
#include "core/log.h"
#include "core/routines.h"
#include <mmsystem.h>
#include <x86intrin.h>

decltype(&GetVersionExA) GetOsVersionHook = GetVersionExA;
void (*DetectCpuHook)(CpuReport *cpu) = DetectCpu;

static UINT ReportTimerPeriod;  // the period begun by the report, 0 when none

void DetectCpu(CpuReport *cpu)
{
    *cpu = {};
    if (!CpuHasCpuidInstruction()) return;
    uint32_t r[4];
    CpuId(0, r);
    CopyBytes(cpu->Vendor, &r[1], 4);
    CopyBytes(cpu->Vendor + 4, &r[3], 4);
    CopyBytes(cpu->Vendor + 8, &r[2], 4);
    cpu->Level = 1;
    CpuId(1, r);
    uint32_t features = r[3];
    cpu->HasTsc = (features >> 4) & 1;
    uint32_t ext[4];
    CpuId(0x80000000, ext);
    if (ext[0] >= 0x80000004)
        for (uint32_t leaf = 0; leaf < 3; leaf++) {
            CpuId(0x80000002 + leaf, r);
            CopyBytes(cpu->Brand + 16 * leaf, r, 16);
        }
    if (features & (1u << 23)) {
        cpu->Level = 3;
        if (features & (1u << 25)) {
            cpu->Level = 4;
            if (features & (1u << 26)) cpu->Level = 5;
        }
    }
}

// "Windows" and the part the version record chooses; OsVersionCode as it says.
static void AppendWindowsName(char *name, const OSVERSIONINFOA &v)
{
    CopyString(name, "Windows");
    switch (v.dwPlatformId) {
    case 0:
        AppendString(name, "3.1");
        Core.OsVersionCode = 0;
        break;
    case 1:
        if (v.dwMinorVersion == 0) {
            AppendString(name, "95");
            if (v.szCSDVersion[0] == 'C') AppendString(name, "OSR2");
            Core.OsVersionCode = 1;
        } else if (v.dwMinorVersion == 10) {
            AppendString(name, "98");
            if (v.szCSDVersion[0] == 'A') AppendString(name, "SE");
            Core.OsVersionCode = 2;
        } else if (v.dwMinorVersion == 90) {
            AppendString(name, "Me");
            Core.OsVersionCode = 3;
        }
        break;
    case 2:
        if (v.dwMajorVersion == 3) {
            AppendString(name, "NT 3.51");
            Core.OsVersionCode = 0x104;
        } else if (v.dwMajorVersion == 4) {
            AppendString(name, "4.0");
            Core.OsVersionCode = 0x105;
        } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
            AppendString(name, "2000");
            Core.OsVersionCode = 0x106;
        } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) {
            AppendString(name, "XP");
            Core.OsVersionCode = 0x107;
        } else if (v.dwMajorVersion == 6) {
            AppendString(name, "Vista");
            Core.OsVersionCode = 0x108;
        }
        break;
    }
}

// Spins (without sleeping) for at least 100 ms and counts time-stamp ticks.
static uint64_t MeasureTscTicks()
{
    int start = GetMillisecondCount();
    uint64_t t0 = __rdtsc();
    while ((unsigned)(GetMillisecondCount() - start) < 100) {
    }
    return __rdtsc() - t0;
}

int LogSystemInfo()
{
    WriteLogText("システムの情報を出力します\n");
    IncreaseLogIndent();
    WriteLogFormat("ＭＶライブラリ Ver%s\n", "2.25");

    WriteLogText("ＯＳ  ");
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    GetOsVersionHook(&v);
    char name[64];
    AppendWindowsName(name, v);
    FormatString(Core.Report.OsText, sizeof Core.Report.OsText, "%s ( Build %d %s )", name, (int)v.dwBuildNumber,
                 v.szCSDVersion);
    WriteLogFormat("%s", Core.Report.OsText);

    Core.DirectXVersion = 0x70000;
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR) {
        EndSystemReportTimerPeriod();  // a report run twice keeps one period
        ReportTimerPeriod = caps.wPeriodMin;
    }

    Core.CpuHasMmx = 0;
    CpuReport cpu;
    DetectCpuHook(&cpu);
    Core.TscAvailable = cpu.HasTsc;
    if (cpu.HasTsc) {
        uint64_t d = MeasureTscTicks();
        int mhz = (int)(d * 0.00001);
        Core.TscTicksPerSecond = d * 10;
        WriteLogFormat("ＣＰＵ動作速度：大体%.2fGHz", mhz * 0.001);
        Core.Report.CpuSpeedMhz = mhz;
    }
    switch (cpu.Level) {
    case 0:
        WriteLogText("ＣＰＵＩＤ命令は使えません\n");
        break;
    case 1:
        WriteLogText("ＭＭＸは使えません\n");
        break;
    case 5:
        Core.CpuHasSse2 = 1;
        // fall through
    case 4:
        Core.CpuHasSse = 1;
        // fall through
    case 3:
        Core.CpuHasMmx = 1;
        WriteLogText("ＭＭＸ命令を使用します\n");
        if (cpu.Level >= 4) WriteLogText("ＳＳＥ命令が使用可能です\n");
        if (cpu.Level >= 5) WriteLogText("ＳＳＥ２命令が使用可能です\n");
        break;
    }
    if (cpu.Level > 0) {
        WriteLogText("ＣＰＵベンダ：");
        for (int i = 0; i < 3; i++) {
            char piece[5] = {};
            CopyBytes(piece, cpu.Vendor + 4 * i, 4);
            WriteLogText(piece);
        }
        WriteLogText("\n");
        if (cpu.Brand[0]) {
            WriteLogFormat("ＣＰＵ名：%s", cpu.Brand);
            CopyString(Core.Report.CpuName, cpu.Brand);
        }
    }
    DecreaseLogIndent();
    return 0;
}

void EndSystemReportTimerPeriod()
{
    if (ReportTimerPeriod) timeEndPeriod(ReportTimerPeriod);
    ReportTimerPeriod = 0;
}
