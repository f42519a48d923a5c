// The fonts' GDI call table of a test's own, in place while it lives.
#pragma once
#include "font/font_calls.h"
#include "call_table_override.h"

using FontCallsOverride = CallTableOverride<FontCallTable, FontCalls>;
