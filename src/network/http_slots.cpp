// The download slots: taking and freeing them, opening a download's
// connection, finishing, deleting and stepping every download.
#include "network/http.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"

HttpState Http;

int InitHttp()
{
    for (HttpSlot *&s : Http.Slots) s = nullptr;
    Http.Count = 0;
    Http.ProxyHost[0] = 0;
    Http.ProxyPort = 0;
    return 0;
}

int EndHttp()
{
    DeleteAllDownloads();
    return 0;
}

int AllocDownloadSlot()
{
    if (Http.Count >= HttpSlotCount)
        return WriteLogText("同時にダウンロードしているファイルが限界に達していたためダウンロードを開始できませんでした\n");
    int index = 0;
    while (Http.Slots[index]) index++;
    HttpSlot *slot = (HttpSlot *)MV_ALLOC_ZEROED(sizeof(HttpSlot));
    if (!slot) return WriteLogText("ダウンロード処理用データ領域の確保に失敗しました\n");
    Http.Slots[index] = slot;
    Http.Count++;
    return index;
}

int FreeDownloadSlot(int index)
{
    if (index < 0 || index >= HttpSlotCount || !Http.Slots[index]) return 0;
    MV_FREE(Http.Slots[index]);
    Http.Slots[index] = nullptr;
    Http.Count--;
    return 0;
}

NetWorkHandle OpenDownloadConnection(const char *url, int useProxy, uint8_t *address, char *host, char *path,
                                     char *fileName, int *port)
{
    char h[HttpHostSize], p[HttpPathSize], f[HttpFileNameSize];
    int n;
    if (ParseDownloadUrl(url, useProxy, h, p, f, &n) != 0) return WriteLogFormat("ＵＲＬ %s の解析に失敗しました\n", url);
    uint8_t a[4];
    if (ResolveHostAddress(h, a) != 0) return WriteLogFormat("ダウンロード先ホスト %s が見つかりませんでした", h);
    // A raw connection that the download closes itself, and one of its own:
    // two downloads from one server must not share a socket.
    int lengthPrefix = GetNetWorkLengthPrefixMode(), autoClose = GetNetWorkAutoClose();
    SetNetWorkLengthPrefixMode(0);
    SetNetWorkAutoClose(0);
    NetWorkHandle handle = OpenNetWorkConnectionAlone(a, n);
    SetNetWorkLengthPrefixMode(lengthPrefix);
    SetNetWorkAutoClose(autoClose);
    if (handle == -1) return WriteLogFormat("ダウンロード先ホスト %s への接続に失敗しました", h);
    if (host) CopyString(host, h);
    if (path) CopyString(path, p);
    if (fileName) CopyString(fileName, f);
    if (port) *port = n;
    if (address) CopyBytes(address, a, 4);
    return handle;
}

int FinishDownload(int index, int result, int detail)
{
    HttpSlot *s = index >= 0 && index < HttpSlotCount ? Http.Slots[index] : nullptr;
    if (!s) return -1;
    if (s->Connection != -1) {
        CloseNetWorkHandle(s->Connection);
        s->Connection = -1;
    }
    if (s->PostData) {
        MV_FREE(s->PostData);
        s->PostData = nullptr;
    }
    if (s->File) {
        NetworkCalls->CloseFile(s->File);
        s->File = nullptr;
    }
    if (s->Result == -1) s->Result = result;
    if (s->Detail == -1) s->Detail = detail;
    // A failed download takes its body back; a finished one leaves it with the caller.
    if (s->Result != 0 && s->MemoryTarget) {
        MV_FREE(*s->MemoryTarget);
        *s->MemoryTarget = nullptr;
    }
    return 0;
}

int DeleteDownload(int index)
{
    if (index < 0 || index >= HttpSlotCount || !Http.Slots[index]) return -1;
    // A running download ends as done: a body block already made stays with the caller.
    FinishDownload(index, 0, -1);
    FreeDownloadSlot(index);
    return 0;
}

// Visits the used slots from 0 up until it has met as many as there were.
static void VisitDownloads(int (*visit)(int))
{
    int left = Http.Count;
    for (int i = 0; i < HttpSlotCount && left > 0; i++) {
        if (!Http.Slots[i]) continue;
        left--;
        visit(i);
    }
}

int DeleteAllDownloads()
{
    VisitDownloads(DeleteDownload);
    return 0;
}

int StepAllDownloads()
{
    VisitDownloads(StepDownload);
    return 0;
}
