#include "core/routines.h"

void CopyString(char *dst, const char *src)
{
    while ((*dst++ = *src++) != 0) {
    }
}

void AppendString(char *dst, const char *src)
{
    while (*dst) dst++;
    CopyString(dst, src);
}

const char *FindString(const char *text, const char *pattern)
{
    if (*pattern == 0) return *text ? text : nullptr;
    for (const char *t = text; *t; t++) {
        const char *a = t, *b = pattern;
        while (*b && *a == *b) a++, b++;
        if (*b == 0) return t;
        if (*a == 0) return nullptr;  // the text ran out during the comparison
    }
    return nullptr;
}

// The routines below always use the code-page-932 ranges, whatever the system's
// code page. A lead byte directly before the terminator ends the walk.
const char *FindCharDbcs(const char *text, int ch)
{
    const char c = (char)ch;
    for (const char *p = text; *p;) {
        if (IsCharLeadByte(p, 1)) {
            if (p[1] == 0) break;
            p += 2;
        } else {
            if (*p == c) return p;
            p++;
        }
    }
    return nullptr;
}

const char *FindLastCharDbcs(const char *text, int ch)
{
    const char c = (char)ch;
    const char *last = nullptr;
    for (const char *p = text; *p;) {
        if (IsCharLeadByte(p, 1)) {
            if (p[1] == 0) break;
            p += 2;
        } else {
            if (*p == c) last = p;
            p++;
        }
    }
    return last;
}

void ConvertToUpperDbcs(char *text)
{
    for (char *p = text; *p;) {
        if (IsCharLeadByte(p, 1)) {
            if (p[1] == 0) break;
            p += 2;
        } else {
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
            p++;
        }
    }
}

int CompareStrings(const char *a, const char *b)
{
    for (;; a++, b++) {
        if (*a != *b) return 1;
        if (*a == 0) return 0;
    }
}

int CompareStringN(const char *a, const char *b, int n)
{
    return CompareBytes(a, b, n);
}

void FillBytes(void *dst, int byte, int n)
{
    unsigned char *d = (unsigned char *)dst;
    for (int i = 0; i < n; i++) d[i] = (unsigned char)byte;
}

int CompareBytes(const void *a, const void *b, int n)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (int i = 0; i < n; i++)
        if (x[i] != y[i]) return 1;
    return 0;
}

// Forward byte by byte on purpose: an overlap with the destination above the
// source repeats the leading bytes, as callers of this routine may rely on.
void CopyBytes(void *dst, const void *src, int n)
{
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;
    for (int i = 0; i < n; i++) d[i] = s[i];
}

void MoveBytes(void *dst, const void *src, int n)
{
    unsigned char *d = (unsigned char *)dst;
    const unsigned char *s = (const unsigned char *)src;
    if (d == s) return;
    if (s > d) {
        for (int i = 0; i < n; i++) d[i] = s[i];
    } else {
        for (int i = n; i-- > 0;) d[i] = s[i];
    }
}

void ComputeSinCos(float angle, float *sine, float *cosine)
{
    long double s, c;
    __asm__("fsincos" : "=t"(c), "=u"(s) : "0"((long double)angle));
    *sine = (float)s;
    *cosine = (float)c;
}

int AbsInt(int v)
{
    return v < 0 ? (int)(0u - (unsigned)v) : v;  // INT_MIN stays INT_MIN
}

float AbsFloat(float v)
{
    return v < 0.0f ? -v : v;
}

// The x87 conversion with the rounding mode set to truncation: out-of-range
// values, infinities and NaN give the integer indefinite, INT_MIN.
static int TruncX87(long double v)
{
    unsigned short saved, truncating;
    int result;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    truncating = (unsigned short)(saved | 0x0C00);
    __asm__ volatile("fldcw %0" : : "m"(truncating));
    __asm__ volatile("fistpl %0" : "=m"(result) : "t"(v) : "st");
    __asm__ volatile("fldcw %0" : : "m"(saved));
    return result;
}

int TruncFloatToInt(float v) { return TruncX87(v); }
int TruncDoubleToInt(double v) { return TruncX87(v); }

float SqrtFloat(float v)
{
    long double r;
    __asm__("fsqrt" : "=t"(r) : "0"((long double)v));
    return (float)r;
}

int ParseInt(const char *text)
{
    const char *p = text;
    while (*p && *p != '-' && !(*p >= '0' && *p <= '9')) p++;
    if (*p == 0) return -1;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
    }
    // Up to 32 digits count; the rest of the run is skipped.
    uint32_t value = 0;
    for (int n = 0; *p >= '0' && *p <= '9'; p++, n++)
        if (n < 32) value = value * 10u + (uint32_t)(*p - '0');
    return (int)(negative ? 0u - value : value);
}

char *FormatInt(int value, char *buffer, int base)
{
    if (base < 2 || base > 36) {
        buffer[0] = 0;
        return buffer;
    }
    char *p = buffer;
    uint32_t magnitude = (uint32_t)value;
    if (value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;  // unsigned, so INT_MIN gives 2147483648
    }
    char digits[33];
    int n = 0;
    do {
        uint32_t d = magnitude % (uint32_t)base;
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= (uint32_t)base;
    } while (magnitude);
    while (n) *p++ = digits[--n];
    *p = 0;
    return buffer;
}

void MultiplyU64ToU128(const U64Words *a, const U64Words *b, U128Words *product)
{
    uint32_t r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 2; i++) {
        uint64_t carry = 0;
        for (int j = 0; j < 2; j++) {
            uint64_t t = (uint64_t)a->w[i] * b->w[j] + r[i + j] + carry;
            r[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        r[i + 2] = (uint32_t)carry;
    }
    for (int i = 0; i < 4; i++) product->w[i] = r[i];
}

namespace {
// 128-bit helpers on words, lowest first.
struct U128 { uint32_t w[4]; };

int Compare128(const U128 &a, const U128 &b)
{
    for (int i = 3; i >= 0; i--)
        if (a.w[i] != b.w[i]) return a.w[i] > b.w[i] ? 1 : -1;
    return 0;
}

U128 ShiftLeft128(const U128 &a, int k)
{
    U128 r = {{0, 0, 0, 0}};
    int words = k / 32, bits = k % 32;
    for (int i = 3; i >= words; i--) {
        uint32_t v = a.w[i - words] << bits;
        if (bits && i - words - 1 >= 0) v |= a.w[i - words - 1] >> (32 - bits);
        r.w[i] = v;
    }
    return r;
}

void Subtract128(U128 &a, const U128 &b)
{
    uint64_t borrow = 0;
    for (int i = 0; i < 4; i++) {
        uint64_t t = (uint64_t)a.w[i] - b.w[i] - borrow;
        a.w[i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
}
}  // namespace

// Shift and subtract. The divisor is not 0 and the dividend below 2^127, so
// divisor * 2^k cannot overflow before it exceeds the remainder.
void DivideU128ByU64(const U128Words *dividend, const U64Words *divisor, U64Words *quotient)
{
    U128 rem = {{dividend->w[0], dividend->w[1], dividend->w[2], dividend->w[3]}};
    U128 d = {{divisor->w[0], divisor->w[1], 0, 0}};
    uint32_t q[4] = {0, 0, 0, 0};
    // k: the number of shifts after which the divisor exceeds the remainder.
    int k = 0;
    while (k < 128 && Compare128(ShiftLeft128(d, k), rem) <= 0) k++;
    while (k > 0) {
        q[(k - 1) / 32] |= 1u << ((k - 1) % 32);
        Subtract128(rem, ShiftLeft128(d, k - 1));
        // The remainder is now below divisor * 2^(k-1): k can only fall.
        k--;
        while (k > 0 && Compare128(ShiftLeft128(d, k - 1), rem) > 0) k--;
    }
    quotient->w[0] = q[0];
    quotient->w[1] = q[1];
}
