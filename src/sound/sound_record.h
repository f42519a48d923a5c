// The record behind a SoundHandle: up to ten buffers of a normal sound, or the
// ring, pieces and play state of a stream sound.
#pragma once
#include "core/handle.h"
#include "file/stream.h"
#include "sound/sound_decoder.h"
#include "sound/voice_buffer.h"

const int MaxSoundBuffers = 10;
const int MaxStreamPieces = 3;

enum SoundKind {
    SoundKindNormal = 0,
    SoundKindStream = 1,
};

// SoundStoreMode: how new sounds keep their data.
enum {
    SoundStoreWhole = 0,        // decoded whole into every buffer
    SoundStoreUnsettled = 1,    // accepted by the setter; creating under it fails
    SoundStoreImage = 2,        // stream: the file image in memory
    SoundStoreFile = 3,         // stream: decoded from the open file
};

// SoundPlayType
enum {
    SoundPlayWait = 0,
    SoundPlayBack = 1,
    SoundPlayLoopBit = 2,
    SoundPlayLoop = 3,
};

// The ring position W of a stream sound that is not primed.
const int StreamNotPrimed = -800;

struct StreamPiece {
    int8_t RepeatCount;   // -1 endless; n plays n + 1 times
    int StoreMode;
    uint8_t *Image;       // a WAVE image (mode 0) or the file image (mode 2)
    int ImageSize;
    DataStream Stream;    // the piece's own memory stream (modes 0 and 2)
    int LoopStart;        // sample frame where an endless piece starts again
    SoundDecoder Decoder;
};

// A point in the ring where the data of a loop's restart begins, and the
// played-bytes value there (the loop start of an endless piece, or 0).
struct StreamRestart {
    int Position;
    int WrapBytes;
};
// Restarts written but not yet reached by the cursor: a loop shorter than the
// 3 s written ahead has several in the ring at once.
const int MaxStreamRestarts = 8;

struct SoundRecord {
    HandleRecordHead Head;   // check counter
    VoiceBuffer Buffers[MaxSoundBuffers];
    WaveFormat Format;
    int Kind;
    int PlayType;
    int StartTime;
    int Owner;           // -1, or the stream sound whose buffer this one plays through
    int SharerCount;
    int CurrentUser;     // who holds the buffer now, -1 for none
    int DeletePending;
    int RingSize, WritePos, GuardPos;
    StreamPiece Pieces[MaxStreamPieces + 1];
    uint8_t CloseSource[MaxStreamPieces + 1];
    int PieceCount, CurrentPiece, PlaysDone, DecodedBytes;
    int TotalSamples;
    int64_t PlayedBytes;
    int LastCursor;
    uint8_t Primed, EndMark, WrapPending, Finished;  // WrapPending: restarts waiting
    int EndMarkPos, EndMarkCursor;
    StreamRestart Restarts[MaxStreamRestarts];      // the oldest first
    HandleListNode ListNode;
    int PcmSize;
    uint8_t *Pcm;
    int BufferCount;
    int RotationIndex;
};

// The record of a valid handle (device open, kind, slot, counter), or null.
SoundRecord *GetSoundRecord(int handle);
