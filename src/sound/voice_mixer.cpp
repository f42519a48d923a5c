// The emulation mode's mixer: adds one buffer into 16-bit stereo output at
// 44100 Hz. It does not look at the playing flag; the caller chooses what to mix.
#include "sound/voice_buffer.h"
#include "sound/sound_state.h"

namespace {

struct MixFrame {
    int a, b;  // first and second channel (a mono frame gives the same value twice)
};

MixFrame ReadFrame(const VoiceBuffer *buffer, int frame)
{
    const WaveFormat &f = buffer->Format;
    const uint8_t *p = buffer->Pcm + (int64_t)frame * f.BlockAlign;
    int a, b;
    if (f.BitsPerSample == 16) {
        a = (int16_t)(p[0] | p[1] << 8);
        b = f.Channels == 2 ? (int16_t)(p[2] | p[3] << 8) : a;
    } else {
        a = p[0] * 65535 / 255 - 32768;
        b = f.Channels == 2 ? p[1] * 65535 / 255 - 32768 : a;
    }
    return {a, b};
}

int16_t Saturate(int v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

void AddFrame(const VoiceBuffer *buffer, MixFrame s, int16_t *out)
{
    if (buffer->Volume != 255) {
        s.a = (s.a * buffer->Volume) >> 8;
        s.b = (s.b * buffer->Volume) >> 8;
    }
    if (buffer->Pan > 0) s.b = ((256 - buffer->Pan) * s.b) >> 8;
    if (buffer->Pan < 0) s.a = ((256 + buffer->Pan) * s.a) >> 8;
    out[0] = Saturate(out[0] + s.a);
    out[1] = Saturate(out[1] + s.b);
}

MixFrame Midpoint(MixFrame c, MixFrame n) { return {c.a + (n.a - c.a) / 2, c.b + (n.b - c.b) / 2}; }

bool Mixable(const VoiceBuffer *buffer)
{
    const WaveFormat &f = buffer->Format;
    // Frames are read whole: a block align below the channels' samples would
    // read past the end of the block at its last frame.
    return (f.SamplesPerSec == 44100 || f.SamplesPerSec == 22050) && (f.BitsPerSample == 16 || f.BitsPerSample == 8) &&
           (f.Channels == 1 || f.Channels == 2) && f.BlockAlign >= f.Channels * f.BitsPerSample / 8 && buffer->Pcm &&
           buffer->Length > 0;
}

void MixFullRate(const VoiceBuffer *buffer, int frameCount, int16_t *out)
{
    int frame = buffer->Position;
    for (int i = 0; i < frameCount; i++) {
        if (frame >= buffer->Length) {
            if (!buffer->Looping) return;
            frame = 0;
        }
        AddFrame(buffer, ReadFrame(buffer, frame), out + 2 * i);
        frame++;
    }
}

void MixHalfRate(const VoiceBuffer *buffer, int frameCount, int16_t *out)
{
    int frame = buffer->Position, phase = buffer->Position & 1;
    if (frame >= buffer->Length) {
        if (!buffer->Looping) return;
        frame = 0;
    }
    for (int i = 0; i < frameCount; i++) {
        MixFrame current = ReadFrame(buffer, frame);
        if (phase == 0) {
            AddFrame(buffer, current, out + 2 * i);
            phase = 1;
            continue;
        }
        int next = frame + 1;
        if (next >= buffer->Length) {
            if (!buffer->Looping) return;
            next = 0;
        }
        AddFrame(buffer, Midpoint(current, ReadFrame(buffer, next)), out + 2 * i);
        frame = next;
        phase = 0;
    }
}

}  // namespace

int MixVoiceBuffer(VoiceBuffer *buffer, int frameCount, int16_t *output)
{
    if (!SoundSys.EmulationMode) return 0;  // DirectSound mixes its own buffers
    int advance = frameCount;
    if (output && Mixable(buffer)) {
        if (buffer->Format.SamplesPerSec == 44100) {
            MixFullRate(buffer, frameCount, output);
        } else {
            MixHalfRate(buffer, frameCount, output);
            advance = frameCount >> 1;
        }
    }
    int64_t position = (int64_t)buffer->Position + advance;
    if (position < buffer->Length) {
        buffer->Position = (int)position;
    } else if (buffer->Looping && buffer->Length > 0) {
        buffer->Position = (int)((position - buffer->Length) % buffer->Length);
    } else {
        buffer->Position = buffer->Length;
        buffer->Playing = 0;
    }
    return 0;
}
