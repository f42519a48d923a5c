// String, memory and arithmetic routines used throughout Morva in place of the
// C runtime's. Comparisons answer 0 (equal) or 1 (different), never an order;
// the DBCS routines step over code-page-932 two-byte characters.
#pragma once
#include <stdint.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Unsigned 64- and 128-bit values as 32-bit words, lowest word first.
struct U64Words { uint32_t w[2]; };
struct U128Words { uint32_t w[4]; };

void CopyString(char *dst, const char *src);
void AppendString(char *dst, const char *src);
const char *FindString(const char *text, const char *pattern);
const char *FindCharDbcs(const char *text, int ch);
const char *FindLastCharDbcs(const char *text, int ch);
void ConvertToUpperDbcs(char *text);
int CompareStrings(const char *a, const char *b);
int CompareStringN(const char *a, const char *b, int n);

void FillBytes(void *dst, int byte, int n);
int CompareBytes(const void *a, const void *b, int n);
void CopyBytes(void *dst, const void *src, int n);
void MoveBytes(void *dst, const void *src, int n);

void ComputeSinCos(float angle, float *sine, float *cosine);
int AbsInt(int v);
float AbsFloat(float v);
int TruncFloatToInt(float v);
int TruncDoubleToInt(double v);
// The same result as TruncDoubleToInt (toward zero; INT_MIN outside the int
// range and for NaN, the x87 conversion's answer): SSE2's truncating
// conversion gives it for every double without a change of the x87 control
// word, which is most of the cost of a triangle's set-up.
inline int32_t TruncToInt32(double v)
{
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(v));
#else
    return TruncDoubleToInt(v);
#endif
}
float SqrtFloat(float v);

int ParseInt(const char *text);
char *FormatInt(int value, char *buffer, int base);

void MultiplyU64ToU128(const U64Words *a, const U64Words *b, U128Words *product);
void DivideU128ByU64(const U128Words *dividend, const U64Words *divisor, U64Words *quotient);

// 1 when *p leads a two-byte character: with charset 2 (code page 949) every
// byte from 0x80 up, otherwise the code-page-932 lead bytes. Inline: the
// string walks ask it of every byte.
inline int IsCharLeadByte(const char *p, int charset)
{
    const unsigned c = (unsigned char)*p;
    if (charset == 2) return c >= 0x80;
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
