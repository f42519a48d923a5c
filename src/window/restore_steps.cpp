/*
 * Runs the release and restore sequences as two ordered tables of rows. Each row gives a part, the
 * function it calls, the triggers it answers and whether it needs graphics, plus an optional
 * condition and the triggers on which its failure ends the run. RunReleaseSteps and
 * RunRestoreSteps hand their table to RunSteps, which walks it in order and reports each matching
 * row to RestoreStepHook before calling its function. The small wrappers at the top let every row
 * be a function taking no arguments.
 */
#include "window/restore_steps.h"
#include "d3d/d3d.h"
#include "font/font.h"
#include "graphics/renderer.h"
#include "graphics/directdraw_device.h"
#include "graphics/display_mode.h"
#include "graphics/draw_screen.h"
#include "graphics/graph_table.h"
#include "graphics/graphics_start.h"
#include "graphics/mask_screen.h"
#include "graphics/present.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "graphics/surface2d.h"
#include "window/screen_log.h"
#include "window/system_state.h"
#include "window/window_services.h"

// Rows that only bind arguments or read a condition.
static int DestroyAllGraphsLogged() { return DestroyAllGraphs(1); }
// Passes the current draw screen as both arguments, so the software renderer selects once more the
// screen already selected, now that the screen surfaces have been made again.
static int ReselectDrawScreen()
{
    return SoftRenderer.SelectDrawScreen(GetCurrentDrawScreen(), GetCurrentDrawScreen());
}
// MenuShown and MenuHidden split the DirectDraw rows. With the screen menu shown, the object is
// kept, and the display mode, 2D surface data and clipper are made again. With it hidden, the
// object is released and recreated instead.
static int MenuShown() { return GetScreenMenuShown() != 0; }
static int MenuHidden() { return GetScreenMenuShown() == 0; }
static int DirectDrawStarted() { return Screen.DirectDrawStarted != 0; }
static int Direct3DWanted() { return !Screen.GdiOutput && !Screen.SoftwareForced && !Screen.SoftwareRendering; }

// Rows of the subsystems above the window, through its service table.
static int ServiceDropDirectShowMovies() { return WindowServices.DropDirectShowMovies(); }
static int ServiceReopenDirectShowMovies() { return WindowServices.ReopenDirectShowMovies(); }
static int ServiceResumeAllMovies() { return WindowServices.ResumeAllMovies(); }
static int ServiceEndInput() { return WindowServices.EndInput(); }
static int ServiceReacquireInputDevices() { return WindowServices.ReacquireInputDevices(); }

// Short names for the trigger sets the rows share.
enum {
    // Lost holds two bits, so a display change runs every Lost row as well as the Display rows,
    // while a lost device runs only the Lost rows. Active likewise answers both kinds of
    // activation, FullScreen only the full-screen one.
    Mode = TriggerModeChange,
    Lost = TriggerLostDevice | TriggerDisplayChange,
    Display = TriggerDisplayChange,
    Active = TriggerActivation | TriggerFullScreenActivation,
    FullScreen = TriggerFullScreenActivation,
    WaitEnd = TriggerWaitEnd,
};

// STEP stores the function's own name as the row's text. SERVICE_STEP stores the bare service name
// but calls the Service-prefixed wrapper above, so SERVICE_STEP("input", EndInput, ...) calls
// ServiceEndInput.
#define STEP(part, f, triggers, graphics, when, stops) {part, #f, f, triggers, graphics, when, stops}
#define SERVICE_STEP(part, f, triggers, graphics, when, stops) {part, #f, Service##f, triggers, graphics, when, stops}

// A mode change ends graph management and Direct3D and deletes the 2D
// surfaces (the mode change makes them new); a lost device keeps every record
// and releases only what the system took back.
static const RestoreStep ReleaseTable[] = {
    SERVICE_STEP("movies", DropDirectShowMovies, Display, 0, nullptr, 0),
    STEP("screens", ReadScreenPixelFormat, Display, 0, nullptr, 0),
    STEP("fonts", KeepBaseFontSize, Mode, 0, nullptr, 0),
    STEP("graphs", DestroyAllGraphsLogged, Mode, 0, nullptr, 0),
    STEP("graphs", StopGraphManagement, Mode, 0, nullptr, 0),
    STEP("Direct3D device and piece textures", G_D3D_EndSystem, Mode, 0, nullptr, 0),
    STEP("Direct3D device and piece textures", G_D3D_ReleaseObject, Lost, 1, nullptr, 0),
    STEP("mask screen", ReleaseMaskScreenObjects, Lost, 1, nullptr, 0),
    STEP("screens", ReleaseScreenPalette, Mode, 0, nullptr, 0),
    STEP("screens", ReleaseScreenSurfaces, Mode | Lost, 1, nullptr, 0),
    SERVICE_STEP("input", EndInput, Lost, 0, nullptr, 0),
    STEP("2D surfaces", ReleaseAllSurface2DData, Lost, 1, nullptr, 0),
    STEP("2D surfaces", DeleteAllSurface2D, Mode, 0, DirectDrawStarted, 0),
    STEP("DirectDraw object", ReleaseScreenClipper, Lost, 1, nullptr, 0),
    STEP("DirectDraw object", ReleaseDirectDrawObjects, Lost, 1, MenuHidden, 0),
};

// An activation only restores the surfaces that report themselves lost (in
// full screen the device is made again as well, by the lost device's rows);
// the end of the wait restores those of the screens and the graphs.
static const RestoreStep RestoreTable[] = {
    STEP("screens and 2D surfaces", RestoreAllSurface2D, Active, 0, nullptr, 0),
    STEP("Direct3D device and piece textures", RestoreAllSurface3DData, Active, 0, nullptr, 0),
    STEP("the lost device's release and restore", RestoreGraphicsDevice, FullScreen, 0, nullptr, 0),
    STEP("DirectDraw object", ReapplyDisplayMode, Lost, 1, MenuShown, 0),
    STEP("DirectDraw object", RecreateAllSurface2DData, Lost, 1, MenuShown, 0),
    STEP("DirectDraw object", RecreateScreenClipper, Lost, 1, MenuShown, 0),
    STEP("DirectDraw object", RecreateDirectDrawObject, Lost, 1, MenuHidden, 0),
    STEP("screens", CreateScreenSurfaces, Mode | Lost, 1, nullptr, Mode),
    STEP("screens", RecreateScreenPalette, Lost, 1, nullptr, 0),
    STEP("screens", ReselectDrawScreen, Lost, 1, nullptr, 0),
    STEP("Direct3D device and piece textures", G_D3D_ReacquireObject, Lost, 1, nullptr, 0),
    STEP("Direct3D device and piece textures", G_D3D_InitSystem, Mode, 0, Direct3DWanted, Mode),
    STEP("graphs", StartGraphManagement, Mode, 0, nullptr, 0),
    STEP("fonts", ReapplyBaseFontSize, Mode, 0, nullptr, 0),
    STEP("screens", InitScreenLog, Mode, 0, nullptr, 0),
    STEP("screens", CreateScreenPalette, Mode, 0, nullptr, 0),
    STEP("screens", ClearDrawTarget, Lost, 1, nullptr, 0),
    STEP("screens", FlipScreen, Lost, 1, nullptr, 0),
    STEP("graph contents, the program's restore handler, fonts", ReloadLostGraphs, Lost, 1, nullptr, 0),
    SERVICE_STEP("movies", ReopenDirectShowMovies, Lost, 1, nullptr, 0),
    STEP("mask screen", RebuildMaskScreen, Lost, 1, nullptr, 0),
    STEP("transforms", ReapplyDrawTransforms, Lost, 1, nullptr, 0),
    STEP("screens, graph surfaces and movie surfaces", RestoreAllGraphSurfaces, WaitEnd, 0, nullptr, 0),
    SERVICE_STEP("movies", ResumeAllMovies, Active | Display, 0, nullptr, 0),
    SERVICE_STEP("input", ReacquireInputDevices, Active, 0, nullptr, 0),
};

#undef STEP
#undef SERVICE_STEP

void (*RestoreStepHook)(const char *step) = nullptr;

static const RestoreStep *RunSteps(const RestoreStep *table, int count, int trigger)
{
    for (int i = 0; i < count; i++) {
        const RestoreStep &s = table[i];
        // A row runs only when it shares a bit with the trigger, is not a graphics row while
        // Sys.NoGraphics is set, and has a condition that is absent or returns non-zero. Example:
        // on a mode change with Direct3DWanted false, G_D3D_InitSystem is skipped and never
        // reported.
        if (!(s.Triggers & trigger) || (s.NeedsGraphics && Sys.NoGraphics) || (s.When && !s.When())) continue;
        if (RestoreStepHook) RestoreStepHook(s.Name);
        // Only -1 is a failure, and it stops the run only for triggers in StopsOn.
        // CreateScreenSurfaces failing on a mode change ends the run and is returned; the same
        // failure on a lost device is passed over, and later rows still run.
        if (s.Run() == -1 && (s.StopsOn & trigger)) return &s;
    }
    return nullptr;
}

const RestoreStep *RunReleaseSteps(int trigger)
{
    return RunSteps(ReleaseTable, sizeof ReleaseTable / sizeof *ReleaseTable, trigger);
}

const RestoreStep *RunRestoreSteps(int trigger)
{
    return RunSteps(RestoreTable, sizeof RestoreTable / sizeof *RestoreTable, trigger);
}
