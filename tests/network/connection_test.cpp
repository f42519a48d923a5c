// Making, finding and ending connections over scripted sockets: the handle
// rules, the connect wait and its failures, lost connections, accepts, the
// socket index and stale notifications.
#include "net_fixture.h"

namespace {

using ConnectionTest = FakeNetTest;

TEST_F(ConnectionTest, OpenReusesALiveConnectionWhateverItsModeAndPortMinusOneIs10001)
{
    // Open with -1 uses port 10001, and 0x1127 is 10001 (0x2711) with its two bytes swapped.
    NetWorkHandle h = Open(-1);
    EXPECT_EQ(fake.At(Sock(h)).PortNet, 0x1127) << "10001 in network order";
    EXPECT_EQ(Rec(h)->PeerPort, 0x1127);
    SetNetWorkLengthPrefixMode(0);
    // A second open to the same address and port returns the live handle even though the mode was
    // just switched off. The Alone call makes a new record, which takes the current mode.
    EXPECT_EQ(OpenNetWorkConnection(local, 10001), h);
    NetWorkHandle alone = OpenNetWorkConnectionAlone(local, 10001);
    EXPECT_NE(alone, -1);
    EXPECT_NE(alone, h);
    EXPECT_EQ(Rec(alone)->LengthPrefixed, 0);
    EXPECT_EQ(Rec(h)->LengthPrefixed, 1);
    // Handles: kind 9, the slot, and the counter each established record took.
    EXPECT_EQ(h, 9 << 27 | 0 << 16 | 0);
    // The second record took slot 1 and counter 1.
    EXPECT_EQ(alone, 9 << 27 | 1 << 16 | 1);
}

TEST_F(ConnectionTest, SettingsReadBackAsOnOrOffAndEndPutsThemBackOn)
{
    // Any nonzero setting reads back as 1.
    SetNetWorkLengthPrefixMode(5);
    SetNetWorkAutoClose(0);
    EXPECT_EQ(GetNetWorkLengthPrefixMode(), 1);
    EXPECT_EQ(GetNetWorkAutoClose(), 0);
    SetNetWorkLengthPrefixMode(0);
    SetNetWorkAutoClose(7);
    EXPECT_EQ(GetNetWorkLengthPrefixMode(), 0);
    EXPECT_EQ(GetNetWorkAutoClose(), 1);
    Open();
    // An open uses a connect wait of 2000 ms, the wait the refused and silent cases below run for,
    // and End puts it back to 0.
    EXPECT_EQ(Net.ConnectTimeout, 2000);
    scope->End();
    EXPECT_EQ(GetNetWorkLengthPrefixMode(), 1);
    EXPECT_EQ(GetNetWorkAutoClose(), 1);
    EXPECT_EQ(Net.ConnectTimeout, 0);
}

// Every way an open can fail: the handle is -1, the line is logged, and
// nothing of the attempt remains (slot, list, socket, memory).
TEST_F(ConnectionTest, FailedOpensLeaveNothingBehind)
{
    struct Case {
        const char *name;
        void (*arrange)(FakeNetwork &);
        const char *line;
        int waited;  // ms the fake clock must have run at least
    };
    // Refused and silent connects both run the whole wait and log the same line. An at-once
    // failure logs another code without waiting, and socket or notification setup failures each
    // log their own line.
    const Case cases[] = {
        {"refused", [](FakeNetwork &f) { f.ConnectAnswer = FakeConnect::Refuse; },
         "ネットワークログ。127.0.0.1 への接続に失敗しました。\n[10035]\n", 2000},
        {"no answer", [](FakeNetwork &f) { f.ConnectAnswer = FakeConnect::Silent; },
         "ネットワークログ。127.0.0.1 への接続に失敗しました。\n[10035]\n", 2000},
        {"at once", [](FakeNetwork &f) { f.ConnectAnswer = FakeConnect::FailAtOnce; },
         "ネットワークログ。127.0.0.1 への接続に失敗しました。\n[10061]\n", 0},
        {"no socket", [](FakeNetwork &f) { f.SocketFails = true; },
         "ネットワークログ。WINSOCK.DLLが動作していません、ソケットの作成に失敗しました[10024]\n", 0},
        {"no notification", [](FakeNetwork &f) { f.SelectFails = true; },
         "ネットワークログ。WSAAsyncSelectでエラーが発生しました[10022]\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scope that accepts by default, so arrange changes one thing and
        // nothing carries over to the next case.
        FakeNetworkScope s;
        s.Fake.ConnectAnswer = FakeConnect::Accept;
        c.arrange(s.Fake);
        log.Clear();
        int start = s.Fake.Clock;
        EXPECT_EQ(OpenNetWorkConnection(local, 80), -1);
        EXPECT_EQ(log.Text(), c.line);
        EXPECT_GE(s.Fake.Clock - start, c.waited);
        EXPECT_LT(s.Fake.Clock - start, c.waited + 100);
        // Nothing of the attempt remains: slot 0 is free, the live list runs straight from head to
        // tail, the fake holds no socket and the block count is back to the fixture's starting
        // value.
        EXPECT_EQ(FindFreeNetWorkSlot(), 0);
        EXPECT_EQ(Net.Head.Next, &Net.Tail);
        EXPECT_TRUE(s.Fake.Sockets.empty());
        EXPECT_EQ(TrackedBlockCount(), blocks);
    }
}

TEST_F(ConnectionTest, ALostConnectionIsClosedByTheStepAfterAStateQuerySawIt)
{
    NetWorkHandle h = Open();
    EXPECT_EQ(GetNetWorkAcceptState(h), 1);
    fake.ClosePeer(Sock(h));
    // Pumps alone do not close a lost connection. Only after a state query has seen the loss,
    // answering 0, does the next pump close it.
    PumpNetWorkWindow(1);
    PumpNetWorkWindow(1);
    EXPECT_NE(Rec(h), nullptr) << "nobody has seen the loss yet";
    EXPECT_EQ(GetNetWorkAcceptState(h), 0);
    EXPECT_EQ(GetNetWorkAcceptState(h), 0);
    EXPECT_EQ(NetWorkSend(h, "x", 1), -1);
    log.Clear();
    PumpNetWorkWindow(1);
    // The pump after the query closed it, so the handle is invalid and further calls answer -1
    // without logging.
    EXPECT_EQ(GetNetWorkAcceptState(h), -1);
    EXPECT_EQ(CloseNetWorkHandle(h), -1);
    EXPECT_EQ(log.Text(), "") << "an invalid handle fails quietly";

    // With automatic close off, the lost record survives the pump until it is closed by hand, and
    // a second close finds the handle gone.
    SetNetWorkAutoClose(0);
    NetWorkHandle kept = Open(5001);
    fake.ClosePeer(Sock(kept));
    EXPECT_EQ(GetNetWorkAcceptState(kept), 0);
    PumpNetWorkWindow(1);
    EXPECT_EQ(GetNetWorkAcceptState(kept), 0) << "without automatic close it stays";
    EXPECT_EQ(CloseNetWorkHandle(kept), 0);
    EXPECT_EQ(CloseNetWorkHandle(kept), -1);
}

// A peer that dies in the middle of a message: the half message never counts,
// the loss is seen and the next step closes the handle without waiting for
// bytes that cannot come. A live peer's half message still gets its second.
TEST_F(ConnectionTest, APeerGoneInMidMessageIsClosedByTheNextStepWithoutWaiting)
{
    const struct {
        const char *name;
        bool sendsStuck;  // the program's own queued bytes find the socket full
        bool reset;
        bool peerGone;
        int waits;        // ms the fake clock runs in the step, at least
    } cases[] = {
        {"closed", false, false, true, 0},
        {"closed, sends stuck", true, false, true, 0},
        {"reset", false, true, true, 0},
        {"still there", false, false, false, NetWorkDrainMs},
    };
    int port = 7000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NetWorkHandle h = Open(port++);
        NetSocket s = Sock(h);
        // The length word announces 100 bytes but only 40 arrive, leaving 60 outstanding.
        std::vector<uint8_t> part = LengthWord(100), body = Pattern(40, 1);
        part.insert(part.end(), body.begin(), body.end());
        fake.Deliver(s, part);
        Pump();
        ASSERT_EQ(Rec(h)->IncomingLeft, 60);
        if (c.sendsStuck) {
            // The socket takes nothing, so the send is only queued and answers 0.
            fake.AllowSend(s, 0);
            ASSERT_EQ(NetWorkSend(h, "queued", 6), 0);
        }
        if (c.peerGone) {
            if (c.reset) fake.ResetPeer(s);
            else fake.ClosePeer(s);
            EXPECT_EQ(GetNetWorkAcceptState(h), 0) << "the loss is seen";
        } else {
            // The peer stays, so the close is explicit and waits at least NetWorkDrainMs for the
            // missing bytes.
            SetNetWorkAutoClose(0);
        }
        EXPECT_EQ(GetNetWorkDataLength(h), 0) << "the half message never counts";
        int start = fake.Clock;
        if (c.peerGone) PumpNetWorkWindow(1);  // the message step
        else EXPECT_EQ(CloseNetWorkHandle(h), 0);
        int ran = fake.Clock - start;
        EXPECT_GE(ran, c.waits);
        EXPECT_LT(ran, c.waits + 100) << "the step waited for bytes that cannot come";
        EXPECT_EQ(GetNetWorkAcceptState(h), -1) << "the handle is closed";
        EXPECT_EQ(fake.Sockets.count(s), 0u);
        // Restored so the next case starts with automatic close on.
        SetNetWorkAutoClose(1);
    }
}

TEST_F(ConnectionTest, RawDataLengthIsMinusOneThenOneThenZeroAfterThePeerClosed)
{
    // In raw mode the length reports -1 when nothing waits and 1 when bytes wait, not a byte
    // count. A peek answers the count without consuming the bytes.
    SetNetWorkLengthPrefixMode(0);
    NetWorkHandle h = Open();
    EXPECT_EQ(GetNetWorkDataLength(h), -1);
    fake.Deliver(Sock(h), Bytes("raw!"));
    EXPECT_EQ(GetNetWorkDataLength(h), 1);
    char b[8];
    EXPECT_EQ(NetWorkRecvToPeek(h, b, 8), 4);
    EXPECT_EQ(NetWorkRecv(h, b, 8), 4);
    EXPECT_EQ(std::string(b, 4), "raw!");
    EXPECT_EQ(NetWorkRecv(h, b, 8), -1);
    EXPECT_EQ(NetWorkSend(h, "out", 3), 3);
    EXPECT_EQ(Peer(h).Out, Bytes("out"));
    fake.ClosePeer(Sock(h));
    EXPECT_EQ(GetNetWorkDataLength(h), 0);
    EXPECT_EQ(Rec(h)->Recv.Capacity + Rec(h)->SendRing.Capacity, 0) << "raw connections leave the rings empty";
}

TEST_F(ConnectionTest, AcceptsTakeTheFirstFreeSlotAndAFullTableRefusesBoth)
{
    NetSocket listener = fake.MakeSocket();
    fake.At(listener).Events = NetEventAccept;
    // The listener's record takes the listen slot, so the accepted connection lands in slot 0.
    NetWorkHandle l = MakeNetWorkListenRecord(listener);
    ASSERT_EQ(HandleSlot(l), NetWorkListenSlot);
    NetSocket in = fake.Incoming(listener);
    PumpNetWorkWindow(0);
    NetWorkRecord *r = Net.Table[0];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Socket, in);
    EXPECT_EQ(r->ByAccept, 1);
    EXPECT_EQ(r->Connected, 1);
    EXPECT_EQ(r->PeerAddress[0], 127);
    EXPECT_EQ(r->PeerPort, 0x3930);
    fake.Deliver(in, FrameMessage(Bytes("hi")));
    NetWorkHandle h = r->Node.Handle;
    EXPECT_EQ(GetNetWorkDataLength(h), 2);

    // Fill every connection slot (one is taken by the accepted connection).
    for (int port = 1; port < NetWorkSlots; port++) ASSERT_NE(OpenNetWorkConnection(local, port), -1) << port;
    log.Clear();
    // With every slot taken, an open fails and an incoming connection is refused but stays queued.
    // Closing the accepted handle frees a slot, and AcceptNetWork then takes the queued connection
    // and answers 1.
    EXPECT_EQ(OpenNetWorkConnection(local, 9999), -1);
    EXPECT_EQ(log.Text(), "ソケットに空きがありません\n");
    log.Clear();
    fake.Incoming(listener);
    PumpNetWorkWindow(0);
    EXPECT_EQ(log.Text(), "空きソケットデータがなかったので accept を拒否しました \n");
    EXPECT_EQ(fake.Backlog.size(), 1u) << "the connection stays queued on the listening socket";
    EXPECT_EQ(CloseNetWorkHandle(h), 0);
    EXPECT_EQ(AcceptNetWork(), 1);
    EXPECT_TRUE(fake.Backlog.empty());
}

TEST_F(ConnectionTest, ANotificationForAnUnknownSocketLogsAndAnswersZero)
{
    Open();
    log.Clear();
    // No record holds socket value 0x7777, so the dispatch answers 0 and logs the line.
    EXPECT_EQ(DispatchSocketEvent(Net.Window, NetSocketMessage, 0x7777, NetEventRead), 0);
    EXPECT_EQ(log.Text(), "通信エラー No.1\n");
}

TEST_F(ConnectionTest, TheSocketIndexFindsWhatTheWalkOfTheLiveListFinds)
{
    std::vector<NetSocket> sockets;
    for (int port = 1; port <= 300; port++) sockets.push_back(Sock(Open(port)));
    // Reopening every third port returns its live handle, which is then closed, so a third of the
    // records go and their socket values come free.
    for (int port = 1; port <= 300; port += 3) CloseNetWorkHandle(OpenNetWorkConnection(local, port));
    // From here the fake hands out freed values again, so new records reuse the socket values of
    // closed ones.
    fake.ReuseValues = true;
    for (int port = 1000; port < 1100; port++) sockets.push_back(Sock(Open(port)));
    // An unknown value and 0 are added, and both lookups must agree on them too.
    sockets.push_back(0x7777);
    sockets.push_back(0);
    for (NetSocket s : sockets) {
        // Each value is looked up once by walking the live list with the index off, and once
        // through the index, and both must give the same record.
        NetWorkIndexDisabled = 1;
        NetWorkRecord *walked = FindNetWorkRecordBySocket(s);
        NetWorkIndexDisabled = 0;
        EXPECT_EQ(FindNetWorkRecordBySocket(s), walked) << s;
    }
}

// A notification queued for a socket that is then closed must not reach a new
// connection that gets the same socket value.
TEST_F(ConnectionTest, AStaleCloseNeverReachesANewConnectionWithTheSameSocket)
{
    fake.ReuseValues = true;
    NetWorkHandle a = Open(1);
    NetSocket s = Sock(a);
    // A close is queued for a's socket before a is closed, and b then gets the same socket value.
    fake.Post(s, NetEventClose);
    EXPECT_EQ(CloseNetWorkHandle(a), 0);
    NetWorkHandle b = Open(2);
    ASSERT_EQ(Sock(b), s);
    PumpNetWorkWindow(1);
    // The pump delivers the stale close, but b stays connected.
    EXPECT_EQ(GetNetWorkAcceptState(b), 1);

    // Closed off the window's thread, the socket stays open until that thread's
    // next pump has delivered what was queued for it.
    fake.WindowThread = false;
    fake.Post(s, NetEventClose);
    EXPECT_EQ(CloseNetWorkHandle(b), 0);
    EXPECT_EQ(fake.Sockets.count(s), 1u);
    fake.WindowThread = true;
    log.Clear();
    // Opening c on the window thread logs the unknown-socket line, c still gets the value s, and
    // the later pump leaves c connected.
    NetWorkHandle c = Open(3);
    EXPECT_EQ(log.Text(), "通信エラー No.1\n");
    ASSERT_EQ(Sock(c), s);
    PumpNetWorkWindow(1);
    EXPECT_EQ(GetNetWorkAcceptState(c), 1);
}

TEST_F(ConnectionTest, RawConnectionsOpenedAndClosedLeaveNoMemory)
{
    SetNetWorkLengthPrefixMode(0);
    for (int i = 0; i < 1000; i++) {
        // Raw connections over seven ports are each opened and closed at once, and the block count
        // must return to its start.
        NetWorkHandle h = OpenNetWorkConnection(local, 1 + i % 7);
        ASSERT_NE(h, -1);
        ASSERT_EQ(CloseNetWorkHandle(h), 0);
    }
    EXPECT_EQ(TrackedBlockCount(), blocks);
    EXPECT_TRUE(fake.Sockets.empty());
}

TEST_F(ConnectionTest, LookupsAnswerFoundNotFoundAndNotIPv4)
{
    fake.Hosts["127.0.0.1"] = {NetAddressFamilyInet, 4, {127, 0, 0, 1}};
    fake.Hosts["localhost"] = {NetAddressFamilyInet, 4, {127, 0, 0, 1}};
    fake.Hosts["six"] = {23, 16, {0xFE, 0x80, 0, 0}};
    fake.Hosts["short"] = {NetAddressFamilyInet, 2, {1, 2, 0, 0}};
    const struct {
        const char *name;
        int result;
    } cases[] = {{"127.0.0.1", 0}, {"localhost", 0}, {"10.0.0.1", -1}, {"nowhere", -1}, {"six", -2}, {"short", -2}};
    for (const auto &c : cases) {
        // Filled with 9s so that a success must overwrite all four bytes.
        uint8_t a[4] = {9, 9, 9, 9};
        EXPECT_EQ(ResolveHostAddress(c.name, a), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(std::vector<uint8_t>(a, a + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
        }
    }
}

TEST_F(ConnectionTest, OperationsBeforeStartFailQuietly)
{
    // After End the module is stopped: every call on a handle answers -1, the pump answers 0 and
    // nothing is logged.
    scope->End();
    ASSERT_EQ(Net.Started, 0);
    char b[4];
    NetWorkHandle h = MakeNetWorkHandle(0, 0);
    EXPECT_EQ(GetNetWorkAcceptState(h), -1);
    EXPECT_EQ(GetNetWorkDataLength(h), -1);
    EXPECT_EQ(NetWorkRecv(h, b, 1), -1);
    EXPECT_EQ(NetWorkSend(h, b, 1), -1);
    EXPECT_EQ(CloseNetWorkHandle(h), -1);
    EXPECT_EQ(AcceptNetWork(), -1);
    EXPECT_EQ(PumpNetWorkWindow(1), 0);
    EXPECT_EQ(log.Text(), "");
    // The next connect starts the module again.
    EXPECT_NE(OpenNetWorkConnection(local, 1), -1);
    EXPECT_EQ(Net.Started, 1);
}

}  // namespace
