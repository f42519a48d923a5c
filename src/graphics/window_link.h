// What the display reads of the main window, the message step, window mode,
// menus, the on-screen log, input and movies.
#pragma once
#include "input/input_service.h"
#include "window/menu_cursor.h"
#include "window/message_step.h"
#include "window/restore_steps.h"
#include "window/screen_log.h"
#include "window/window_mode.h"

// The on-screen log's drawing (fonts and text).
int IsScreenLogVisible();
int DrawScreenLog();
