// The key-input record and the editing of its string by one character from the
// character ring. Computing only, so it is also built natively.
#pragma once
#include <stdint.h>

struct KeyInputRecord {
    uint32_t Used;            // 1 when the slot holds a key input
    int Counter;              // the handle's check value
    int Ended;                // Enter (or a permitted Escape) ended the input
    int Cancelled;            // Escape ended it
    int Length;               // bytes in the string
    int MaxLength;            // the most bytes the string may hold
    int Cursor;               // byte position of the cursor
    char *Text;               // a tracked block of at least MaxLength + 1 bytes
    uint32_t CancelAllowed;   // Escape ends the input as cancelled
    uint32_t SingleByteOnly;  // only one-byte characters are accepted
    uint32_t DigitsOnly;      // only '0' to '9', and '-' at position 0
};

// The control codes that the window procedure puts into the ring.
enum KeyInputCode {
    KeyCodeBackspace = 8,
    KeyCodeTab = 9,
    KeyCodeEnter = 13,
    KeyCodeDelete = 16,
    KeyCodeEscape = 27,
    KeyCodeRight = 28,
    KeyCodeLeft = 29,
    KeyCodeUp = 30,
    KeyCodeDown = 31,
};

// Applies one character (c[0], and c[1] when size is 2) to the record.
void EditKeyInput(KeyInputRecord *k, const char *c, int size, int charsetMode);

// The byte size of the character at text[at]: 2 for a lead byte with its
// trail byte inside [at, end), else 1.
int KeyInputCharSizeAt(const char *text, int at, int end, int charsetMode);
// The start of the character that ends at byte position pos, found by walking
// the text from its start (a trail byte may look like a lead byte).
int PreviousCharBoundary(const char *text, int pos, int charsetMode);
// The longest prefix of text[0..length) that ends on a character boundary and
// holds at most limit bytes.
int WholeCharPrefix(const char *text, int length, int limit, int charsetMode);
