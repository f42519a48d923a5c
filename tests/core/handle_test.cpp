/*
 * Exercises the resource-handle tables: how a handle packs a slot, a counter and a kind, how slots
 * are chosen under the high-water-mark and first-free rules, how lookups reject stale or foreign
 * handles, the deletion notice, and the linked handle list. The Table helper owns a slot array and
 * a record pool of the same size and sets up a HandleTable over them. Its Add first asks
 * ChooseHandleSlot for a slot and then hands that slot to AddHandleRecord, the order the table
 * expects.
 */
#include "core/handle.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Record {
    HandleRecordHead Head;
    int Value;
};

// A table over its own storage; records are plain test objects.
struct Table {
    std::vector<HandleRecordHead *> Slots;
    HandleTable T;
    std::vector<Record> Pool;
    // freeSlots defaults to size; a smaller value keeps the top slots out of slot choice, as the
    // network test uses.
    Table(HandleKind kind, HandleSlotRule rule, int size, int freeSlots = -1)
        : Slots(size), Pool(size)
    {
        InitHandleTable(&T, kind, rule, Slots.data(), size, freeSlots < 0 ? size : freeSlots);
    }
    ResourceHandle Add()
    {
        int slot = ChooseHandleSlot(&T);
        // A negative slot means the table is full; Add then gives -1 and leaves the pool alone.
        if (slot < 0) return -1;
        // The pool entry may still hold an earlier record, so its head is zeroed before it is
        // linked in.
        Pool[slot] = Record{{0, nullptr}, slot};
        return AddHandleRecord(&T, slot, &Pool[slot].Head);
    }
    // Removal goes by slot only; the assert checks that the slot really held a record.
    void Remove(ResourceHandle h) { ASSERT_NE(RemoveHandleRecord(&T, HandleSlot(h)), nullptr); }
};
}  // namespace

TEST(Handles, FirstGraphHandlesAreFixed)
{
    Table g(HandleKindGraph, HandleSlotHighWaterMark, 32768);
    // 0x08000000 is the graph kind at bit 27 with counter 0 and slot 0; the next Add takes slot 1
    // with counter 1, giving 0x08010001.
    EXPECT_EQ(g.Add(), 0x08000000);
    EXPECT_EQ(g.Add(), 0x08010001);
    // Slot in bits 0 to 15, counter in bits 16 to 26, kind from bit 27; 2047 is the largest 11-bit
    // counter.
    EXPECT_EQ(MakeResourceHandle(5, 2047, HandleKindMusic), 5 | 2047 << 16 | 11 << 27);
}

TEST(Handles, CounterWrapsAfter2048SoAnOldHandleComesBack)
{
    Table g(HandleKindGraph, HandleSlotHighWaterMark, 4);
    ResourceHandle first = g.Add();
    g.Remove(first);
    EXPECT_EQ(LookupHandle(&g.T, first), nullptr);
    ResourceHandle h = -1;
    // Each Add and Remove reuses slot 0 with the table's next counter; after these 2047 rounds the
    // counter is 2047, so the following Add wraps it to 0 and rebuilds the first handle exactly.
    for (int i = 1; i < 2048; i++) {
        h = g.Add();
        EXPECT_NE(h, first);
        g.Remove(h);
    }
    EXPECT_EQ(h, MakeResourceHandle(0, 2047, HandleKindGraph));
    h = g.Add();
    EXPECT_EQ(h, first);
    EXPECT_NE(LookupHandle(&g.T, first), nullptr);
}

TEST(Handles, HighWaterMark)
{
    Table t(HandleKindSurfaceData, HandleSlotHighWaterMark, 6);
    ResourceHandle h[6];
    for (int i = 0; i < 4; i++) h[i] = t.Add();
    // The mark is one past the highest slot in use: 4 after slots 0 to 3 are filled.
    EXPECT_EQ(t.T.Mark, 4);
    t.Remove(h[1]);  // not the highest: the mark stays
    EXPECT_EQ(t.T.Mark, 4);
    EXPECT_EQ(HandleSlot(t.Add()), 4);  // the mark, not the hole
    EXPECT_EQ(t.T.Mark, 5);
    // Slot 4 with counter 4, because the fifth Add overall got counter 4.
    t.Remove(MakeResourceHandle(4, 4, HandleKindSurfaceData));
    EXPECT_EQ(t.T.Mark, 4);
    t.Remove(h[3]);  // one above the highest occupied slot below: slot 2
    EXPECT_EQ(t.T.Mark, 3);
    t.Remove(h[2]);  // slot 1 is empty, slot 0 occupied
    EXPECT_EQ(t.T.Mark, 1);
    t.Remove(h[0]);
    EXPECT_EQ(t.T.Mark, 0);
    EXPECT_EQ(t.T.Count, 0);
}

TEST(Handles, AFullMarkSearchesFromSlotZero)
{
    Table t(HandleKindSurface2D, HandleSlotHighWaterMark, 4);
    ResourceHandle h[4];
    for (auto &x : h) x = t.Add();
    EXPECT_EQ(t.Add(), -1);  // full
    t.Remove(h[2]);
    t.Remove(h[1]);
    EXPECT_EQ(t.T.Mark, 4);
    // With the mark at the table size, the search starts at slot 0 and takes the first hole, slot
    // 1 and then slot 2.
    EXPECT_EQ(HandleSlot(t.Add()), 1);
    EXPECT_EQ(HandleSlot(t.Add()), 2);
    EXPECT_EQ(t.Add(), -1);
}

TEST(Handles, FirstFreeRule)
{
    Table t(HandleKindFont, HandleSlotFirstFree, 40);
    ResourceHandle a = t.Add(), b = t.Add(), c = t.Add();
    t.Remove(a);
    // Under the first-free rule the lowest empty slot is reused, even though a higher slot has
    // never been used.
    EXPECT_EQ(HandleSlot(t.Add()), 0);
    t.Remove(b);
    EXPECT_EQ(HandleSlot(t.Add()), 1);
    EXPECT_EQ(HandleSlot(c), 2);
    EXPECT_EQ(HandleSlot(t.Add()), 3);
}

TEST(Handles, NetworkListeningSlotIsValidButNeverChosen)
{
    // 4097 slots with only 4096 open for choice: slot 4096 is never picked, so the table reports
    // full, yet AddHandleRecord can place a record there directly and lookup finds it.
    Table n(HandleKindNetWork, HandleSlotFirstFree, 4097, 4096);
    for (int i = 0; i < 4096; i++) ASSERT_NE(n.Add(), -1);
    EXPECT_EQ(n.Add(), -1);
    n.Pool[4096] = Record{{0, nullptr}, 4096};
    ResourceHandle listening = AddHandleRecord(&n.T, 4096, &n.Pool[4096].Head);
    EXPECT_EQ(LookupHandle(&n.T, listening), &n.Pool[4096].Head);
}

TEST(Handles, ValidityTest)
{
    Table g(HandleKindGraph, HandleSlotHighWaterMark, 8);
    ResourceHandle h = g.Add();
    ResourceHandle stale = h;
    g.Remove(h);
    ResourceHandle fresh = g.Add();  // same slot, new counter
    ASSERT_EQ(HandleSlot(fresh), HandleSlot(stale));
    // 0x88010001 has the top bit set, so it is negative as an int.
    struct Case { ResourceHandle h; bool valid; } cases[] = {
        {fresh, true},
        {stale, false},                                     // counter differs
        {-1, false},
        {(ResourceHandle)0x88010001, false},                // negative
        {MakeResourceHandle(0, 1, HandleKindSound), false}, // another kind
        {MakeResourceHandle(3, 1, HandleKindGraph), false}, // empty slot
        {MakeResourceHandle(8, 0, HandleKindGraph), false}, // beyond the table
    };
    for (const Case &c : cases) EXPECT_EQ(LookupHandle(&g.T, c.h) != nullptr, c.valid) << std::hex << c.h;
}

TEST(Handles, DeletionNotice)
{
    Table g(HandleKindGraph, HandleSlotHighWaterMark, 8);
    ResourceHandle h = g.Add();
    int deleted = 7;
    // A successful SetHandleNotify sets the watched int to 0 and removal sets it to 1; h + 1 names
    // empty slot 1, so that call gives -1 and leaves the int alone.
    EXPECT_EQ(SetHandleNotify(&g.T, h, &deleted), 0);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(SetHandleNotify(&g.T, h + 1, &deleted), -1);
    g.Remove(h);
    EXPECT_EQ(deleted, 1);
}

TEST(Handles, InlineTables)
{
    ResourceHandle h = MakeResourceHandle(3, 9, HandleKindKeyInput);
    // InlineHandleSlot gives the slot only when the kind matches and the slot is below the limit;
    // slot 20 against a limit of 20 gives -1.
    EXPECT_EQ(InlineHandleSlot(h, HandleKindKeyInput, 20), 3);
    EXPECT_EQ(InlineHandleSlot(h, HandleKindMask, 20), -1);
    EXPECT_EQ(InlineHandleSlot(MakeResourceHandle(20, 9, HandleKindKeyInput), HandleKindKeyInput, 20), -1);
    EXPECT_TRUE(HandleCounterMatches(h, 9));
    EXPECT_FALSE(HandleCounterMatches(h, 10));
}

TEST(HandleList, NewestFirstAndOrderKeptAcrossRemovals)
{
    HandleListNode head, tail, n[4];
    InitHandleList(&head, &tail);
    EXPECT_EQ(head.Next, &tail);
    EXPECT_EQ(tail.Prev, &head);
    EXPECT_EQ(head.Handle, -1);
    EXPECT_EQ(tail.Next, nullptr);
    int records[4];
    // Each entry goes in right after head, so a walk from head sees the newest first.
    for (int i = 0; i < 4; i++) AddHandleListEntry(&head, &n[i], 100 + i, &records[i]);
    auto walk = [&] {
        std::vector<int> order;
        // The walk stops at tail, the only node whose Next is null.
        for (HandleListNode *p = head.Next; p->Next; p = p->Next) order.push_back(p->Handle);
        return order;
    };
    EXPECT_EQ(walk(), (std::vector<int>{103, 102, 101, 100}));
    RemoveHandleListEntry(&n[2]);
    EXPECT_EQ(walk(), (std::vector<int>{103, 101, 100}));
    RemoveHandleListEntry(&n[3]);
    RemoveHandleListEntry(&n[0]);
    EXPECT_EQ(walk(), (std::vector<int>{101}));
    EXPECT_EQ(head.Next->Record, &records[1]);
}
