// Search keys, the archive key, scrambling and the checks of the directory block.
#include "file/mva_format.h"
#include "core/kernel_settings.h"
#include "core/memory.h"
#include "core/routines.h"
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
// Only x86 builds compile the AVX2 path; whether it runs is still decided at run time by
// Kernels.SimdLevel in ApplyArchiveKey.
#define MORVA_KEY_AVX2 1
#endif

#ifdef MORVA_KEY_AVX2
namespace {

// Three 32-byte vectors hold eight whole keys: whole steps of 96 bytes from a
// key's start. Returns the bytes done.
__attribute__((target("avx2"))) uint32_t ApplyKeyAvx2(uint8_t *p, uint32_t length, const uint8_t key[ArchiveKeySize])
{
    // 96 bytes is exactly eight keys, so every 96-byte step starts again at key index 0 and the
    // three vectors never need rotating; the caller must pass p at a key's start.
    uint8_t wide[96];
    for (int i = 0; i < 96; i++) wide[i] = key[i % ArchiveKeySize];
    const __m256i w0 = _mm256_loadu_si256((const __m256i *)wide);
    const __m256i w1 = _mm256_loadu_si256((const __m256i *)(wide + 32));
    const __m256i w2 = _mm256_loadu_si256((const __m256i *)(wide + 64));
    uint32_t done = 0;
    // done never passes length, so length - done cannot wrap; for length 250 the loop does 192
    // bytes and leaves 58 to the caller.
    for (; length - done >= 96; done += 96) {
        __m256i *q = (__m256i *)(p + done);
        _mm256_storeu_si256(q, _mm256_xor_si256(_mm256_loadu_si256(q), w0));
        _mm256_storeu_si256(q + 1, _mm256_xor_si256(_mm256_loadu_si256(q + 1), w1));
        _mm256_storeu_si256(q + 2, _mm256_xor_si256(_mm256_loadu_si256(q + 2), w2));
    }
    return done;
}

}  // namespace
#endif

// Builds the key of one path component: reading stops at the NUL or the first backslash, and
// length receives the bytes read. For "ab" the key is 'A' 'B' then two NULs, Words is 1 and
// Checksum is 0x41 + 0x42 = 131.
int MakeArchiveSearchKey(ArchiveSearchKey *key, const char *text, int *length)
{
    int n = 0;
    unsigned sum = 0;
    const char *p = text;
    while (*p && *p != '\\') {
        // Room for the character and at least one padding NUL.
        const int size = IsCharLeadByte(p, 1) && p[1] ? 2 : 1;
        if (n + size >= ArchiveSearchKeyRoom) return -1;
        if (size == 2) {
            key->Key[n++] = (uint8_t)p[0];
            key->Key[n++] = (uint8_t)p[1];
            sum += (uint8_t)p[0] + (uint8_t)p[1];
            p += 2;
        } else {
            // Only single-byte a to z are uppercased; both bytes of a two-byte character are kept
            // as they are.
            uint8_t c = (uint8_t)*p++;
            if (c >= 'a' && c <= 'z') c = (uint8_t)(c - 'a' + 'A');
            key->Key[n++] = c;
            sum += c;
        }
    }
    // words * 4 - n is 4 - n % 4, between 1 and 4, so the key always ends in at least one NUL: n =
    // 3 gives one word and one NUL, n = 4 gives two words and four NULs.
    int words = n / 4 + 1;
    memset(key->Key + n, 0, words * 4 - n);
    key->Words = (uint16_t)words;
    key->Checksum = (uint16_t)sum;
    if (length) *length = (int)(p - text);
    return 0;
}

// Word count and checksum are compared first, so most names are turned down before any byte
// compare; the key bytes are read from just after the record.
int ArchiveNameMatches(const ArchiveNameRecord *name, const ArchiveSearchKey *key)
{
    return name->KeyWords == key->Words && name->Checksum == key->Checksum &&
           memcmp(name + 1, key->Key, key->Words * 4) == 0;
}

// The project's own constants of the key. Archives made for Morva depend on
// them: they are frozen by a test vector and never change.
namespace {
const uint8_t KeyFillByte = 0xB7;
const uint8_t FallbackKeyByte = 0x4E;
const uint8_t KeyRotation[ArchiveKeySize] = {3, 5, 1, 7, 2, 6, 4, 3, 5, 1, 6, 2};
const uint8_t KeyMix[ArchiveKeySize] = {0x3D, 0xA2, 0x57, 0xE8, 0x19, 0xC4, 0x6B, 0x90, 0x2F, 0x75, 0xDE, 0x08};

// Every KeyRotation entry lies between 1 and 7, so neither shift here is by 0 or 8.
uint8_t RotateLeft(uint8_t b, int n) { return (uint8_t)((b << n) | (b >> (8 - n))); }
}  // namespace

// Only the first 16 characters are looked at and are repeated to fill the key: "abc" gives
// abcabcabcabc before mixing. A null or empty string fills it with KeyFillByte.
void MakeArchiveKey(const char *keyString, uint8_t key[ArchiveKeySize])
{
    int length = 0;
    if (keyString)
        while (length < 16 && keyString[length]) length++;
    for (int i = 0; i < ArchiveKeySize; i++) key[i] = length ? (uint8_t)keyString[i % length] : KeyFillByte;
    // Each step is a bijection on the byte, so distinct strings keep distinct keys.
    for (int i = 0; i < ArchiveKeySize; i++) {
        uint8_t b = (uint8_t)~key[i];
        b = RotateLeft(b, KeyRotation[i]);
        key[i] = (uint8_t)(b ^ KeyMix[i]);
    }
}

// Every byte of this key is the same, so the result of ApplyArchiveKey does not depend on
// fileOffset.
void MakeFallbackArchiveKey(uint8_t key[ArchiveKeySize])
{
    memset(key, FallbackKeyByte, ArchiveKeySize);
}

// XOR, so a second call with the same key and offset restores the buffer. The byte at file offset
// f is XORed with key[f % ArchiveKeySize]: for fileOffset 14, k starts at 2 and ten bytes are done
// singly before whole keys begin.
void ApplyArchiveKey(void *buffer, uint32_t length, uint32_t fileOffset, const uint8_t key[ArchiveKeySize])
{
    uint8_t *p = (uint8_t *)buffer;
    uint32_t k = fileOffset % ArchiveKeySize;
    if (length >= ArchiveKeySize) {
        // Bytes up to the key's start, then whole keys a word at a time.
        while (k != 0) {
            *p++ ^= key[k];
            // The loop runs at most ArchiveKeySize - 1 times and length is at least ArchiveKeySize
            // here, so length cannot wrap.
            length--;
            k = (k + 1) % ArchiveKeySize;
        }
#ifdef MORVA_KEY_AVX2
        if (Kernels.SimdLevel >= 2 && length >= 96) {
            const uint32_t done = ApplyKeyAvx2(p, length, key);
            p += done;
            length -= done;
        }
#endif
#if defined(__SSE2__)
        // Three 16-byte vectors hold four whole keys: 48 bytes a step, two
        // steps at a time while there is room.
        if (length >= 48) {
            // After the AVX2 path at most 95 bytes remain, so the 96-byte loop below runs only
            // when AVX2 was not used.
            uint8_t wide[48];
            for (int i = 0; i < 48; i++) wide[i] = key[i % ArchiveKeySize];
            const __m128i w0 = _mm_loadu_si128((const __m128i *)wide);
            const __m128i w1 = _mm_loadu_si128((const __m128i *)(wide + 16));
            const __m128i w2 = _mm_loadu_si128((const __m128i *)(wide + 32));
            for (; length >= 96; length -= 96, p += 96) {
                __m128i a = _mm_loadu_si128((const __m128i *)p);
                __m128i b = _mm_loadu_si128((const __m128i *)(p + 16));
                __m128i c = _mm_loadu_si128((const __m128i *)(p + 32));
                __m128i d = _mm_loadu_si128((const __m128i *)(p + 48));
                __m128i e = _mm_loadu_si128((const __m128i *)(p + 64));
                __m128i f = _mm_loadu_si128((const __m128i *)(p + 80));
                _mm_storeu_si128((__m128i *)p, _mm_xor_si128(a, w0));
                _mm_storeu_si128((__m128i *)(p + 16), _mm_xor_si128(b, w1));
                _mm_storeu_si128((__m128i *)(p + 32), _mm_xor_si128(c, w2));
                _mm_storeu_si128((__m128i *)(p + 48), _mm_xor_si128(d, w0));
                _mm_storeu_si128((__m128i *)(p + 64), _mm_xor_si128(e, w1));
                _mm_storeu_si128((__m128i *)(p + 80), _mm_xor_si128(f, w2));
            }
            for (; length >= 48; length -= 48, p += 48) {
                __m128i a = _mm_loadu_si128((const __m128i *)p);
                __m128i b = _mm_loadu_si128((const __m128i *)(p + 16));
                __m128i c = _mm_loadu_si128((const __m128i *)(p + 32));
                _mm_storeu_si128((__m128i *)p, _mm_xor_si128(a, w0));
                _mm_storeu_si128((__m128i *)(p + 16), _mm_xor_si128(b, w1));
                _mm_storeu_si128((__m128i *)(p + 32), _mm_xor_si128(c, w2));
            }
        }
#endif
        // At this point k is 0, since every block step covers whole keys, so the three words line
        // up with key[0] onward; memcpy lets p be unaligned.
        uint32_t w[3];
        memcpy(w, key, sizeof w);
        for (; length >= ArchiveKeySize; length -= ArchiveKeySize, p += ArchiveKeySize) {
            uint32_t v[3];
            memcpy(v, p, sizeof v);
            v[0] ^= w[0];
            v[1] ^= w[1];
            v[2] ^= w[2];
            memcpy(p, v, sizeof v);
        }
    }
    // What is left is under one key; for buffers shorter than a key this is the only loop,
    // starting at the offset's phase k.
    while (length--) {
        *p++ ^= key[k];
        k = (k + 1) % ArchiveKeySize;
    }
}

void InvertBytes(void *buffer, uint32_t length)
{
    uint8_t *p = (uint8_t *)buffer;
    for (uint32_t i = 0; i < length; i++) p[i] = (uint8_t)~p[i];
}

// The header is descrambled from key index 0; a wrong key shows as a magic that does not match,
// giving -1.
int DescrambleArchiveHeader(const uint8_t raw[24], const uint8_t key[ArchiveKeySize], ArchiveHeader *header)
{
    memcpy(header, raw, sizeof *header);
    ApplyArchiveKey(header, sizeof *header, 0, key);
    return header->Magic == ArchiveMagic ? 0 : -1;
}

namespace {

// The walk of CheckArchiveDirectory: a list of directories still to check and
// a bit for every byte offset of the directory table that was reached, so that
// each directory is checked once and cycles end.
struct DirWalk {
    // DirTableSize is the number of bytes from DirTableOffset to the end of the block; directories
    // are named by byte offsets into that table, and Pending is a stack of offsets still to check.
    const ArchiveHeader *Header;
    const uint8_t *Block;
    uint64_t FileSize;
    uint64_t DirTableSize;
    uint8_t *Seen;
    uint32_t *Pending;
    int PendingCount, PendingRoom;
};

// Compares length with the room after offset, not offset + length with size, so no sum can wrap:
// size 100, offset 96, length 8 fails since 8 > 4.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

bool IsSeen(const DirWalk &w, uint32_t dir) { return (w.Seen[dir >> 3] >> (dir & 7)) & 1; }

// Queues a directory record unless it was reached before; -1 when it does not
// lie in the directory table or the list cannot grow.
int Reach(DirWalk &w, uint32_t dir)
{
    if (!Inside(dir, sizeof(ArchiveDirRecord), w.DirTableSize)) return -1;
    // Marked before it is pushed, so a directory reached from many entries, or through a cycle, is
    // queued once.
    if (IsSeen(w, dir)) return 0;
    w.Seen[dir >> 3] |= (uint8_t)(1 << (dir & 7));
    if (w.PendingCount == w.PendingRoom) {
        int room = w.PendingRoom ? w.PendingRoom * 2 : 64;
        uint32_t *grown = (uint32_t *)MV_REALLOC(w.Pending, room * (int)sizeof(uint32_t));
        if (!grown) return -1;
        w.Pending = grown;
        w.PendingRoom = room;
    }
    w.Pending[w.PendingCount++] = dir;
    return 0;
}

int CheckEntry(DirWalk &w, const ArchiveFileEntry *e)
{
    const uint64_t blockSize = w.Header->DirSize;
    // The name record, its key words and then a NUL must all lie in the block, so the name text is
    // terminated inside it.
    if (!Inside(e->NameOffset, sizeof(ArchiveNameRecord), blockSize)) return -1;
    const ArchiveNameRecord *name = (const ArchiveNameRecord *)(w.Block + e->NameOffset);
    uint64_t nameStart = (uint64_t)e->NameOffset + sizeof *name + name->KeyWords * 4u;
    if (nameStart >= blockSize) return -1;
    if (!memchr(w.Block + nameStart, 0, blockSize - nameStart)) return -1;

    // A directory entry's DataOffset is an offset into the directory table, checked by Reach
    // rather than against the file.
    if (e->Attributes & ArchiveDirAttribute) return Reach(w, e->DataOffset);
    // Summed in 64 bits, so offsets near the 32-bit limit cannot wrap past fileSize.
    uint64_t end = (uint64_t)w.Header->DataStart + e->DataOffset + ArchiveStoredBytes(w.Header->Version, e);
    return end <= w.FileSize ? 0 : -1;
}

int CheckDir(DirWalk &w, uint32_t dir)
{
    // Reach has already checked that a whole record lies at dir.
    const ArchiveDirRecord *d = (const ArchiveDirRecord *)(w.Block + w.Header->DirTableOffset + dir);
    const uint64_t entrySize = ArchiveEntrySize(w.Header->Version);
    uint64_t first = (uint64_t)w.Header->FileTableOffset + d->FirstEntryOffset;
    // entrySize is 64-bit, so EntryCount * entrySize cannot wrap.
    if (!Inside(first, d->EntryCount * entrySize, w.Header->DirSize)) return -1;
    for (uint32_t i = 0; i < d->EntryCount; i++)
        if (CheckEntry(w, (const ArchiveFileEntry *)(w.Block + first + i * entrySize)) < 0) return -1;
    return 0;
}

}  // namespace

// Checks the header's bounds, walks every directory reachable from the root record at offset 0,
// then checks each reached record's parent; returns 0 or -1.
int CheckArchiveDirectory(const ArchiveHeader *header, const uint8_t *block, uint64_t fileSize)
{
    if (header->Version > ArchiveMaxVersion) return -1;
    if (header->FileTableOffset > header->DirSize || header->DirTableOffset > header->DirSize) return -1;
    if ((uint64_t)header->DirOffset + header->DirSize > fileSize) return -1;

    DirWalk w = {};
    w.Header = header;
    w.Block = block;
    w.FileSize = fileSize;
    w.DirTableSize = header->DirSize - header->DirTableOffset;
    if (w.DirTableSize < sizeof(ArchiveDirRecord)) return -1;
    // One bit for each byte offset of the table, plus a byte so the size is never zero.
    w.Seen = (uint8_t *)MV_ALLOC_ZEROED((int)(w.DirTableSize / 8 + 1));
    if (!w.Seen) return -1;

    // Depth-first from the stack; the first failure ends the walk.
    int result = Reach(w, 0);
    while (result == 0 && w.PendingCount > 0) result = CheckDir(w, w.Pending[--w.PendingCount]);

    // Every parent is a directory checked above, or none; so ".." never
    // leads to a record whose entries were not checked.
    if (result == 0) {
        // Visits every byte offset of the table, so this pass costs time in proportion to
        // DirTableSize.
        for (uint32_t dir = 0; dir < w.DirTableSize && result == 0; dir++) {
            if (!IsSeen(w, dir)) continue;
            const ArchiveDirRecord *d = (const ArchiveDirRecord *)(block + header->DirTableOffset + dir);
            if (d->ParentOffset != ArchiveNoParent &&
                (d->ParentOffset >= w.DirTableSize || !IsSeen(w, d->ParentOffset)))
                result = -1;
        }
    }
    // Both lists are freed on every path after Seen was allocated, whatever the result.
    MV_FREE(w.Pending);
    MV_FREE(w.Seen);
    return result;
}
