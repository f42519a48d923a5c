// The movie table and records: opening a file into a movie (the Theora player
// first, DirectShow for what it refuses), looking a handle up, closing.
#include "core/log.h"
#include "core/memory.h"
#include "file/file_access.h"
#include "graphics/graph_table.h"
#include "graphics/screen_state.h"
#include "movie/movie_internal.h"
#include "movie/theora_player.h"
#include "sound/sound_handle.h"
#include <string.h>

MovieSystemState MovieSys;

HandleTable *MovieTable()
{
    // A null Records pointer marks a table that is not yet made, so the first call builds it with
    // first-free slot choice and every later call returns the same table.
    if (!MovieSys.Table.Records)
        InitHandleTable(&MovieSys.Table, HandleKindMovie, HandleSlotFirstFree, MovieSys.Records, MovieTableSize,
                        MovieTableSize);
    return &MovieSys.Table;
}

MovieRecord *GetMovieRecord(int movie)
{
    return static_cast<MovieRecord *>(LookupHandle(MovieTable(), movie));
}

MovieRecord *MovieRecordAt(int slot)
{
    // The slot is read directly, without the counter check that GetMovieRecord performs.
    return static_cast<MovieRecord *>(MovieTable()->Records[slot]);
}

int LookupGraphMovie(int graph, GraphRecord **graphRecord, MovieRecord **movie)
{
    GraphRecord *g = GetGraphRecord(graph);
    if (!g) return -1;
    *graphRecord = g;
    *movie = nullptr;
    // The movie output is nulled first, so callers that get 0 or -1 from a bad movie handle never
    // see a stale pointer.
    if (g->Movie < 0) return 0;
    *movie = GetMovieRecord(g->Movie);
    return *movie ? 1 : -1;
}

int OpenMovieToGraph(const char *fileName, int *width, int *height, int kind)
{
    // Names that do not fit the record fail before anything is made.
    if (strnlen(fileName, MovieFileNameSize) >= MovieFileNameSize) return -1;
    HandleTable *table = MovieTable();
    int slot = ChooseHandleSlot(table);
    // The slot is only chosen here and is not taken until AddHandleRecord at the end, so the
    // failure paths have nothing to remove.
    if (slot < 0) return -1;
    MovieRecord *m = static_cast<MovieRecord *>(MV_ALLOC_ZEROED((int)sizeof(MovieRecord)));
    if (!m) return WriteLogText("メモリの確保に失敗しました in OpenMovieToGraph");
    m->HalveWidth = MovieSys.HalveWidthSetting;
    m->Sound = -1;

    int file = OpenDataFile(fileName, 0, 1, 0);
    int theoraRefused = 0;
    // A file that fails to open (0) skips the Theora player and goes to DirectShow by name.
    TheoraContext *context = file ? OpenTheoraMovie(&InstalledFileAccess, file, 10, &theoraRefused) : nullptr;
    // The record keeps the file only when the player accepted it. CloseGraphMovie closes it later.
    if (file && !context) CloseDataFile(file);
    if (theoraRefused) {
        // Not handed to DirectShow: its decoders have crashed on Theora
        // streams that the player refused.
        MV_FREE(m);
        return WriteLogText("ムービーファイルオープン処理時にエラーが発生しました");
    }
    if (context) {
        m->File = file;
        m->Context = context;
        // The sound track is a stream sound decoded from the file itself.
        int saved = GetSoundStoreMode();
        // The store mode is restored right after the load, so other sound loads are unaffected.
        SetSoundStoreMode(3);
        m->Sound = LoadSoundFile(fileName, 1, -1);
        SetSoundStoreMode(saved);
        TheoraMovieInfo info;
        GetTheoraMovieInfo(context, &info);
        m->Width = info.Width;
        m->Height = info.Height;
        if (width) *width = info.Width;
        if (height) *height = info.Height;
        m->Theora = 1;
        m->FrameImage = GetTheoraFrameImage(context);
        m->RenderKind = MovieRenderScreenFormat;
    } else {
        m->TempCopy = 0;
        // OpenDirectShowMovie fills in the sizes and the record's DirectShow fields itself.
        if (OpenDirectShowMovie(GetDirectDrawObject(), m, fileName, width, height, kind) == -1) {
            MV_FREE(m);
            return WriteLogText("ムービーファイルオープン処理時にエラーが発生しました");
        }
        m->FrameImage = &m->Frame;
    }
    // Every movie opens stopped, not marked as playing, with play type 1.
    m->Stopped = 1;
    m->WasPlaying = 0;
    m->PlayType = 1;
    MovieSys.OpenCount++;
    return AddHandleRecord(table, slot, m);
}

int CloseGraphMovie(int graph)
{
    GraphRecord *g;
    MovieRecord *m;
    int found = LookupGraphMovie(graph, &g, &m);
    if (found <= 0) return found;
    if (m->Theora) {
        CloseTheoraMovie(m->Context);
        CloseDataFile(m->File);
        DeleteSoundHandle(m->Sound, 0);
        m->Context = nullptr;
        m->Sound = -1;
        m->File = 0;
        // Clearing the Theora fields lets the shared cleanup below treat this record like a
        // DirectShow one whose objects are absent.
        m->Theora = 0;
    }
    // The overlay is hidden before ReleaseMovieObjects releases its surface.
    if (m->RenderKind == MovieRenderOverlay) HideMovieOverlay(m);
    MV_FREE(m->Frame.Pixels);
    m->Frame.Pixels = nullptr;
    ReleaseMovieObjects(m, MovieCloseOrder);
    if (m->TempCopy == 1) {
        DeleteMovieTempCopy(m);
    }
    // The slot is taken from the low 16 bits of the graph's movie handle.
    RemoveHandleRecord(MovieTable(), g->Movie & 0xFFFF);
    MV_FREE(m);
    MovieSys.OpenCount--;
    return 0;
}
