// Typed and composed text into key inputs: the window procedure's characters
// and the IME's results through the ring, the composition state, the
// candidate list, the open status, the restore after re-activation and the
// composition limit. The input method is the fake of fake_ime.h; one test
// asks the real one.
#include "fake_ime.h"
#include "key_input_maker.h"
#include "window_fixture.h"
#include "core/memory.h"
#include <imm.h>
#include <string>
#include <vector>

namespace {

std::string RingBytes()
{
    std::string out;
    char c[2];
    while (int n = PopInputChar(c, 1)) out.append(c, n);
    return out;
}

using Calls = std::vector<std::string>;

}  // namespace

struct KeyInput : WindowTest {
    void SetUp() override
    {
        WindowTest::SetUp();
        Drain();
        InitCharInput();
    }
    void TearDown() override
    {
        DeleteAllKeyInputs();
        WindowTest::TearDown();
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(Sys.MainWindow, message, w, l); }
    static std::string Text(ResourceHandle h)
    {
        KeyInputRecord *k = LookupKeyInput(h);
        return k ? std::string(k->Text, k->Length) : "<none>";
    }
};

TEST_F(KeyInput, TypedKeysEditTheActiveInputAtTheMessageStep)
{
    ResourceHandle h = MakeTestKeyInput(16, "ac");
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_CHAR, 'b');
    Send(WM_KEYDOWN, VK_RIGHT);
    Send(WM_CHAR, 'd');
    Send(WM_CHAR, 8);  // Backspace
    Send(WM_CHAR, '\n');
    Send(WM_CHAR, 'z');
    EXPECT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(Text(h), "abc");
    EXPECT_EQ(LookupKeyInput(h)->Ended, 1);
    // What came after the Enter stays for whoever reads next.
    EXPECT_EQ(RingBytes(), "z");
}

TEST_F(KeyInput, ImeResultBytesReachTheRingInOrder)
{
    FakeIme ime;
    ime.Result = "亜b";
    ime.Composition = "い";
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    EXPECT_STREQ(CharInput.CompositionText, "い");  // read again after the result
    EXPECT_EQ(RingBytes(), "亜b");

    // Bytes that find the ring full are lost.
    for (int i = 0; i < 1022; i++) PushInputChar('x');
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    std::string ring = RingBytes();
    EXPECT_EQ(ring.size(), 1024u);
    EXPECT_EQ(ring.substr(1022), std::string("亜").substr(0, 2));

    // Into a key input through the step.
    ResourceHandle h = MakeTestKeyInput(16);
    Send(WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
    ProcessMessage();
    EXPECT_EQ(Text(h), "亜b");
}

TEST_F(KeyInput, CompositionCursorAndClauses)
{
    FakeIme ime;
    Send(WM_IME_STARTCOMPOSITION);
    EXPECT_EQ(CharInput.ImeComposing, 1);
    EXPECT_EQ(CharInput.ImeCursorChars, 0);

    ime.Composition = "亜亜a漢字";
    ime.CursorBytes = 5;  // after 亜亜a: three characters
    ime.Clauses = {0, 4, 9};
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR | GCS_CURSORPOS | GCS_COMPCLAUSE);
    EXPECT_STREQ(CharInput.CompositionText, "亜亜a漢字");
    EXPECT_EQ(CharInput.ImeCursorChars, 3);
    ASSERT_EQ(CharInput.CompositionClauseCount, 3);
    EXPECT_EQ(memcmp(CharInput.CompositionClauses, ime.Clauses.data(), 12), 0);
    EXPECT_EQ(RingBytes(), "");  // a composition is not input yet

    // A longer composition is read up to 1024 bytes.
    ime.Composition = std::string(1500, 'q');
    Send(WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    EXPECT_EQ(strlen(CharInput.CompositionText), 1024u);

    Send(WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(CharInput.ImeComposing, 0);
    EXPECT_STREQ(CharInput.CompositionText, "");
}

TEST_F(KeyInput, CandidateListAndItsLogLines)
{
    FakeIme ime;
    int blocks = TrackedBlockCount();
    ime.CandidateSize = 0;
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE), 0);
    char line[128];
    sprintf(line, "漢字変換候補のデータサイズが０でした  DefHWND:%x IMC:%x\r\n", (unsigned)(uintptr_t)Sys.MainWindow,
            (unsigned)(uintptr_t)FakeIme::Context());
    EXPECT_NE(log->File().find(line), std::string::npos) << log->File();
    EXPECT_EQ(CharInput.CandidateList, nullptr);

    for (WPARAM notice : {IMN_OPENCANDIDATE, IMN_CHANGECANDIDATE, IMN_SETCANDIDATEPOS}) {
        ime.CandidateSize = 64 + (int)notice;
        Send(WM_IME_NOTIFY, notice);
        ASSERT_NE(CharInput.CandidateList, nullptr) << notice;
        EXPECT_EQ(CharInput.CandidateListSize, (int)ime.CandidateSize);
        EXPECT_EQ(((unsigned char *)CharInput.CandidateList)[ime.CandidateSize - 1], 0x5A);
        EXPECT_EQ(TrackedBlockCount(), blocks + 1);  // the old list was freed
    }

    ime.CandidateReadFails = true;
    ime.CandidateSize = 64;
    Send(WM_IME_NOTIFY, IMN_CHANGECANDIDATE);
    EXPECT_EQ(CharInput.CandidateList, nullptr);
    EXPECT_NE(log->File().find("漢字変換候補の取得に失敗しました  BufSize:64\r\n"), std::string::npos);
    EXPECT_EQ(TrackedBlockCount(), blocks);

    ime.CandidateReadFails = false;
    Send(WM_IME_NOTIFY, IMN_OPENCANDIDATE);
    Send(WM_IME_NOTIFY, IMN_CLOSECANDIDATE);
    EXPECT_EQ(CharInput.CandidateList, nullptr);
    EXPECT_EQ(CharInput.CandidateListSize, 0);
    EXPECT_EQ(TrackedBlockCount(), blocks);
}

TEST_F(KeyInput, OpenStatusChangeIsNotHandledWithinItself)
{
    FakeIme ime;
    ime.Open = TRUE;
    // A second notice waits in the queue; the first one's message step
    // dispatches it while the first is still being handled.
    PostMessageA(Sys.MainWindow, WM_IME_NOTIFY, IMN_SETOPENSTATUS, 0);
    EXPECT_EQ(Send(WM_IME_NOTIFY, IMN_SETOPENSTATUS), 0);
    EXPECT_EQ(ime.OpenStatusReads, 1);
    EXPECT_EQ(CharInput.ImeOpen, 1);
    EXPECT_EQ(ImeNotifyBusy, 0);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, Sys.MainWindow, WM_IME_NOTIFY, WM_IME_NOTIFY, PM_NOREMOVE));

    ime.Open = FALSE;
    Send(WM_IME_NOTIFY, IMN_SETOPENSTATUS);
    EXPECT_EQ(ime.OpenStatusReads, 2);
    EXPECT_EQ(CharInput.ImeOpen, 0);
}

TEST_F(KeyInput, RestoreAfterActivationRunsItsStepsInOrder)
{
    FakeIme ime;
    MakeTestKeyInput(16);
    ime.Calls.clear();
    CharInput.ImeOpen = 1;
    Send(WM_ACTIVATE, WA_INACTIVE);
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_EQ(CharInput.ImeRestoreStep, 1);

    ime.Composition = "かな";
    StepKeyInput();
    EXPECT_EQ(ime.Calls, (Calls{"Cancel", "Close", "Open", "Open", "SetComposition かな"}));
    EXPECT_STREQ(CharInput.SavedCompositionText, "かな");
    EXPECT_EQ(ime.Composition, "かな");
    EXPECT_EQ(CharInput.ImeRestoreStep, 0);

    // A restore left at step 3 runs only what is left.
    ime.Calls.clear();
    CharInput.ImeRestoreStep = 3;
    StepKeyInput();
    EXPECT_EQ(ime.Calls, (Calls{"Open", "Open", "SetComposition かな"}));
}

TEST_F(KeyInput, CompositionIsTrimmedOnACharacterBoundary)
{
    FakeIme ime;
    ResourceHandle h = MakeTestKeyInput(7, "abcd");
    CharInput.LimitCompositionToRoom = 1;
    struct Case {
        const char *composition;
        const char *kept;  // null: left alone
    } cases[] = {
        {"亜い", "\x88\x9f"},  // room 3: "亜" and not half of "い"
        {"亜a", nullptr},      // fits exactly
        {"aいう", "aい"},
    };
    for (const Case &c : cases) {
        ime.Calls.clear();
        ime.Composition = c.composition;
        strcpy(CharInput.CompositionText, c.composition);
        StepKeyInput();
        if (c.kept) {
            EXPECT_EQ(ime.Calls, (Calls{"Cancel", std::string("SetComposition ") + c.kept})) << c.composition;
            EXPECT_EQ(ime.Composition, c.kept);
        } else {
            EXPECT_TRUE(ime.Calls.empty()) << c.composition;
        }
    }

    // The longest-composition setting, alone.
    CharInput.LimitCompositionToRoom = 0;
    CharInput.CompositionMaxLength = 5;
    ime.Calls.clear();
    ime.Composition = "漢字かな";
    strcpy(CharInput.CompositionText, "漢字かな");
    StepKeyInput();
    EXPECT_EQ(ime.Composition, "漢字");
    EXPECT_EQ(Text(h), "abcd");
}

TEST_F(KeyInput, HandlesAndTheIme)
{
    FakeIme ime;
    ResourceHandle a = MakeTestKeyInput(8, "a");
    ResourceHandle b = MakeTestKeyInput(8, "b");
    EXPECT_EQ(CharInput.ImeEnabled, 1);
    int blocks = TrackedBlockCount();

    EXPECT_EQ(DeleteKeyInputHandle(a + 1), -1);  // another slot, not in use
    EXPECT_EQ(DeleteKeyInputHandle(a ^ (1 << 16)), -1);  // a stale counter
    EXPECT_EQ(DeleteKeyInputHandle(-1), -1);

    CharInput.ActiveKeyInput = a;
    EXPECT_EQ(DeleteKeyInputHandle(a), 0);
    EXPECT_EQ(CharInput.ActiveKeyInput, -1);
    EXPECT_EQ(TrackedBlockCount(), blocks - 1);
    EXPECT_EQ(DeleteKeyInputHandle(a), -1);
    EXPECT_EQ(CharInput.ImeEnabled, 1);

    // An active handle that names nothing: the step fails.
    CharInput.ActiveKeyInput = a;
    EXPECT_EQ(StepKeyInput(), -1);
    CharInput.ActiveKeyInput = b;
    EXPECT_EQ(StepKeyInput(), 0);

    // Deleting the last one disables the IME.
    ime.Calls.clear();
    EXPECT_EQ(DeleteKeyInputHandle(b), 0);
    EXPECT_EQ(CharInput.ImeEnabled, 0);
    EXPECT_EQ(ime.Calls, (Calls{"Disable"}));
    EXPECT_EQ(TrackedBlockCount(), blocks - 2);

    MakeTestKeyInput(8);
    MakeTestKeyInput(8);
    CharInput.KeyInputExtraBlock = MV_ALLOC(16);
    DeleteAllKeyInputs();
    EXPECT_EQ(TrackedBlockCount(), blocks - 2);
    EXPECT_EQ(CharInput.ActiveKeyInput, -1);
    EXPECT_EQ(CharInput.KeyInputExtraBlock, nullptr);
}

// The real input method: the open status set is the one read back.
TEST_F(KeyInput, SetImeOpenReachesTheInputContext)
{
    EnableIme(1);
    for (int open : {1, 0}) {
        SetImeOpen(open);
        HIMC context = ImmGetContext(Sys.MainWindow);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(ImmGetOpenStatus(context) ? 1 : 0, open);
        ImmReleaseContext(Sys.MainWindow, context);
    }
    EnableIme(0);
}
