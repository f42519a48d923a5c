// Loopback tests under Wine: the main window started (the network window is
// its child), the library lock held as the public entries hold it, a peer's
// Winsock, and the network ended after each test.
#pragma once
#include "network/http.h"
#include "support/loopback.h"
#include "../window/window_fixture.h"
#include "core/memory.h"
#include "network/network_window.h"
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

inline std::vector<uint8_t> Bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Byte i of a long stream, so that a peer checks what arrives without a copy.
inline uint8_t StreamByte(uint64_t i) { return (uint8_t)(i * 131 + (i >> 11) * 7 + 1); }

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(seed + i * 7 + (i >> 8));
    return v;
}

// The main window is made once for the suite: its start and end take over a
// second each.
struct LoopbackTest : testing::Test {
    static std::unique_ptr<LogCapture> log;
    static bool started;
    PeerWinsock winsock;
    const uint8_t local[4] = {127, 0, 0, 1};
    int blocks = 0;

    static void SetUpTestSuite()
    {
        ResetSystemSettings();
        log = std::make_unique<LogCapture>();
        Sys.WindowMode = 1;
        Sys.AlwaysRun = 1;  // the message step never parks the test thread
        EnterLibraryLock();
        started = InitSystem() == 0;
    }
    static void TearDownTestSuite()
    {
        if (started) {
            Sys.CloseState = 1;  // library end has begun: WM_CLOSE destroys the window
            EndSystem();
        }
        LeaveLibraryLock();
        log.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(started);
        log->Clear();
        blocks = TrackedBlockCount();
    }
    void TearDown() override
    {
        EndNetWork();
        SetNetWorkLengthPrefixMode(1);
        SetNetWorkAutoClose(1);
        EXPECT_EQ(Net.Started, 0);
        EXPECT_EQ(TrackedBlockCount(), blocks) << "the network left memory behind";
    }

    std::string Log() const
    {
        std::string s = log->File(), out;
        for (size_t i = 0; i < s.size(); i++)
            if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
        return out;
    }
    bool LogHas(const std::string &part) const { return Log().find(part) != std::string::npos; }

    // Opens a connection to the peer and takes it on the peer's side.
    NetWorkHandle Connect(LoopbackPeer &peer)
    {
        NetWorkHandle h = OpenNetWorkConnection(local, peer.Port);
        EXPECT_NE(h, -1);
        EXPECT_TRUE(peer.Accept());
        return h;
    }
    static bool WaitForData(NetWorkHandle h, int n)
    {
        return StepUntil([&] { return GetNetWorkDataLength(h) >= n; });
    }
    static std::vector<uint8_t> Take(NetWorkHandle h, int n)
    {
        std::vector<uint8_t> v(n);
        EXPECT_EQ(NetWorkRecv(h, v.data(), n), 0);
        return v;
    }
};
