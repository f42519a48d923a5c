// The on-screen log's drawing, which the presentation calls before a frame
// is shown while the log is visible.
#include "graphics/screen_surfaces.h"
#include "graphics/window_link.h"
#include "window/system_state.h"

int IsScreenLogVisible() { return Sys.ScreenLog.ScreenLogVisible; }

int DrawScreenLog()
{
    if (PrepareScreenLog() < 0) return 0;
    const ScreenLogState &log = Sys.ScreenLog;
    uint32_t white = EncodeScreenColor(255, 255, 255), black = EncodeScreenColor(0, 0, 0);
    for (int i = 0, lines = ScreenLogUsableLines(); i < lines; i++)
        ScreenLogText.Draw(0, i * log.ScreenLogLineHeight, log.ScreenLogLines[i], white, log.ScreenLogFont, black, 0);
    return 0;
}
