/*
 * Starts a download the way a library operation would: it claims a slot, opens the connection for
 * the URL, and then fills the fields that the download steps read.
 */
#include "download_entry.h"
#include "core/memory.h"
#include "core/routines.h"

int StartTestDownload(const char *url, int method, void *file, void **memoryTarget, const void *postData,
                      int postLength)
{
    if (!file && !memoryTarget) return -1;  // a body needs somewhere to go
    int index = AllocDownloadSlot();
    if (index < 0) return -1;
    HttpSlot *s = Http.Slots[index];
    NetWorkHandle h = OpenDownloadConnection(url, 0, nullptr, s->Host, s->Path, nullptr, &s->Port);
    if (h == -1) {
        // On a failed open the slot is freed, so it does not stay claimed.
        FreeDownloadSlot(index);
        return -1;
    }
    s->Method = method;
    s->Step = 0;
    s->Result = -1;
    s->Detail = -1;
    s->Connection = h;
    s->Destination = file ? HttpToFile : HttpToMemory;
    s->File = file;
    s->MemoryTarget = file ? nullptr : memoryTarget;
    // The target stays null until the download stores its body block there.
    if (s->MemoryTarget) *s->MemoryTarget = nullptr;
    s->ContentLength = -1;
    s->Received = 0;
    if (method == HttpPost) {
        // The post data is copied into a block the slot holds, so the caller's buffer may go away
        // after the call.
        s->PostData = MV_ALLOC(postLength);
        CopyBytes(s->PostData, postData, postLength);
        s->PostDataLength = postLength;
    }
    return index;
}
