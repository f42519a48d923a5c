// Fuzz target of the rings and both framings over scripted sockets. The input
// scripts what the peer delivers and in which chunks, how much each receive
// and send may move, and what the program reads and sends; a model checks that
// messages come out whole and in order on both sides, that raw bytes pass
// unchanged, that no receive or send reaches outside a ring's storage, and
// that a bad length puts the connection in error.
#include "support/fake_sockets.h"
#include <fuzzer/FuzzedDataProvider.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "model mismatch: %s\n", what);
        abort();
    }
}

uint8_t BodyByte(uint64_t i) { return (uint8_t)(i * 29 + (i >> 7)); }

// A buffer handed to a socket call that points into a ring must stay inside
// its storage.
void CheckTransfer(NetSocket, const void *p, int size)
{
    Check(size >= 0, "negative transfer size");
    const uint8_t *b = (const uint8_t *)p;
    for (HandleListNode *n = Net.Head.Next; n && n->Next; n = n->Next) {
        NetWorkRecord *r = (NetWorkRecord *)n->Record;
        for (RingBuffer *ring : {&r->Recv, &r->SendRing}) {
            if (!ring->Storage || b < ring->Storage || b >= ring->Storage + ring->Capacity) continue;
            Check(b + size <= ring->Storage + ring->Capacity, "transfer past the end of a ring");
        }
    }
}

struct Inbound {
    std::vector<uint8_t> pending;   // the scripted stream; bytes from `delivered` on are still to come
    std::vector<uint8_t> bodies;    // the bodies of every scripted message, in order
    std::vector<uint64_t> ends;     // stream offset where each message ends
    uint64_t delivered = 0;         // stream bytes delivered so far
    uint64_t scripted = 0;          // stream bytes scripted so far
    std::vector<uint64_t> bodyOffsets;
    uint64_t badWordEnd = 0;        // stream offset after a bad length word; 0 when none
    uint64_t taken = 0;             // body bytes the program has read
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    FakeNetworkScope scope;
    FakeNetwork &fake = scope.Fake;
    fake.OnTransfer = CheckTransfer;
    const uint8_t local[4] = {127, 0, 0, 1};
    NetWorkHandle lp = OpenNetWorkConnection(local, 1);
    SetNetWorkLengthPrefixMode(0);
    NetWorkHandle raw = OpenNetWorkConnection(local, 2);
    Check(lp != -1 && raw != -1, "open");
    NetSocket lps = GetNetWorkRecord(lp)->Socket, raws = GetNetWorkRecord(raw)->Socket;

    Inbound ib;
    std::vector<uint8_t> out;          // what the program queued on the framed connection
    std::vector<uint8_t> rawIn, rawOut;  // raw: delivered by the peer, sent by the program
    uint64_t rawTaken = 0;
    bool lpDead = false, rawDead = false;
    std::vector<uint8_t> buffer;

    // Bytes of complete message bodies delivered so far.
    auto completeBodies = [&]() {
        uint64_t n = 0;
        for (size_t i = 0; i < ib.ends.size(); i++)
            if (ib.ends[i] <= ib.delivered) n = ib.bodyOffsets[i];
        return n;
    };

    for (int steps = 0; steps < 400 && in.remaining_bytes() > 0; steps++) {
        NetWorkRecord *r = lpDead ? nullptr : GetNetWorkRecord(lp);
        if (!lpDead && !r) lpDead = true;
        switch (in.ConsumeIntegralInRange(0, 12)) {
        case 0: {  // the peer scripts a message; now and then with a bad length
            int32_t length;
            if (ib.badWordEnd || in.ConsumeIntegralInRange(0, 15) != 0) {
                length = in.ConsumeIntegralInRange(0, 3000);
            } else {
                const int32_t bad[] = {-1, INT32_MIN, NetWorkMaxMessage + 1, 0x7FFFFFF0, -4096};
                length = bad[in.ConsumeIntegralInRange(0, 4)];
            }
            std::vector<uint8_t> word = LengthWord(length);
            ib.pending.insert(ib.pending.end(), word.begin(), word.end());
            ib.scripted += 4;
            if (length < 0 || length > NetWorkMaxMessage) {
                ib.badWordEnd = ib.scripted;
                break;
            }
            if (ib.badWordEnd) break;
            for (int i = 0; i < length; i++) ib.pending.push_back(BodyByte(ib.bodies.size() + i));
            for (int i = 0; i < length; i++) ib.bodies.push_back(BodyByte(ib.bodies.size()));
            ib.scripted += length;
            ib.ends.push_back(ib.scripted);
            ib.bodyOffsets.push_back(ib.bodies.size());
            break;
        }
        case 1: {  // a chunk of it arrives
            size_t n = std::min<size_t>(in.ConsumeIntegralInRange(1, 4096), ib.pending.size() - ib.delivered);
            if (n == 0 || lpDead) break;
            fake.Deliver(lps, ib.pending.data() + ib.delivered, n);
            ib.delivered += n;
            break;
        }
        case 2:
            PumpNetWorkWindow(in.ConsumeBool() ? 1 : 0);
            break;
        case 3: {  // the program reads or peeks whole messages
            if (lpDead) break;
            int want = in.ConsumeIntegralInRange(0, 5000);
            bool peek = in.ConsumeBool();
            int before = GetNetWorkDataLength(lp);
            r = GetNetWorkRecord(lp);
            if (!r || r->Error) {
                Check(before == -1, "a connection in error answers -1");
                break;
            }
            Check((uint64_t)before <= completeBodies() - ib.taken, "completed counts bytes never delivered");
            buffer.assign(want, 0);
            int got = peek ? NetWorkRecvToPeek(lp, buffer.data(), want) : NetWorkRecv(lp, buffer.data(), want);
            // A read may still fail when the receive it starts with takes in a
            // bad length: the connection is then in error.
            r = GetNetWorkRecord(lp);
            if (want <= before && r && !r->Error) Check(got == 0, "a read within completed fails");
            if (got == 0) {
                Check(ib.taken + want <= ib.bodies.size(), "read past the scripted bodies");
                Check(std::equal(buffer.begin(), buffer.end(), ib.bodies.begin() + ib.taken), "bodies out of order");
                if (!peek) ib.taken += want;
            }
            break;
        }
        case 4: {  // the program queues a message
            if (lpDead) break;
            int n = in.ConsumeIntegralInRange(0, 5000);
            buffer.resize(n);
            for (int i = 0; i < n; i++) buffer[i] = BodyByte(out.size() + i) ^ 0x5A;
            r = GetNetWorkRecord(lp);
            int result = NetWorkSend(lp, buffer.data(), n);
            if (r && !r->Error && r->Connected) {
                Check(result == 0, "a queued send fails");
                out.insert(out.end(), buffer.begin(), buffer.end());
            } else {
                Check(result == -1, "a send on a dead connection succeeds");
            }
            break;
        }
        case 5: {  // what the framed connection's socket takes
            if (lpDead) break;
            FakeSocket &k = fake.At(lps);
            if (in.ConsumeBool()) {
                k.SendCaps.push_back(in.ConsumeIntegralInRange(-1, 3000));
            } else {
                fake.AllowSend(lps, in.ConsumeBool() ? -1 : in.ConsumeIntegralInRange(0, 6000));
            }
            break;
        }
        case 6:  // how much its receives may take
            if (!lpDead) fake.At(lps).RecvCaps.push_back(in.ConsumeIntegralInRange(-1, 3000));
            break;
        case 7: {  // raw bytes arrive
            if (rawDead) break;
            int n = in.ConsumeIntegralInRange(1, 2000);
            std::vector<uint8_t> b(n);
            for (int i = 0; i < n; i++) b[i] = BodyByte(rawIn.size() + i) ^ 0x33;
            rawIn.insert(rawIn.end(), b.begin(), b.end());
            fake.Deliver(raws, b);
            break;
        }
        case 8: {  // raw reads and peeks return recv's answer
            if (rawDead) break;
            int want = in.ConsumeIntegralInRange(0, 3000);
            bool peek = in.ConsumeBool();
            buffer.assign(want, 0);
            int got = peek ? NetWorkRecvToPeek(raw, buffer.data(), want) : NetWorkRecv(raw, buffer.data(), want);
            Check(got >= -1 && got <= want, "raw receive count");
            if (got > 0) {
                Check(rawTaken + got <= rawIn.size(), "raw bytes never delivered");
                Check(std::equal(buffer.begin(), buffer.begin() + got, rawIn.begin() + rawTaken), "raw bytes changed");
                if (!peek) rawTaken += got;
            }
            break;
        }
        case 9: {  // raw sends return send's answer
            if (rawDead) break;
            int n = in.ConsumeIntegralInRange(0, 3000);
            if (in.ConsumeBool()) fake.At(raws).SendCaps.push_back(in.ConsumeIntegralInRange(-1, 3000));
            buffer.resize(n);
            for (int i = 0; i < n; i++) buffer[i] = BodyByte(rawOut.size() + i) ^ 0x77;
            int sent = NetWorkSend(raw, buffer.data(), n);
            Check(sent >= -1 && sent <= n, "raw send count");
            if (sent > 0) rawOut.insert(rawOut.end(), buffer.begin(), buffer.begin() + sent);
            break;
        }
        case 10:  // a state query: a lost connection is closed by the next pump
            GetNetWorkAcceptState(in.ConsumeBool() ? lp : raw);
            break;
        case 11:
            if (in.ConsumeBool() && !lpDead && !fake.At(lps).PeerClosed) fake.ClosePeer(lps);
            else if (!rawDead && !fake.At(raws).PeerClosed) fake.ClosePeer(raws);
            break;
        case 12:  // a negative length is refused in both modes
            if (!lpDead) Check(NetWorkSend(lp, "x", -in.ConsumeIntegralInRange(1, 100)) == -1, "negative send");
            break;
        }
        if (!rawDead && !GetNetWorkRecord(raw)) rawDead = true;
        if (!lpDead && !GetNetWorkRecord(lp)) lpDead = true;
        // Once a bad word is in and the socket was served, the connection is in
        // error or already closed.
        if (!lpDead && ib.badWordEnd && ib.delivered >= ib.badWordEnd && fake.Queue.empty()) {
            r = GetNetWorkRecord(lp);
            if (r && r->IncomingLeft == 0 && fake.At(lps).In.empty())
                Check(r->Error == 1, "a bad length did not put the connection in error");
        }
    }

    // The peer's side of the framed connection: whole messages whose bodies
    // are, in order, what the program queued (all of it when the connection
    // could finish; a prefix, and maybe a cut last message, when it could not).
    auto alive = [&] { return !lpDead && GetNetWorkRecord(lp) && !GetNetWorkRecord(lp)->Error; };
    if (alive()) {
        fake.At(lps).SendCaps.clear();
        fake.AllowSend(lps, -1);
        PumpNetWorkWindow(0);
        SendSocket(lp);
    }
    // The last pump may have taken in a bad length that had arrived.
    bool finished = alive();
    std::vector<uint8_t> stream = fake.Sockets.count(lps) ? fake.At(lps).Out : std::vector<uint8_t>();
    std::vector<uint8_t> bodies;
    size_t at = 0;
    while (stream.size() - at >= 4) {
        int32_t n;
        memcpy(&n, &stream[at], 4);
        Check(n >= 0 && n <= NetWorkMaxMessage, "a length Morva refuses went out");
        at += 4;
        size_t take = std::min<size_t>(n, stream.size() - at);
        Check(take == (size_t)n || !finished, "a message left cut");
        bodies.insert(bodies.end(), stream.begin() + at, stream.begin() + at + take);
        at += take;
    }
    Check(bodies.size() <= out.size() && std::equal(bodies.begin(), bodies.end(), out.begin()), "sent bodies changed");
    if (finished) Check(at == stream.size() && bodies.size() == out.size(), "queued bytes never sent");
    if (!rawDead && fake.Sockets.count(raws)) {
        const std::vector<uint8_t> &o = fake.At(raws).Out;
        Check(o == rawOut, "raw bytes sent differ");
    }
    Check(fake.RunawayPumps == 0, "a pump never found the queue empty");
    return 0;
}
