#include "core/address_handle.h"
#include <gtest/gtest.h>
#include <set>
#include <stdint.h>
#include <thread>
#include <vector>

// Addresses anywhere in the address space, as the 64-bit build meets them:
// the table only keeps them, so they need not point at anything.
static void *At(uint64_t address) { return (void *)(uintptr_t)address; }

TEST(AddressHandles, NameTheirAddressUntilReleased)
{
    std::vector<void *> addresses = {At(0x1000), At(0x7FFFFFF0)};
    if (sizeof(void *) > 4) {
        addresses.push_back(At(0x100000000ull));         // just above 4 GB
        addresses.push_back(At(0x00007FF712345670ull));  // where 64-bit Windows puts modules
        addresses.push_back(At(0xFFFF800000001000ull));  // its top half
    }
    std::vector<int> handles;
    for (void *a : addresses) {
        int h = MakeAddressHandle(a);
        EXPECT_NE(h, 0);
        EXPECT_NE(h, -1);
        handles.push_back(h);
    }
    EXPECT_EQ(std::set<int>(handles.begin(), handles.end()).size(), handles.size());
    for (size_t i = 0; i < handles.size(); i++) EXPECT_EQ(AddressOfHandle(handles[i]), addresses[i]) << i;
    for (int h : handles) ReleaseAddressHandle(h);
}

TEST(AddressHandles, ValuesAreTheAddressIn32BitsAndTablePlacesIn64)
{
    if (sizeof(void *) > 4) {
        // Positive, so never the archive members' negative handles or -1.
        int h = MakeAddressHandle(At(0xFFFFFFFF00000010ull));
        EXPECT_GT(h, 0);
        ReleaseAddressHandle(h);
        EXPECT_EQ(AddressOfHandle(h), nullptr);  // released: names nothing
        EXPECT_EQ(AddressOfHandle(0), nullptr);
        EXPECT_EQ(AddressOfHandle(-1), nullptr);
        EXPECT_EQ(AddressOfHandle(0x7FFFFFFF), nullptr);
        EXPECT_EQ(MakeAddressHandle(nullptr), 0);
    } else {
        EXPECT_EQ(MakeAddressHandle(At(0x00345678)), 0x00345678);
        EXPECT_EQ(AddressOfHandle(0x00345678), At(0x00345678));
    }
}

// Many at once (the table grows under them), places given back and taken
// again, from several threads: every handle keeps naming its own address.
TEST(AddressHandles, ManyAtOnceFromSeveralThreads)
{
    auto work = [](uint64_t base, bool *ok) {
        std::vector<int> held;
        for (int round = 0; round < 20; round++) {
            for (int i = 0; i < 300; i++) held.push_back(MakeAddressHandle(At(base + 16 * (held.size() + 1))));
            for (size_t i = 0; i < held.size(); i++)
                if (AddressOfHandle(held[i]) != At(base + 16 * (i + 1))) *ok = false;
            while (held.size() > 100) {
                ReleaseAddressHandle(held.back());
                held.pop_back();
            }
        }
        for (int h : held) ReleaseAddressHandle(h);
    };
    const uint64_t high = sizeof(void *) > 4 ? 0x300000000ull : 0x10000000ull;
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) threads.emplace_back(work, high + 0x1000000ull * t, &ok[t]);
    for (auto &t : threads) t.join();
    for (int t = 0; t < 4; t++) EXPECT_TRUE(ok[t]) << t;
}
