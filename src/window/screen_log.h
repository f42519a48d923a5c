// The on-screen log: its start and end. Drawing log lines on the screen joins
// with fonts and text; until then there is nothing to start or end.
#pragma once

int InitScreenLog();
int EndScreenLog();
