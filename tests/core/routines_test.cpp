/*
 * Table-driven checks of low-level routines: integer parsing and formatting, a 64-by-64 multiply
 * and 128-by-64 divide on 32-bit words, truncation to int that must leave the x87 control word
 * alone, trig and absolute value, code page 932 string walking, and plain string and byte helpers.
 * Each case pins an exact result, including overflow, wrap and out-of-range behaviour, so a change
 * to any edge case fails a named case. Where the host compiler has a 128-bit integer, the wide
 * arithmetic is also compared with it over 2000 pseudo-random pairs.
 */
#include "core/routines.h"
#include <gtest/gtest.h>
#include <limits.h>
#include <limits>
#include <math.h>
#include <string.h>
#include <string>

TEST(ParseInt, FollowsItsOwnRules)
{
    // ParseInt starts at the first digit or minus sign and reads digits until a non-digit. It
    // returns -1 when neither a digit nor a sign is found. Accumulation wraps in 32 bits, so
    // 2147483648 gives INT_MIN and 4294967296 gives 0.
    struct Case { const char *text; int value; } cases[] = {
        {"x12y", 12},
        {"ab-7", -7},
        {"a-b12", 0},       // the minus sign comes first and no digit follows it
        {"abc", -1},        // no digits at all
        {"-1", -1},         // the same value, from a real number
        {"", -1},
        {"  42 17", 42},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},  // 32-bit arithmetic wraps
        {"4294967296", 0},
        {"000000000000000000000000000000017", 1},  // the first 32 digits count
        {"--5", 0},
    };
    for (const Case &c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(FormatInt, WritesDigitsInAnyBase)
{
    // Digits above 9 are lower-case letters, and a base outside 2 to 36 gives an empty string.
    // INT_MIN is printed by its magnitude without overflow, so base 16 gives -80000000.
    struct Case { int value; int base; const char *text; } cases[] = {
        {255, 16, "ff"}, {-10, 10, "-10"}, {0, 2, "0"}, {0, 36, "0"},
        {35, 36, "z"}, {5, 2, "101"}, {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"}, {INT_MIN, 16, "-80000000"},
        {7, 1, ""}, {7, 37, ""},
    };
    for (const Case &c : cases) {
        char buffer[40];
        // The X fill shows the routine writes its own terminator rather than relying on a zeroed
        // buffer.
        memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(FormatInt(c.value, buffer, c.base), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " base " << c.base;
    }
}

TEST(Arithmetic, MultiplyAndDivideWideValues)
{
    // Words are little-endian: w[0] holds the low 32 bits.
    U64Words max = {{0xFFFFFFFF, 0xFFFFFFFF}};
    U128Words p;
    MultiplyU64ToU128(&max, &max, &p);
    // 2^128 - 2^65 + 1
    EXPECT_EQ(p.w[0], 1u);
    EXPECT_EQ(p.w[1], 0u);
    EXPECT_EQ(p.w[2], 0xFFFFFFFEu);
    EXPECT_EQ(p.w[3], 0xFFFFFFFFu);

    U128Words dividend;  // 10^6 * 2^40
    // b is 2^40, set as w[1] = 2^8. Dividing 10^6 * 2^40 by 10^6 must give back 2^40, with a zero
    // low word.
    U64Words a = {{1000000, 0}}, b = {{0, 1u << 8}};
    MultiplyU64ToU128(&a, &b, &dividend);
    U64Words q;
    DivideU128ByU64(&dividend, &a, &q);
    EXPECT_EQ(q.w[0], 0u);
    EXPECT_EQ(q.w[1], 1u << 8);

    // A dividend smaller than the divisor gives 0, here 7 / 8.
    U128Words small = {{7, 0, 0, 0}};
    U64Words eight = {{8, 0}};
    DivideU128ByU64(&small, &eight, &q);
    EXPECT_EQ(q.w[0], 0u);
}

#ifdef __SIZEOF_INT128__
// On the host the routines are checked against the compiler's own 128-bit type.
TEST(Arithmetic, AgreesWithNative128BitIntegers)
{
    // Xorshift steps produce a and b. b is shifted right by i % 64 to vary its size, and is forced
    // to 1 when zero so the divide always has a divisor.
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 2000; i++) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        uint64_t a = x;
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        uint64_t b = x >> (i % 64);
        if (b == 0) b = 1;
        U64Words wa = {{(uint32_t)a, (uint32_t)(a >> 32)}}, wb = {{(uint32_t)b, (uint32_t)(b >> 32)}};
        U128Words p;
        MultiplyU64ToU128(&wa, &wb, &p);
        unsigned __int128 expect = (unsigned __int128)a * b;
        for (int w = 0; w < 4; w++) ASSERT_EQ(p.w[w], (uint32_t)(expect >> (32 * w)));
        // A dividend below 2^127 whose quotient fits 64 bits.
        unsigned __int128 dividend = ((unsigned __int128)(a >> 1) * b) + (b - 1) / 2;
        U128Words wd = {{(uint32_t)dividend, (uint32_t)(dividend >> 32), (uint32_t)(dividend >> 64),
                         (uint32_t)(dividend >> 96)}};
        U64Words q;
        DivideU128ByU64(&wd, &wb, &q);
        uint64_t expectQ = (uint64_t)(dividend / b);
        ASSERT_EQ(((uint64_t)q.w[1] << 32) | q.w[0], expectQ);
    }
}
#endif

// Reads the x87 control word, which holds the rounding and precision settings, so the test can see
// whether a truncation routine changed it.
static unsigned short FpuControlWord()
{
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

TEST(Truncation, TowardZeroAndLeavesTheControlWord)
{
    // Out-of-range values, infinity and NaN all give INT_MIN. 2147483520.0 is 2^31 - 128, exactly
    // representable as a float, so both the float and double forms see the same in-range value.
    struct Case { double v; int i; } cases[] = {
        {-2.7, -2}, {2.7, 2}, {0.999, 0}, {-0.5, 0}, {2147483520.0, 2147483520},
        {3e9, INT_MIN}, {-3e9, INT_MIN}, {INFINITY, INT_MIN}, {NAN, INT_MIN},
    };
    unsigned short before = FpuControlWord();
    for (const Case &c : cases) {
        EXPECT_EQ(TruncFloatToInt((float)c.v), c.i) << c.v;
        EXPECT_EQ(FpuControlWord(), before);
        EXPECT_EQ(TruncDoubleToInt(c.v), c.i) << c.v;
        EXPECT_EQ(FpuControlWord(), before);
    }
    // -2147483648.0 is itself in range, and 2147483647.9 truncates down to INT_MAX.
    EXPECT_EQ(TruncDoubleToInt(-2147483648.0), INT_MIN);
    EXPECT_EQ(TruncDoubleToInt(2147483647.9), INT_MAX);
}

// The SSE2 form gives what the x87 conversion gives, out-of-range values,
// infinities and NaN included.
TEST(Truncation, TheSse2FormMatchesTheX87Conversion)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 0.99, -0.99, 1.5, -1.5, 262143.99, -262144.5, 2147483647.0, 2147483647.99,
                             2147483648.0, -2147483648.0, -2147483648.99, -2147483649.0, 1e10, -1e10, 4.9e-324,
                             inf, -inf, std::numeric_limits<double>::quiet_NaN(), 9.3e18, -9.3e18};
    // Each value goes through both TruncDoubleToInt and TruncToInt32, and the two results must be
    // equal.
    for (double v : values) EXPECT_EQ(TruncDoubleToInt(v), TruncToInt32(v)) << v;
}

TEST(FloatRoutines, MatchTheMathLibrary)
{
    for (float a : {0.0f, 0.5f, -1.25f, 3.14159265f, 100.0f}) {
        float s, c;
        ComputeSinCos(a, &s, &c);
        // Compared exactly with the long double sinl and cosl results rounded to float.
        EXPECT_EQ(s, (float)sinl(a));
        EXPECT_EQ(c, (float)cosl(a));
    }
    EXPECT_EQ(SqrtFloat(2.0f), sqrtf(2.0f));
    EXPECT_EQ(AbsFloat(-1.5f), 1.5f);
    EXPECT_EQ(AbsFloat(1.5f), 1.5f);
    EXPECT_EQ(AbsInt(-5), 5);
    // AbsInt(INT_MIN) wraps back to INT_MIN.
    EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
}

TEST(DbcsRoutines, StepOverTwoByteCharacters)
{
    // 表 is 95 5C in code page 932: its trail byte is a backslash.
    const char *text = "a\x95\x5c" "b\\c";
    // The backslash inside 95 5C is a trail byte and is skipped, so the first and the last
    // backslash are both the one at offset 4.
    EXPECT_EQ(FindCharDbcs(text, '\\'), text + 4);
    EXPECT_EQ(FindLastCharDbcs(text, '\\'), text + 4);
    EXPECT_EQ(FindCharDbcs("\x95\x5c", '\\'), nullptr);
    EXPECT_EQ(FindCharDbcs(text, 'c'), text + 5);
    EXPECT_EQ(FindCharDbcs(text, 'z'), nullptr);
    EXPECT_EQ(FindCharDbcs("abc", 0x100 | 'b'), FindCharDbcs("abc", 'b'));  // only the low byte
    const char *slashes = "/a/b";
    EXPECT_EQ(FindLastCharDbcs(slashes, '/'), slashes + 2);
    // A lead byte before the terminator ends the walk.
    const char *tail = "a\x88";
    // The lone lead byte 0x88 before the terminator does not match, and the walk does not read
    // past the end.
    EXPECT_EQ(FindCharDbcs(tail, '\x88'), nullptr);
    // A lead byte takes the byte after it, whatever that is.
    const char *eaten = "\x88" "bb";
    EXPECT_EQ(FindCharDbcs(eaten, 'b'), eaten + 2);

    // Letters that are trail bytes stay as they are: the 'a' after lead 0x82 and the 'q' after
    // lead 0xE0. 0xB1 is not a lead byte and is left unchanged.
    char upper[] = "abc\x82" "a" "xyz\xb1\xe0" "q";
    ConvertToUpperDbcs(upper);
    EXPECT_STREQ(upper, "ABC\x82" "a" "XYZ\xb1\xe0" "q");
}

TEST(LeadBytes, CodePage932AndKorean)
{
    for (int c = 0; c < 256; c++) {
        char b = (char)c;
        // With a second argument of 0 or 1, the lead bytes are the ranges 81 to 9F and E0 to FC.
        // With 2, every byte from 0x80 up is a lead byte.
        bool sjis = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        EXPECT_EQ(IsCharLeadByte(&b, 1), sjis ? 1 : 0) << c;
        EXPECT_EQ(IsCharLeadByte(&b, 0), sjis ? 1 : 0) << c;
        EXPECT_EQ(IsCharLeadByte(&b, 2), c >= 0x80 ? 1 : 0) << c;
    }
}

TEST(StringRoutines, CompareFindCopyAppend)
{
    // CompareStrings and CompareStringN return 0 for equal and 1 for different, never a sign.
    EXPECT_EQ(CompareStrings("", ""), 0);
    EXPECT_EQ(CompareStrings("abc", "abc"), 0);
    EXPECT_EQ(CompareStrings("abc", "abcd"), 1);
    EXPECT_EQ(CompareStrings("b", "a"), 1);  // different, never an order
    EXPECT_EQ(CompareStringN("ab\0x", "ab\0y", 3), 0);
    EXPECT_EQ(CompareStringN("ab\0x", "ab\0y", 4), 1);  // terminators do not end it
    EXPECT_EQ(CompareBytes("a", "b", 0), 0);

    const char *t = "abcabd";
    EXPECT_EQ(FindString(t, "abd"), t + 3);
    EXPECT_EQ(FindString(t, ""), t);
    // An empty needle matches at the start of a non-empty text, but with an empty text FindString
    // returns null.
    EXPECT_EQ(FindString("", ""), nullptr);
    EXPECT_EQ(FindString("ab", "abc"), nullptr);
    EXPECT_EQ(FindString("xyz", "q"), nullptr);

    char buf[32];
    CopyString(buf, "Mor");
    AppendString(buf, "va");
    EXPECT_STREQ(buf, "Morva");
    FillBytes(buf, 'z', 3);
    EXPECT_EQ(std::string(buf, 5), "zzzva");
}

TEST(ByteRoutines, CopyIsForwardOnlyMoveHandlesOverlap)
{
    char a[] = "abcdef";
    CopyBytes(a + 1, a, 4);  // forward copy over an overlap repeats the first byte
    EXPECT_STREQ(a, "aaaaaf");
    char b[] = "abcdef";
    // MoveBytes copies as if through a temporary, so the overlap yields the original bytes shifted
    // by one.
    MoveBytes(b + 1, b, 4);
    EXPECT_STREQ(b, "aabcdf");
    char c[] = "abcdef";
    CopyBytes(c, c + 1, 4);  // destination below the source: correct
    EXPECT_STREQ(c, "bcdeef");
    char d[] = "abcdef";
    MoveBytes(d, d + 2, 4);
    EXPECT_STREQ(d, "cdefef");
    // Moving a range onto itself leaves the bytes unchanged.
    MoveBytes(d, d, 6);
    EXPECT_STREQ(d, "cdefef");
}
