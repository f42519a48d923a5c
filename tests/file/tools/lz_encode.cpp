// A hash-chain LZ encoder with one step of lazy matching, and the plain
// byte-by-byte reference decoder that the tests compare Morva's decoder with.
#include "lz_encode.h"
#include <string.h>

namespace {

// Lengths run from 4 to 8195 so that length minus 4 fits five bits of the code byte plus one
// extension byte: 8191 is 31 in the low bits and 255 above them.
const uint32_t MinMatch = 4;
const uint32_t MaxMatch = 8195;
const uint32_t MaxDistance = 1u << 24;  // a 24-bit value, plus one
const int HashBits = 16;

// Distance bytes for modes 0 to 2, counted from distance minus one: distance 256 gives 255 and one
// byte, distance 257 gives two.
uint32_t DistanceBytes(uint32_t distance)
{
    uint32_t v = distance - 1;
    return v < 0x100 ? 1 : v < 0x10000 ? 2 : 3;
}

// Mode 3 repeats the previous distance plus one; its code must not be 255,
// which no byte can carry.
bool CanRepeat(uint32_t length, uint32_t distance, uint32_t last)
{
    uint32_t l = length - MinMatch;
    // Code 255 is mode 3 with all five low length bits set and the extension flag on, which length
    // minus 4 of 63, 95 and so on produces.
    bool code255 = (l & 31) == 31 && l >= 32;
    return last != 0 && distance == last + 1 && !code255;
}

// Escape and code byte, one extension byte from length 36 up, and the distance bytes unless the
// previous distance is repeated: length 40 at distance 300 takes 2 + 1 + 2 = 5 bytes.
uint32_t TokenBytes(uint32_t length, uint32_t distance, uint32_t last)
{
    uint32_t bytes = 2 + (length - MinMatch >= 32 ? 1 : 0);
    return bytes + (CanRepeat(length, distance, last) ? 0 : DistanceBytes(distance));
}

// Head holds the newest position of each hash, Prev links each position to the previous one of the
// same hash, -1 ending a chain; Last is the distance of the last emitted match, 0 before any.
struct Encoder {
    const uint8_t *Data;
    size_t Size;
    int Effort;
    uint8_t Escape;
    std::vector<int32_t> Head, Prev;
    std::vector<uint8_t> Out;
    uint32_t Last = 0;
    size_t Inserted = 0;  // positions below this are in the chains

    uint32_t Hash(size_t i) const
    {
        uint32_t v;
        memcpy(&v, Data + i, 4);
        return (v * 2654435761u) >> (32 - HashBits);
    }

    void InsertUpTo(size_t end)
    {
        for (; Inserted < end; Inserted++) {
            // Positions with fewer than 4 bytes left are passed over, since Hash reads 4 bytes,
            // and never enter a chain.
            if (Inserted + MinMatch > Size) continue;
            uint32_t h = Hash(Inserted);
            Prev[Inserted] = Head[h];
            Head[h] = (int32_t)Inserted;
        }
    }

    uint32_t MatchLength(size_t i, size_t j) const
    {
        // The source j lies before i, so a match may run past i and overlap itself; the reference
        // decoder copies byte by byte and reproduces that.
        uint32_t limit = (uint32_t)(Size - i < MaxMatch ? Size - i : MaxMatch);
        uint32_t n = 0;
        while (n < limit && Data[i + n] == Data[j + n]) n++;
        return n;
    }

    // The saving of a match against literals; 0 when it saves nothing.
    int Saving(uint32_t length, uint32_t distance) const
    {
        if (length < MinMatch) return 0;
        int s = (int)length - (int)TokenBytes(length, distance, Last);
        return s > 0 ? s : 0;
    }

    // The best match at i: the previous distance plus one first, then the chain.
    int Best(size_t i, uint32_t &length, uint32_t &distance)
    {
        // Only positions before i are inserted, so every candidate distance is at least 1.
        InsertUpTo(i);
        length = distance = 0;
        int best = 0;
        if (Last && Last + 1 <= i) {
            uint32_t n = MatchLength(i, i - (Last + 1));
            int s = Saving(n, Last + 1);
            if (s > best) best = s, length = n, distance = Last + 1;
        }
        if (i + MinMatch > Size) return best;
        int32_t j = Head[Hash(i)];
        for (int tries = 0; j >= 0 && tries < Effort; tries++, j = Prev[j]) {
            uint32_t d = (uint32_t)(i - j);
            // Chains run from newer to older positions, so once one is too far, all the rest are.
            if (d > MaxDistance) break;
            uint32_t n = MatchLength(i, j);
            int s = Saving(n, d);
            if (s > best) best = s, length = n, distance = d;
        }
        return best;
    }

    void Literal(uint8_t b)
    {
        Out.push_back(b);
        if (b == Escape) Out.push_back(Escape);
    }

    void Match(uint32_t length, uint32_t distance)
    {
        uint32_t l = length - MinMatch;
        uint32_t code = (l & 31) << 3 | (l >= 32 ? 4 : 0);
        uint32_t v = distance - 1;
        uint32_t mode = CanRepeat(length, distance, Last) ? 3 : v < 0x100 ? 0 : v < 0x10000 ? 1 : 2;
        code |= mode;
        Out.push_back(Escape);
        // A code at or above the escape is written one higher, so an escape followed by the escape
        // only ever means a doubled literal; the decoder subtracts the one again.
        Out.push_back((uint8_t)(code < Escape ? code : code + 1));
        if (l >= 32) Out.push_back((uint8_t)(l >> 5));
        for (uint32_t k = 0; mode != 3 && k <= mode; k++) Out.push_back((uint8_t)(v >> (8 * k)));
        Last = distance;
    }
};

void Put32(uint8_t *p, uint32_t v)
{
    for (int k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

}  // namespace

std::vector<uint8_t> EncodeArchiveLz(const uint8_t *data, size_t size, int effort)
{
    // The lowest byte value wins ties.
    size_t count[256] = {};
    for (size_t i = 0; i < size; i++) count[data[i]]++;
    int escape = 0;
    for (int b = 1; b < 256; b++)
        if (count[b] < count[escape]) escape = b;

    Encoder e;
    e.Data = data;
    e.Size = size;
    e.Effort = effort < 1 ? 1 : effort;
    e.Escape = (uint8_t)escape;
    e.Head.assign(1u << HashBits, -1);
    e.Prev.assign(size, -1);
    // The first 9 bytes are filled in at the end: plain size, stream size with the header, escape
    // byte.
    e.Out.assign(9, 0);
    e.Out.reserve(size / 2 + 16);

    size_t i = 0;
    while (i < size) {
        uint32_t length, distance;
        int saving = e.Best(i, length, distance);
        if (saving > 0 && i + 1 < size) {
            // One step of lazy matching: a better match one byte on wins.
            uint32_t nextLength, nextDistance;
            // A literal costs one byte, two if it is the escape, so the match one byte on must
            // save at least two bytes more than the current one.
            if (e.Best(i + 1, nextLength, nextDistance) > saving + 1) {
                e.Literal(data[i++]);
                continue;
            }
        }
        if (saving > 0) {
            e.Match(length, distance);
            i += length;
        } else {
            e.Literal(data[i++]);
        }
    }
    Put32(e.Out.data(), (uint32_t)size);
    Put32(e.Out.data() + 4, (uint32_t)e.Out.size());
    e.Out[8] = e.Escape;
    return e.Out;
}

long long DecodeArchiveLzReference(const uint8_t *stream, size_t streamSize, uint8_t *dest, size_t destSize)
{
    // The two sizes in the header are not read.
    if (streamSize < 9) return -1;
    const uint8_t escape = stream[8];
    size_t in = 9, out = 0;
    uint32_t last = 0;
    bool haveLast = false;
    while (in < streamSize) {
        uint8_t b = stream[in++];
        if (b != escape) {
            if (out >= destSize) return -1;
            dest[out++] = b;
            continue;
        }
        if (in >= streamSize) return -1;
        uint32_t c = stream[in++];
        if (c == escape) {
            if (out >= destSize) return -1;
            dest[out++] = escape;
            continue;
        }
        if (c > escape) c -= 1;
        uint32_t length = c >> 3;
        if (c & 4) {
            if (in >= streamSize) return -1;
            length |= (uint32_t)stream[in++] << 5;
        }
        length += 4;
        uint32_t value = 0;
        uint32_t mode = c & 3;
        if (mode == 3) {
            if (!haveLast) return -1;
            value = last;
        } else {
            for (uint32_t k = 0; k <= mode; k++) {
                if (in >= streamSize) return -1;
                value |= (uint32_t)stream[in++] << (8 * k);
            }
        }
        uint32_t distance = value + 1;
        last = distance;
        haveLast = true;
        // Fails when the copy would start before the output or run past destSize; out never
        // exceeds destSize, so the subtraction cannot wrap.
        if (distance > out || length > destSize - out) return -1;
        for (uint32_t k = 0; k < length; k++, out++) dest[out] = dest[out - distance];
    }
    return (long long)out;
}
