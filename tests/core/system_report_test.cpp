/*
 * Checks LogSystemInfo, which writes a system report to the log and fills fields of the global
 * Core record. The first test runs it on the real system calls and expects the XP result. The
 * other tests install FakeCoreCalls seams for the OS version and CPU detection, feed chosen
 * records through them, and compare the captured log lines and Core fields with what each record
 * should produce. Seams clears the fake CPU on construction, and its destructor calls
 * EndSystemReportTimerPeriod, as the first test does after its report.
 */
#include "core/core_state.h"
#include "core/system_report.h"
#include "core/routines.h"
#include "fake_core_calls.h"
#include "log_capture.h"
#include <gtest/gtest.h>
#include <string.h>
#include <string>

using std::string;

TEST(SystemReport, UnderWineAsWindowsXP)
{
    LogCapture log;
    LogSystemInfo();
    EndSystemReportTimerPeriod();
    string f = log.File();
    EXPECT_EQ(f.find("システムの情報を出力します\r\n\tＭＶライブラリ Ver2.25\r\n\r\n\tＯＳ  WindowsXP ( Build "), 0u) << f;
    EXPECT_EQ(Core.OsVersionCode, 0x107);
    EXPECT_EQ(Core.DirectXVersion, 0x70000);
    EXPECT_EQ(string(Core.Report.OsText).find("WindowsXP ( Build "), 0u);
    // The OS text ends its line, which "ＯＳ  " opened.
    size_t os = f.find("ＯＳ  ");
    // os + 6 skips the prefix: two double-byte full-width letters and two spaces make 6 bytes in
    // code page 932.
    EXPECT_EQ(f.substr(os + 6, strlen(Core.Report.OsText) + 2), string(Core.Report.OsText) + "\r\n");
    // The report must leave the log indentation back at 0.
    EXPECT_EQ(Core.Log.LogIndent, 0);
}

namespace {
// Globals read by the fake calls; each test sets them before calling LogSystemInfo.
OsVersionRecord FakeVersion;
int FakeGetVersion(OsVersionRecord *v)
{
    *v = FakeVersion;
    return 1;
}
CpuReport FakeCpu;
void FakeDetectCpu(CpuReport *c) { *c = FakeCpu; }

struct Seams {
    FakeCoreCalls calls;
    Seams()
    {
        calls.Calls.GetOsVersion = FakeGetVersion;
        calls.Calls.DetectCpu = FakeDetectCpu;
        FakeCpu = {};
    }
    ~Seams() { EndSystemReportTimerPeriod(); }
};
}  // namespace

TEST(SystemReport, EveryRowOfTheVersionTable)
{
    Seams seams;
    // Each row gives the platform, major and minor numbers and service-pack text, together with
    // the expected name and OsVersionCode. The code is preset to -7 before each run, so a row
    // expecting -7 shows the code was left alone.
    struct Row { uint32_t platform, major, minor; const char *csd; const char *name; int code; } rows[] = {
        {0, 3, 10, "", "Windows3.1", 0},
        {1, 4, 0, "", "Windows95", 1},
        {1, 4, 0, "C", "Windows95OSR2", 1},
        {1, 4, 10, "", "Windows98", 2},
        {1, 4, 10, "A", "Windows98SE", 2},
        {1, 4, 90, "", "WindowsMe", 3},
        {2, 3, 51, "", "WindowsNT 3.51", 0x104},
        {2, 4, 0, "Service Pack 6", "Windows4.0", 0x105},
        {2, 5, 0, "", "Windows2000", 0x106},
        {2, 5, 1, "Service Pack 3", "WindowsXP", 0x107},
        {2, 5, 2, "", "Windows", -7},     // no row: nothing appended, the code stays
        {2, 6, 0, "", "WindowsVista", 0x108},
        {2, 6, 1, "Service Pack 1", "WindowsVista", 0x108},
        {1, 4, 50, "", "Windows", -7},
    };
    for (const Row &r : rows) {
        LogCapture log;
        FakeVersion = {};
        FakeVersion.PlatformId = r.platform;
        FakeVersion.MajorVersion = r.major;
        FakeVersion.MinorVersion = r.minor;
        // 0x04000A28 is 67111464 in decimal, and the expected text carries that full value.
        FakeVersion.BuildNumber = 0x04000A28;  // the whole value is printed
        CopyString(FakeVersion.ServicePack, r.csd);
        Core.OsVersionCode = -7;
        LogSystemInfo();
        string text = string(r.name) + " ( Build 67111464 " + r.csd + " )";
        EXPECT_STREQ(Core.Report.OsText, text.c_str());
        EXPECT_NE(log.File().find("ＯＳ  " + text + "\r\n"), string::npos) << log.File();
        EXPECT_EQ(Core.OsVersionCode, r.code) << r.name;
    }
}

TEST(SystemReport, ProcessorLinesInOrder)
{
    Seams seams;
    FakeVersion = {};
    // Level sets how far the processor lines go: 0 reports that CPUID is unavailable, 1 adds the
    // vendor, and 3 to 5 add the MMX, SSE and SSE2 lines in turn. The brand line appears in the
    // level-5 row, the only row with a brand set.
    struct Row { int level; bool mmx, sse, sse2; string lines; } rows[] = {
        {0, false, false, false, "\tＣＰＵＩＤ命令は使えません\r\n"},
        {1, false, false, false, "\tＭＭＸは使えません\r\n\tＣＰＵベンダ：GenuineIntel\r\n"},
        {3, true, false, false, "\tＭＭＸ命令を使用します\r\n\tＣＰＵベンダ：GenuineIntel\r\n"},
        {4, true, true, false, "\tＭＭＸ命令を使用します\r\n\tＳＳＥ命令が使用可能です\r\n\tＣＰＵベンダ：GenuineIntel\r\n"},
        {5, true, true, true,
         "\tＭＭＸ命令を使用します\r\n\tＳＳＥ命令が使用可能です\r\n\tＳＳＥ２命令が使用可能です\r\n"
         "\tＣＰＵベンダ：GenuineIntel\r\n\tＣＰＵ名：Morva Test CPU\r\n"},
    };
    for (const Row &r : rows) {
        LogCapture log;
        FakeCpu = {};
        FakeCpu.Level = r.level;
        CopyString(FakeCpu.Vendor, "GenuineIntel");
        if (r.level == 5) CopyString(FakeCpu.Brand, "Morva Test CPU");
        // The flags are cleared first, so each row proves that LogSystemInfo sets them itself.
        Core.CpuHasMmx = Core.CpuHasSse = Core.CpuHasSse2 = 0;
        LogSystemInfo();
        string f = log.File();
        // The processor lines are everything after the OS line, which ends in " )" followed by
        // CRLF.
        size_t after = f.find(" )\r\n") + 4;
        EXPECT_EQ(f.substr(after), r.lines) << r.level;
        EXPECT_EQ(Core.CpuHasMmx, r.mmx);
        EXPECT_EQ(Core.CpuHasSse, r.sse);
        EXPECT_EQ(Core.CpuHasSse2, r.sse2);
    }
}

TEST(SystemReport, SpeedFromTheTimeStampCounter)
{
    Seams seams;
    FakeVersion = {};
    FakeCpu = {};
    FakeCpu.Level = 3;
    FakeCpu.HasTsc = 1;
    CopyString(FakeCpu.Vendor, "AuthenticAMD");
    LogCapture log;
    LogSystemInfo();
    string f = log.File();
    size_t speed = f.find("\tＣＰＵ動作速度：大体");
    ASSERT_NE(speed, string::npos);
    // The speed line comes before the MMX line.
    EXPECT_LT(speed, f.find("\tＭＭＸ命令を使用します"));
    EXPECT_EQ(Core.TscAvailable, 1);
    EXPECT_GT(Core.Report.CpuSpeedMhz, 100);
    // The speed in MHz is ticks per second divided by 1,000,000 with integer division, done here
    // in two steps: 2,400,123,456 ticks give 2400.
    EXPECT_EQ(Core.TscTicksPerSecond / 10 / 100000, (uint64_t)Core.Report.CpuSpeedMhz);
}
