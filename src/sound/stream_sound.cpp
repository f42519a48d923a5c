// Stream sounds. All positions and amounts are bytes; A is the format's bytes
// per second, the ring R = 6 A, and W (the write position) stays about 3 s
// ahead of the play cursor, never more than 4 s (the guard G = W - 4 A).
#include "sound/stream_sound.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"
#include "file/file_access.h"
#include "file/memory_stream.h"
#include "sound/sound_buffers.h"
#include "sound/sound_handle.h"
#include "sound/sound_state.h"
#include "sound/wave_image.h"
#include <string.h>

namespace {

// A locked range of the ring being filled: up to two parts, the second one
// starting at ring position 0.
struct FillCursor {
    // Ring position where this lock began; FillPosition adds part-1 progress to it.
    int LockStart;
    uint8_t *Part1;
    int Size1;
    uint8_t *Part2;
    int Size2;
    // Written counts the bytes filled from the start of each part and Free the room still left in
    // it; LockRing sets Written to 0 and Free to the part's size, and every later step changes
    // both together, so Written + Free stays equal to the part's size.
    int Written1, Written2;
    int Free1, Free2;
};

// While part 1 has room, the next write goes to LockStart plus the bytes already written there;
// otherwise it is counted from ring position 0, where part 2 begins. Example: LockStart 1000,
// Size1 500, Free1 200 gives 1300.
int FillPosition(const FillCursor *c)
{
    return c->Free1 > 0 ? c->LockStart + c->Size1 - c->Free1 : c->Size2 - c->Free2;
}

int BytesPerSecond(const SoundRecord *r) { return (int)FormatBytesPerSecond(&r->Format); }

// Null both for an unknown handle and for a record of another kind, so callers answer -1 to
// either.
SoundRecord *StreamRecord(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    return r && r->Kind == SoundKindStream ? r : nullptr;
}

// Writes the silence value into the free room, first part first, at most amount.
void FillStreamSilence(const SoundRecord *r, FillCursor *c, int amount)
{
    // 8-bit PCM is unsigned with its midpoint at 128; wider samples are signed, so 0 is silence
    // there.
    int value = r->Format.BitsPerSample == 8 ? 128 : 0;
    int n = amount < c->Free1 ? amount : c->Free1;
    FillBytes(c->Part1 + c->Written1, value, n);
    c->Written1 += n;
    c->Free1 -= n;
    amount -= n;
    // What part 1 could not take goes into part 2; any amount beyond the room of both parts is not
    // written.
    n = amount < c->Free2 ? amount : c->Free2;
    // The n > 0 test keeps FillBytes away from Part2 when the lock has no second part.
    if (n > 0) FillBytes(c->Part2 + c->Written2, value, n);
    c->Written2 += n;
    c->Free2 -= n;
}

// PCM from the decoder into the free room, stopping at the first read that
// gives nothing. Returns the bytes written.
int ReadStreamPiecePcm(FillCursor *c, SoundDecoder *decoder, int amount)
{
    int total = 0;
    while (amount > 0) {
        uint8_t *to;
        int room;
        if (c->Free1 > 0) {
            to = c->Part1 + c->Written1;
            room = c->Free1;
        } else if (c->Free2 > 0) {
            to = c->Part2 + c->Written2;
            room = c->Free2;
        } else {
            break;
        }
        // Reading at most the current part's room keeps each decoder read inside one contiguous
        // span; the loop moves on to part 2 once part 1 is full.
        int want = room < amount ? room : amount;
        int got = ReadSoundDecoder(decoder, to, want);
        if (got <= 0) break;
        // Free1 is tested again to credit the part just read into; because got never exceeds room,
        // a read can fill part 1 exactly but never spills into part 2.
        if (c->Free1 > 0) {
            c->Written1 += got;
            c->Free1 -= got;
        } else {
            c->Written2 += got;
            c->Free2 -= got;
        }
        total += got;
        amount -= got;
    }
    return total;
}

// The sound's data ends here: A/8 of silence follows, and the refill that finds
// the cursor past the mark stops the buffer.
void SetStreamEndMark(SoundRecord *r, FillCursor *c, int playCursor)
{
    // EndMarkPos is the ring position where real data stops, and EndMarkCursor is the play cursor
    // at that moment, the origin RefillStreamSound measures both distances from.
    r->Finished = 1;
    r->EndMark = 1;
    r->EndMarkPos = FillPosition(c);
    r->EndMarkCursor = playCursor;
    // Example: 44100 Hz 16-bit stereo gives A = 176400, so A/8 = 22050 bytes before
    // AlignToSoundBlock; the silence only goes into the room of the current lock.
    FillStreamSilence(r, c, AlignToSoundBlock(BytesPerSecond(r) / 8, r));
}

// Notes a restart at the fill position; when the queue is full the oldest
// goes, and the play time passes one restart by.
void AddRestart(SoundRecord *r, FillCursor *c, int wrapBytes)
{
    // When the queue is full, the oldest entry is shifted out, so Restarts[0] stays the next
    // restart the cursor will reach.
    if (r->WrapPending == MaxStreamRestarts) {
        memmove(r->Restarts, r->Restarts + 1, sizeof r->Restarts[0] * (MaxStreamRestarts - 1));
        r->WrapPending--;
    }
    // Each entry pairs the ring position where the restarted data begins with the decoded offset
    // the play time resumes from; TrackStreamPlayPosition consumes them in order.
    r->Restarts[r->WrapPending++] = {FillPosition(c), wrapBytes};
}

// DecodedBytes becomes sample frames through BlockAlign; past the last piece there is nothing to
// seek.
void SeekCurrentPiece(SoundRecord *r)
{
    if (r->CurrentPiece < r->PieceCount)
        SeekSoundDecoder(&r->Pieces[r->CurrentPiece].Decoder, r->DecodedBytes / r->Format.BlockAlign);
}

// Runs when the current piece gives no more bytes: the same piece again, the
// next one, the loop back to the first, or the end mark (-1).
int AdvanceStreamPiece(SoundRecord *r, FillCursor *c, int playCursor)
{
    StreamPiece *piece = &r->Pieces[r->CurrentPiece];
    // PlaysDone counts the finished plays of this piece; since the test below is a strict >,
    // RepeatCount r plays the piece r + 1 times.
    r->PlaysDone++;
    // RepeatCount -1 loops forever from LoopStart, given in frames: LoopStart 1000 with BlockAlign
    // 4 resumes decoding at byte 4000, and the restart makes the play time jump back to that
    // offset.
    if (piece->RepeatCount == -1) {
        r->DecodedBytes = piece->LoopStart * r->Format.BlockAlign;
        AddRestart(r, c, r->DecodedBytes);
    } else if (r->PlaysDone > piece->RepeatCount) {
        r->PlaysDone = 0;
        r->CurrentPiece++;
        if (r->CurrentPiece >= r->PieceCount) {
            r->Finished = 1;
            // Only a loop play wraps back to the first piece; every other play type sets the end
            // mark and returns -1 without seeking.
            if (r->PlayType != SoundPlayLoop) {
                SetStreamEndMark(r, c, playCursor);
                return -1;
            }
            r->CurrentPiece = 0;
            AddRestart(r, c, 0);
        }
        r->DecodedBytes = 0;
    } else {
        // Another play of the same piece starts from its beginning; no restart is recorded, so the
        // play time keeps counting up.
        r->DecodedBytes = 0;
    }
    SeekCurrentPiece(r);
    return 0;
}

// The advances one whole pass over the pieces takes (an endless piece counts 1).
int AdvancesPerPass(const SoundRecord *r)
{
    int n = 0;
    // Example: RepeatCount values 0, 2 and -1 give 1 + 3 + 1 = 5 advances.
    for (int i = 0; i < r->PieceCount; i++) n += r->Pieces[i].RepeatCount < 0 ? 1 : r->Pieces[i].RepeatCount + 1;
    return n;
}

// A cursor outside the window between G and W means the ring cannot be written now.
bool CursorOutside(const SoundRecord *r, int c)
{
    // The window between G and W is the last 4 s of written data. When g > w it wraps past the
    // ring end, and only the gap between w and g is outside; when g < w, outside is anything
    // before g or after w. Example with R = 6 A: W = A gives G = 3 A, so a cursor at 2 A is
    // outside and one at 5 A is inside.
    int g = r->GuardPos, w = r->WritePos;
    if (g > w) return w < c && c < g;
    if (g < w) return c < g || c > w;
    return false;
}

int ReadPlayCursor(VoiceBuffer *b)
{
    // A cursor that the position call leaves unset reads as 0.
    int c = 0;
    GetVoiceBufferPosition(b, &c, nullptr);
    return c;
}

void AdvanceWritePosition(SoundRecord *r, int n)
{
    int a = BytesPerSecond(r);
    // The first advance after priming follows the fill that started at 0, so W is n and G is 0
    // instead of W - 4 A, making the window simply 0 to n.
    if (r->WritePos == StreamNotPrimed) {
        r->WritePos = n;
        r->GuardPos = 0;
        return;
    }
    r->WritePos += n;
    if (r->WritePos >= r->RingSize) r->WritePos -= r->RingSize;
    // G trails W by 4 A, wrapped into the ring: with R = 6 A, W = 5 A gives G = A, and W = A gives
    // G = 3 A.
    r->GuardPos = r->WritePos - 4 * a;
    if (r->GuardPos < 0) r->GuardPos += r->RingSize;
}

bool LockRing(VoiceBuffer *b, int start, int n, FillCursor *c)
{
    void *p1, *p2;
    int s1, s2;
    // A range that crosses the ring end comes back in two parts; when there is no second part its
    // size is taken as 0, so Size2 and Free2 stay 0.
    if (LockVoiceBuffer(b, start, n, &p1, &s1, &p2, &s2) != 0) return false;
    *c = {start, (uint8_t *)p1, s1, (uint8_t *)p2, p2 ? s2 : 0, 0, 0, s1, p2 ? s2 : 0};
    return true;
}

void UnlockRing(VoiceBuffer *b, const FillCursor *c)
{
    // The unlock gets back the sizes that were locked, not the bytes written.
    UnlockVoiceBuffer(b, c->Part1, c->Size1, c->Part2, c->Size2);
}

// Closes what one piece holds: its decoder, its own stream and image, and the
// caller's source when the piece decodes from it and is to close it.
void ReleasePiece(StreamPiece *p, uint8_t closeSource)
{
    // The source and the open state are read before the decoder is closed, since the source is
    // closed only for a file-mode piece whose decoder was open.
    DataStream source = p->Decoder.Source;
    bool decoderOpen = p->Decoder.Open != 0;
    if (decoderOpen) CloseSoundDecoder(&p->Decoder);
    if (p->Image) MV_FREE(p->Image);
    p->Image = nullptr;
    // Only file-mode pieces decode straight from the caller's source; the other modes decode from
    // the piece's own Stream over Image, released below.
    if (closeSource && p->StoreMode == SoundStoreFile && decoderOpen && source.Handle)
        source.Functions.Close(source.Handle);
    if (p->Stream.Handle) CloseMemoryStream(p->Stream.Handle);
    p->Stream.Handle = nullptr;
}

}  // namespace

void ReleaseStreamPieces(SoundRecord *r)
{
    // Each piece is closed with its own CloseSource flag; a PieceCount of 0 makes the next
    // AddSreamSound treat its piece as a first one again.
    for (int i = 0; i < r->PieceCount; i++) ReleasePiece(&r->Pieces[i], r->CloseSource[i]);
    r->PieceCount = 0;
}

// Whether the sound holds the buffer it plays through and that buffer plays.
static bool HoldsPlayingBuffer(int handle, SoundRecord *r)
{
    // Owner -1 means the record holds its own buffer, otherwise the owner record holds it; a
    // buffer claimed by another handle counts as not held.
    SoundRecord *holder = r->Owner == -1 ? r : GetSoundRecord(r->Owner);
    if (!holder || (holder->CurrentUser != -1 && holder->CurrentUser != handle)) return false;
    int playing = 0;
    return GetVoiceBufferStatus(&holder->Buffers[0], &playing) == 0 && playing;
}

// Opens the decoder of a new piece from the source, by store mode.
static int OpenPiece(StreamPiece *p, DataStream *source, int storeMode, int *ownsData)
{
    p->StoreMode = storeMode;
    // The source is rewound in every mode, so the decoder or ReadSoundStreamData sees the data
    // from its start.
    source->Functions.Seek(source->Handle, 0, 0);
    if (storeMode == SoundStoreFile) {
        if (OpenSoundDecoder(source, &p->Decoder) != 0) {
            WriteLogFormat("音声データのオープンに失敗しました");
            return -1;
        }
        *ownsData = 0;
        return 0;
    }
    uint8_t *data;
    int size;
    if (ReadSoundStreamData(source, &data, &size) != 0) {
        WriteLogFormat("音声データの読み込みに失敗しました");
        return -1;
    }
    // The read data is decoded through a temporary memory stream and decoder, then freed and
    // replaced by a WAVE image built from the format and the PCM, which the shared steps below
    // open like any image.
    if (storeMode == SoundStoreWhole) {
        // Decoded whole now and kept as a PCM WAVE image.
        MemoryStream *m = OpenMemoryStream(data, size);
        DataStream s = {*GetMemoryStreamTable(), m};
        SoundDecoder whole;
        WaveFormat format;
        uint8_t *pcm = nullptr;
        int pcmSize = 0;
        int ok = m && OpenSoundDecoder(&s, &whole) == 0;
        if (ok) {
            ok = DecodeWholeSound(&whole, &format, &pcm, &pcmSize) == 0;
            CloseSoundDecoder(&whole);
        }
        if (m) CloseMemoryStream(m);
        MV_FREE(data);
        if (!ok) {
            WriteLogFormat("音声データの変換に失敗しました");
            return -1;
        }
        ok = BuildWaveFileImage(&data, &size, &format, sizeof format, pcm, pcmSize) == 0;
        MV_FREE(pcm);
        if (!ok) {
            WriteLogFormat("音声データの変換に失敗しました");
            return -1;
        }
    }
    // Image and whole modes end here: the piece's own memory stream wraps data, Image keeps it for
    // ReleasePiece, and ownsData 1 tells the caller its source is no longer needed.
    MemoryStream *m = OpenMemoryStream(data, size);
    p->Stream = {*GetMemoryStreamTable(), m};
    if (!m || OpenSoundDecoder(&p->Stream, &p->Decoder) != 0) {
        if (m) CloseMemoryStream(m);
        p->Stream.Handle = nullptr;
        MV_FREE(data);
        WriteLogFormat("音声データのオープンに失敗しました");
        return -1;
    }
    p->Image = data;
    p->ImageSize = size;
    *ownsData = 1;
    return 0;
}

int AddSreamSound(DataStream *source, int repeatCount, int handle, int storeMode, int *ownsData, int shareHandle)
{
    SoundRecord *r = GetSoundRecord(handle);
    // The checks on kind, playing and capacity only apply once the record has pieces. The first
    // piece fixes the format and creates or shares the buffer, and each later piece must match
    // that format byte for byte.
    if (!r || storeMode == SoundStoreUnsettled || storeMode < 0 || storeMode > SoundStoreFile) return -1;
    if (r->PieceCount > 0) {
        if (r->Kind != SoundKindStream) {
            WriteLogText("ストリーム風サウンドではないサウンドデータが渡されました in AddSreamSound\n");
            return -1;
        }
        if (HoldsPlayingBuffer(handle, r)) {
            WriteLogText("既に再生中のストリームサウンドデータにデータを追加しようとしました\n");
            return -1;
        }
        if (r->PieceCount >= MaxStreamPieces) {
            WriteLogText("ストリーム風サウンドの制御データ領域がいっぱいです\n");
            return -1;
        }
    }
    // The slot is cleared and filled before PieceCount counts it, so a failure leaves the count
    // unchanged.
    StreamPiece *p = &r->Pieces[r->PieceCount];
    memset(p, 0, sizeof *p);
    int owns = 0;
    if (OpenPiece(p, source, storeMode, &owns) != 0) return -1;

    WaveFormat format;
    GetSoundDecoderFormat(&p->Decoder, &format);
    if (r->PieceCount == 0) {
        r->Format = format;
        // Sharing is only done with a stream record that holds its own buffer and has the same
        // format; otherwise the sound creates a buffer of its own.
        SoundRecord *share = shareHandle == -1 ? nullptr : GetSoundRecord(shareHandle);
        if (share && (share->Kind != SoundKindStream || share->Owner != -1 ||
                      memcmp(&share->Format, &format, sizeof format) != 0))
            share = nullptr;
        if (!share) {
            if (CreateSoundBuffers(&format, 0, SoundKindStream, 1, handle) != 0) {
                ReleasePiece(p, 0);
                return -1;
            }
            r->Owner = -1;
        } else {
            r->Kind = SoundKindStream;
            r->BufferCount = 1;
            AddHandleListEntry(&SoundSys.StreamListHead, &r->ListNode, handle, r);
            r->Owner = shareHandle;
            share->SharerCount++;
        }
        // Six seconds of the format: for 44100 Hz 16-bit stereo that is 6 × 176400 = 1,058,400
        // bytes.
        r->RingSize = BytesPerSecond(r) * 6;
        r->SharerCount = 0;
        r->CurrentUser = -1;
        r->DeletePending = 0;
    } else if (memcmp(&r->Format, &format, sizeof format) != 0) {
        ReleasePiece(p, 0);
        WriteLogFormat("フォーマットの違う音声データは同時に使うことは出来ません");
        return -1;
    }
    // Kept as int8_t, where -1 means an endless loop.
    p->RepeatCount = (int8_t)repeatCount;
    r->PieceCount++;
    // TotalSamples is recomputed over all pieces on each add, in frames, and clamped to the
    // largest int.
    int64_t samples = 0;
    for (int i = 0; i < r->PieceCount; i++)
        samples += GetSoundDecoderPcmSize(&r->Pieces[i].Decoder) / r->Format.BlockAlign;
    r->TotalSamples = samples > 0x7FFFFFFF ? 0x7FFFFFFF : (int)samples;
    *ownsData = owns;
    return 0;
}

int AddStreamSoundFile(const char *fileName, int repeatCount, int handle, int storeMode, int shareHandle)
{
    int file = OpenDataFile(fileName, 0, 1, 0);
    if (!file) {
        WriteLogFormat("右記のＷＡＶファイルのロードに失敗しました：%s \n", fileName);
        return -1;
    }
    DataStream s = {*GetFileStreamTable(), FileStreamHandle(file)};
    int owns = 0;
    if (AddSreamSound(&s, repeatCount, handle, storeMode, &owns, shareHandle) != 0) {
        CloseDataFile(file);
        WriteLogFormat("右記のＷＡＶファイルのセットアップに失敗しました：%s \n", fileName);
        return -1;
    }
    // When the piece keeps no reference to the file, it is closed now; in file mode the decoder
    // reads from it and ReleasePiece closes it later through CloseSource.
    if (owns) CloseDataFile(file);
    SoundRecord *r = GetSoundRecord(handle);
    r->CloseSource[r->PieceCount - 1] = 1;
    return 0;
}

int AddStreamSoundImage(const void *image, int imageSize, int repeatCount, int handle, int storeMode,
                        int shareHandle)
{
    // Memory cannot be streamed as a file, so file mode becomes image mode and the piece decodes
    // from its own memory stream rather than from m.
    if (storeMode == SoundStoreFile) storeMode = SoundStoreImage;
    MemoryStream *m = OpenMemoryStream(image, imageSize);
    if (!m) {
        WriteLogFormat("ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n");
        return -1;
    }
    DataStream s = {*GetMemoryStreamTable(), m};
    int owns = 0;
    if (AddSreamSound(&s, repeatCount, handle, storeMode, &owns, shareHandle) != 0) {
        CloseMemoryStream(m);
        WriteLogFormat("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n");
        return -1;
    }
    if (owns) CloseMemoryStream(m);
    SoundRecord *r = GetSoundRecord(handle);
    r->CloseSource[r->PieceCount - 1] = 1;
    return 0;
}

int PrimeStreamSound(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    if (r->Kind != SoundKindStream) return 0;
    VoiceBuffer *b;
    // Priming is skipped for a record that is already primed or a buffer that plays; other kinds
    // return 0 without doing anything.
    if (ResolveStreamBuffer(handle, r, &b, 0) != 0 || r->Primed) return 0;
    int playing = 0;
    if (GetVoiceBufferStatus(b, &playing) == 0 && playing) return 0;
    SetVoiceBufferPosition(b, 0);
    // StreamNotPrimed is what lets RefillStreamSound's stopped branch do the first 4 A fill from
    // position 0.
    r->WritePos = StreamNotPrimed;
    r->GuardPos = -1;
    r->LastCursor = 0;
    r->EndMark = 0;
    // The seek follows DecodedBytes, so a resumed sound goes on from where decoding stood and a
    // rewound one starts at 0.
    SeekCurrentPiece(r);
    r->Primed = 1;
    RefillStreamSound(handle);
    return 0;
}

int StartStreamSound(int handle, int playType, int fromTop)
{
    SoundRecord *r = StreamRecord(handle);
    if (!r) return -1;
    VoiceBuffer *b;
    if (ResolveStreamBuffer(handle, r, &b, 1) != 0) return -1;
    if (fromTop == 0 && IsStreamSoundPlaying(handle) == 1) return 0;
    // Halting first brings the play time up to date and stops the buffer before any priming.
    HaltStreamSound(handle);
    bool rewind = false;
    // Switching between loop and non-loop play after the sound has finished starts it again from
    // the beginning.
    if (((playType ^ r->PlayType) & SoundPlayLoopBit) && r->Finished) {
        r->Finished = 0;
        rewind = true;
    }
    if (fromTop == 1) {
        r->Finished = 0;
        if (r->PlayedBytes != 0) rewind = true;
    }
    if (r->CurrentPiece >= r->PieceCount && !r->EndMark) rewind = true;  // played to its end and stopped there
    // Resetting Primed lets PrimeStreamSound below do a fresh fill; without a rewind it returns
    // early and the buffer resumes with the data it already holds.
    if (rewind) {
        r->DecodedBytes = 0;
        r->PlayedBytes = 0;
        r->WrapPending = 0;
        r->PlaysDone = 0;
        r->CurrentPiece = 0;
        r->Primed = 0;
    }
    r->PlayType = playType;
    PrimeStreamSound(handle);
    if (ResolveStreamBuffer(handle, r, &b, 0) != 0) return -1;
    // The buffer plays looping because the ring wraps; the end of the sound is handled by the end
    // mark.
    PlayVoiceBuffer(b, 1);
    r->StartTime = SoundPlatform.Milliseconds();
    if (playType == SoundPlayWait) {
        // Wait play blocks here, pumping messages until the pump answers non-zero or the sound
        // stops.
        while (SoundPlatform.PumpMessages() == 0 && IsSoundHandlePlaying(handle) == 1) {
        }
    }
    return 0;
}

int HaltStreamSound(int handle)
{
    SoundRecord *r = StreamRecord(handle);
    if (!r) return -1;
    // Tracking before the stop makes PlayedBytes include everything heard up to now.
    TrackStreamPlayPosition(handle, -1);
    VoiceBuffer *b;
    if (ResolveStreamBuffer(handle, r, &b, 0) != 0) return 0;
    if (r->Owner != -1) {
        SoundRecord *owner = GetSoundRecord(r->Owner);
        if (owner) owner->CurrentUser = -1;  // the claim is given back
    }
    int playing;
    if (GetVoiceBufferStatus(b, &playing) != 0) return -1;
    if (playing) StopVoiceBuffer(b);
    return 0;
}

int IsStreamSoundPlaying(int handle)
{
    SoundRecord *r = StreamRecord(handle);
    if (!r) return -1;
    VoiceBuffer *b;
    if (ResolveStreamBuffer(handle, r, &b, 0) != 0) return 0;
    int playing = 0;
    if (GetVoiceBufferStatus(b, &playing) != 0) return 0;
    return playing;
}

int GetStreamSoundPlayTime(int handle)
{
    SoundRecord *r = StreamRecord(handle);
    if (!r) return -1;
    TrackStreamPlayPosition(handle, -1);
    int a = BytesPerSecond(r);
    // Example: PlayedBytes 352800 with A = 176400 gives 2000 ms, clamped to the handle's length.
    int64_t ms = a ? r->PlayedBytes * 1000 / a : 0;
    int length = GetSoundHandleLength(handle);
    return ms > length ? length : (int)ms;
}

int TrackStreamPlayPosition(int handle, int cursor)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    VoiceBuffer *b;
    if (r->Kind != SoundKindStream || !r->Primed || ResolveStreamBuffer(handle, r, &b, 0) != 0) return 0;
    // A cursor of -1 means the buffer's own play cursor is read.
    int c = cursor == -1 ? ReadPlayCursor(b) : cursor;
    int last = r->LastCursor;
    if (c == last) return 0;
    // Distances forward along the ring from the last cursor.
    int64_t ring = r->RingSize, moved = ((int64_t)c - last + ring) % ring;
    bool restarted = false;
    while (r->WrapPending > 0) {
        const StreamRestart &l = r->Restarts[0];
        // d ≤ moved means the cursor has crossed this restart. Example: ring 600, last 500, c 100
        // gives moved 200; a restart at 550 with WrapBytes 0 has d 50, so PlayedBytes becomes 150.
        // Each restart crossed is consumed, and the last one sets the value.
        int64_t d = ((int64_t)l.Position - last + ring) % ring;
        if (d > moved) break;
        r->PlayedBytes = moved - d + l.WrapBytes;  // the cursor passed the restart
        restarted = true;
        memmove(r->Restarts, r->Restarts + 1, sizeof r->Restarts[0] * (MaxStreamRestarts - 1));
        r->WrapPending--;
    }
    // Without a crossed restart, the movement simply adds on.
    if (!restarted) r->PlayedBytes += moved;
    r->LastCursor = c;
    return 0;
}

int RefillStreamSound(int handle)
{
    SoundRecord *r = GetSoundRecord(handle);
    if (!r) return -1;
    VoiceBuffer *b;
    if (r->Kind != SoundKindStream || ResolveStreamBuffer(handle, r, &b, 0) != 0 || !r->Primed) return 0;
    TrackStreamPlayPosition(handle, -1);
    int a = BytesPerSecond(r);
    int start, n, cursor;

    // After the end mark only silence is written, A/8 at a time, until the cursor has moved past
    // the mark; then the buffer stops.
    if (r->EndMark) {
        // Passed once the cursor, moving on from where it was when the mark was
        // set, is beyond the mark (also when the mark was set at the cursor).
        int64_t ring = r->RingSize, p = r->EndMarkCursor;
        int64_t c = ReadPlayCursor(b);
        // Example: ring 600, EndMarkCursor 100, EndMarkPos 300: a cursor at 250 is 150 along, not
        // beyond 200, so filling goes on; at 350 it is 250 along and the buffer stops.
        if ((c - p + ring) % ring > (r->EndMarkPos - p + ring) % ring) {
            StopVoiceBuffer(b);
            r->EndMark = 0;
            return 0;
        }
        n = AlignToSoundBlock(a / 8, r);
        // While the cursor is outside the window, nothing is written and -1 is returned.
        if (CursorOutside(r, ReadPlayCursor(b))) return -1;
        FillCursor fill;
        if (!LockRing(b, r->WritePos, n, &fill)) return -1;
        FillStreamSilence(r, &fill, n);
        UnlockRing(b, &fill);
        AdvanceWritePosition(r, n);
        return 0;
    }

    int playing = 0;
    GetVoiceBufferStatus(b, &playing);
    if (!playing) {
        // A stopped buffer is only filled for the first fill after priming: 4 A from position 0.
        if (r->WritePos != StreamNotPrimed) return 0;  // a stopped stream is not refilled
        n = AlignToSoundBlock(4 * a, r);
        start = 0;
        cursor = 0;
    } else {
        // While playing, at least A/8 is written, more when W is under 3 s ahead of the cursor.
        n = a / 8;
        start = r->WritePos;
        cursor = ReadPlayCursor(b);
        if (CursorOutside(r, cursor)) return -1;
        int64_t c = cursor, w = r->WritePos;
        // When the window wraps, W is lifted by R, and so is the cursor when it sits before W, so
        // w - c is the forward distance from the cursor to W.
        if (r->GuardPos > r->WritePos) {
            if (c < w) c += r->RingSize;
            w += r->RingSize;
        }
        // ahead is in 1/128 s, so 384 is 3 s. Example: A = 176400 with W 2 s ahead gives ahead 256
        // and n = (128 × 176400) >> 7 = 176400, one second's top-up.
        uint64_t ahead = (uint64_t)(w - c) * 128 / (uint64_t)a;
        if (ahead < 384) n = (int)(((384 - ahead) * (uint64_t)a) >> 7);
        n = AlignToSoundBlock(n, r);
    }

    FillCursor fill;
    if (!LockRing(b, start, n, &fill)) return -1;
    // idle counts empty reads in a row; once there are more of them than one pass over the pieces
    // takes, the end mark is set.
    int left = n, idle = 0, pass = AdvancesPerPass(r);
    while (left > 0 && !r->EndMark) {
        // Past the last piece nothing is read, which leads straight to the end mark.
        int got = r->CurrentPiece < r->PieceCount
                      ? ReadStreamPiecePcm(&fill, &r->Pieces[r->CurrentPiece].Decoder, left)
                      : 0;
        if (got > 0) {
            left -= got;
            r->DecodedBytes += got;
            idle = 0;
        } else if (++idle > pass || r->CurrentPiece >= r->PieceCount) {
            // A whole pass gave nothing: the sound ends as a non-looping one does.
            SetStreamEndMark(r, &fill, cursor);
        } else {
            AdvanceStreamPiece(r, &fill, cursor);
        }
    }
    UnlockRing(b, &fill);
    // W moves by the whole locked n, however much was decoded into it.
    AdvanceWritePosition(r, n);
    return 0;
}

int RefillStreamSounds()
{
    if (!IsSoundDeviceOpen()) return -1;
    // The walk starts at the head's Next and stops at a node whose Next is null, so that last node
    // is not refilled.
    for (HandleListNode *node = SoundSys.StreamListHead.Next; node && node->Next; node = node->Next)
        RefillStreamSound(node->Handle);
    return 0;
}
