// Font tests over the real GDI (Wine's, with IPAGothic): the font table
// empty at the start, the log caught, fonts available without a display (their
// work surfaces stand-ins), and call tables of the test's own, Gdi and
// Platform, put away afterwards.
#pragma once
#include "font/font.h"
#include "font/font_platform.h"
#include "fake_glyphs.h"
#include "font_calls_override.h"
#include "call_table_override.h"
#include "log_capture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

class GdiFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log = new LogCapture();
        ResetFontTable();
        Platform.Calls.OutputUnavailable = [] { return 0; };
        FakeWorkSurfaces::Install(Platform.Calls);
    }
    void TearDown() override
    {
        for (int slot = 0; slot < FontTableSize; slot++)
            if (Fonts.Records[slot]) DestroyFontHandle(MakeResourceHandle(slot, Fonts.Records[slot]->Counter, HandleKindFont));
        ResetFontTable();
        delete Log;
    }
    std::string LogText() const { return Log->File(); }

    LogCapture *Log = nullptr;
    FontCallsOverride Gdi;
    CallTableOverride<FontPlatformCalls, FontPlatform> Platform;
};

// The arguments of every CreateFontA the fonts made, and a way to refuse the
// first calls.
struct CreateFontCall {
    int Height, Weight;
    DWORD Italic, Charset, Quality, Pitch;
    std::string Face;  // "(null)" for a null face
};
struct CreateFontSpy {
    static std::vector<CreateFontCall> &Calls()
    {
        static std::vector<CreateFontCall> calls;
        return calls;
    }
    static int &Refuse()  // how many calls fail before the real one answers
    {
        static int refuse;
        return refuse;
    }
    static HFONT WINAPI Create(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                               DWORD underline, DWORD strikeOut, DWORD charset, DWORD outPrecision,
                               DWORD clipPrecision, DWORD quality, DWORD pitch, LPCSTR face)
    {
        Calls().push_back({height, weight, italic, charset, quality, pitch, face ? face : "(null)"});
        if (Refuse() > 0) {
            Refuse()--;
            return nullptr;
        }
        return ::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charset,
                             outPrecision, clipPrecision, quality, pitch, face);
    }
    static void Install(FontCallTable &gdi, int refuse = 0)
    {
        Calls().clear();
        Refuse() = refuse;
        gdi.CreateFontA = Create;
    }
};
