// The Ogg Vorbis kind of sound decoder: vorbisfile reads the decoder's
// DataStream through four callbacks, so files, archive members and images in
// memory decode alike.
#pragma once
#include <stddef.h>
// Not vorbisfile's stdio callback tables: the decoder has its own four, and
// theirs are C library functions cast to other function types in every file
// that includes this header.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

struct SoundDecoder;

struct OggReaderState {
    int Open;               // vorbisfile holds the stream
    OggVorbis_File File;
    int BytesPerSample;     // of the output: 2
};

int OpenOggVorbisDecoder(SoundDecoder *decoder);
int GetOggVorbisPcmSize(SoundDecoder *decoder);
// What the kind reports as its PCM size: 44100 frames more than the stream holds.
int GetOggVorbisPcmBound(SoundDecoder *decoder);

size_t OggReadCallback(void *buffer, size_t size, size_t count, void *source);
int OggSeekCallback(void *source, ogg_int64_t offset, int origin);
int OggCloseCallback(void *source);
long OggTellCallback(void *source);
