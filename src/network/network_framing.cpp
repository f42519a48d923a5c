// The message format on the wire: a signed 32-bit length in the machine's
// order (little-endian), then exactly that many bytes. The receive side accepts
// a length word once all 4 bytes are there (those that come first wait in the
// record) and grows the ring once for the whole message; the send side makes
// one message of everything queued when a message begins and finishes a partly
// sent length word before anything else.
//
// Every socket call costs a trip through the system. Small messages therefore
// move in bulk: one peek shows which whole messages wait, one receive takes
// them all and their bodies are copied into the ring; a new message's word
// leaves in the same send as its body. Larger messages are received straight
// into the ring. The bytes on the wire are the same.
#include "network/network.h"
#include "core/log.h"
#include "core/routines.h"

namespace {

const int StageSize = 64 * 1024;
unsigned char ReceiveStage[StageSize];
unsigned char SendStage[StageSize];

// The checks both halves begin with; the record, or null with the result set.
// pumped: the caller pumped the window just before, with nothing in between.
NetWorkRecord *BeginTransfer(NetWorkHandle handle, int *busy, const char *name, int *result, bool pumped)
{
    *result = -1;
    NetWorkRecord *r = GetNetWorkRecord(handle);
    if (!Net.Started || !r || *busy) return nullptr;
    *busy = 1;
    if (!pumped) PumpNetWorkWindow(0);
    if (!r->Used) {
        WriteLogFormat("有効なネットワークハンドルではありません in %s", name);
    } else if (r->Error) {
        WriteLogFormat("このネットワークハンドルにはエラーが発生しています in %s", name);
    } else {
        *result = 0;
        return r;
    }
    *busy = 0;
    return nullptr;
}

// A length word from the peer: accepted, or the connection goes into error.
// Lengths below 0 or above the largest message are refused like a ring that
// cannot grow, so that a bad peer neither stalls nor overruns the connection.
int TakeLengthWord(NetWorkRecord *r, int32_t length)
{
    r->IncomingLength = length;
    if (length >= 0 && length <= NetWorkMaxMessage && ReserveRingBuffer(&r->Recv, length) == 0) {
        r->IncomingLeft = length;
        return 0;
    }
    WriteLogFormat("受信データを保存するリングバッファのリサイズに失敗しました(データサイズ %d byte)", length);
    r->Error = 1;
    r->IncomingLeft = 0;
    return -1;
}

// A receive found nothing (or the end): the socket is not asked again before
// the next FD_READ.
int Emptied(NetWorkRecord *r)
{
    r->MayRead = 0;
    return 0;
}

// The bytes of the whole messages at the start of a peeked block: a word
// whose body is all there, repeated. A bad word ends the run, so that it is
// taken alone and refused.
int WholeMessages(const unsigned char *bytes, int n)
{
    int at = 0;
    while (n - at >= 4) {
        int32_t length;
        CopyBytes(&length, bytes + at, 4);
        if (length < 0 || length > n - at - 4) break;
        at += 4 + length;
    }
    return at;
}

// Takes whole messages that a peek has shown, in one receive; the bytes taken,
// or -1 when the connection went into error.
int TakeWholeMessages(NetWorkRecord *r, int whole, bool *complete)
{
    int k = NetworkCalls->Recv(r->Socket, ReceiveStage, whole, 0);
    if (k <= 0) return Emptied(r);
    for (int at = 0; at < k;) {
        if (k - at < 4) {
            // A stream socket gives what it has just let us peek at; a shorter
            // answer has lost part of a word, and the stream with it.
            r->Error = 1;
            return -1;
        }
        int32_t length;
        CopyBytes(&length, ReceiveStage + at, 4);
        if (TakeLengthWord(r, length) < 0) return -1;
        int body = length <= k - at - 4 ? length : k - at - 4;
        WriteRingBuffer(&r->Recv, ReceiveStage + at + 4, body);  // room was reserved
        r->IncomingLeft -= body;
        at += 4 + body;
        if (r->IncomingLeft == 0) r->Completed += length;
    }
    *complete = r->IncomingLeft == 0;
    return k;
}

// The length word, as far as the socket holds it: a word that has come in part
// is taken into the record, not left in the socket. Winsock posts FD_READ again
// at once after any receive, a peek too, while bytes wait unread, so bytes that
// no pass takes would have the pump that delivers the notification run for as
// long as the peer pauses. The bytes taken, with *ready set once the word is
// whole and accepted; -1 when it is refused.
int ReceiveLengthWord(NetWorkRecord *r, bool *ready)
{
    *ready = false;
    int have = r->LengthBytesReceived;
    int n = NetworkCalls->Recv(r->Socket, r->IncomingWord + have, 4 - have, 0);
    if (n <= 0) return Emptied(r);
    r->LengthBytesReceived = have + n;
    if (r->LengthBytesReceived < 4) {
        // A stream socket gives what it has: the rest is still to come.
        Emptied(r);
        return n;
    }
    r->LengthBytesReceived = 0;
    int32_t length;
    CopyBytes(&length, r->IncomingWord, 4);
    if (TakeLengthWord(r, length) < 0) return -1;
    *ready = true;
    return n;
}

// One pass of the receive loop; the bytes it took (length words included), or
// -1 when the loop must stop with an error.
int ReceivePass(NetWorkRecord *r, bool *complete)
{
    int took = 0;
    *complete = false;
    if (r->IncomingLeft == 0) {
        if (r->LengthBytesReceived == 0) {
            int n = NetworkCalls->Recv(r->Socket, ReceiveStage, StageSize, NetRecvPeek);
            if (n <= 0) return Emptied(r);
            int whole = WholeMessages(ReceiveStage, n);
            if (whole > 0) {
                int k = TakeWholeMessages(r, whole, complete);
                // All the socket held is taken: the receive armed FD_READ again
                // for whatever comes next, so another peek would find nothing.
                if (k == n && n < StageSize) {
                    *complete = false;
                    Emptied(r);
                }
                return k;
            }
        }
        bool ready;
        took = ReceiveLengthWord(r, &ready);
        if (!ready) return took;
    }
    RingBuffer *ring = WrapRingBufferPositions(&r->Recv);
    int got = 0;
    if (r->IncomingLeft > 0) {
        int room = ring->Capacity - ring->WritePos;
        int first = r->IncomingLeft <= room ? r->IncomingLeft : room;
        int n = NetworkCalls->Recv(r->Socket, ring->Storage + ring->WritePos, first, 0);
        if (n <= 0) return Emptied(r) + took;
        got = n;
        ring->WritePos += n;
        if (n == first && first < r->IncomingLeft) {
            // The piece reached the end of the storage: the rest goes to its start.
            int m = NetworkCalls->Recv(r->Socket, ring->Storage, r->IncomingLeft - first, 0);
            ring->WritePos = m > 0 ? m : 0;
            if (m > 0) got += m;
        }
    }
    ring->Stored += got;
    r->IncomingLeft -= got;
    if (r->IncomingLeft == 0) {
        r->Completed += r->IncomingLength;
        *complete = true;
    }
    return took + got;
}

// One pass of the send loop; the bytes it sent (length word included).
int SendPass(NetWorkRecord *r)
{
    int sent = 0;
    if (r->LengthBytesUnsent > 0) {
        int n = r->LengthBytesUnsent;
        int k = NetworkCalls->Send(r->Socket, (const char *)&r->OutgoingLeft + 4 - n, n);
        if (k < 0) return 0;
        r->LengthBytesUnsent -= k;
        if (r->LengthBytesUnsent > 0) return k;
        sent += k;
    }
    RingBuffer *ring = WrapRingBufferPositions(&r->SendRing);
    if (r->OutgoingLeft == 0) {
        // Everything queued so far forms one message, up to the largest a
        // receiver accepts. The word goes with the whole body when that fits
        // the stage, also when the body wraps at the end of the ring (a wrapped
        // body would otherwise cost a second send); a longer body follows the
        // word straight from the ring.
        r->OutgoingLeft = ring->Stored <= NetWorkMaxMessage ? ring->Stored : NetWorkMaxMessage;
        int piece = r->OutgoingLeft <= StageSize - 4 ? r->OutgoingLeft : 0;
        int room = ring->Capacity - ring->ReadPos;
        int first = piece <= room ? piece : room;
        CopyBytes(SendStage, &r->OutgoingLeft, 4);
        CopyBytes(SendStage + 4, ring->Storage + ring->ReadPos, first);
        CopyBytes(SendStage + 4 + first, ring->Storage, piece - first);
        int k = NetworkCalls->Send(r->Socket, SendStage, 4 + piece);
        if (k < 0) {
            r->OutgoingLeft = 0;
            return sent;
        }
        if (k < 4) {
            r->LengthBytesUnsent = 4 - k;
            return sent + k;
        }
        int body = k - 4;
        ring->ReadPos += body;
        if (ring->ReadPos > ring->Capacity) ring->ReadPos -= ring->Capacity;
        ring->Stored -= body;
        r->OutgoingLeft -= body;
        sent += k;
        if (r->OutgoingLeft == 0 || body < piece) return sent;
        WrapRingBufferPositions(ring);
    }
    int room = ring->Capacity - ring->ReadPos;
    int first = r->OutgoingLeft <= room ? r->OutgoingLeft : room;
    int n = NetworkCalls->Send(r->Socket, ring->Storage + ring->ReadPos, first);
    if (n < 0) return sent;
    int body = n;
    ring->ReadPos += n;
    if (n == first && first < r->OutgoingLeft) {
        int m = NetworkCalls->Send(r->Socket, ring->Storage, r->OutgoingLeft - first);
        ring->ReadPos = m > 0 ? m : 0;
        if (m > 0) body += m;
    }
    ring->Stored -= body;
    r->OutgoingLeft -= body;
    return sent + body;
}

}  // namespace

static int Receive(NetWorkHandle handle, bool pumped)
{
    int result;
    NetWorkRecord *r = BeginTransfer(handle, &Net.RecvBusy, "RecvSocket", &result, pumped);
    if (!r) return result;
    if (r->LengthPrefixed && r->MayRead) {
        for (;;) {
            bool complete;
            int took = ReceivePass(r, &complete);
            if (took < 0) {
                result = -1;
                break;
            }
            // A pass that emptied the socket stops without a pump: its receive
            // armed FD_READ only for bytes yet to come, which the pump that
            // runs next (the one that delivered this notification, or the
            // next operation's) delivers anyway.
            if (took == 0 || !r->MayRead) break;
            PumpNetWorkWindow(0);
            if (!complete) break;
        }
    }
    Net.RecvBusy = 0;
    return result;
}

static int Send(NetWorkHandle handle, bool pumped)
{
    int result;
    NetWorkRecord *r = BeginTransfer(handle, &Net.SendBusy, "SendSocket", &result, pumped);
    if (!r) return result;
    if (r->LengthPrefixed) {
        // Winsock posts FD_WRITE again only after a send failed because the
        // socket would block; a send that took part of its bytes promises
        // nothing. So the loop goes on while sends make progress, until one
        // fails or the ring is empty, and never stops on a partial send.
        // The window is pumped between passes, not after the last: every
        // operation pumps first anyway.
        while (r->SendRing.Stored > 0) {
            int sent = SendPass(r);
            if (sent == 0 || r->SendRing.Stored == 0) break;
            PumpNetWorkWindow(0);
        }
    }
    Net.SendBusy = 0;
    return result;
}

int RecvSocket(NetWorkHandle handle) { return Receive(handle, false); }
int SendSocket(NetWorkHandle handle) { return Send(handle, false); }
int RecvSocketAfterPump(NetWorkHandle handle) { return Receive(handle, true); }
int SendSocketAfterPump(NetWorkHandle handle) { return Send(handle, true); }
