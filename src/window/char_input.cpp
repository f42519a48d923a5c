/*
 * Keeps text typed into the main window: bytes enter a ring, and StepKeyInput drains complete
 * characters from it into the active key input through EditKeyInput. HandleImeMessage copies the
 * IME's composition, cursor, clauses, candidate list and open status into CharInput, and pushes
 * each result string into the same ring as typed bytes. Before draining, StepKeyInput runs any
 * pending IME restore and trims the composition to the configured limits. Deleting the last used
 * key input turns the IME off.
 */
#include "window/char_input.h"
#include "core/clock.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include "graphics/screen_surfaces.h"
#include "window/message_step.h"
#include "window/system_state.h"
#include "window/window_calls.h"

CharInputState CharInput = [] {
    CharInputState s = {};
    s.ActiveKeyInput = -1;
    s.FurtherHandle = -1;
    return s;
}();
int InKeyInputStep;
int ImeNotifyBusy;

// The window procedure's edit keys: Delete, left, right, up, down.
static const unsigned char ControlCharCodes[5] = {16, 29, 28, 30, 31};

static int NextRingPosition(int p) { return p == InputCharRingSize - 1 ? 0 : p + 1; }
static int PreviousRingPosition(int p) { return p == 0 ? InputCharRingSize - 1 : p - 1; }

// One slot always stays empty, so a full ring (write just behind read, e.g. read 0 and write 1024)
// differs from an empty one (read equals write).
static bool RingFull()
{
    return CharInput.RingWrite + 1 == CharInput.RingRead ||
           (CharInput.RingRead == 0 && CharInput.RingWrite == InputCharRingSize - 1);
}

// Zeroes the whole state, ring positions and key-input table included, then sets the twelve
// drawing colours, the blink values and the two -1 handles again, since the zero fill overwrote
// them.
int InitCharInput()
{
    WriteLogText("文字コードバッファの初期化を行います... ");
    FillBytes(&CharInput, 0, sizeof CharInput);
    const int colors[12][3] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 0}, {0, 255, 255},
                               {255, 255, 255}, {255, 0, 0},     {255, 255, 20}, {0, 0, 0},
                               {0, 0, 0},       {0, 0, 0},       {255, 255, 0}, {0, 0, 0}};
    for (int i = 0; i < 12; i++) CharInput.KeyInputColors[i] = EncodeScreenColor(colors[i][0], colors[i][1], colors[i][2]);
    CharInput.BlinkPeriod = 500;
    CharInput.BlinkState = 1;
    CharInput.ActiveKeyInput = -1;
    CharInput.FurtherHandle = -1;
    WriteLogText("完了しました\n");
    return 0;
}

int PushInputChar(int byte)
{
    if (RingFull()) return -1;
    CharInput.InputCharRing[CharInput.RingWrite] = (unsigned char)byte;
    CharInput.RingWrite = NextRingPosition(CharInput.RingWrite);
    return 0;
}

// Reads by moving RingRead forward and, for a peek, one step back at the end. A single byte moves
// it once and back once. A two-byte character moves it past the lead, past the trail only when
// consuming, then back when peeking, so a peek leaves it unchanged either way.
int PopInputChar(char *buffer, int consume)
{
    buffer[0] = buffer[1] = 0;
    if (CharInput.RingRead == CharInput.RingWrite) return 0;
    buffer[0] = (char)CharInput.InputCharRing[CharInput.RingRead];
    CharInput.RingRead = NextRingPosition(CharInput.RingRead);
    int size = 1;
    // The edit-key codes are never taken as lead bytes, whatever the charset says.
    if (!IsControlCharCode((unsigned char)buffer[0]) && IsCharLeadByte(buffer, Sys.CharsetMode)) {
        if (CharInput.RingRead == CharInput.RingWrite) {
            // The trail byte has not arrived: leave the lead byte in the ring.
            CharInput.RingRead = PreviousRingPosition(CharInput.RingRead);
            buffer[0] = 0;
            return 0;
        }
        buffer[1] = (char)CharInput.InputCharRing[CharInput.RingRead];
        if (consume) CharInput.RingRead = NextRingPosition(CharInput.RingRead);
        size = 2;
    }
    if (!consume) CharInput.RingRead = PreviousRingPosition(CharInput.RingRead);
    return size;
}

int IsControlCharCode(int c)
{
    for (unsigned char code : ControlCharCodes)
        if (c == code) return 1;
    return 0;
}

int StampKeyInputTime()
{
    CharInput.LastKeyInputTime = GetMillisecondCount();
    CharInput.BlinkState = 1;
    return 0;
}

// Counts characters in the first n bytes, stopping early at a terminator; a lead byte always steps
// two bytes, so with n 2 over a single-byte character then a two-byte one the count is still 2.
int CountDbcsChars(const char *text, int n)
{
    int at = 0, count = 0;
    while (at < n && text[at]) {
        at += IsCharLeadByte(text + at, Sys.CharsetMode) ? 2 : 1;
        count++;
    }
    return count;
}

// Counts whole characters that match from the start of both strings; the lead-byte test reads only
// a, and a two-byte character matches only when both its bytes do.
int CountCommonDbcsPrefix(const char *a, const char *b)
{
    int count = 0;
    while (*a && *b) {
        if (IsCharLeadByte(a, Sys.CharsetMode)) {
            if (a[0] != b[0] || a[1] != b[1]) break;
            a += 2;
            b += 2;
        } else {
            if (*a != *b) break;
            a++;
            b++;
        }
        count++;
    }
    return count;
}

// Reads one of the composition strings (GCS_COMPSTR, GCS_RESULTSTR) into a
// cleared buffer of `size` bytes, keeping its terminator; returns the bytes read.
static int ReadCompositionString(HIMC context, DWORD which, char *buffer, int size)
{
    FillBytes(buffer, 0, size);
    // Asking for at most size - 1 bytes keeps the final zero; a negative result counts as 0 bytes.
    LONG n = WindowCalls->GetCompositionString(context, which, buffer, (DWORD)(size - 1));
    return n > 0 ? (int)(n < size - 1 ? n : size - 1) : 0;
}

static void FreeCandidateList()
{
    if (CharInput.CandidateList) MV_FREE(CharInput.CandidateList);
    CharInput.CandidateList = nullptr;
    CharInput.CandidateListSize = 0;
}

// A result string is pushed into the ring byte by byte, and then CompositionText is read again, so
// it holds the composition still open rather than the committed text. The cursor arrives as a byte
// offset and is kept as a character count; the clause data is clamped to the buffer and counted in
// 4-byte entries.
static void ReadComposition(HWND window, LPARAM lParam)
{
    HIMC context = WindowCalls->GetContext(window);
    if (lParam & GCS_COMPSTR)
        ReadCompositionString(context, GCS_COMPSTR, CharInput.CompositionText, sizeof CharInput.CompositionText);
    if (lParam & GCS_RESULTSTR) {
        int n = ReadCompositionString(context, GCS_RESULTSTR, CharInput.CompositionText,
                                      sizeof CharInput.CompositionText);
        for (int i = 0; i < n; i++) PushInputChar((unsigned char)CharInput.CompositionText[i]);  // a full ring loses them
        ReadCompositionString(context, GCS_COMPSTR, CharInput.CompositionText, sizeof CharInput.CompositionText);
    }
    if (lParam & GCS_CURSORPOS) {
        LONG cursor = WindowCalls->GetCompositionString(context, GCS_CURSORPOS, nullptr, 0);
        CharInput.ImeCursorChars = CountDbcsChars(CharInput.CompositionText, (int)cursor);
    }
    if (lParam & GCS_COMPCLAUSE) {
        FillBytes(CharInput.CompositionClauses, 0, sizeof CharInput.CompositionClauses);
        LONG n = WindowCalls->GetCompositionString(context, GCS_COMPCLAUSE, CharInput.CompositionClauses,
                                                   sizeof CharInput.CompositionClauses);
        if (n < 0) n = 0;
        if (n > (LONG)sizeof CharInput.CompositionClauses) n = sizeof CharInput.CompositionClauses;
        CharInput.CompositionClauseCount = (int)n / 4;
    }
    WindowCalls->ReleaseContext(window, context);
}

static LRESULT ReadCandidateList(HWND window)
{
    HIMC context = WindowCalls->GetContext(window);
    // The first call, with no buffer, asks for the size; the second fills the new block.
    // CandidateListSize keeps that size even when the list could not be had.
    DWORD size = WindowCalls->GetCandidateList(context, 0, nullptr, 0);
    CharInput.CandidateListSize = (int)size;
    if (size == 0) {
        WindowCalls->ReleaseContext(window, context);
        WriteLogFormat("漢字変換候補のデータサイズが０でした  DefHWND:%x IMC:%x\n", (unsigned)(uintptr_t)window,
                       (unsigned)(uintptr_t)context);
        return 0;
    }
    // The previous list is freed before the new one is allocated; a failed allocation goes to
    // ExitWithErrorFormat.
    if (CharInput.CandidateList) MV_FREE(CharInput.CandidateList);
    CharInput.CandidateList = MV_ALLOC((int)size);
    if (!CharInput.CandidateList) {
        WindowCalls->ReleaseContext(window, context);
        ExitWithErrorFormat("漢字変換候補を保存するメモリの確保に失敗しました( 確保しようとしたサイズ %d バイト )",
                            (int)size);
        return 0;
    }
    if (WindowCalls->GetCandidateList(context, 0, (LPCANDIDATELIST)CharInput.CandidateList, size) == 0) {
        MV_FREE(CharInput.CandidateList);
        CharInput.CandidateList = nullptr;
        WindowCalls->ReleaseContext(window, context);
        WriteLogFormat("漢字変換候補の取得に失敗しました  BufSize:%d\n", (int)size);
        return 0;
    }
    WindowCalls->ReleaseContext(window, context);
    return 0;
}

static int ReadImeOpenStatus(HWND window)
{
    HIMC context = WindowCalls->GetContext(window);
    int open = WindowCalls->GetOpenStatus(context) ? 1 : 0;
    WindowCalls->ReleaseContext(window, context);
    return open;
}

// The open status changed: let the IME finish its own work (it may send
// messages) before the new status is read; a notification arriving meanwhile
// is not handled again.
static LRESULT HandleOpenStatusChange(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (ImeNotifyBusy) return 0;
    ImeNotifyBusy = 1;
    DefWindowProcA(window, WM_IME_NOTIFY, wParam, lParam);
    uint64_t start = GetMicrosecondCount();
    // Messages are processed until ProcessMessage returns nonzero or 2000 microseconds have
    // passed, whichever comes first.
    while (ProcessMessage() == 0 && GetMicrosecondCount() - start < 2000) {
    }
    ImeNotifyBusy = 0;
    CharInput.ImeOpen = ReadImeOpenStatus(window);
    return 0;
}

// Every IME message first restamps the key-input time. Candidate and open-status notifications are
// handled here and not passed on; other notifications and messages go to DefWindowProcA.
LRESULT HandleImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    StampKeyInputTime();
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        CharInput.ImeCursorChars = 0;
        CharInput.ImeComposing = 1;
        return 0;
    case WM_IME_ENDCOMPOSITION:
        FillBytes(CharInput.CompositionText, 0, 1024);
        CharInput.ImeComposing = 0;
        return 0;
    case WM_IME_COMPOSITION:
        ReadComposition(window, lParam);
        return 0;
    case WM_IME_SETCONTEXT:
        // The IME shows none of its own windows.
        return DefWindowProcA(window, message, wParam, 0);
    case WM_IME_NOTIFY:
        switch (wParam) {
        case IMN_CHANGECANDIDATE:
        case IMN_OPENCANDIDATE:
        case IMN_SETCANDIDATEPOS:
            return ReadCandidateList(window);
        case IMN_CLOSECANDIDATE:
            FreeCandidateList();
            return 0;
        case IMN_SETOPENSTATUS:
            return HandleOpenStatusChange(window, wParam, lParam);
        }
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void DisableWindowIme(HWND window) { WindowCalls->EnableWindowIme(window, FALSE); }

int EnableIme(int flag)
{
    // A flag equal to the current one does nothing; turning the IME off also drops the candidate
    // list and the composition.
    if (flag == CharInput.ImeEnabled) return 0;
    WindowCalls->EnableWindowIme(Sys.MainWindow, flag ? TRUE : FALSE);
    CharInput.ImeEnabled = flag;
    if (!flag) {
        FreeCandidateList();
        FillBytes(CharInput.CompositionText, 0, sizeof CharInput.CompositionText);
        CharInput.ImeComposing = 0;
    }
    return 0;
}

int SetImeOpen(int flag)
{
    HIMC context = WindowCalls->GetContext(Sys.MainWindow);
    // Only a flag of exactly 1 opens the IME; any other value closes it.
    WindowCalls->SetOpenStatus(context, flag == 1);
    WindowCalls->ReleaseContext(Sys.MainWindow, context);
    return 0;
}

KeyInputRecord *LookupKeyInput(ResourceHandle handle)
{
    // A handle of the wrong kind or out of the table's range gives a negative slot; a freed slot,
    // or a counter that does not match the slot's, gives null too.
    int slot = InlineHandleSlot(handle, HandleKindKeyInput, KeyInputTableSize);
    if (slot < 0) return nullptr;
    KeyInputRecord *k = &CharInput.KeyInputTable[slot];
    if (!k->Used || !HandleCounterMatches(handle, k->Counter)) return nullptr;
    return k;
}

int DeleteKeyInputHandle(ResourceHandle handle)
{
    KeyInputRecord *k = LookupKeyInput(handle);
    if (!k) return -1;
    if (k->Text) MV_FREE(k->Text);
    // Zeroing clears Used, so LookupKeyInput rejects this handle from now on; once no record is
    // used, the IME is switched off.
    FillBytes(k, 0, sizeof *k);
    if (CharInput.ActiveKeyInput == handle) CharInput.ActiveKeyInput = -1;
    for (const KeyInputRecord &r : CharInput.KeyInputTable)
        if (r.Used) return 0;
    EnableIme(0);
    return 0;
}

int DeleteAllKeyInputs()
{
    for (int slot = 0; slot < KeyInputTableSize; slot++) {
        KeyInputRecord &k = CharInput.KeyInputTable[slot];
        // The handle is rebuilt from the slot and its current counter, so the lookup in
        // DeleteKeyInputHandle accepts it.
        if (k.Used) DeleteKeyInputHandle(MakeResourceHandle(slot, k.Counter, HandleKindKeyInput));
    }
    if (CharInput.KeyInputExtraBlock) MV_FREE(CharInput.KeyInputExtraBlock);
    CharInput.KeyInputExtraBlock = nullptr;
    CharInput.ActiveKeyInput = -1;
    return 0;
}

// After the window came back with the IME open: the composition is saved,
// cancelled, the IME closed and opened again, and the composition set back.
static void RunImeRestore()
{
    HWND window = Sys.MainWindow;
    // All steps from the current one through 4 run in one call, and then the step goes back to 0.
    // Steps 1 and 4 are skipped when there is no window or context, but the step still advances;
    // steps 2 and 3 close and reopen the IME.
    while (CharInput.ImeRestoreStep >= 1 && CharInput.ImeRestoreStep <= 4) {
        HIMC context;
        switch (CharInput.ImeRestoreStep) {
        case 1:
            if (window && (context = WindowCalls->GetContext(window)) != nullptr) {
                FillBytes(CharInput.CompositionText, 0, sizeof CharInput.CompositionText);
                ReadCompositionString(context, GCS_COMPSTR, CharInput.SavedCompositionText,
                                      sizeof CharInput.SavedCompositionText);
                WindowCalls->NotifyIme(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
                WindowCalls->ReleaseContext(window, context);
            }
            break;
        case 2:
            SetImeOpen(0);
            break;
        case 3:
            SetImeOpen(1);
            break;
        case 4:
            if (window && (context = WindowCalls->GetContext(window)) != nullptr) {
                WindowCalls->SetOpenStatus(context, TRUE);
                WindowCalls->SetCompositionString(context, SCS_SETSTR, CharInput.SavedCompositionText,
                                                  (DWORD)lstrlenA(CharInput.SavedCompositionText), nullptr, 0);
                WindowCalls->ReleaseContext(window, context);
            }
            break;
        }
        CharInput.ImeRestoreStep++;
    }
    CharInput.ImeRestoreStep = 0;
}

// Keeps the IME's composition within the settings' limits: cut after the last
// whole character and set again.
static void LimitComposition(const KeyInputRecord *k)
{
    int composed = lstrlenA(CharInput.CompositionText);
    // 65536 stands for no limit. The room limit is MaxLength minus Length and can go negative,
    // which is taken as 0 below. For example, MaxLength 10, Length 8, a 6-byte composition and
    // CompositionMaxLength 4 give limit 2, the smaller of 2 and 4.
    int limit = 65536;
    bool trim = false;
    if (CharInput.LimitCompositionToRoom && k->Length + composed > k->MaxLength) {
        trim = true;
        limit = k->MaxLength - k->Length;
    }
    if (CharInput.CompositionMaxLength != 0 && CharInput.CompositionMaxLength < composed) {
        trim = true;
        if (CharInput.CompositionMaxLength < limit) limit = CharInput.CompositionMaxLength;
    }
    if (!trim || !Sys.MainWindow) return;
    HIMC context = WindowCalls->GetContext(Sys.MainWindow);
    if (!context) return;
    char text[1025];
    // The string is read again from the IME, and only one longer than the limit is cut at a
    // whole-character boundary, cancelled and set again.
    int n = ReadCompositionString(context, GCS_COMPSTR, text, sizeof text);
    if (n > limit) {
        int cut = WholeCharPrefix(text, n, limit < 0 ? 0 : limit, Sys.CharsetMode);
        text[cut] = 0;
        WindowCalls->NotifyIme(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        WindowCalls->SetCompositionString(context, SCS_SETSTR, text, (DWORD)cut, nullptr, 0);
    }
    WindowCalls->ReleaseContext(Sys.MainWindow, context);
}

int StepKeyInput()
{
    if (CharInput.ImeRestoreStep >= 1 && CharInput.ImeRestoreStep <= 4) RunImeRestore();
    if (CharInput.ActiveKeyInput == -1) return 0;
    KeyInputRecord *k = LookupKeyInput(CharInput.ActiveKeyInput);
    if (!k) return -1;
    if (k->Ended) return 0;
    LimitComposition(k);
    // Drains until the ring is empty, holds only a lead byte, or the edit ends the input (Enter,
    // or Escape when cancel is allowed); bytes left over stay for a later step.
    while (!k->Ended) {
        char c[2];
        int size = PopInputChar(c, 1);
        if (size == 0) break;
        StampKeyInputTime();
        EditKeyInput(k, c, size, Sys.CharsetMode);
    }
    return 0;
}
