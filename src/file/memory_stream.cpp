// MemoryStream: reads follow fread's element-size-and-count shape, except that
// a partial last element counts as one element read.
#include "file/memory_stream.h"
#include "core/memory.h"
#include <string.h>

static MemoryStream *AsMemoryStream(void *stream) { return (MemoryStream *)stream; }

MemoryStream *OpenMemoryStream(const void *data, int size)
{
    MemoryStream *m = (MemoryStream *)MV_ALLOC(sizeof(MemoryStream));
    if (!m) return nullptr;
    m->Data = (const unsigned char *)data;
    m->Size = size;
    m->Position = 0;
    m->EndOfFile = 0;
    return m;
}

int CloseMemoryStream(void *stream)
{
    MV_FREE(stream);
    return 0;
}

int TellMemoryStream(void *stream) { return AsMemoryStream(stream)->Position; }

int SeekMemoryStream(void *stream, int offset, int origin)
{
    MemoryStream *m = AsMemoryStream(stream);
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = (long long)m->Position + offset; break;
    case 2: target = (long long)m->Size + offset; break;
    default: return -1;
    }
    if (target > m->Size) target = m->Size;
    if (target < 0) target = 0;
    m->Position = (int)target;
    m->EndOfFile = 0;
    return 0;
}

// The whole elements that fit in `room` bytes, as the count to move: the count
// is compared with room / size so that size × count cannot wrap.
static unsigned WholeElements(unsigned size, unsigned count, unsigned room)
{
    if (size != 0 && count > room / size) return room / size;
    return count;
}

int ReadMemoryStream(void *buffer, unsigned size, unsigned count, void *stream)
{
    MemoryStream *m = AsMemoryStream(stream);
    if (m->Position == m->Size) {
        m->EndOfFile = 1;
        return 0;
    }
    m->EndOfFile = 0;
    unsigned remaining = (unsigned)(m->Size - m->Position);
    unsigned whole = WholeElements(size, count, remaining);
    if (whole != 0) {
        unsigned bytes = whole * size;
        if (bytes) memcpy(buffer, m->Data + m->Position, bytes);
        m->Position += (int)bytes;
        return (int)whole;
    }
    if (count != 0 && size != 0) {
        // Less than one element is left: it is handed out as one element.
        memcpy(buffer, m->Data + m->Position, remaining);
        m->Position = m->Size;
        return 1;
    }
    return 0;
}

int WriteMemoryStream(const void *buffer, unsigned size, unsigned count, void *stream)
{
    MemoryStream *m = AsMemoryStream(stream);
    if (m->Position == m->Size) {
        m->EndOfFile = 1;
        return 0;
    }
    m->EndOfFile = 0;
    unsigned remaining = (unsigned)(m->Size - m->Position);
    unsigned whole = WholeElements(size, count, remaining);
    if (whole == 0) return 0;
    unsigned bytes = whole * size;
    if (bytes) memcpy((unsigned char *)m->Data + m->Position, buffer, bytes);
    m->Position += (int)bytes;
    return (int)whole;
}

int IsMemoryStreamEof(void *stream) { return AsMemoryStream(stream)->EndOfFile; }
int IsMemoryStreamIdle(void *stream) { return 1; }
