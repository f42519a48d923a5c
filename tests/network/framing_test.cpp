// The message format over scripted sockets: what a receiver takes and when,
// how queued sends become messages, and the lengths that put a connection in
// error.
#include "net_fixture.h"
#include <limits.h>

namespace {

using FramingTest = FakeNetTest;

// A peer may stop anywhere in a message for as long as it likes. Winsock
// posts FD_READ again after every receive, a peek too, while bytes wait unread:
// bytes left in the socket during a pause would keep the pump from ever
// finding its queue empty. Every pump returns, nothing counts before the
// message is whole, and it then reads back whole, once.
TEST_F(FramingTest, APeerThatPausesAnywhereInAMessageLeavesEveryPumpReturning)
{
    std::vector<uint8_t> body = Pattern(300, 4), m = FrameMessage(body);
    struct Case {
        const char *Name;
        std::vector<size_t> Pieces;  // deliveries, each followed by a pause
    } cases[] = {
        {"1 byte of the word", {1}},
        {"2 bytes of the word", {2}},
        {"3 bytes of the word", {3}},
        {"the word a byte at a time", {1, 1, 1}},
        {"2 bytes, then the rest of the word", {2, 2}},
        {"the word and half the body", {4 + 150}},
        {"3 bytes, then 1 and half the body", {3, 1 + 150}},
        {"the body a byte at a time", std::vector<size_t>(4 + 299, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        NetWorkHandle h = Open();
        size_t at = 0;
        for (size_t piece : c.Pieces) {
            fake.Deliver(Sock(h), m.data() + at, piece);
            at += piece;
            Pump();
            EXPECT_EQ(GetNetWorkDataLength(h), 0);
            char byte;
            EXPECT_EQ(NetWorkRecv(h, &byte, 1), -1);
            Pump();
            ASSERT_EQ(fake.RunawayPumps, 0) << "a pump went on for ever after " << at << " bytes";
            EXPECT_EQ(Rec(h)->IncomingLeft, at < 4 ? 0 : 4 + 300 - (int)at) << "the word is taken once whole";
        }
        fake.Deliver(Sock(h), m.data() + at, m.size() - at);
        EXPECT_EQ(GetNetWorkDataLength(h), 300);
        EXPECT_EQ(Take(h, 300), body);
        EXPECT_EQ(GetNetWorkDataLength(h), 0);
        EXPECT_EQ(CloseNetWorkHandle(h), 0);
    }
}

TEST_F(FramingTest, ABodyOverSeveralDeliveriesCompletesOnceByItsWholeLength)
{
    NetWorkHandle h = Open();
    std::vector<uint8_t> body = Pattern(3000, 1), m = FrameMessage(body);
    std::vector<int> seen;
    for (size_t at = 0; at < m.size(); at += 1000) {
        fake.Deliver(Sock(h), m.data() + at, std::min<size_t>(1000, m.size() - at));
        seen.push_back(GetNetWorkDataLength(h));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 3000}));
    EXPECT_EQ(Take(h, 3000), body);
}

TEST_F(FramingTest, AZeroLengthMessageIsConsumedWithoutCompletingAnything)
{
    NetWorkHandle h = Open();
    std::vector<uint8_t> s = FrameMessage({});
    std::vector<uint8_t> next = FrameMessage(Bytes("abc"));
    s.insert(s.end(), next.begin(), next.end());
    fake.Deliver(Sock(h), s);
    EXPECT_EQ(GetNetWorkDataLength(h), 3);
    EXPECT_EQ(Take(h, 3), Bytes("abc"));
    EXPECT_TRUE(Peer(h).In.empty());
}

TEST_F(FramingTest, AMessageWrapsAtTheEndOfTheStorageAndArrivesWhole)
{
    // Messages above the 64 KiB stage are received straight into the ring.
    NetWorkHandle h = Open();
    fake.Deliver(Sock(h), FrameMessage(Pattern(70000, 2)));
    EXPECT_EQ(Take(h, 70000), Pattern(70000, 2));
    RingBuffer &ring = Rec(h)->Recv;
    ASSERT_EQ(ring.Capacity, 71000);
    ASSERT_EQ(ring.WritePos, 70000);
    // 66000 bytes fit without growing: 1000 up to the end, 65000 from the
    // start. The second receive fails first: only the first piece counts.
    std::vector<uint8_t> body = Pattern(66000, 3);
    Peer(h).RecvCaps = {INT_MAX, -1};
    fake.Deliver(Sock(h), FrameMessage(body));
    Pump();
    EXPECT_EQ(ring.Capacity, 71000);
    EXPECT_EQ(ring.WritePos, 0);
    EXPECT_EQ(ring.Stored, 1000);
    EXPECT_EQ(Rec(h)->IncomingLeft, 65000);
    EXPECT_EQ(GetNetWorkDataLength(h), 66000);
    EXPECT_EQ(ring.WritePos, 65000);
    EXPECT_EQ(Take(h, 66000), body);
}

TEST_F(FramingTest, SmallMessagesArriveInBulkWhateverTheirSplit)
{
    // Many small messages (some empty, one wrapping at the end of the ring),
    // delivered in pieces that cut words and bodies anywhere.
    NetWorkHandle h = Open();
    std::vector<uint8_t> stream, bodies;
    for (int i = 0; i < 400; i++) {
        std::vector<uint8_t> b = Pattern(i % 5 == 0 ? 0 : 1 + i * 37 % 300, (uint8_t)i);
        std::vector<uint8_t> m = FrameMessage(b);
        stream.insert(stream.end(), m.begin(), m.end());
        bodies.insert(bodies.end(), b.begin(), b.end());
    }
    size_t read = 0;
    for (size_t at = 0, i = 0; at < stream.size(); i++) {
        size_t n = std::min<size_t>(1 + i * 131 % 997, stream.size() - at);
        fake.Deliver(Sock(h), stream.data() + at, n);
        at += n;
        int ready = GetNetWorkDataLength(h);
        if (ready > 700) {
            EXPECT_EQ(Take(h, 700), std::vector<uint8_t>(bodies.begin() + read, bodies.begin() + read + 700));
            read += 700;
        }
    }
    int rest = (int)(bodies.size() - read);
    ASSERT_EQ(GetNetWorkDataLength(h), rest);
    EXPECT_EQ(Take(h, rest), std::vector<uint8_t>(bodies.begin() + read, bodies.end()));
}

TEST_F(FramingTest, ReadingWaitsForWholeMessagesAndPeeksLeaveThemWaiting)
{
    NetWorkHandle h = Open();
    std::vector<uint8_t> s = FrameMessage(Bytes("first")), next = FrameMessage(Bytes("second"));
    s.insert(s.end(), next.begin(), next.end() - 2);
    fake.Deliver(Sock(h), s);
    ASSERT_EQ(GetNetWorkDataLength(h), 5);
    char b[16];
    EXPECT_EQ(NetWorkRecv(h, b, 6), -1) << "the ring holds part of the next message, but it is not complete";
    EXPECT_EQ(NetWorkRecvToPeek(h, b, 5), 0);
    EXPECT_EQ(std::string(b, 5), "first");
    EXPECT_EQ(NetWorkRecvToPeek(h, b, 5), 0);
    EXPECT_EQ(std::string(b, 5), "first");
    EXPECT_EQ(GetNetWorkDataLength(h), 5);
    EXPECT_EQ(Take(h, 5), Bytes("first"));
    EXPECT_EQ(GetNetWorkDataLength(h), 0);
    EXPECT_EQ(NetWorkRecv(h, b, -1), -1);
    fake.Deliver(Sock(h), next.data() + next.size() - 2, 2);
    EXPECT_EQ(GetNetWorkDataLength(h), 6);
}

TEST_F(FramingTest, SendsQueuedWhileTheSocketTakesNothingLeaveAsOneMessage)
{
    NetWorkHandle h = Open();
    Pump();
    fake.AllowSend(Sock(h), 0);
    EXPECT_EQ(NetWorkSend(h, "abc", 3), 0);
    EXPECT_EQ(NetWorkSend(h, "defg", 4), 0);
    EXPECT_TRUE(Peer(h).Out.empty());
    fake.AllowSend(Sock(h), -1);
    Pump();
    EXPECT_EQ(Peer(h).Out, FrameMessage(Bytes("abcdefg")));
    EXPECT_EQ(Rec(h)->SendRing.Stored, 0);
}

TEST_F(FramingTest, APartlySentLengthWordIsFinishedBeforeAnythingElse)
{
    NetWorkHandle h = Open();
    Peer(h).SendCaps = {1, -1};  // one byte of the word; the next attempt sends nothing
    EXPECT_EQ(NetWorkSend(h, "hello", 5), 0);
    EXPECT_EQ(Peer(h).Out, std::vector<uint8_t>{5});
    EXPECT_EQ(Rec(h)->LengthBytesUnsent, 3);
    EXPECT_EQ(NetWorkSend(h, "xy", 2), 0);
    std::vector<uint8_t> wire = FrameMessage(Bytes("hello"));
    std::vector<uint8_t> second = FrameMessage(Bytes("xy"));
    wire.insert(wire.end(), second.begin(), second.end());
    EXPECT_EQ(Peer(h).Out, wire);
    // The length is the signed 32-bit word in little-endian order.
    fake.At(Sock(h)).Out.clear();
    NetWorkSend(h, std::string(0x0102, 'z').data(), 0x0102);
    EXPECT_EQ(std::vector<uint8_t>(Peer(h).Out.begin(), Peer(h).Out.begin() + 4), (std::vector<uint8_t>{2, 1, 0, 0}));
}

TEST_F(FramingTest, ABodyThatWrapsInTheSendRingGoesOnFromTheNextUnsentByte)
{
    NetWorkHandle h = Open();
    Pump();
    std::vector<uint8_t> a = Pattern(900, 4), b = Pattern(1500, 5);
    ASSERT_EQ(NetWorkSend(h, a.data(), 900), 0);
    RingBuffer &ring = Rec(h)->SendRing;
    ASSERT_EQ(ring.Capacity, 1900);
    ASSERT_EQ(ring.ReadPos, 900);
    // The word, the 1000 bytes up to the end, and 200 of the 500 from the start;
    // then the socket would block. FD_WRITE follows only that failure: the
    // send goes on after a partial send until it sees it.
    Peer(h).SendCaps = {4, INT_MAX, 200, -1};
    ASSERT_EQ(NetWorkSend(h, b.data(), 1500), 0);
    EXPECT_EQ(ring.ReadPos, 200);
    EXPECT_EQ(ring.Stored, 300);
    EXPECT_EQ(Rec(h)->OutgoingLeft, 300);
    fake.AllowSend(Sock(h), -1);
    Pump();
    EXPECT_EQ(Sent(h), (std::vector<std::vector<uint8_t>>{a, b}));
}

TEST_F(FramingTest, ASmallBodyThatWrapsInTheSendRingLeavesWithItsWordInOneSend)
{
    NetWorkHandle h = Open();
    Pump();
    int sends = 0;
    fake.OnTransfer = [&](NetSocket, const void *, int) { sends++; };
    // 900 bytes leave the read position at 900 of 1900; the next 1500 wrap
    // (1000 to the end, 500 from the start), and so do the 1600 after them.
    std::vector<uint8_t> a = Pattern(900, 8), b = Pattern(1500, 9), c = Pattern(1600, 10);
    ASSERT_EQ(NetWorkSend(h, a.data(), 900), 0);
    ASSERT_EQ(Rec(h)->SendRing.Capacity, 1900);
    for (const std::vector<uint8_t> *m : {&b, &c}) {
        sends = 0;
        ASSERT_EQ(NetWorkSend(h, m->data(), (int)m->size()), 0);
        EXPECT_EQ(sends, 1) << m->size() << " bytes";
    }
    EXPECT_EQ(Rec(h)->SendRing.Stored, 0);
    EXPECT_EQ(Sent(h), (std::vector<std::vector<uint8_t>>{a, b, c}));
}

TEST_F(FramingTest, AFailedGrowthKeepsAHalfSentMessageWhole)
{
    NetWorkHandle h = Open();
    Pump();
    std::vector<uint8_t> a = Pattern(5000, 6);
    Peer(h).SendBudget = 1004;  // the word and 1000 bytes, then the socket is full
    ASSERT_EQ(NetWorkSend(h, a.data(), 5000), 0);
    ASSERT_EQ(Rec(h)->OutgoingLeft, 4000);
    // A ring that cannot grow refuses the new data and keeps what it has.
    EXPECT_EQ(NetWorkSend(h, a.data(), INT_MAX - 1500), -1);
    EXPECT_TRUE(log.Has("送信データ 2147482147 byte の追加に失敗しました in NewWorkSend\n")) << log.Text();
    std::vector<uint8_t> b = Pattern(10, 7);
    EXPECT_EQ(NetWorkSend(h, b.data(), 10), 0);
    fake.AllowSend(Sock(h), -1);
    Pump();
    EXPECT_EQ(Sent(h), (std::vector<std::vector<uint8_t>>{a, b}));
}

TEST_F(FramingTest, ANegativeSendLengthFailsBeforeAnythingIsQueued)
{
    NetWorkHandle h = Open();
    Pump();
    fake.AllowSend(Sock(h), 0);
    ASSERT_EQ(NetWorkSend(h, "abc", 3), 0);
    RingBuffer before = Rec(h)->SendRing;
    EXPECT_EQ(NetWorkSend(h, "abc", -5), -1);
    EXPECT_TRUE(log.Has("送信データ -5 byte の追加に失敗しました in NewWorkSend\n"));
    EXPECT_EQ(Rec(h)->SendRing.Stored, before.Stored);
    EXPECT_EQ(Rec(h)->SendRing.WritePos, before.WritePos);

    SetNetWorkLengthPrefixMode(0);
    NetWorkHandle raw = Open(5001);
    log.Clear();
    EXPECT_EQ(NetWorkSend(raw, "abc", -5), -1);
    EXPECT_EQ(log.Text(), "");
    EXPECT_TRUE(Peer(raw).Out.empty());
}

// Lengths from the peer below 0 or above 64 MiB: the connection goes into
// error at once, refuses every operation, and the next step closes it.
TEST_F(FramingTest, BadLengthWordsPutTheConnectionInError)
{
    const struct {
        int32_t length;
        const char *line;
    } cases[] = {
        {-1, "(データサイズ -1 byte)\n"},
        {0x7FFFFFF0, "(データサイズ 2147483632 byte)\n"},
        {NetWorkMaxMessage + 1, "(データサイズ 67108865 byte)\n"},
    };
    int port = 6000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        log.Clear();
        NetWorkHandle h = Open(port++);
        NetSocket s = Sock(h);
        fake.Deliver(s, LengthWord(c.length));
        Pump();
        EXPECT_TRUE(log.Has(std::string("受信データを保存するリングバッファのリサイズに失敗しました") + c.line)) << log.Text();
        EXPECT_EQ(Rec(h)->Error, 1);
        EXPECT_EQ(Rec(h)->Recv.Capacity, 0) << "nothing was allocated for it";
        char b;
        EXPECT_EQ(NetWorkRecv(h, &b, 1), -1);
        EXPECT_TRUE(log.Has("このネットワークハンドルにはエラーが発生しています in NetWorkRecv\n"));
        EXPECT_EQ(GetNetWorkDataLength(h), -1);
        int start = fake.Clock;
        PumpNetWorkWindow(1);
        EXPECT_LT(fake.Clock - start, 10) << "the close waits for nothing";
        EXPECT_EQ(GetNetWorkRecord(h), nullptr);
        EXPECT_EQ(fake.Sockets.count(s), 0u);
    }
}

TEST_F(FramingTest, AnOutgoingQueueAboveTheLargestMessageLeavesAsSeveral)
{
    NetWorkHandle h = Open();
    Pump();
    fake.AllowSend(Sock(h), 0);
    std::vector<uint8_t> a = Pattern(NetWorkMaxMessage - 10, 8), b = Pattern(30, 9);
    ASSERT_EQ(NetWorkSend(h, a.data(), (int)a.size()), 0);
    ASSERT_EQ(NetWorkSend(h, b.data(), (int)b.size()), 0);
    fake.AllowSend(Sock(h), -1);
    Pump();
    std::vector<std::vector<uint8_t>> sent = Sent(h);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), (size_t)NetWorkMaxMessage);
    EXPECT_EQ(sent[1].size(), 20u);
    a.insert(a.end(), b.begin(), b.end());
    sent[0].insert(sent[0].end(), sent[1].begin(), sent[1].end());
    EXPECT_TRUE(sent[0] == a);
}

}  // namespace
