// Where drawing goes: the draw screen (back, front or a drawable graph), its
// clip rectangle and the clear of the frame loop.
#pragma once

int SelectDrawScreen(int screen);
int SetDrawClipRect(int x1, int y1, int x2, int y2);
int ClearDrawTarget();
