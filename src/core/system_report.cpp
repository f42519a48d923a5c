/*
 * Writes the start-up system report to the log and keeps its findings in Core and Core.Report: the
 * Windows name from the version record, the processor's instruction sets, and a time-stamp speed
 * measured by spinning. The report also begins a timer period at the finest resolution, which
 * EndSystemReportTimerPeriod ends.
 */
#include "core/system_report.h"
#include "core/clock.h"
#include "core/core_calls.h"
#include "core/core_state.h"
#include "core/log.h"
#include "core/routines.h"
#include <windows.h>
#include <mmsystem.h>
#include <x86intrin.h>

static UINT ReportTimerPeriod;  // the period begun by the report, 0 when none

// "Windows" and the part the version record chooses; OsVersionCode as it says.
static void AppendWindowsName(char *name, const OsVersionRecord &v)
{
    CopyString(name, "Windows");
    // A platform id or version that no branch matches leaves the name as "Windows" alone and
    // OsVersionCode unchanged.
    switch (v.PlatformId) {
    case 0:
        AppendString(name, "3.1");
        Core.OsVersionCode = 0;
        break;
    case 1:
        if (v.MinorVersion == 0) {
            AppendString(name, "95");
            if (v.ServicePack[0] == 'C') AppendString(name, "OSR2");
            Core.OsVersionCode = 1;
        } else if (v.MinorVersion == 10) {
            AppendString(name, "98");
            if (v.ServicePack[0] == 'A') AppendString(name, "SE");
            Core.OsVersionCode = 2;
        } else if (v.MinorVersion == 90) {
            AppendString(name, "Me");
            Core.OsVersionCode = 3;
        }
        break;
    case 2:
        if (v.MajorVersion == 3) {
            AppendString(name, "NT 3.51");
            Core.OsVersionCode = 0x104;
        } else if (v.MajorVersion == 4) {
            AppendString(name, "4.0");
            Core.OsVersionCode = 0x105;
        } else if (v.MajorVersion == 5 && v.MinorVersion == 0) {
            AppendString(name, "2000");
            Core.OsVersionCode = 0x106;
        } else if (v.MajorVersion == 5 && v.MinorVersion == 1) {
            AppendString(name, "XP");
            Core.OsVersionCode = 0x107;
        } else if (v.MajorVersion == 6) {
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
    // The difference is taken unsigned, so a wrap of the millisecond count still ends the spin.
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
    OsVersionRecord v = {};
    CoreCalls->GetOsVersion(&v);
    char name[64];
    AppendWindowsName(name, v);
    FormatString(Core.Report.OsText, sizeof Core.Report.OsText, "%s ( Build %d %s )", name, (int)v.BuildNumber,
                 v.ServicePack);
    WriteLogFormat("%s", Core.Report.OsText);

    Core.DirectXVersion = 0x70000;
    TIMECAPS caps;
    // The period is recorded only when both calls succeed, so EndSystemReportTimerPeriod ends only
    // a period that was begun.
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && timeBeginPeriod(caps.wPeriodMin) == TIMERR_NOERROR) {
        EndSystemReportTimerPeriod();  // a report run twice keeps one period
        ReportTimerPeriod = caps.wPeriodMin;
    }

    Core.CpuHasMmx = 0;
    CpuReport cpu;
    CoreCalls->DetectCpu(&cpu);
    Core.TscAvailable = cpu.HasTsc;
    if (cpu.HasTsc) {
        // d counts ticks over at least 100 ms, so d × 10 approximates ticks per second and d ×
        // 0.00001 gives MHz; for example, 300,000,000 ticks give 3000 MHz, logged as 3.00 GHz.
        uint64_t d = MeasureTscTicks();
        int mhz = (int)(d * 0.00001);
        Core.TscTicksPerSecond = d * 10;
        WriteLogFormat("ＣＰＵ動作速度：大体%.2fGHz", mhz * 0.001);
        Core.Report.CpuSpeedMhz = mhz;
    }
    // The fall-through gives level 5 SSE2, SSE and MMX, level 4 SSE and MMX, and level 3 MMX
    // alone; level 2 and levels above 5 set and log nothing.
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
        // Each 4-byte piece of the vendor text goes into a zeroed 5-byte buffer, so it prints as a
        // terminated string.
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
    // Clearing the record means a repeated call ends nothing a second time.
    if (ReportTimerPeriod) timeEndPeriod(ReportTimerPeriod);
    ReportTimerPeriod = 0;
}
