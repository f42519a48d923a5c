// The on-screen log: a small console of up to 80 lines of code-page-932 text,
// written a character at a time with line breaks, TAB expansion and
// scrolling, and drawn in white edged black before each presented frame while
// it is visible. Its state is Sys.ScreenLog.
#pragma once
#include <stdint.h>

// The text calls of the log, through a table that tests replace to measure
// and watch the draws.
struct ScreenLogTextCalls {
    int (*Measure)(const char *text, int length, int font, int vertical);
    int (*Draw)(int x, int y, const char *text, uint32_t colour, int font, uint32_t edgeColour, int vertical);
};
extern ScreenLogTextCalls ScreenLogText;
extern const ScreenLogTextCalls RealScreenLogText;

// 0; -1 without a DirectDraw object or a main window. A second call while
// ready keeps the text.
int InitScreenLog();
// Deletes the font. 0.
int EndScreenLog();
// Makes the font when there is no usable one. 0.
int CreateScreenLogFont();
// The log made ready (started when it was not) and its font made: 0, or -1
// when it cannot be started.
int PrepareScreenLog();
int NewScreenLogLine();
// The size of the character at c (1 or 2); 0 when the log cannot be made ready.
int AddScreenLogChar(const char *c);
int AddScreenLogText(const char *text);
int ClearScreenLog();
// The lines that fit the screen: its height over the line height, at most 80.
int ScreenLogUsableLines();
// Whether the log is shown (0 or 1); nothing in the library shows it.
int IsScreenLogVisible();
// The log's lines from the top-left of the draw target, white edged black,
// once the log is made ready (nothing when it cannot be). 0. The presentation
// calls it for each frame while the log is shown.
int DrawScreenLog();
