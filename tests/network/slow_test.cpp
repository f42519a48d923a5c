// The slow cases on 127.0.0.1: the full connect time-out, the close drain, and
// messages of 64 and 100 MiB.
#include "loopback_fixture.h"

namespace {

using NetSlowTest = LoopbackTest;

// The network's clock as the library reads it: a wait is judged by the span
// that the library itself saw, whatever the load and however the platform's
// clocks drift against each other. The wait loops read it at every pass, so
// only the first and the last two readings are kept.
int (*RealMilliseconds)();
int Reads, FirstRead, PreviousRead, LastRead;
int RecordedMilliseconds()
{
    int now = RealMilliseconds();
    if (Reads++ == 0) FirstRead = LastRead = now;
    PreviousRead = LastRead;
    LastRead = now;
    return now;
}
struct ClockReadings {
    NetworkCallTable Calls = *NetworkCalls;
    const NetworkCallTable *Kept = NetworkCalls;
    ClockReadings()
    {
        Reads = 0;
        RealMilliseconds = Calls.Milliseconds;
        Calls.Milliseconds = RecordedMilliseconds;
        NetworkCalls = &Calls;
    }
    ~ClockReadings() { NetworkCalls = Kept; }
    ClockReadings(const ClockReadings &) = delete;
    ClockReadings &operator=(const ClockReadings &) = delete;
    // From the first reading to the last, and to the one before the last.
    int Span() const { return Reads ? LastRead - FirstRead : 0; }
    int SpanBeforeLast() const { return Reads > 1 ? PreviousRead - FirstRead : 0; }
};

TEST_F(NetSlowTest, ARefusedConnectFailsOnlyAfterTheFullTimeOut)
{
    int port;
    {
        LoopbackPeer closed;  // a port that nobody listens on any more
        port = closed.Port;
    }
    {
        // The refusal comes back at once; the wait goes on to the end of the
        // time-out in the library's clock and stops at its first reading past it.
        ClockReadings clock;
        EXPECT_EQ(OpenNetWorkConnection(local, port), -1);
        EXPECT_GE(clock.Span(), 2000);
        EXPECT_LT(clock.SpanBeforeLast(), 2000);
    }
    EXPECT_TRUE(LogHas("ネットワークログ。127.0.0.1 への接続に失敗しました。\n")) << Log();
    EXPECT_EQ(Net.ConnectTimeout, 2000);
    EXPECT_EQ(FindFreeNetWorkSlot(), 0);
}

// A half message from a live peer gets a second to be completed at the close;
// from a peer that is gone, nothing more can come, and the message step that
// closes the handle does not wait for it.
TEST_F(NetSlowTest, ClosingInMidMessageWaitsOneSecondOnlyWhileThePeerIsThere)
{
    for (bool peerGone : {false, true}) {
        SCOPED_TRACE(peerGone ? "peer gone" : "peer there");
        LoopbackPeer peer;
        NetWorkHandle h = Connect(peer);
        peer.Send(std::vector<uint8_t>{100, 0, 0, 0, 'p', 'a', 'r', 't'});
        ASSERT_TRUE(StepUntil([&] { return GetNetWorkRecord(h)->IncomingLeft == 96; }));
        if (peerGone) {
            peer.Close();
            ASSERT_TRUE(StepUntil([&] { return GetNetWorkRecord(h)->Connected == 0; }));
            EXPECT_EQ(GetNetWorkAcceptState(h), 0) << "the loss is seen";
            EXPECT_EQ(GetNetWorkDataLength(h), 0) << "the half message never counts";
            // A drain would read the clock until a second had passed in it.
            ClockReadings clock;
            ProcessMessage();
            EXPECT_EQ(GetNetWorkAcceptState(h), -1) << "the step closed the handle";
            EXPECT_LT(clock.Span(), 1000) << "the step waited for bytes that cannot come";
        } else {
            ClockReadings clock;
            EXPECT_EQ(CloseNetWorkHandle(h), 0);
            EXPECT_GE(clock.Span(), 1000) << "the close did not wait for the rest of the message";
            EXPECT_LT(clock.Span(), 5000);
        }
    }
}

// A stream the peer checks as it arrives: the bodies of every message in order
// are the stream bytes 0, 1, 2...; the message lengths are kept.
struct StreamReader {
    std::vector<int> lengths;
    uint64_t at = 0;
    bool intact = true;
    void Read(LoopbackPeer &peer, uint64_t total)
    {
        std::vector<uint8_t> chunk(1 << 20);
        while (at < total && intact) {
            std::vector<uint8_t> word = peer.Recv(4);
            if (word.size() != 4) break;
            int32_t n;
            memcpy(&n, word.data(), 4);
            lengths.push_back(n);
            for (int64_t left = n; left > 0 && intact;) {
                int k = recv(peer.Conn, (char *)chunk.data(), (int)std::min<int64_t>(left, chunk.size()), 0);
                if (k <= 0) {
                    intact = false;
                    break;
                }
                for (int i = 0; i < k; i++) intact &= chunk[i] == StreamByte(at + i);
                at += k;
                left -= k;
            }
        }
    }
};

TEST_F(NetSlowTest, AHundredMebibyteSendArrivesWholeAsTwoMessages)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    const int total = 100 << 20;
    std::vector<uint8_t> data(total);
    for (int i = 0; i < total; i++) data[i] = StreamByte(i);
    StreamReader reader;
    std::thread t([&] { reader.Read(peer, total); });
    ASSERT_EQ(NetWorkSend(h, data.data(), total), 0);
    data = {};
    // Under load the platform's sockets can take minutes for 100 MiB: what
    // fails the send is a stall, 30 s in which no byte leaves the ring.
    NetWorkRecord *r = GetNetWorkRecord(h);
    for (int left = -1; r->SendRing.Stored > 0 && r->SendRing.Stored != left;) {
        left = r->SendRing.Stored;
        StepUntil([&] { return r->SendRing.Stored != left; }, 30000);
    }
    EXPECT_EQ(r->SendRing.Stored, 0) << "the send stalled";
    t.join();
    EXPECT_TRUE(reader.intact);
    EXPECT_EQ(reader.at, (uint64_t)total);
    EXPECT_EQ(reader.lengths, (std::vector<int>{NetWorkMaxMessage, total - NetWorkMaxMessage}));
}

TEST_F(NetSlowTest, AMessageOfExactly64MebibytesIsReceived)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    std::thread t([&] {
        int32_t n = NetWorkMaxMessage;
        peer.Send(&n, 4);
        std::vector<uint8_t> chunk(1 << 20);
        for (int at = 0; at < n; at += (int)chunk.size()) {
            for (size_t i = 0; i < chunk.size(); i++) chunk[i] = StreamByte(at + i);
            peer.Send(chunk);
        }
    });
    EXPECT_TRUE(StepUntil([&] { return GetNetWorkDataLength(h) == NetWorkMaxMessage; }, 60000));
    t.join();
    std::vector<uint8_t> body(NetWorkMaxMessage);
    ASSERT_EQ(NetWorkRecv(h, body.data(), NetWorkMaxMessage), 0);
    bool same = true;
    for (int i = 0; i < NetWorkMaxMessage; i++) same &= body[i] == StreamByte(i);
    EXPECT_TRUE(same);
}

}  // namespace
