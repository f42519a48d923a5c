// The download machines, one run per download on every message step: send
// the request, take the status line, the header lines one per step, then the
// body. Each run does what it can without waiting.
#include "network/http.h"
#include "network/http_text.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/routines.h"

namespace {

HttpSlot *Slot(int index) { return index >= 0 && index < HttpSlotCount ? Http.Slots[index] : nullptr; }

const char ContentLengthName[] = "Content-Length:";

// The request, formatted once, then sent on from where the socket stopped
// taking it, POST data after it: 1 once everything has gone out.
bool SendRequest(HttpSlot *s)
{
    if (s->RequestLength == 0) {
        if (s->Method == HttpGet)
            FormatString(s->Request, sizeof s->Request, "GET %s HTTP/1.0\r\nHost: %s:%d\r\nConnection: close\r\n\r\n",
                         s->Path, s->Host, s->Port);
        else if (s->Method == HttpPost)
            FormatString(s->Request, sizeof s->Request, "POST %s HTTP/1.0\nHost: %s:%d\nContent-Length: %d\n\n",
                         s->Path, s->Host, s->Port, s->PostDataLength);
        else
            FormatString(s->Request, sizeof s->Request, "HEAD %s HTTP/1.0\n\n", s->Path);
        while (s->Request[s->RequestLength]) s->RequestLength++;
    }
    const int post = s->Method == HttpPost ? s->PostDataLength : 0;
    while (s->Sent < s->RequestLength + post) {
        const bool inRequest = s->Sent < s->RequestLength;
        const char *data = inRequest ? s->Request + s->Sent : (const char *)s->PostData + (s->Sent - s->RequestLength);
        int left = inRequest ? s->RequestLength - s->Sent : s->RequestLength + post - s->Sent;
        int n = NetWorkSend(s->Connection, data, left);
        if (n <= 0) return false;
        s->Sent += n;
    }
    return true;
}

// The line begun can never be taken: it fills the longest line without an
// LF, or holds a NUL, where the search for its end stops.
bool LineCannotEnd(const HttpSlot *s)
{
    if (s->LinePartLength == HttpLineSize - 1) return true;
    for (int k = 0; k < s->LinePartLength; k++)
        if (s->LinePart[k] == 0) return true;
    return false;
}

// Throws away what waits: nothing after a line that cannot end is ever read.
void DiscardWaiting(NetWorkHandle connection)
{
    char scratch[HttpFileBufferSize];
    while (NetWorkRecv(connection, scratch, sizeof scratch) == (int)sizeof scratch) {
    }
}

// A whole line off the connection, counted; false when none has ended. Bytes
// that wait without an LF among them belong to the line begun: they are taken
// off and kept with the slot, and what follows a line that cannot end is
// thrown away. A socket whose bytes are left unread may never report the
// server's close (Wine's does not), and the download would never end.
bool TakeLine(HttpSlot *s, char *line)
{
    if (LineCannotEnd(s)) {
        DiscardWaiting(s->Connection);
        return false;
    }
    char *part = s->LinePart;
    const int had = s->LinePartLength;
    int n = NetWorkRecvToPeek(s->Connection, part + had, HttpLineSize - 1 - had);
    if (n <= 0) return false;
    part[had + n] = 0;  // only the line's bytes are searched, from its start
    const char *lf = FindCharDbcs(part, '\n');
    if (!lf) {
        NetWorkRecv(s->Connection, part + had, n);
        s->LinePartLength = had + n;
        if (LineCannotEnd(s)) DiscardWaiting(s->Connection);
        return false;
    }
    const int length = (int)(lf - part);
    NetWorkRecv(s->Connection, part + had, length + 1 - had);
    CopyBytes(line, part, length);
    line[length] = 0;
    s->LinePartLength = 0;
    s->LinesTaken++;
    return true;
}

// The status line: 1 to go on to the headers, 0 to wait, -1 when it finished
// the download.
int TakeStatusLine(int index, HttpSlot *s, bool logFailure)
{
    char line[HttpLineSize];
    if (!TakeLine(s, line)) return 0;
    int status = ParseHttpStatusCode(line);
    if (status == 200) return 1;
    if (logFailure) WriteLogFormat("接続に失敗しました (戻り値:%d)", status);
    FinishDownload(index, 2, status == 404 ? 1 : 0);
    return -1;
}

// The value of a Content-Length line, or -1 when it cannot size a body.
int ContentLengthOf(const char *line)
{
    const char *space = FindCharDbcs(line, ' ');
    int64_t value = space ? ParseHttpNumber(space) : -1;
    return value >= 0 && value <= HttpMaxContentLength ? (int)value : -1;
}

// One header line of a GET or POST: 1 when the headers have ended.
int TakeHeaderLine(int index, HttpSlot *s)
{
    char line[HttpLineSize];
    if (!TakeLine(s, line)) return 0;
    if (!FindCharDbcs(line, ':')) return 1;  // the empty line (its CR kept) ends the headers
    if (CompareStringN(line, ContentLengthName, 15) != 0) return 0;
    // Only a usable length counts, and only the first: a second line makes no
    // second block.
    int length = ContentLengthOf(line);
    if (length < 0 || s->ContentLength >= 0) return 0;
    s->ContentLength = length;
    if (s->Destination == HttpToMemory) {
        void *body = MV_ALLOC(length);
        *s->MemoryTarget = body;
        s->Capacity = length;
        if (!body) FinishDownload(index, 2, 2);
    }
    return 0;
}

// The connection has ended and nothing is left to read. With no known length,
// that is where a body ends, in whichever step it is noticed.
bool BodyEndedByClose(const HttpSlot *s, int state, int waiting)
{
    return s->ContentLength < 0 && state == 0 && waiting == 0;
}

// Room in the caller's block for what arrives next: up to the stated length,
// or, with none, a block that doubles when a byte waits and it is full, up to
// the bound. -1 once the download has failed for want of a block (detail 2).
int MemoryRoom(int index, HttpSlot *s)
{
    if (s->ContentLength >= 0) return s->ContentLength - s->Received;
    if (s->Received < s->Capacity) return s->Capacity - s->Received;
    char byte;
    if (NetWorkRecvToPeek(s->Connection, &byte, 1) != 1) return 0;
    if (s->Capacity >= HttpMaxContentLength) {
        FinishDownload(index, 2, 2);
        return -1;
    }
    int64_t grown = s->Capacity > 0 ? (int64_t)s->Capacity * 2 : HttpFirstGrowth;
    if (grown > HttpMaxContentLength) grown = HttpMaxContentLength;
    void *block = MV_REALLOC(*s->MemoryTarget, (int)grown);
    if (!block) {
        FinishDownload(index, 2, 2);  // the old block is still the caller's pointer, and goes with the failure
        return -1;
    }
    *s->MemoryTarget = block;
    s->Capacity = (int)grown;
    return s->Capacity - s->Received;
}

// The body is complete. A memory body of unknown length keeps a block of just
// the bytes that arrived (one of no bytes when none did).
void CompleteBody(int index, HttpSlot *s)
{
    if (s->Destination == HttpToMemory && s->ContentLength < 0) {
        void *block = MV_REALLOC(*s->MemoryTarget, s->Received);
        if (block) {
            *s->MemoryTarget = block;
            s->Capacity = s->Received;
        }
    }
    s->Step = 4;
    FinishDownload(index, 0, -1);
}

// The body: whatever waits, straight into the caller's block or through the
// module's buffer into the file. oneReceive: return after each receive.
void TakeBody(int index, HttpSlot *s, unsigned char *fileBuffer, bool oneReceive)
{
    for (;;) {
        int n;
        if (s->Destination == HttpToFile) {
            n = NetWorkRecv(s->Connection, fileBuffer, HttpFileBufferSize);
            if (n > 0) NetworkCalls->WriteFile(s->File, fileBuffer, n);  // a failed write is not looked at
        } else {
            int room = MemoryRoom(index, s);
            if (room < 0) return;
            n = room > 0 ? NetWorkRecv(s->Connection, (char *)*s->MemoryTarget + s->Received, room) : 0;
        }
        if (n < 0) return;
        s->Received += n;
        int state = GetNetWorkAcceptState(s->Connection);
        int waiting = GetNetWorkDataLength(s->Connection);
        if ((s->ContentLength >= 0 && s->Received >= s->ContentLength) || BodyEndedByClose(s, state, waiting)) {
            CompleteBody(index, s);
            return;
        }
        if (n == 0 || (oneReceive && s->ContentLength < 0)) return;
    }
}

// Steps 0 and 1, the same for every method: the request goes out, then the
// status line is taken. 1 when the download has reached step 2.
bool SendAndTakeStatus(int index, HttpSlot *s, bool logFailure)
{
    if (s->Step == 0) {
        if (!SendRequest(s)) return false;
        s->Step = 1;
    }
    if (s->Step == 1) {
        if (TakeStatusLine(index, s, logFailure) <= 0) return false;
        s->Step = 2;
    }
    return true;
}

// GET and POST differ in their request, in whether a failed status is logged,
// in the file buffer and in taking one piece of an unknown-length body a step.
int StepGetOrPost(int index, bool post)
{
    HttpSlot *s = Slot(index);
    if (!s) return -1;
    if (!SendAndTakeStatus(index, s, !post)) return 0;
    switch (s->Step) {
    case 2:
        if (TakeHeaderLine(index, s) == 0) return 0;
        s->Step = 3;
        [[fallthrough]];
    case 3:
        TakeBody(index, s, post ? Http.PostBuffer : Http.GetBuffer, post);
        return 0;
    case 4:
        FinishDownload(index, 0, -1);
        return 0;
    }
    return 0;
}

}  // namespace

int ReadNetWorkLine(NetWorkHandle handle, char *line)
{
    char peeked[HttpLineSize];
    int n = NetWorkRecvToPeek(handle, peeked, HttpLineSize - 1);
    if (n <= 0) return -1;
    peeked[n] = 0;  // only what was peeked is searched
    const char *lf = FindCharDbcs(peeked, '\n');
    if (!lf) return -1;
    int length = (int)(lf - peeked);
    CopyBytes(line, peeked, length);
    line[length] = 0;
    NetWorkRecv(handle, peeked, length + 1);
    return 0;
}

int StepHttpGet(int index) { return StepGetOrPost(index, false); }
int StepHttpPost(int index) { return StepGetOrPost(index, true); }

int StepHttpHead(int index)
{
    HttpSlot *s = Slot(index);
    if (!s) return -1;
    if (!SendAndTakeStatus(index, s, false)) return 0;
    if (s->Step == 2) {
        // Lines are taken one a step until Content-Length; an empty line does
        // not end this step.
        char line[HttpLineSize];
        if (!TakeLine(s, line)) return 0;
        if (CompareStringN(line, ContentLengthName, 15) != 0) return 0;
        s->ContentLength = ContentLengthOf(line);
        s->Step = 3;
    }
    FinishDownload(index, 0, -1);
    return 0;
}

static int StepMachine(int index, int method)
{
    switch (method) {
    case HttpGet:
        return StepHttpGet(index);
    case HttpPost:
        return StepHttpPost(index);
    case HttpHead:
        return StepHttpHead(index);
    }
    return 0;
}

int StepDownload(int index)
{
    HttpSlot *s = Slot(index);
    if (!s) return -1;
    if (s->Result != -1) return 0;
    int state = GetNetWorkAcceptState(s->Connection);
    int waiting = GetNetWorkDataLength(s->Connection);
    if (state != 0) return StepMachine(index, s->Method);
    // Gone: nothing more can arrive. The machine takes what is left while it
    // gets somewhere; a line it can never take (too long, a NUL before its
    // end) or a response cut short must not keep the download running.
    while (s->Result == -1 && waiting > 0) {
        int step = s->Step, lines = s->LinesTaken, received = s->Received;
        StepMachine(index, s->Method);
        if (s->Step == step && s->LinesTaken == lines && s->Received == received) break;
        waiting = GetNetWorkDataLength(s->Connection);
    }
    if (s->Result != -1) return 0;
    // Everything read (a reset answers below 0): the end of a body of unknown
    // length; otherwise a download cut short.
    if (s->Step == 3 && s->Method != HttpHead && BodyEndedByClose(s, state, waiting)) CompleteBody(index, s);
    else FinishDownload(index, 2, 3);
    return 0;
}
