/*
 * Edits a key input's string in place by byte offsets: Text holds Length bytes and a terminator,
 * and Cursor sits on a character boundary. Character sizes come from KeyInputCharSizeAt, which
 * takes a lead byte in the last position as one byte, and PreviousCharBoundary finds a boundary by
 * walking forward from offset 0. EditKeyInput moves, deletes or ends on edit keys and inserts
 * anything else.
 */
#include "window/key_input_edit.h"
#include "core/routines.h"

int KeyInputCharSizeAt(const char *text, int at, int end, int charsetMode)
{
    return IsCharLeadByte(text + at, charsetMode) && at + 1 < end ? 2 : 1;
}

int PreviousCharBoundary(const char *text, int pos, int charsetMode)
{
    int at = 0, last = 0;
    // For example, with a single byte then a two-byte character and pos 3, last goes 0 then 1, so
    // 1 is returned.
    while (at < pos) {
        last = at;
        at += KeyInputCharSizeAt(text, at, pos, charsetMode);
    }
    return last;
}

int WholeCharPrefix(const char *text, int length, int limit, int charsetMode)
{
    int at = 0;
    // Returns the longest prefix that fits limit without splitting a character: with limit 2 over
    // a single byte then a two-byte character, it returns 1.
    for (;;) {
        if (at >= length) return length;
        int next = at + KeyInputCharSizeAt(text, at, length, charsetMode);
        if (next > limit) return at;
        at = next;
    }
}

// Removes the bytes [at, at + n) and closes the gap, terminator included.
static void RemoveKeyInputBytes(KeyInputRecord *k, int at, int n)
{
    MoveBytes(k->Text + at, k->Text + at + n, k->Length - at - n + 1);
    k->Length -= n;
}

static bool Accepted(const KeyInputRecord *k, const char *c, int size)
{
    if (k->DigitsOnly) return size == 1 && ((c[0] >= '0' && c[0] <= '9') || (c[0] == '-' && k->Cursor == 0));
    if (k->SingleByteOnly) return size == 1;
    return true;
}

static void InsertKeyInputChar(KeyInputRecord *k, const char *c, int size, int charsetMode)
{
    if (!Accepted(k, c, size)) return;
    // A character that cannot fit even into an empty string is dropped.
    if (size > k->MaxLength) return;
    // A full string loses characters from its end until the new one fits, and the cursor follows
    // when it was at the end. For example, with MaxLength 4, "abcd" and cursor 4, inserting e
    // gives "abce".
    while (k->Length + size > k->MaxLength) {
        int last = PreviousCharBoundary(k->Text, k->Length, charsetMode);
        int lastSize = k->Length - last;
        if (k->Cursor == k->Length) k->Cursor -= lastSize;
        k->Text[last] = 0;
        k->Length = last;
    }
    MoveBytes(k->Text + k->Cursor + size, k->Text + k->Cursor, k->Length - k->Cursor + 1);
    CopyBytes(k->Text + k->Cursor, c, size);
    k->Cursor += size;
    k->Length += size;
}

void EditKeyInput(KeyInputRecord *k, const char *c, int size, int charsetMode)
{
    switch ((unsigned char)c[0]) {
    case KeyCodeBackspace:
        if (k->Cursor > 0) {
            int start = PreviousCharBoundary(k->Text, k->Cursor, charsetMode);
            int n = k->Cursor - start;
            k->Cursor = start;
            RemoveKeyInputBytes(k, start, n);
        }
        break;
    case KeyCodeDelete:
        if (k->Cursor < k->Length)
            RemoveKeyInputBytes(k, k->Cursor, KeyInputCharSizeAt(k->Text, k->Cursor, k->Length, charsetMode));
        break;
    case KeyCodeEnter:
        k->Ended = 1;
        break;
    case KeyCodeEscape:
        if (k->CancelAllowed) {
            k->Cancelled = 1;
            k->Ended = 1;
        }
        break;
    case KeyCodeRight:
        if (k->Cursor < k->Length) k->Cursor += KeyInputCharSizeAt(k->Text, k->Cursor, k->Length, charsetMode);
        break;
    case KeyCodeLeft:
        if (k->Cursor > 0) k->Cursor = PreviousCharBoundary(k->Text, k->Cursor, charsetMode);
        break;
    case KeyCodeTab:
    case KeyCodeUp:
    case KeyCodeDown:
        break;
    default:
        InsertKeyInputChar(k, c, size, charsetMode);
        break;
    }
}
