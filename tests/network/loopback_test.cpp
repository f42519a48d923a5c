// Connections over real sockets on 127.0.0.1 under Wine: the lazy start and
// lookups, messages both ways, the operations, and the lengths and closes
// that a peer can get wrong.
#include "loopback_fixture.h"
#include "fake_core_calls.h"
#include "support/fake_sockets.h"
#include <string.h>

namespace {

using NetLoopbackTest = LoopbackTest;

// No connection is opened first, so the resolve call itself must start the network, make its child
// window and write the start log.
TEST_F(NetLoopbackTest, TheFirstLookupStartsTheModuleAndLocalNamesResolve)
{
    uint8_t a[4] = {};
    // Dotted text resolves to its four bytes in order, without a name lookup.
    EXPECT_EQ(ResolveHostAddress("127.0.0.1", a), 0);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 4), (std::vector<uint8_t>{127, 0, 0, 1}));
    uint8_t b[4] = {};
    EXPECT_EQ(ResolveHostAddress("localhost", b), 0);
    EXPECT_EQ(b[0], 127);
    EXPECT_TRUE(LogHas("ネットワーク関連を初期化します\n初期化を完了しました \n")) << Log();
    // The window exists only because the lookups above started the module.
    HWND w = (HWND)Net.Window;
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetParent(w), Sys.MainWindow);
    char cls[32];
    GetClassNameA(w, cls, sizeof cls);
    EXPECT_STREQ(cls, "WinSockProc");
    EXPECT_FALSE(IsWindowVisible(w));
    // Only the transparent bit is masked out, so other extended styles may also be set.
    EXPECT_EQ((DWORD)GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT, (DWORD)WS_EX_TRANSPARENT);
}

TEST_F(NetLoopbackTest, MessagesCrossBothWaysInTheLittleEndianWordFormat)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    ASSERT_EQ(NetWorkSend(h, "ping", 4), 0);
    // The length word 4 goes first with its low byte first, then the body, so 8 bytes reach the
    // peer for a 4-byte send.
    EXPECT_EQ(peer.Recv(8), (std::vector<uint8_t>{4, 0, 0, 0, 'p', 'i', 'n', 'g'}));
    // The size is 0x10203 so that each of the word's bytes differs and the order shows: it goes
    // out as 03 02 01 00.
    std::vector<uint8_t> big = Pattern(0x10203, 1);
    ASSERT_EQ(NetWorkSend(h, big.data(), (int)big.size()), 0);
    EXPECT_EQ(peer.Recv(4), (std::vector<uint8_t>{3, 2, 1, 0}));
    EXPECT_EQ(peer.Recv((int)big.size()), big);

    // A length word as 1 byte and then 3: nothing is taken before the fourth.
    peer.Send(std::vector<uint8_t>{6});
    // The condition never holds, so this steps the message loop for the whole 100 ms limit.
    StepUntil([] { return false; }, 100);
    // One byte of a word starts no message: nothing is owed yet.
    EXPECT_EQ(GetNetWorkRecord(h)->IncomingLeft, 0);
    EXPECT_EQ(GetNetWorkDataLength(h), 0);
    peer.Send(std::vector<uint8_t>{0, 0, 0});
    // The fourth byte completes the word 6, and the record then counts the 6 body bytes still
    // owed.
    ASSERT_TRUE(StepUntil([&] { return GetNetWorkRecord(h)->IncomingLeft == 6; }));
    // The body in three pieces: completed rises once, by the whole length.
    std::vector<int> seen;
    for (const char *piece : {"ab", "cd", "ef"}) {
        peer.Send(piece, 2);
        StepUntil([] { return false; }, 50);
        seen.push_back(GetNetWorkDataLength(h));
    }
    // Two and four bytes of a six-byte body count as 0; the length appears only when the body is
    // whole.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 6}));
    // An empty message, then one more.
    peer.Send(std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 'z'});
    // 7 = 6 + 0 + 1: the empty message adds nothing to the count.
    ASSERT_TRUE(WaitForData(h, 7));
    // One read of 7 takes bytes across the boundary between "abcdef" and "z".
    EXPECT_EQ(Take(h, 7), Bytes("abcdefz"));
}

// A peer may stop anywhere in a message for as long as it likes. The program
// goes on stepping its message loop and asking the connection meanwhile; each
// call must return (the watch ends the program when one has not returned
// within 20 s). Nothing counts before the message is whole, and it then reads
// back whole, once, followed by a message that came in the same write as its
// last piece.
TEST_F(NetLoopbackTest, APeerThatPausesAnywhereInAMessageNeverHoldsTheMessageStep)
{
    HangWatch watch(20);
    // m is the word for 300 followed by the body, 304 bytes in all.
    std::vector<uint8_t> body = Pattern(300, 5), m = LengthWord(300);
    m.insert(m.end(), body.begin(), body.end());
    // A second, two-byte message "ok" that is sent in the same write as the last piece of m.
    std::vector<uint8_t> next = LengthWord(2);
    next.push_back('o');
    next.push_back('k');
    struct Case {
        const char *Name;
        std::vector<int> Pieces;  // sends, each followed by a pause
        int PauseMs;
    } cases[] = {
        {"1 byte of the word", {1}, 400},
        {"2 bytes of the word", {2}, 400},
        {"3 bytes of the word", {3}, 400},
        {"the word a byte at a time", {1, 1, 1}, 200},
        {"the word and half the body", {4 + 150}, 400},
        {"3 bytes, then 1 and half the body", {3, 1 + 150}, 200},
        {"the body a byte at a time", std::vector<int>(4 + 299, 1), 5},
    };
    // Each case gets a fresh peer and connection, so no state carries from one case to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        LoopbackPeer peer;
        NetWorkHandle h = Connect(peer);
        int at = 0;
        // at is the offset in m reached by the pieces sent so far.
        for (int piece : c.Pieces) {
            peer.Send(m.data() + at, piece);
            at += piece;
            StepWatched(watch, c.PauseMs);
            // -2 is neither result the checks accept, so a value that was never written fails
            // them.
            int waiting = -2, read = -2;
            watch.Run("GetNetWorkDataLength", [&] { waiting = GetNetWorkDataLength(h); });
            char byte;
            watch.Run("NetWorkRecv", [&] { read = NetWorkRecv(h, &byte, 1); });
            // Before the message is whole the length stays 0 and a one-byte read fails with -1, at
            // every cut point.
            ASSERT_EQ(waiting, 0) << "after " << at << " bytes";
            ASSERT_EQ(read, -1);
        }
        // The rest of m and the whole of next go out in one send.
        std::vector<uint8_t> rest(m.begin() + at, m.end());
        rest.insert(rest.end(), next.begin(), next.end());
        peer.Send(rest);
        // 302 = 300 + 2: both messages must be counted.
        watch.Run("the wait for the message", [&] { WaitForData(h, 302); });
        EXPECT_EQ(GetNetWorkDataLength(h), 302);
        EXPECT_EQ(Take(h, 300), body);
        EXPECT_EQ(Take(h, 2), Bytes("ok"));
        EXPECT_EQ(GetNetWorkDataLength(h), 0);
        // Each case closes its own handle under the watch.
        watch.Run("CloseNetWorkHandle", [&] { EXPECT_EQ(CloseNetWorkHandle(h), 0); });
    }
}

// Bytes that wait unread on a raw connection, peeked at by the program's
// questions, hold no step either.
TEST_F(NetLoopbackTest, RawBytesLeftUnreadHoldNoStep)
{
    HangWatch watch(20);
    // Raw mode: no length words, so data length and reads report bytes, not messages.
    SetNetWorkLengthPrefixMode(0);
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    peer.Send("ab", 2);
    // Twenty 20 ms steps, each followed by a query, while the bytes stay unread.
    for (int i = 0; i < 20; i++) {
        StepWatched(watch, 20);
        watch.Run("GetNetWorkDataLength", [&] { GetNetWorkDataLength(h); });
    }
    // In raw mode the data length is 1 while bytes wait, not their count.
    EXPECT_EQ(GetNetWorkDataLength(h), 1);
    char b[4];
    // A raw read returns the count it got, 2 here though 4 was asked.
    EXPECT_EQ(NetWorkRecv(h, b, 4), 2);
    EXPECT_EQ(std::string(b, 2), "ab");
}

TEST_F(NetLoopbackTest, AMessageThatWrapsAtTheEndOfTheRingArrivesWhole)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    std::vector<uint8_t> a = Pattern(900, 2), b = Pattern(1500, 3);
    // 0x84, 3, 0, 0 is the word 0x384, that is 900.
    peer.Send(std::vector<uint8_t>{0x84, 3, 0, 0});
    peer.Send(a);
    ASSERT_TRUE(WaitForData(h, 900));
    EXPECT_EQ(Take(h, 900), a);
    // After 900 in and 900 out, the ring is empty with its write position at 900.
    ASSERT_EQ(GetNetWorkRecord(h)->Recv.WritePos, 900);
    // 0x5DC is 1500. With capacity 1900 and writing from 900, 1000 bytes fit before the end and
    // the other 500 wrap into the start that the first read freed, so the ring does not grow.
    peer.Send(std::vector<uint8_t>{0xDC, 5, 0, 0});
    peer.Send(b);
    ASSERT_TRUE(WaitForData(h, 1500));
    EXPECT_EQ(GetNetWorkRecord(h)->Recv.Capacity, 1900) << "no growth: the message wrapped";
    EXPECT_EQ(Take(h, 1500), b);
}

TEST_F(NetLoopbackTest, PortMinusOneReachesTheListenerOn10001AndALiveConnectionIsReused)
{
    LoopbackPeer peer(10001);
    ASSERT_EQ(peer.Port, 10001);
    // Port -1 is taken as 10001.
    NetWorkHandle h = OpenNetWorkConnection(local, -1);
    ASSERT_NE(h, -1);
    ASSERT_TRUE(peer.Accept());
    // The mode change comes after the open, so it must not touch the existing connection.
    SetNetWorkLengthPrefixMode(0);
    // The same address and port with a live connection return the existing handle rather than a
    // new one.
    EXPECT_EQ(OpenNetWorkConnection(local, 10001), h);
    EXPECT_EQ(GetNetWorkRecord(h)->LengthPrefixed, 1);
    ASSERT_EQ(NetWorkSend(h, "x", 1), 0);
    // 5 = 4 + 1: the reused connection still frames with a length word.
    EXPECT_EQ(peer.Recv(5).size(), 5u);
}

TEST_F(NetLoopbackTest, APeerThatClosesIsSeenAndTheNextStepClosesTheHandle)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    // 1 while connected.
    EXPECT_EQ(GetNetWorkAcceptState(h), 1);
    peer.Close();
    // The step that sees the peer's close clears Connected but keeps the record.
    ASSERT_TRUE(StepUntil([&] { return GetNetWorkRecord(h)->Connected == 0; }));
    EXPECT_NE(GetNetWorkRecord(h), nullptr) << "no state query has seen the loss yet";
    // 0 reports a connection that was lost but whose handle still exists.
    EXPECT_EQ(GetNetWorkAcceptState(h), 0);
    log->Clear();
    // The next message step closes the handle and writes nothing to the log.
    ProcessMessage();
    EXPECT_EQ(GetNetWorkRecord(h), nullptr);
    // -1 for a handle that no longer exists.
    EXPECT_EQ(GetNetWorkAcceptState(h), -1);
    EXPECT_EQ(Log(), "");
}

TEST_F(NetLoopbackTest, RawDataLengthIsMinusOneThenOneThenZero)
{
    SetNetWorkLengthPrefixMode(0);
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    // In raw mode -1 means that nothing has arrived yet.
    EXPECT_EQ(GetNetWorkDataLength(h), -1);
    peer.Send("raw", 3);
    ASSERT_TRUE(StepUntil([&] { return GetNetWorkDataLength(h) == 1; }));
    char b[8];
    // The read returns the 3 bytes it took.
    EXPECT_EQ(NetWorkRecv(h, b, 8), 3);
    // A raw send returns the count sent, 4, where a framed send returns 0.
    EXPECT_EQ(NetWorkSend(h, "back", 4), 4);
    EXPECT_EQ(peer.Recv(4), Bytes("back"));
    peer.Close();
    // After the peer's close the raw length goes to 0.
    EXPECT_TRUE(StepUntil([&] { return GetNetWorkDataLength(h) == 0; }));
}

TEST_F(NetLoopbackTest, ASocketNotificationForNoConnectionIsLoggedByTheMainWindow)
{
    log->Clear();
    // 0x1234 is a socket value with no connection; the main window takes the notification, returns
    // 0 and logs it as a communication error.
    EXPECT_EQ(SendMessageA(Sys.MainWindow, WM_USER + 261, 0x1234, FD_READ), 0);
    EXPECT_EQ(Log(), "通信エラー No.1\n");
}

// Lengths a peer may not announce: the connection goes into error and the
// next message step closes it; the peer sees the close.
TEST_F(NetLoopbackTest, BadLengthWordsCloseTheConnectionAtTheNextStep)
{
    // A negative word, a huge one and one just past the maximum: each is refused when the ring
    // would have to grow for it.
    for (int32_t length : {-1, 0x7FFFFFF0, NetWorkMaxMessage + 1}) {
        SCOPED_TRACE(length);
        LoopbackPeer peer;
        NetWorkHandle h = Connect(peer);
        log->Clear();
        // The length goes out as four bytes in the machine's order, as a real length word.
        peer.Send(&length, 4);
        // The record may already be gone or only marked in error, depending on when the step ran.
        ASSERT_TRUE(StepUntil([&] { return !GetNetWorkRecord(h) || GetNetWorkRecord(h)->Error; }));
        EXPECT_TRUE(LogHas("受信データを保存するリングバッファのリサイズに失敗しました(データサイズ " +
                           std::to_string(length) + " byte)\n"))
            << Log();
        // The step after the error closes the handle, and the peer then sees the close.
        ProcessMessage();
        EXPECT_EQ(GetNetWorkRecord(h), nullptr);
        EXPECT_TRUE(peer.SeesClose());
    }
}

TEST_F(NetLoopbackTest, AFailedGrowthLeavesAHalfSentMessageIntactOnTheWire)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    // The peer reads nothing yet: a large message goes out only in part.
    std::vector<uint8_t> a = Pattern(8 << 20, 4);
    ASSERT_EQ(NetWorkSend(h, a.data(), (int)a.size()), 0);
    NetWorkRecord *r = GetNetWorkRecord(h);
    ASSERT_GT(r->SendRing.Stored, 0);
    ASSERT_GT(r->OutgoingLeft, 0);
    // A static, so the lambda without captures can call the real allocator once the fake table has
    // replaced it.
    static void *(*saved)(int) = CoreCalls->HeapAllocate;
    // As many bytes as the ring's capacity, so that the ring must grow to hold them.
    std::vector<uint8_t> more(r->SendRing.Capacity, 9);
    int result;
    {
        FakeCoreCalls heap;
        // Blocks over 1 MiB fail, so the growth fails while small blocks are still given.
        heap.Calls.HeapAllocate = [](int size) { return size > (1 << 20) ? nullptr : saved(size); };
        result = NetWorkSend(h, more.data(), (int)more.size());
    }
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(LogHas("の追加に失敗しました in NewWorkSend\n")) << Log();
    std::vector<uint8_t> b = Bytes("after");
    // A message queued after the failure must follow the half-sent one directly.
    ASSERT_EQ(NetWorkSend(h, b.data(), 5), 0);
    std::thread reader([&] {
        // 0, 0, 0x80, 0 is 0x800000, the 8 MiB length of a.
        EXPECT_EQ(peer.Recv(4), (std::vector<uint8_t>{0, 0, 0x80, 0}));
        EXPECT_TRUE(peer.Recv((int)a.size()) == a);
        // "after" comes straight after a, so none of the refused message reached the wire.
        EXPECT_EQ(peer.Recv(9), (std::vector<uint8_t>{5, 0, 0, 0, 'a', 'f', 't', 'e', 'r'}));
    });
    // The main thread steps to drain the ring while the thread reads on the peer's side.
    EXPECT_TRUE(StepUntil([&] { return r->SendRing.Stored == 0; }));
    reader.join();
    // A negative length is refused, and the log names the value.
    EXPECT_EQ(NetWorkSend(h, "x", -5), -1);
    EXPECT_TRUE(LogHas("送信データ -5 byte の追加に失敗しました in NewWorkSend\n"));
}

TEST_F(NetLoopbackTest, TheNetworkStartsAgainAfterItsEndAndAfterAFailedWindow)
{
    LoopbackPeer peer;
    NetWorkHandle h = Connect(peer);
    // Ending closes the peer's connection, frees the record and logs the end.
    EXPECT_EQ(EndNetWork(), 0);
    EXPECT_TRUE(LogHas("ネットワーク関連の終了処理を行います \nネットワーク関連の終了処理は完了しました\n")) << Log();
    EXPECT_TRUE(peer.SeesClose());
    EXPECT_EQ(GetNetWorkRecord(h), nullptr);
    // A second end with nothing started also returns 0.
    EXPECT_EQ(EndNetWork(), 0);
    // The next open starts the network again, and the same peer accepts a new connection.
    NetWorkHandle again = Connect(peer);
    EXPECT_NE(again, -1);
    EXPECT_EQ(EndNetWork(), 0);

    // A static, so the lambda without captures can count down the failures.
    static int failures;
    failures = 1;
    // With failures at 1, the first window creation sees 1 > 0 and fails, and failures becomes 0;
    // every later call sees 0 > 0 and goes on.
    NetWorkStartFailureHook = [](const char *call) -> int { return strcmp(call, "CreateWindowExA") == 0 && failures-- > 0; };
    log->Clear();
    EXPECT_EQ(OpenNetWorkConnection(local, peer.Port), -1);
    EXPECT_TRUE(LogHas("ネットワーク処理用の子ウインドウの作成に失敗しました\n")) << Log();
    // A failed start leaves the network not started, so the next open tries the start again.
    EXPECT_EQ(Net.Started, 0);
    NetWorkHandle third = Connect(peer);
    NetWorkStartFailureHook = nullptr;
    EXPECT_NE(third, -1);
    EXPECT_EQ(NetWorkSend(third, "ok", 2), 0);
    // 6 = 4 + 2.
    EXPECT_EQ(peer.Recv(6).size(), 6u);
}

TEST_F(NetLoopbackTest, AStaleCloseNeverReachesANewConnectionWithTheSameSocketValue)
{
    LoopbackPeer peer;
    NetWorkHandle a = Connect(peer);
    NetSocket s = GetNetWorkRecord(a)->Socket;
    // A close notification for a is queued but not handled before a is closed.
    PostMessageA((HWND)Net.Window, WM_USER + 261, s, FD_CLOSE);
    EXPECT_EQ(CloseNetWorkHandle(a), 0);
    NetWorkHandle b = Connect(peer);
    ASSERT_NE(b, -1);
    // The test needs the new connection to get the same socket value as the one just closed.
    EXPECT_EQ(GetNetWorkRecord(b)->Socket, s) << "Winsock gave the value again";
    ProcessMessage();
    // Two steps deliver the stale close; b must stay connected and report 1.
    ProcessMessage();
    EXPECT_EQ(GetNetWorkAcceptState(b), 1);
}

TEST_F(NetLoopbackTest, TheEndClosesEveryConnectionAndLeavesNothingLive)
{
    LoopbackPeer one, two;
    NetWorkHandle a = Connect(one);
    // The raw mode applies only to b, opened after it; a stays framed.
    SetNetWorkLengthPrefixMode(0);
    NetWorkHandle b = Connect(two);
    ASSERT_EQ(NetWorkSend(a, "bye", 3), 0);
    ASSERT_EQ(NetWorkSend(b, "raw", 3), 3);
    EXPECT_EQ(EndNetWork(), 0);
    // 7 = 4 + 3: the framed message went out before the close.
    EXPECT_EQ(one.Recv(7).size(), 7u);
    EXPECT_TRUE(one.SeesClose());
    EXPECT_EQ(two.Recv(3), Bytes("raw"));
    EXPECT_TRUE(two.SeesClose());
    EXPECT_EQ(TrackedBlockCount(), blocks);
    EXPECT_FALSE(IsWindow((HWND)Net.Window));
    // The end puts the length prefix mode back to 1.
    EXPECT_EQ(GetNetWorkLengthPrefixMode(), 1);
}

}  // namespace
