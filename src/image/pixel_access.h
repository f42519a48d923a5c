// Little-endian pixel values of 1 to 4 bytes at any address: a 3-byte pixel
// is a 16-bit word followed by bits 16 to 23.
#pragma once
#include <stdint.h>
#include <string.h>

// memcpy allows any alignment, and the bytes are read in host order.
inline uint32_t LoadPixel16(const uint8_t *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
// Built from single bytes, so only three are read and never a fourth past the pixel.
inline uint32_t LoadPixel24(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }
inline uint32_t LoadPixel32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void StorePixel16(uint8_t *p, uint32_t v)
{
    uint16_t w = (uint16_t)v;
    memcpy(p, &w, 2);
}
inline void StorePixel24(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
}
inline void StorePixel32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

// Any byte count other than 1, 2 or 3 is treated as 4, so 0 or 5 still reads four bytes.
inline uint32_t LoadPixel(const uint8_t *p, int bytes)
{
    switch (bytes) {
    case 1: return *p;
    case 2: return LoadPixel16(p);
    case 3: return LoadPixel24(p);
    default: return LoadPixel32(p);
    }
}
// A 3-byte store writes bits 0 to 23 and drops the top byte of v.
inline void StorePixel(uint8_t *p, int bytes, uint32_t v)
{
    switch (bytes) {
    case 1: *p = (uint8_t)v; break;
    case 2: StorePixel16(p, v); break;
    case 3: StorePixel24(p, v); break;
    default: StorePixel32(p, v); break;
    }
}
