// The on-screen log's drawing side, which joins with fonts and text: until
// fonts exist the log has no lines to show.
#include "graphics/window_link.h"

int IsScreenLogVisible() { return 0; }
int DrawScreenLog() { return 0; }
