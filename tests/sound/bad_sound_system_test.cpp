// Malformed sound files through Wine's own DirectSound and ACM: each file is
// loaded whole and streamed, from its image in memory and from a file, by a
// child process (a crash or the end of the program shows as the child's exit
// code, not as the end of this program), which then plays a good sound and
// ends the library. A refused file gives -1 and its log line; a file whose
// header's byte rate lies loads and plays.
#include "bad_sound_files.h"
#include "child_process.h"
#include "core/core_state.h"
#include "core/lock.h"
#include "morva/morva.h"
#include "window/system_state.h"
#include <windows.h>
#include <string>

namespace {

const char *const OpenFailed = "音声ファイルのＰＣＭへの変換に失敗しました";
const char *const NoRoom = "音声ファイルを格納するメモリ領域の確保に失敗しました";

struct BadFile {
    const char *name;
    Bytes (*make)();
    const char *wholeText;  // null: the file loads, whole and streamed
    bool streamedToo;       // the streamed form is refused as well
};

const WaveFormat Stereo16 = Pcm(44100, 2, 16, 4, 176400);

const BadFile Files[] = {
    {"align1", [] { return PcmFile(Pcm(44100, 2, 16, 1, 176400), 64); }, OpenFailed, true},
    {"bits12", [] { return PcmFile(Pcm(44100, 2, 12, 4, 176400), 64); }, "DirectSoundBuffer の作成に失敗しました", true},
    {"oneframe", [] { return PcmFile(Pcm(44100, 1, 16, 2, 88200), 2); }, NoRoom, false},
    {"stereo1", [] { return PcmFile(Stereo16, 1); }, NoRoom, true},  // no whole frame
    {"stereo3", [] { return PcmFile(Stereo16, 3); }, NoRoom, true},
    {"alaw1", [] { return ALawFile(1); }, NoRoom, false},
    {"rate", [] { return PcmFile(Pcm(0xFFFFFFFFu, 2, 16, 4, 176400), 64); }, OpenFailed, true},
    {"msadpcm0", [] { return MsAdpcmFile(22050, 256, 0, 7); }, OpenFailed, true},
    {"byterate", [] { return WaveFile(Pcm(44100, 2, 16, 4, 44000000), Bytes(56, 0x40)); }, nullptr, false},
};

struct BadSoundChild : testing::TestWithParam<int> {};

// The sound operations are internal ones: called inside the library lock.
struct Locked {
    Locked() { EnterLibraryLock(); }
    ~Locked() { LeaveLibraryLock(); }
};

// From the image in memory, or from the file of the same bytes.
int CreateLocked(const Bytes &file, const char *fileName, int storeMode)
{
    Locked lock;
    SetSoundStoreMode(storeMode);
    int h = fileName ? CreateSoundFromFile(fileName, 1, -1) : CreateSoundFromImage(file.data(), (int)file.size(), 1, -1);
    SetSoundStoreMode(0);
    if (h != -1) PlaySoundHandle(h, 1, 1);
    return h;
}

void DeleteLocked(int h)
{
    Locked lock;
    if (h != -1) DeleteSoundHandle(h, 0);
}

}  // namespace

// The child: the library started for real, the image and then the file
// whole, streamed from memory and streamed from the file (store modes 0, 2
// and 3), each followed by a pause in which the device's mixer runs, then a
// good sound.
TEST_P(BadSoundChild, LoadsThenGoesOn)
{
    if (!getenv("MORVA_BAD_SOUND_CHILD")) GTEST_SKIP() << "runs only as the child of BadSoundSystem";
    const BadFile &file = Files[GetParam()];
    Bytes bad = file.make(), good = WaveFile(Stereo16, PositionPcm(Stereo16, 4410, 1));
    WriteFileBytes("BAD.WAV", bad);
    Sys = SystemState{};
    Core = CoreState{};
    Sys.WindowMode = 1;
    ASSERT_EQ(ApiInitLibrary(), 0);
    for (const char *fileName : {(const char *)nullptr, "BAD.WAV"}) {
        for (int mode : {0, 2, 3}) {
            int h = CreateLocked(bad, fileName, mode);
            bool refused = mode == 0 ? file.wholeText != nullptr : file.streamedToo;
            const char *from = fileName ? " from the file" : " from memory";
            if (refused) {
                EXPECT_EQ(h, -1) << file.name << " mode " << mode << from;
            } else {
                EXPECT_NE(h, -1) << file.name << " mode " << mode << from;
            }
            Sleep(300);  // the device's mixer runs over whatever was made
            DeleteLocked(h);
        }
    }
    int h = CreateLocked(good, nullptr, 0);
    EXPECT_NE(h, -1);
    Sleep(100);
    DeleteLocked(h);
    ApiEndLibrary();
}

INSTANTIATE_TEST_SUITE_P(Files, BadSoundChild, testing::Range(0, (int)(sizeof Files / sizeof Files[0])));

TEST(BadSoundSystem, EachFileEndsInMinusOneOrPlaysAndTheProgramGoesOn)
{
    for (int i = 0; i < (int)(sizeof Files / sizeof Files[0]); i++) {
        std::string filter = "Files/BadSoundChild.LoadsThenGoesOn/" + std::to_string(i);
        std::string dir = std::string("bad-") + Files[i].name;
        ChildResult child = RunTestInChild(filter.c_str(), "MORVA_BAD_SOUND_CHILD", dir.c_str());
        EXPECT_EQ(child.ExitCode, 0u) << Files[i].name << "\n" << child.Log;
        if (Files[i].wholeText) {
            EXPECT_NE(child.Log.find(Files[i].wholeText), std::string::npos) << Files[i].name << "\n" << child.Log;
        }
    }
}
