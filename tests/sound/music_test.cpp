// The music services on records filled by the tests (nothing in the library
// creates music): stop and delete bookkeeping, the mode-0 answer, the MCI
// replay while requested, the single-shot handle and the capture file's header.
#include "sound_fixture.h"
#include "sound/music_handle.h"
#include <fstream>
#include <iterator>

namespace {

// One recorded MCI command: the message, its flags, and the start position of a play.
struct MciCall {
    UINT Message;
    DWORD_PTR Flags;
    DWORD From;
};
std::vector<MciCall> MciCalls;

// From is read only for MCI_PLAY and is 0 for other messages. Every command reports success.
MCIERROR WINAPI RecordMci(MCIDEVICEID, UINT message, DWORD_PTR flags, DWORD_PTR parameters)
{
    DWORD from = message == MCI_PLAY ? ((MCI_PLAY_PARMS *)parameters)->dwFrom : 0;
    MciCalls.push_back({message, flags, from});
    return 0;
}

// The test entry: a music record with some data, as a music loader would make it.
int AddMusicForTests()
{
    // The record is zeroed, so only the data, its size and the playing flag are set.
    MusicRecord *r = (MusicRecord *)MV_ALLOC_ZEROED(sizeof(MusicRecord));
    r->Data = (uint8_t *)MV_ALLOC(100);
    r->DataSize = 100;
    r->Playing = 1;
    return AddHandleRecord(&SoundSys.Musics, ChooseHandleSlot(&SoundSys.Musics), &r->Head);
}

struct MusicTest : testing::Test {
    // The MCI commands are recorded; the fake device's install copies this table.
    SoundCallsInPlace Calls;
    SoundLog Log;
    SoundDeviceScope Device{SoundBackend::FakeDirectSound};
    int Blocks = 0;
    void SetUp() override
    {
        // The count taken here is compared in TearDown, so each test must free everything it
        // allocated.
        Blocks = TrackedBlockCount();
        Calls.Calls.MciSendCommand = RecordMci;
        ASSERT_TRUE(Device.Open());
        // Clearing after Open leaves only the commands that the test itself causes.
        MciCalls.clear();
    }
    void TearDown() override
    {
        Device.Close();
        // These flags are global and would carry into the next test.
        SoundSys.MciPlaying = SoundSys.MciPlayRequest = 0;
        EXPECT_EQ(TrackedBlockCount(), Blocks);
    }
};

}  // namespace

TEST_F(MusicTest, DeletingKeepsTheTableAndItsMarkInOrder)
{
    int a = AddMusicForTests(), b = AddMusicForTests(), c = AddMusicForTests();
    EXPECT_EQ(a, MakeResourceHandle(0, 0, HandleKindMusic) + (a & 0x7FF0000));
    EXPECT_EQ(SoundSys.Musics.Count, 3);
    EXPECT_EQ(DeleteMusicHandle(b), 0);
    // Slots 0, 1 and 2 hold a, b and c. Deleting b leaves the mark at 3 because c is still in use.
    // Deleting c then drops it to 1, past the empty slot of b.
    EXPECT_EQ(SoundSys.Musics.Mark, 3);
    EXPECT_EQ(IsMusicHandlePlaying(b), -1);
    EXPECT_EQ(DeleteMusicHandle(c), 0);
    EXPECT_EQ(SoundSys.Musics.Mark, 1);
    EXPECT_EQ(DeleteMusicHandle(c), -1);
    EXPECT_EQ(DeleteAllMusicHandles(), 0);
    EXPECT_EQ(SoundSys.Musics.Count, 0);
    EXPECT_EQ(SoundSys.Musics.Mark, 0);
    EXPECT_EQ(IsMusicHandlePlaying(a), -1);
}

TEST_F(MusicTest, ModeZeroAnswersTheMciFlagAndOtherKindsGetMinusOne)
{
    int m = AddMusicForTests();
    SoundSys.MciPlaying = 1;
    EXPECT_EQ(IsMusicHandlePlaying(m), 1);
    SoundSys.MciPlaying = 0;
    EXPECT_EQ(IsMusicHandlePlaying(m), 0) << "the record's own flag is not asked";
    Bytes w = WaveFile(MakePcmWaveFormat(22050, 1, 16), Bytes(100, 0));
    int sound = CreateSoundFromImage(w.data(), (int)w.size(), 1, -1);
    EXPECT_EQ(IsMusicHandlePlaying(sound), -1);
    EXPECT_EQ(StopMusicHandle(sound), -1);
    EXPECT_EQ(DeleteMusicHandle(sound), -1);
    EXPECT_EQ(IsMusicHandlePlaying(0x58000000), -1);  // kind 11 in a slot that is empty
}

TEST_F(MusicTest, TheMciMusicReplaysWhileRequestedAndClosesAfter)
{
    SoundSys.MciPlayRequest = 1;
    // With the request set, each update sends a play from position 0.
    EXPECT_EQ(UpdateMciMusic(), 0);
    EXPECT_EQ(UpdateMciMusic(), 0);
    ASSERT_EQ(MciCalls.size(), 2u);
    for (const MciCall &c : MciCalls) {
        EXPECT_EQ(c.Message, (UINT)MCI_PLAY);
        EXPECT_EQ(c.Flags, (DWORD_PTR)(MCI_NOTIFY | MCI_FROM));
        EXPECT_EQ(c.From, 0u);
    }
    EXPECT_EQ(SoundSys.MciPlaying, 1);

    // Stopping ends the request, closes the device and deletes the temporary MIDI file.
    int m = AddMusicForTests();
    // A real file is written at the temporary path so that stopping has something to delete.
    GetCurrentDirectoryA(200, SoundSys.MidiTempPath);
    strcat(SoundSys.MidiTempPath, "\\tmpmusic.mid");
    WriteFileBytes(SoundSys.MidiTempPath, Bytes(10, 1));
    SoundSys.MidiTempFileExists = 1;
    EXPECT_EQ(StopMusicHandle(m), 0);
    EXPECT_EQ(SoundSys.MciPlayRequest, 0);
    EXPECT_EQ(SoundSys.MciPlaying, 0);
    ASSERT_EQ(MciCalls.size(), 3u);
    EXPECT_EQ(MciCalls.back().Message, (UINT)MCI_CLOSE);
    EXPECT_EQ(GetFileAttributesA(SoundSys.MidiTempPath), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SoundSys.MidiTempFileExists, 0);
    EXPECT_EQ(GetMusicRecord(m)->Playing, 0);
    EXPECT_EQ(UpdateMciMusic(), 0);
    EXPECT_EQ(MciCalls.size(), 3u) << "nothing to do";
    // The path is emptied so that later code finds no temporary file to remove.
    SoundSys.MidiTempPath[0] = 0;
}

TEST_F(MusicTest, TheSingleShotHandleIsStoppedAndDeleted)
{
    Bytes w = WaveFile(MakePcmWaveFormat(22050, 1, 16), Bytes(100, 0));
    int sound = CreateSoundFromImage(w.data(), (int)w.size(), 1, -1);
    PlaySoundHandle(sound, 1, 0);
    // The sound is marked as the single-shot handle. The release must stop it, delete it and zero
    // the handle.
    SoundSys.SingleShotHandle = sound;
    SoundSys.SingleShotIsSound = 1;
    EXPECT_EQ(ReleaseSingleShotHandle(), 0);
    EXPECT_EQ(GetSoundRecord(sound), nullptr);
    EXPECT_EQ(SoundSys.SingleShotHandle, 0);

    int m = AddMusicForTests();
    SoundSys.SingleShotHandle = m;
    SoundSys.SingleShotIsSound = 0;
    EXPECT_EQ(ReleaseSingleShotHandle(), 0);
    EXPECT_EQ(GetMusicRecord(m), nullptr);
    EXPECT_EQ(ReleaseSingleShotHandle(), 0) << "none left";
}

TEST_F(MusicTest, TheCaptureFinishWritesTheHeaderIntoTheFile)
{
    HANDLE f = CreateFileA("finish.wav", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // 46 header bytes plus 176400 sample bytes, which is one second at 44100 frames of 4 bytes.
    Bytes body(46 + 176400, 0x33);
    DWORD done;
    WriteFile(f, body.data(), (DWORD)body.size(), &done, nullptr);
    // The capture is active, with 44100 in its second field and the open file last.
    SoundSys.Capture = {1, 44100, f};
    EXPECT_EQ(FinishSoundCaptureFile(), 0);
    EXPECT_EQ(SoundSys.Capture.Active, 0);
    EXPECT_EQ(SoundSys.Capture.File, nullptr);
    // The second finish fails because the capture is no longer active.
    EXPECT_EQ(FinishSoundCaptureFile(), -1);

    std::ifstream in("finish.wav", std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), body.size());
    auto le = [&](int at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; i--) v = v << 8 | file[at + i];
        return v;
    };
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size is the file size minus 8: 176446 - 8 = 176438.
    EXPECT_EQ(le(4, 4), 176438u);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    // A fmt chunk of 18 bytes puts "data" at 12 + 8 + 18 = 38 and the samples at 46.
    EXPECT_EQ(le(16, 4), 18u);
    EXPECT_EQ(le(20, 2), 1u);
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), 44100u);
    EXPECT_EQ(le(28, 4), 176400u);
    EXPECT_EQ(le(32, 2), 4u);
    EXPECT_EQ(le(34, 2), 16u);
    EXPECT_EQ(le(36, 2), 0u);
    EXPECT_EQ(std::string(file.begin() + 38, file.begin() + 42), "data");
    EXPECT_EQ(le(42, 4), 176400u);
    EXPECT_EQ(file[46], 0x33) << "the samples stay";
}
