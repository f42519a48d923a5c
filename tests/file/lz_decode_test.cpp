// The LZ decoder: tokens written out by hand, streams it must refuse, and
// equality with the plain byte-by-byte reference on encoded and random streams.
#include "file/lz_decode.h"
#include "lz_encode.h"
#include "mixed_data.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <string>
#include <vector>

namespace {

// A stream of the given tokens with a correct header.
std::vector<uint8_t> Stream(uint32_t decodedSize, uint8_t escape, const std::vector<uint8_t> &tokens)
{
    std::vector<uint8_t> s(9);
    uint32_t total = (uint32_t)(9 + tokens.size());
    for (int k = 0; k < 4; k++) {
        s[k] = (uint8_t)(decodedSize >> (8 * k));
        s[4 + k] = (uint8_t)(total >> (8 * k));
    }
    s[8] = escape;
    s.insert(s.end(), tokens.begin(), tokens.end());
    return s;
}

std::vector<uint8_t> Bytes(const std::string &s) { return std::vector<uint8_t>(s.begin(), s.end()); }

int64_t Decode(const std::vector<uint8_t> &stream, std::vector<uint8_t> &out)
{
    // An exact-size buffer, so that ASan sees any write past it.
    static uint8_t none;
    return DecodeArchiveLz(stream.data(), (uint32_t)stream.size(), out.empty() ? &none : out.data(),
                           (uint32_t)out.size());
}

// Runs a check with this build's escape windows and then with a 32-bit
// build's, which a 64-bit machine runs nowhere else.
void InBothWindows(void (*check)())
{
    for (bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "32-byte windows" : "this build's windows");
        LzNarrowWindow = narrow;
        check();
        LzNarrowWindow = false;
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace

TEST(LzDecode, TokensAsTheFormatSays)
{
    const uint8_t E = 0xF0;
    struct Case {
        const char *what;
        uint8_t escape;
        std::vector<uint8_t> tokens;
        std::vector<uint8_t> output;
    } cases[] = {
        {"escaped escape", E, {'A', E, E, 'B'}, {'A', E, 'B'}},
        // Code 0x10: length 2 + 4, one distance byte; value 0 is distance 1.
        {"distance 1 repeats", E, {'x', E, 0x10, 0}, Bytes("xxxxxxx")},
        // With E = 0x20 the byte 0x21 is code 0x20: length 4 + 4, one byte.
        {"code above escape", 0x20, {'a', 'b', 'c', 'd', 0x20, 0x21, 3}, Bytes("abcdabcdabcd")},
        {"code below escape", 0x20, {'a', 'b', 'c', 'd', 0x20, 0x18, 3}, Bytes("abcdabcdabc")},
        // Code 0x00 with distance 4, then code 0x03 (mode 3) one byte further back.
        {"repeated distance", E, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', E, 0x00, 3, E, 0x03},
         Bytes("abcdefghefghhefg")},
        {"repeats keep growing", E, {'a', 'b', 'c', 'd', 'e', 'f', E, 0x00, 1, E, 0x03, E, 0x03},
         Bytes("abcdefefeffefffeff")},
        // Code 0x04: an extra length byte 1 adds 32: 36 bytes.
        {"long match", E, {'z', E, 0x04, 1, 0}, Bytes(std::string(37, 'z'))},
        // The longest match: 31 | 255 << 5, plus 4; code 0xFC is the byte 0xFD above E.
        {"longest match", E, {'q', E, 0xFD, 0xFF, 0}, Bytes(std::string(8196, 'q'))},
        {"empty", E, {}, {}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(c.output.size());
        std::vector<uint8_t> stream = Stream((uint32_t)c.output.size(), c.escape, c.tokens);
        if (out.empty()) {
            // Nothing to decode into: the header alone is read.
            EXPECT_EQ(DecodeArchiveLz(stream.data(), (uint32_t)stream.size(), nullptr, 0), 0) << c.what;
            uint8_t none;
            EXPECT_EQ(DecodeArchiveLz(stream.data(), (uint32_t)stream.size(), &none, 0), 0) << c.what;
            continue;
        }
        EXPECT_EQ(Decode(stream, out), (int64_t)c.output.size()) << c.what;
        EXPECT_EQ(out, c.output) << c.what;
    }

    // Two- and three-byte distances.
    std::vector<uint8_t> tokens, expect;
    for (int i = 0; i < 300; i++) tokens.push_back((uint8_t)(i % 200)), expect.push_back((uint8_t)(i % 200));
    tokens.insert(tokens.end(), {E, 0x01, 0x2B, 0x01});  // distance 300, length 4
    for (int i = 0; i < 4; i++) expect.push_back(expect[expect.size() - 300]);
    std::vector<uint8_t> out(expect.size());
    EXPECT_EQ(Decode(Stream((uint32_t)expect.size(), E, tokens), out), (int64_t)expect.size());
    EXPECT_EQ(out, expect);

    std::vector<uint8_t> big(70000 + 4);
    for (size_t i = 0; i < 70000; i++) big[i] = (uint8_t)(i * 13 % 239);
    tokens.assign(big.begin(), big.begin() + 70000);
    tokens.insert(tokens.end(), {E, 0x02, 0x6F, 0x11, 0x01});  // value 0x01116F: distance 70000
    for (int i = 0; i < 4; i++) big[70000 + i] = big[i];
    out.assign(big.size(), 0);
    EXPECT_EQ(Decode(Stream((uint32_t)big.size(), E, tokens), out), (int64_t)big.size());
    EXPECT_EQ(out, big);

    // With no destination only the decoded size is read.
    std::vector<uint8_t> s = Stream(1234, E, {});
    EXPECT_EQ(DecodeArchiveLz(s.data(), (uint32_t)s.size(), nullptr, 0), 1234);
    EXPECT_EQ(ArchiveLzDecodedSize(s.data(), (uint32_t)s.size()), 1234);
    EXPECT_EQ(ArchiveLzDecodedSize(s.data(), 8), -1);
}

TEST(LzDecode, RefusesStreamsThatDoNotFit)
{
    const uint8_t E = 0xF0;
    struct Case {
        const char *what;
        std::vector<uint8_t> stream;
        uint32_t destSize;
    } cases[] = {
        {"decoded size differs from the member", Stream(4, E, {'a', 'b', 'c', 'd'}), 5},
        {"more literals than room", Stream(3, E, {'a', 'b', 'c', 'd'}), 3},
        {"match past the end", Stream(4, E, {'a', E, 0x00, 0}), 4},
        {"escaped escape past the end", Stream(1, E, {'a', E, E}), 1},
        {"distance before the start", Stream(8, E, {'a', 'b', 'c', 'd', E, 0x00, 4}), 8},
        {"first match at distance 1 with nothing before", Stream(4, E, {E, 0x00, 0}), 4},
        {"repeated distance before any match", Stream(5, E, {'a', E, 0x03}), 5},
        {"escape at the very end", Stream(2, E, {'a', E}), 2},
        {"length byte missing", Stream(40, E, {'a', E, 0x04}), 40},
        {"distance byte missing", Stream(5, E, {'a', E, 0x00}), 5},
        {"two distance bytes missing one", Stream(5, E, {'a', E, 0x01, 0}), 5},
        {"three distance bytes missing one", Stream(5, E, {'a', E, 0x02, 0, 0}), 5},
        {"output short", Stream(6, E, {'a', 'b', 'c'}), 6},
        {"header only part", std::vector<uint8_t>{4, 0, 0, 0, 9, 0, 0}, 4},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(c.destSize);
        EXPECT_EQ(DecodeArchiveLz(c.stream.data(), (uint32_t)c.stream.size(), out.data(), c.destSize), -1) << c.what;
    }
    // The header's stream size must be the stored size.
    std::vector<uint8_t> s = Stream(4, E, {'a', 'b', 'c', 'd'});
    s.push_back('e');
    std::vector<uint8_t> out(4);
    EXPECT_EQ(Decode(s, out), -1);
    s.pop_back();
    EXPECT_EQ(DecodeArchiveLz(s.data(), (uint32_t)s.size() - 1, out.data(), 4), -1);
    EXPECT_EQ(Decode(s, out), 4);
}

void RoundTripMixedData()
{
    for (int effort : {1, 32}) {
        for (size_t size : {(size_t)0, (size_t)1, (size_t)17, (size_t)100000, (size_t)1500000}) {
            std::vector<uint8_t> data = MakeMixedData(size, (uint32_t)(size + effort));
            std::vector<uint8_t> stream = EncodeArchiveLz(data, effort);
            if (size > 1000) {
                EXPECT_LT(stream.size(), data.size() * 3 / 4) << "the encoder compresses";
            }
            std::vector<uint8_t> out(size);
            EXPECT_EQ(DecodeArchiveLz(stream.data(), (uint32_t)stream.size(), out.data(), (uint32_t)size),
                      (int64_t)size);
            EXPECT_TRUE(out == data) << size << " bytes, effort " << effort;
        }
    }
}

TEST(LzDecode, RoundTripsMixedData) { InBothWindows(RoundTripMixedData); }

// Random tokens with every distance and length mix, many overlapping: count
// tokens of literals (some of them E) and matches, mostly short, at distances
// from 1 to the whole output so far, some repeating the previous distance.
// Returns the tokens; produced receives the decoded size.
std::vector<uint8_t> RandomTokens(uint32_t &r, uint8_t E, int count, size_t &produced)
{
    auto next = [&r]() { return r = r * 1103515245u + 12345u; };
    std::vector<uint8_t> tokens;
    produced = 0;
    uint32_t last = 0;
    for (int t = 0; t < count; t++) {
        uint32_t kind = next() >> 29;
        if (produced == 0 || kind < 3) {
            int n = 1 + (int)(next() >> 28);
            for (int i = 0; i < n; i++) {
                uint8_t b = (uint8_t)(next() >> 24);
                if ((next() >> 30) == 0) b = E;
                tokens.push_back(b);
                if (b == E) tokens.push_back(E);
                produced++;
            }
            continue;
        }
        uint32_t length = 4 + ((next() >> 28) < 12 ? next() >> 28 : next() >> 20);  // mostly short
        uint32_t distance;
        uint32_t mode;
        if (last && last + 1 <= produced && (next() >> 30) == 0) {
            mode = 3;
            distance = last + 1;
        } else {
            uint32_t small = 1 + (next() >> 28);
            distance = (next() >> 31) ? (small <= produced ? small : (uint32_t)produced)
                                      : 1 + (uint32_t)((next() >> 8) % produced);
            uint32_t v = distance - 1;
            mode = v < 0x100 ? 0 : v < 0x10000 ? 1 : 2;
            if ((next() >> 30) == 0 && v < 0x100) mode = 1;  // a wider field than needed is allowed
        }
        uint32_t l = length - 4;
        uint32_t code = (l & 31) << 3 | (l >= 32 ? 4 : 0) | mode;
        if (code == 255) continue;
        tokens.push_back(E);
        tokens.push_back((uint8_t)(code < E ? code : code + 1));
        if (l >= 32) tokens.push_back((uint8_t)(l >> 5));
        for (uint32_t k = 0; mode != 3 && k <= mode; k++) tokens.push_back((uint8_t)((distance - 1) >> (8 * k)));
        last = distance;
        produced += length;
    }
    return tokens;
}

// Decodes the tokens and compares with the reference; one byte less of room
// is refused, and so is the stream without its last byte.
void ExpectSameAsReference(const std::vector<uint8_t> &tokens, uint8_t E, size_t produced, int round)
{
    std::vector<uint8_t> expect(produced);
    std::vector<uint8_t> stream = Stream((uint32_t)produced, E, tokens);
    ASSERT_EQ(DecodeArchiveLzReference(stream.data(), stream.size(), expect.data(), expect.size()),
              (long long)produced);
    std::vector<uint8_t> out(produced);
    ASSERT_EQ(Decode(stream, out), (int64_t)produced) << "round " << round;
    ASSERT_TRUE(out == expect) << "round " << round;
    if (produced > 0) {
        std::vector<uint8_t> shorter(produced - 1);
        std::vector<uint8_t> s2 = Stream((uint32_t)produced - 1, E, tokens);
        ASSERT_EQ(Decode(s2, shorter), -1) << "round " << round;
        std::vector<uint8_t> cut(tokens.begin(), tokens.end() - 1);
        std::vector<uint8_t> s3 = Stream((uint32_t)produced, E, cut);
        ASSERT_EQ(Decode(s3, out), -1) << "round " << round;
    }
}

// Rounds of random streams of minCount tokens and a random number more (the
// generator's top bits from countShift on), each compared with the reference.
void CompareRandomRounds(uint32_t r, int rounds, int minCount, int countShift)
{
    for (int round = 0; round < rounds; round++) {
        const uint8_t E = (uint8_t)((r = r * 1103515245u + 12345u) >> 24);
        const int count = minCount + (int)((r = r * 1103515245u + 12345u) >> countShift);
        size_t produced;
        std::vector<uint8_t> tokens = RandomTokens(r, E, count, produced);
        ExpectSameAsReference(tokens, E, produced, round);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Short streams, many ending right at the end of the output (where the wide
// copies must not run).
TEST(LzDecode, EqualsTheReferenceOnRandomStreams)
{
    InBothWindows([] { CompareRandomRounds(12345, 3000, 1, 27); });
}

// Streams of thousands of tokens, most of them decoded far from both ends:
// escapes in every place of the scanning windows, distance and length bytes
// equal to E, periods under 16 bytes and matches longer than their distance.
TEST(LzDecode, EqualsTheReferenceOnLongRandomStreams)
{
    InBothWindows([] { CompareRandomRounds(777, 200, 200, 21); });
}

// A fault after a long run of good tokens, where the fast loop meets it.
void RefuseFaultsFarFromTheEnds()
{
    const uint8_t E = 0xF0;
    std::vector<uint8_t> prefix;
    for (int i = 0; i < 1000; i++) prefix.push_back((uint8_t)(i % 200));
    struct Case {
        const char *what;
        std::vector<uint8_t> token;
        uint32_t extra;  // decoded bytes the faulty token would add
    } cases[] = {
        {"distance before the start", {E, 0x01, 0xE8, 0x03}, 4},  // distance 1001 after 1000 bytes
        {"repeated distance before any match", {E, 0x03}, 4},
        {"match past the end", {E, 0xFD, 0xFF, 0x00}, 100},  // 8195 bytes where 100 are left
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> tokens = prefix;
        tokens.insert(tokens.end(), c.token.begin(), c.token.end());
        tokens.insert(tokens.end(), prefix.begin(), prefix.end());  // and more good bytes after it
        std::vector<uint8_t> out(2000 + c.extra);
        EXPECT_EQ(Decode(Stream((uint32_t)out.size(), E, tokens), out), -1) << c.what;
    }
    // A long match after literals that end just short of the output's end:
    // the literals carry the fast loop past its own limit before the token,
    // and the match must still be refused, not copied past the buffer.
    for (uint32_t left = 1; left <= 200; left++) {
        std::vector<uint8_t> tokens = prefix;
        tokens.insert(tokens.end(), {E, 0xFD, 0xFF, 0x00});  // 8195 bytes at distance 1
        tokens.insert(tokens.end(), prefix.begin(), prefix.end());  // input enough to stay in the fast loop
        std::vector<uint8_t> out(prefix.size() + left);
        EXPECT_EQ(Decode(Stream((uint32_t)out.size(), E, tokens), out), -1) << left << " bytes left";
    }
}

TEST(LzDecode, RefusesFaultsFarFromTheEnds) { InBothWindows(RefuseFaultsFarFromTheEnds); }

// Matches of short and wide periods and of lengths around the wide copies'
// steps, each followed by literals so that it ends at every distance from the
// output's end, in the careful loop and at the fast loop's limit: the bytes
// equal the reference's, and the exact-size output lets ASan see any step that
// runs past it.
void MatchesNearTheEnd()
{
    const uint8_t E = 0xF0;
    std::vector<uint8_t> prefix;
    for (int i = 0; i < 600; i++) prefix.push_back((uint8_t)(i * 7 % 200));
    for (uint32_t distance : {1u, 2u, 3u, 4u, 7u, 16u, 17u, 31u, 32u, 33u, 64u, 65u, 300u}) {
        for (uint32_t length : {4u, 15u, 16u, 33u, 63u, 64u, 65u, 96u, 97u, 200u}) {
            for (uint32_t after = 0; after <= 220; after += 3) {
                std::vector<uint8_t> tokens = prefix;
                const uint32_t l = length - 4, v = distance - 1;
                const uint32_t code = (l & 31) << 3 | (l >= 32 ? 4 : 0) | (v < 0x100 ? 0 : 1);
                tokens.push_back(E);
                tokens.push_back((uint8_t)(code < E ? code : code + 1));
                if (l >= 32) tokens.push_back((uint8_t)(l >> 5));
                tokens.push_back((uint8_t)v);
                if (v >= 0x100) tokens.push_back((uint8_t)(v >> 8));
                tokens.insert(tokens.end(), prefix.begin(), prefix.begin() + after);
                ExpectSameAsReference(tokens, E, prefix.size() + length + after, (int)(distance << 16 | length << 8 | after));
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

TEST(LzDecode, MatchesEndingNearTheEndEqualTheReference) { InBothWindows(MatchesNearTheEnd); }
