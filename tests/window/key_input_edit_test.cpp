// Editing a key input's string one character at a time, code-page-932 text
// included (bytes written as escapes: 亜 is 88 9F, い is 82 A2).
#include "window/key_input_edit.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// k.Text points into buffer, which holds maxLength + 1 zero bytes, so the terminator after a full
// text always has room.
struct Field {
    std::vector<char> buffer;
    KeyInputRecord k = {};

    // The text must fit in maxLength bytes and the cursor must lie within it.
    Field(int maxLength, const std::string &text, int cursor) : buffer(maxLength + 1, 0)
    {
        std::copy(text.begin(), text.end(), buffer.begin());
        k.Used = 1;
        k.MaxLength = maxLength;
        k.Length = (int)text.size();
        k.Cursor = cursor;
        k.Text = buffer.data();
    }
    void Type(const std::string &chars)
    {
        // One character per call, as the ring hands them over.
        for (size_t i = 0; i < chars.size();) {
            unsigned char b = chars[i];
            // A byte from 0x81 to 0x9F or from 0xE0 to 0xFC leads a two-byte code-page-932
            // character, so "\x88\x9f" (亜) goes to the editor in one call; every other byte goes
            // alone.
            int size = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
            if (b < 32) size = 1;
            EditKeyInput(&k, chars.c_str() + i, size, 1);
            i += size;
        }
    }
    // Only Length bytes are read, so the terminator is checked separately.
    std::string Text() const { return std::string(k.Text, k.Length); }
};

// The control codes the editor reads as cursor left, cursor right, Backspace and Delete.
const char Left[] = "\x1d", Right[] = "\x1c", Back[] = "\x08", Del[] = "\x10";

}  // namespace

TEST(KeyInputEdit, Cases)
{
    struct Case {
        const char *what;
        int max;
        std::string text;
        int cursor;
        std::string typed;
        std::string result;
        // Cursors are byte offsets. With max 4, "abcd" and the cursor at 1, typing e pushes out
        // the last character: "aebc", with the cursor at 2.
        int resultCursor;
    } cases[] = {
        {"typing at the end", 8, "ab", 2, "cd", "abcd", 4},
        {"typing in the middle", 8, "ad", 1, "bc", "abcd", 3},
        {"full at the end: the last character goes", 4, "abcd", 4, "e", "abce", 4},
        {"full with the cursor at 1", 4, "abcd", 1, "e", "aebc", 2},
        {"a two-byte character pushes out two one-byte ones", 3, "abc", 3, "\x88\x9f", "a\x88\x9f", 3},
        {"a one-byte character pushes out a two-byte one", 3, "a\x88\x9f", 1, "x", "ax", 2},
        {"a character too large for an empty string is dropped", 1, "", 0, "\x88\x9fz", "z", 1},
        {"Backspace after 亜a takes a", 8, "\x88\x9f" "a", 3, Back, "\x88\x9f", 2},
        {"Backspace after a two-byte character whose trail looks like a lead", 8, "\x88\x9f\x88\x9f", 4, Back,
         "\x88\x9f", 2},
        {"Backspace at 0 does nothing", 8, "ab", 0, Back, "ab", 0},
        {"Delete of a two-byte character", 8, "a\x82\xa2" "b", 1, Del, "ab", 1},
        {"Delete of a lone lead byte at the end takes one byte", 8, "a\x88", 1, Del, "a", 1},
        {"Delete at the end does nothing", 8, "ab", 2, Del, "ab", 2},
        {"cursor left twice over 亜a", 8, "\x88\x9f" "a", 3, std::string(Left) + Left, "\x88\x9f" "a", 0},
        {"cursor right over a two-byte character", 8, "\x82\xa2" "a", 0, Right, "\x82\xa2" "a", 2},
        {"cursor right stops before a lone lead byte's missing trail", 8, "a\x88", 1, std::string(Right) + Right,
         "a\x88", 2},
        {"left, then typing, inserts", 8, "ac", 2, std::string(Left) + "b", "abc", 2},
        {"Tab, up and down do nothing", 8, "ab", 1, "\x09\x1e\x1f", "ab", 1},
    };
    for (const Case &c : cases) {
        Field f(c.max, c.text, c.cursor);
        f.Type(c.typed);
        EXPECT_EQ(f.Text(), c.result) << c.what;
        EXPECT_EQ(f.k.Cursor, c.resultCursor) << c.what;
        // Every edit keeps a NUL right after the text.
        EXPECT_EQ(f.k.Text[f.k.Length], 0) << c.what;
    }
}

TEST(KeyInputEdit, FiltersDigitsAndSingleBytes)
{
    Field digits(8, "", 0);
    digits.k.DigitsOnly = 1;
    digits.Type("-");
    // A minus is taken only at position 0. Here it is taken at the start of the empty field; the
    // second minus, the plus, the letter and 亜 are all dropped, which leaves "-12". In the next
    // field the minus after "5" is refused.
    digits.Type("1+-2a\x88\x9f");
    EXPECT_EQ(digits.Text(), "-12");

    Field minusLater(8, "5", 1);
    minusLater.k.DigitsOnly = 1;
    minusLater.Type("-");
    EXPECT_EQ(minusLater.Text(), "5");

    Field single(8, "", 0);
    single.k.SingleByteOnly = 1;
    single.Type("a\x88\x9f" "b");
    EXPECT_EQ(single.Text(), "ab");
}

TEST(KeyInputEdit, EnterAndEscapeEndTheInput)
{
    Field f(8, "ab", 2);
    f.Type("\x1b");
    // Escape ends the input only when CancelAllowed is set, and then it also marks it Cancelled;
    // Enter always ends it uncancelled.
    EXPECT_EQ(f.k.Ended, 0);  // no cancel allowed: Escape is nothing
    f.Type("\r");
    EXPECT_EQ(f.k.Ended, 1);
    EXPECT_EQ(f.k.Cancelled, 0);

    Field g(8, "ab", 2);
    g.k.CancelAllowed = 1;
    g.Type("\x1b");
    EXPECT_EQ(g.k.Ended, 1);
    EXPECT_EQ(g.k.Cancelled, 1);
}

TEST(KeyInputEdit, WholeCharPrefixEndsOnABoundary)
{
    const char text[] = "\x88\x9f\x82\xa2" "a";
    // The text is 亜 (2 bytes), い (2 bytes) and a (1 byte). A limit of 3 would split い, so the
    // prefix is 2; 1 gives 0, and 9 is cut to the length, 5.
    EXPECT_EQ(WholeCharPrefix(text, 5, 3, 1), 2);
    EXPECT_EQ(WholeCharPrefix(text, 5, 4, 1), 4);
    EXPECT_EQ(WholeCharPrefix(text, 5, 1, 1), 0);
    EXPECT_EQ(WholeCharPrefix(text, 5, 9, 1), 5);
    EXPECT_EQ(WholeCharPrefix(text, 5, 0, 1), 0);
}
