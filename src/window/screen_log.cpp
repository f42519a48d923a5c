/*
 * Keeps a scrolling text console in Sys.ScreenLog: fixed line buffers, the index of the line being
 * written, and that line's byte count and pixel width. Each writing or drawing call first prepares
 * the log, starting it on first use and making the font again after the font system deleted it.
 * Characters go onto the current line, which breaks when its bytes or measured width run out; once
 * the screen is full the lines shift up. Measuring and drawing go through ScreenLogText so they
 * can be replaced.
 */
#include "window/screen_log.h"
#include "core/routines.h"
#include "font/font.h"
#include "graphics/draw_ops.h"
#include "graphics/screen_state.h"
#include "graphics/screen_surfaces.h"
#include "window/system_state.h"
#include <string.h>

// ScreenLogText starts as a copy of these; assigning RealScreenLogText back undoes a replacement.
const ScreenLogTextCalls RealScreenLogText = {MeasureStringWidth, DrawFontString};
ScreenLogTextCalls ScreenLogText = RealScreenLogText;

static ScreenLogState &Log() { return Sys.ScreenLog; }

int InitScreenLog()
{
    if (!GetDirectDrawObject() || !Sys.MainWindow) return -1;
    ScreenLogState &log = Log();
    if (log.ScreenLogReady == 1) return 0;
    log.ScreenLogReady = 1;
    log.ScreenLogLineHeight = 16;
    log.ScreenLogFont = -1;
    // Marking the font gone makes CreateScreenLogFont below create it.
    log.ScreenLogFontGone = 1;
    CreateScreenLogFont();
    log.ScreenLogVisible = 0;
    log.ScreenLogTabWidth = 4;
    log.ScreenLogLine = 0;
    log.ScreenLogLineBytes = 0;
    memset(log.ScreenLogLines, 0, sizeof log.ScreenLogLines);
    return 0;
}

int EndScreenLog()
{
    ScreenLogState &log = Log();
    if (log.ScreenLogReady == 0) return 0;
    if (log.ScreenLogFontGone == 0) DestroyFontHandle(log.ScreenLogFont);
    log.ScreenLogFontGone = 1;
    log.ScreenLogFont = -1;
    log.ScreenLogReady = 0;
    return 0;
}

int CreateScreenLogFont()
{
    ScreenLogState &log = Log();
    // 0 here means the font made last is still alive.
    if (log.ScreenLogFontGone != 1) return 0;
    // Type 1: edged.
    log.ScreenLogFont = CreateFontToHandle(nullptr, log.ScreenLogLineHeight, 4, 1, -1, -1, 0, -1, -1);
    log.ScreenLogFontGone = 0;
    // The font system sets the flag again when it deletes the font, and the
    // next use makes a new one.
    SetFontDeleteNotifyPointer(log.ScreenLogFont, &log.ScreenLogFontGone);
    return 0;
}

int PrepareScreenLog()
{
    if (Log().ScreenLogReady == 0 && InitScreenLog() < 0) return -1;
    return CreateScreenLogFont();
}

int ScreenLogUsableLines()
{
    int height;
    GetScreenSize(nullptr, &height);
    // A 480-pixel screen with 16-pixel lines gives 30 lines.
    int lines = Log().ScreenLogLineHeight > 0 ? height / Log().ScreenLogLineHeight : 0;
    return lines < ScreenLogMaxLines ? lines : ScreenLogMaxLines;
}

int NewScreenLogLine()
{
    if (PrepareScreenLog() < 0) return 0;
    ScreenLogState &log = Log();
    if (log.ScreenLogLine + 1 < ScreenLogUsableLines()) {
        log.ScreenLogLine++;
    } else if (log.ScreenLogLine > 0) {
        memmove(log.ScreenLogLines[0], log.ScreenLogLines[1], (size_t)log.ScreenLogLine * ScreenLogLineSize);
    }
    memset(log.ScreenLogLines[log.ScreenLogLine], 0, ScreenLogLineSize);
    log.ScreenLogLineWidth = 0;
    log.ScreenLogLineBytes = 0;
    return 0;
}

int AddScreenLogChar(const char *c)
{
    if (PrepareScreenLog() < 0) return 0;
    ScreenLogState &log = Log();
    int size = IsCharLeadByte(c, Sys.CharsetMode) ? 2 : 1;
    int width = ScreenLogText.Measure(c, size, log.ScreenLogFont, 0);
    int screenWidth;
    GetScreenSize(&screenWidth, nullptr);
    // The byte test uses >= so the terminator still fits after the character. The width test
    // breaks before a character would reach the screen's right edge.
    if (log.ScreenLogLineBytes + size >= ScreenLogLineSize || log.ScreenLogLineWidth + width >= screenWidth)
        NewScreenLogLine();
    log.ScreenLogLineWidth += width;
    char *line = log.ScreenLogLines[log.ScreenLogLine];
    memcpy(line + log.ScreenLogLineBytes, c, (size_t)size);
    line[log.ScreenLogLineBytes + size] = 0;
    log.ScreenLogLineBytes += size;
    return size;
}

int AddScreenLogText(const char *text)
{
    if (PrepareScreenLog() < 0) return 0;
    for (const char *p = text; *p;) {
        unsigned char b = (unsigned char)*p;
        // TAB becomes ScreenLogTabWidth spaces and line feed starts a new line; bell, backspace,
        // vertical tab, form feed and carriage return are dropped.
        if (b == 9) {
            for (int i = 0; i < Log().ScreenLogTabWidth; i++) AddScreenLogChar(" ");
            p++;
        } else if (b == 10) {
            NewScreenLogLine();
            p++;
        } else if (b == 7 || b == 8 || b == 11 || b == 12 || b == 13) {
            p++;
        } else {
            // A lead byte before the terminator ends the text: its character
            // would take the terminator with it.
            if (IsCharLeadByte(p, Sys.CharsetMode) && !p[1]) break;
            p += AddScreenLogChar(p);
        }
    }
    return 0;
}

int ClearScreenLog()
{
    if (PrepareScreenLog() < 0) return 0;
    ScreenLogState &log = Log();
    memset(log.ScreenLogLines, 0, sizeof log.ScreenLogLines);
    log.ScreenLogLine = 0;
    log.ScreenLogLineBytes = 0;
    log.ScreenLogLineWidth = 0;
    return 0;
}

int IsScreenLogVisible() { return Log().ScreenLogVisible; }

int DrawScreenLog()
{
    if (PrepareScreenLog() < 0) return 0;
    const ScreenLogState &log = Log();
    uint32_t white = EncodeScreenColor(255, 255, 255), black = EncodeScreenColor(0, 0, 0);
    // Lines past the usable count are not drawn, and each line is one line height below the one
    // before.
    for (int i = 0, lines = ScreenLogUsableLines(); i < lines; i++)
        ScreenLogText.Draw(0, i * log.ScreenLogLineHeight, log.ScreenLogLines[i], white, log.ScreenLogFont, black, 0);
    return 0;
}
