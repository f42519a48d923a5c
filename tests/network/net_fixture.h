// Connections over the scripted sockets: a started module, one connection
// opened to 127.0.0.1, and the peer's side of its socket.
#pragma once
#include "core/memory.h"
#include "support/fake_sockets.h"
#include "support/listen_record.h"
#include "support/net_log.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The characters of s as bytes, with no terminator.
inline std::vector<uint8_t> Bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Byte i is seed + 7i + i / 256, cut to 8 bits. Since 7 × 256 = 1792 is a multiple of 256, without
// the i >> 8 term each 256-byte block would repeat: i = 256 gives seed + 1, not seed.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = (uint8_t)(seed + i * 7 + (i >> 8));
    return v;
}

struct FakeNetTest : testing::Test {
    NetLog log;
    // Declared before scope, so the count is taken before the fake network makes any block and is
    // compared after the scope has gone.
    int blocks = TrackedBlockCount();
    std::unique_ptr<FakeNetworkScope> scope = std::make_unique<FakeNetworkScope>();
    // A reference into scope: it is valid only until TearDown resets the scope.
    FakeNetwork &fake = scope->Fake;
    const uint8_t local[4] = {127, 0, 0, 1};

    void TearDown() override
    {
        // Checked before the scope ends, since the scope's own end pumps again.
        EXPECT_EQ(fake.RunawayPumps, 0) << "a pump never returned: a notification was posted again without end";
        scope.reset();
        EXPECT_EQ(TrackedBlockCount(), blocks) << "records or rings left behind";
    }

    NetWorkHandle Open(int port = 5000)
    {
        NetWorkHandle h = OpenNetWorkConnection(local, port);
        EXPECT_NE(h, -1);
        return h;
    }
    static NetWorkRecord *Rec(NetWorkHandle h) { return GetNetWorkRecord(h); }
    NetSocket Sock(NetWorkHandle h) { return Rec(h)->Socket; }
    // The scripted socket behind the handle's connection, where the test plays the peer.
    FakeSocket &Peer(NetWorkHandle h) { return fake.At(Sock(h)); }
    // Hands every queued socket event to the network code, as one message step would.
    static void Pump() { PumpNetWorkWindow(0); }

    std::vector<uint8_t> Take(NetWorkHandle h, int n)
    {
        std::vector<uint8_t> v(n);
        EXPECT_EQ(NetWorkRecv(h, v.data(), n), 0);
        return v;
    }
    std::vector<std::vector<uint8_t>> Sent(NetWorkHandle h)
    {
        std::vector<std::vector<uint8_t>> bodies;
        // The bytes the code sent must parse as whole length-prefixed messages; a torn or bad word
        // fails the expectation.
        EXPECT_TRUE(ParseMessages(Peer(h).Out, &bodies));
        return bodies;
    }
};
