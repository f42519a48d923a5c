#include "window/screen_log.h"

int InitScreenLog() { return 0; }
int EndScreenLog() { return 0; }
