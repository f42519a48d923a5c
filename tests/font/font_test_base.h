// The base of the font tests that need no GDI: a fake platform installed, an
// empty font table, and every record removed afterwards.
#pragma once
#include "fake_glyphs.h"
#include "font/font_state.h"
#include "font/text_draw.h"
#include "graphics/draw_state.h"
#include "core/kernel_settings.h"
#include <gtest/gtest.h>

class FontTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFontTable();
        Platform.Install();
        SavedDraw = Draw;
        Draw.GraphicsSuspended = 0;
        Draw.Bright = BrightWhite;
    }
    void TearDown() override
    {
        RemoveAllTestFonts();
        ResetFontTable();
        Platform.Remove();
        Draw = SavedDraw;
        Kernels.Reference = 0;
    }
    FontRecord *Record(int font) { return LookupFontRecord(font); }

    FakeFontPlatform Platform;
    DrawState SavedDraw;
};
