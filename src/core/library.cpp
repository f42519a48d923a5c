#include "core/library.h"
#include "core/core_state.h"
#include "core/debug_output.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/system_report.h"
#include "file/file.h"
#include "graphics/display.h"
#include "graphics/draw_ops.h"
#include "graphics/image_graph.h"
#include "input/input.h"
#include "movie/movie.h"
#include "network/http.h"
#include "sound/sound.h"
#include "window/char_input.h"
#include "window/main_window.h"
#include "window/message_step.h"
#include "window/screen_log.h"
#include "window/step_trace.h"
#include "window/system_state.h"
#include "window/window_services.h"
#include <objbase.h>

int (*StartStepFailureHook)(const char *step) = nullptr;

// The window's calls into the subsystems above it, bound here with every other.
WindowServiceCalls WindowServices = {
    RefillStreamSounds, UpdateMusicStates, UpdateJoypadVibrationTimers, PumpNetWorkWindow, StepAllDownloads,
    UpdateMciMusic, DispatchSocketEvent, SetInputHookFlag1, ClearInputHookFlag1, SetInputHookFlag2,
    ClearInputHookFlag2, ReacquireInputDevices, ApplyJoypadVibration, EndInput, SuspendAllMovies, ResumeAllMovies,
    DropDirectShowMovies, ReopenDirectShowMovies,
};

// Runs a start step that can fail; the failure seam may fail it instead.
#define MV_FALLIBLE_STEP(f, ...) \
    ((StartStepFailureHook && StartStepFailureHook(#f)) ? (TraceStep(#f), -1) : MV_STEP(f)(__VA_ARGS__))

int InitCom()
{
    if (Core.ComStarted == 1) return -1;
    WriteLogText("ＣＯＭの初期化... ");
    if (FAILED(CoInitialize(nullptr))) {  // S_FALSE (started already on this thread) is success
        WriteLogText("ＣＯＭの初期化に失敗しました\n");
        return -1;
    }
    WriteLogText("成功しました\n");
    Core.ComStarted = 1;
    return 0;
}

int EndCom()
{
    if (Core.ComStarted == 0) return -1;
    CoUninitialize();
    WriteLogText("ＣＯＭを終了... 完了\n");
    Core.ComStarted = 0;
    return 0;
}

void ForceForegroundWindow(HWND window, int topmost)
{
    DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    AttachThreadInput(windowThread, foregroundThread, TRUE);
    DWORD timeout = 0;
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (void *)0, 0);
    SetForegroundWindow(window);
    SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, (void *)(uintptr_t)timeout, 0);
    AttachThreadInput(windowThread, foregroundThread, FALSE);
    if (topmost == 1)
        SetWindowPos(GetMainWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
}

// Runs each kind of graph creation and draw once at start, so that the first
// frames of a program do not pay for what runs the first time; no result is
// looked at.
static int WarmUpGraphics()
{
    SetNewGraphDrawable(1);
    int drawable = CreateBlankGraph(256, 256, 0);
    SetNewGraphDrawable(0);
    SelectDrawScreen(drawable);
    SelectDrawScreen(DrawScreenFront);
    DestroyGraph(drawable, 0);
    SelectDrawScreen(DrawScreenBack);

    GraphImage image;
    CreateRGB888GraphImage(256, 256, &image);
    FillGraphImage(&image, 0, 0, 0, 0);
    int plain = ConvertGraphImageToGraphDefault(&image);
    FreeGraphImage(&image);
    ChangeBlendMode(BlendSubtract, 128);
    DrawGraphAtPoint(0, 0, plain, 1);
    ChangeBlendMode(BlendNone, 0);
    SelectDrawScreen(DrawScreenFront);
    DrawGraphAtPoint(0, 0, plain, 1);
    DestroyGraph(plain, 0);

    CreateRGB888GraphImage(256, 256, &image);
    FillGraphImage(&image, 0, 0, 0, 0);
    int stretched = ConvertGraphImageToGraphDefault(&image);
    DrawGraphStretched(0, 0, 640, 480, stretched, 1);
    DestroyGraph(stretched, 0);
    FreeGraphImage(&image);
    return 0;
}

// What a start has started so far, so that a failed start ends exactly that.
enum StartedService {
    StartedCom = 1,
    StartedSystem = 2,
    StartedHttp = 4,
    StartedInput = 8,
    StartedSound = 16,
    StartedGraphics = 32,
};

// A failed start ends what it had started, in the end order, gives back the
// screen saver and the timer periods, and leaves a retried start free to run.
static int FailStart(int started)
{
    Sys.CloseState = 1;
    if (started & StartedHttp) {
        MV_STEP(EndHttp)();
        MV_STEP(EndNetWork)();
    }
    if (started & StartedGraphics) MV_STEP(StopGraphics)();
    if (started & StartedInput) MV_STEP(EndInput)();
    if (started & StartedSound) MV_STEP(CloseSoundDevice)();
    if (started & StartedSystem) MV_STEP(EndSystem)();
    if (started & StartedCom) MV_STEP(EndCom)();
    RestoreScreenSaver();
    EndSystemTimerPeriod();
    EndSystemReportTimerPeriod();
    Core.StartInProgress = 0;
    return -1;
}

// Another instance runs when a window of Morva's class exists. Asked before the
// log is made anew, so that the running instance's log is left alone.
static bool RefuseSecondInstance()
{
    if (Sys.NoWindow || Core.UserWindow || Sys.AllowDoubleStart) return false;
    ChooseWindowClassName();
    if (!IsAnotherInstanceRunning()) return false;
    OutputDebugText("二重起動されています、ソフトを終了します\n");
    Sys.QuitRequested = 1;
    return true;
}

// The end on a fatal error: the library, then the screen saver it took.
static void EndLibraryOnFatalError()
{
    EndLibrary();
    RestoreScreenSaver();
}

int InitLibrary()
{
    FatalErrorEndRoutine = EndLibraryOnFatalError;
    if (Core.LibraryStarted == 1) return 0;
    Core.StartInProgress = 1;
    if (GetSoftwareForced() == 1) MV_STEP(SetHardwareRendering)(0);
    MV_STEP(BuildYuvToRgbTables)();
    MV_STEP(InitArchives)();
    MV_STEP(InstallFileAccessTable)(nullptr);
    MV_STEP(GetDataFileDir)(Core.StartDirectory);
    if (RefuseSecondInstance()) return FailStart(0);
    MV_STEP(StartLogFile)();

    if (!Sys.NoWindow) {
        int desktopBits = ReadDesktopColorBits();
        if ((desktopBits == 24 && Sys.WindowMode == 1) || GetGraphColorDepth() == 24) {
            WriteLogText("ＭＶライブラリは２４ビットカラーモードに対応していません\n");
            return FailStart(0);
        }
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    Core.PerformanceFrequency = frequency.QuadPart;
    Core.HasPerformanceCounter = frequency.QuadPart != 0;
    MV_STEP(LogSystemInfo)();
    if (Core.OsVersionCode == 0x108) MV_STEP(SetUseTemporaryPrimary)(1);
    MV_STEP(FillStreamTables)();
    MV_STEP(RegisterGraphRestoreHandler)(nullptr);

    int started = 0;
    if (MV_FALLIBLE_STEP(InitCom) == -1) return FailStart(started);
    started |= StartedCom;
    if (MV_FALLIBLE_STEP(InitSystem) == -1) return FailStart(started);  // it has undone itself
    started |= StartedSystem;
    if (MV_FALLIBLE_STEP(InitHttp) == -1) return FailStart(started);
    started |= StartedHttp;
    if (!Sys.NoInput) {
        if (MV_FALLIBLE_STEP(InitInput) == -1) return FailStart(started);
        started |= StartedInput;
    }
    if (!Sys.NoSound) {
        MV_STEP(OpenSoundDevice)();  // the library runs on without sound
        started |= StartedSound;
    }
    if (!Sys.NoGraphics) {
        started |= StartedGraphics;
        if (MV_FALLIBLE_STEP(StartGraphics, Sys.MainWindow) < 0) return FailStart(started);
    }
    MV_STEP(InitCharInput)();
    Core.LibraryStarted = 1;
    MV_STEP(SetVSyncWait)(1);
    if (Sys.WindowMode == 0 && Core.UserWindow == 0) MV_STEP(ForceForegroundWindow)(Sys.MainWindow, 1);
    MV_STEP(InitScreenLog)();
    MV_STEP(SelectDrawScreen)(DrawScreenBack);
    MV_STEP(SelectDrawScreen)(DrawScreenFront);
    if (!Sys.NoGraphics) MV_STEP(WarmUpGraphics)();
    Core.StartInProgress = 0;
    return 0;
}

int EndLibrary()
{
    if (Core.LibraryStarted == 0) return 0;
    Sys.CloseState = 1;
    MV_STEP(EndScreenLog)();
    MV_STEP(EndHttp)();
    MV_STEP(EndNetWork)();
    MV_STEP(ReleaseSingleShotHandle)();
    MV_STEP(StopGraphics)();
    MV_STEP(EndInput)();
    MV_STEP(CloseSoundDevice)();
    MV_STEP(EndSystem)();
    EndSystemReportTimerPeriod();
    MV_STEP(EndCom)();
    MV_STEP(EndLogFile)();
    Core.LibraryStarted = 0;
    if (!Sys.NoWindow) {
        while (ProcessMessage() == 0 && !Sys.QuitRequested) {
        }
    }
    MV_STEP(SetDataFileDir)(Core.StartDirectory);
    MV_STEP(EndArchives)();
    MV_STEP(DumpTrackedMemory)();
    return 0;
}
