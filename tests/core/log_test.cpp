/*
 * Checks the log writer. LF becomes CR LF, and each new line gets a millisecond stamp measured
 * from the start of the capture plus the current indent as TABs. Output is suppressed when the log
 * is off, before start, and in user-window mode, where only the debugger gets it. The bounded
 * formatting helpers are checked too. LogCapture opens a log for a test and reads back what
 * reached the file and the debugger, and with true it turns stamps on; FakeCoreCalls replaces the
 * millisecond clock so stamps are exact. ExitWithError is checked in a child process, through its
 * exit code and log.
 */
#include "core/core_state.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/routines.h"
#include "child_process.h"
#include "fake_core_calls.h"
#include "log_capture.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string>

using std::string;

TEST(Log, LinesGetCrLfAndTextsWithoutLfContinueTheLine)
{
    LogCapture log;
    // The test fixes -1 as the writer's return even though the text is written.
    EXPECT_EQ(WriteLogText("abc\n"), -1);
    WriteLogText("ＣＯＭの初期化... ");
    WriteLogText("成功しました\n");
    WriteLogText("a\nb\r\nc\n");  // the conversion stops at the first LF after a CR
    EXPECT_EQ(log.File(), "abc\r\nＣＯＭの初期化... 成功しました\r\na\r\nb\r\nc\n");
}

TEST(Log, EachNewLineGetsTheStampAndTheIndentOnce)
{
    static uint32_t now;
    FakeCoreCalls clock;
    clock.Calls.Milliseconds = [] { return now; };
    // Stamps are measured from this moment: 1007 - 1000 gives 7, 1250 gives 250, 1300 gives 300.
    now = 1000;
    LogCapture log(true);
    now = 1007;
    WriteLogText("first\n");
    IncreaseLogIndent();
    IncreaseLogIndent();
    now = 1250;
    WriteLogText("two\nlines\n");  // stamped and indented once
    WriteLogText("open ");
    now = 1300;
    // The line was opened at 1250, so "open closed" carries 250, not the 300 current when it ends.
    WriteLogText("closed\n");
    DecreaseLogIndent();
    DecreaseLogIndent();
    DecreaseLogIndent();  // stays at 0
    EXPECT_EQ(Core.Log.LogIndent, 0);
    WriteLogText("end\n");
    EXPECT_EQ(log.File(), "7:first\r\n250:\t\ttwo\r\nlines\r\n250:\t\topen closed\r\n300:end\r\n");
    // The debugger gets the texts and the TABs, never the stamps.
    EXPECT_EQ(log.Debugger(), "first\r\n\t\ttwo\r\nlines\r\n\t\topen closed\r\nend\r\n");
}

TEST(Log, EmptyTextsAndDeepIndents)
{
    LogCapture log;
    WriteLogText("");        // a line start: opens the line (no stamp here), writes nothing
    EXPECT_EQ(Core.Log.LogLineOpen, 1);
    WriteLogText("x\n");
    for (int i = 0; i < 300; i++) IncreaseLogIndent();
    WriteLogText("deep\n");
    for (int i = 0; i < 300; i++) DecreaseLogIndent();
    // 300 increases give only 255 TABs, so the indent is capped at 255.
    EXPECT_EQ(log.File(), "x\r\n" + string(255, '\t') + "deep\r\n");
}

TEST(Log, LongTextsOfLineFeedsDoubleAndAreWrittenWhole)
{
    LogCapture log;
    string lfs(300, '\n');
    WriteLogText(lfs.c_str());
    string expect;
    for (int i = 0; i < 300; i++) expect += "\r\n";
    // 300 LFs become 300 CR LF pairs, 600 bytes, with none dropped.
    EXPECT_EQ(log.File(), expect);
}

TEST(Log, FormattingIsBoundedAndEndsTheLine)
{
    LogCapture log;
    string big(5000, 'x');
    // The 5000 x's are cut to 1022, and the CR LF brings the line to 1024 bytes; the call gives
    // -1.
    EXPECT_EQ(WriteLogFormat("%s", big.c_str()), -1);
    EXPECT_EQ(log.File(), string(1022, 'x') + "\r\n");

    char small[8];
    EXPECT_EQ(FormatString(small, sizeof small, "%s", "0123456789"), 0);
    // An 8-byte buffer keeps 7 characters and the NUL, and the call still gives 0.
    EXPECT_STREQ(small, "0123456");
    struct Case { const char *format; double v; const char *text; } cases[] = {
        {"%.2f", 1.005, "1.00"}, {"%.3f", 0.0, "0.000"}, {"%lf", 3.5, "3.500000"}, {"%.2f", 2.5, "2.50"},
    };
    for (const Case &c : cases) {
        char b[32];
        FormatString(b, sizeof b, c.format, c.v);
        EXPECT_STREQ(b, c.text) << c.format;
    }
    char b[32];
    FormatString(b, sizeof b, "%d %08x", -5, 0xABCu);
    EXPECT_STREQ(b, "-5 00000abc");
}

TEST(Log, NothingBeforeStartOrWhenOff)
{
    LogCapture log;
    // With LogOff set, neither the file nor the debugger gets the text.
    Core.Log.LogOff = 1;
    WriteLogText("off\n");
    Core.Log.LogOff = 0;
    char dir[MAX_PATH];
    CopyString(dir, Core.StartDirectory);
    // An empty start directory counts as not started; the saved copy is put back right after.
    Core.StartDirectory[0] = 0;  // before the first start
    WriteLogText("early\n");
    CopyString(Core.StartDirectory, dir);
    EXPECT_EQ(log.File(), "");
    EXPECT_EQ(log.Debugger(), "");
}

TEST(Log, TextsReachTheFileWhileAReaderHoldsItOpen)
{
    LogCapture log;
    // The reader lets others read and write, so the log can still write its line while this handle
    // is open.
    HANDLE reader = CreateFileA(Core.Log.LogFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    WriteLogText("seen while read\n");
    CloseHandle(reader);
    EXPECT_EQ(log.File(), "seen while read\r\n");
}

TEST(Log, UserWindowModeSendsTextsToTheDebuggerOnly)
{
    LogCapture log;
    // User-window mode skips the file, and the debugger still gets the converted text.
    Core.UserWindow = 1;
    WriteLogText("dbg\n");
    Core.UserWindow = 0;
    EXPECT_EQ(log.File(), "");
    EXPECT_EQ(log.Debugger(), "dbg\r\n");
}

TEST(Log, DatedFileNameHasNoLeadingZeros)
{
    SYSTEMTIME before, after;
    Core.Log.LogDatedName = 1;
    GetCurrentDirectoryA(sizeof Core.StartDirectory, Core.StartDirectory);
    GetLocalTime(&before);
    StartLogFile();
    GetLocalTime(&after);
    Core.Log.LogDatedName = 0;
    auto name = [](const SYSTEMTIME &t) {
        char b[64];
        // Dated names have no leading zeros; the name is compared with times taken before and
        // after start, in case the second ticks over in between.
        snprintf(b, sizeof b, "Log%d_%d_%d_%d_%d_%d.txt", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
        return string(b);
    };
    string got = Core.Log.LogFileName;
    EXPECT_TRUE(got == name(before) || got == name(after)) << got;
    EXPECT_NE(GetFileAttributesA(got.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(got.c_str());
    // Clearing the start directory makes later tests see the log as not started.
    Core.StartDirectory[0] = 0;
}

// ExitWithError, seen from a Windows-side parent: the child runs the test below.
TEST(Log, ExitWithErrorChild)
{
    // The parent sets this variable; otherwise the test skips instead of ending the test run.
    if (!getenv("MORVA_EXIT_CHILD")) GTEST_SKIP() << "runs only as the child of ExitWithErrorEndsTheProcess";
    LogCapture log(true);
    ExitWithError("fatal\n");
}

TEST(Log, ExitWithErrorEndsTheProcessWithMinusOne)
{
    ChildResult child = RunTestInChild("Log.ExitWithErrorChild", "MORVA_EXIT_CHILD", "exit-child");
    // 0xFFFFFFFF is -1 as a DWORD exit code.
    EXPECT_EQ(child.ExitCode, 0xFFFFFFFFu);
    ASSERT_FALSE(child.Log.empty());
    const char *text = child.Log.c_str();
    // The text, then "\n" on a line of its own: an empty stamped line.
    int a, b;
    char tail[8] = {};
    // %7c reads what is left, up to 7 characters, into the zeroed tail, so the STREQ shows the
    // second stamped line holds only CR LF.
    EXPECT_EQ(sscanf(text, "%d:fatal\r\n%d:%7c", &a, &b, tail), 3) << text;
    EXPECT_STREQ(tail, "\r\n");
}
