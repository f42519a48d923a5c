/*
 * Bookkeeping for handle tables. A handle packs the slot in bits 0–15, the check counter in bits
 * 16–26 and the kind from bit 27. For example, slot 3, counter 5 and kind 1 give 3 + 327680 +
 * 134217728 = 134545411. Creation asks ChooseHandleSlot and then adds the record. Lookup checks
 * kind, range, occupancy and counter in turn. Removal empties the slot, lowers the high-water mark
 * and writes the deletion notice. The list functions link records between two sentinels.
 */
#include "core/handle.h"

void InitHandleTable(HandleTable *t, HandleKind kind, HandleSlotRule rule, HandleRecordHead **records,
                     int size, int freeSlots)
{
    t->Kind = kind;
    t->Rule = rule;
    t->Size = size;
    t->FreeSlots = freeSlots;
    t->Records = records;
    t->Count = 0;
    t->Counter = 0;
    t->Mark = 0;
    for (int i = 0; i < size; i++) records[i] = nullptr;
}

static int FirstEmptySlot(const HandleTable *t)
{
    for (int i = 0; i < t->FreeSlots; i++)
        if (!t->Records[i]) return i;
    return -1;
}

int ChooseHandleSlot(const HandleTable *t)
{
    if (t->Count >= t->FreeSlots) return -1;
    // Under the high-water rule every slot at or above the mark is empty, so the mark itself is
    // free while it is below FreeSlots.
    if (t->Rule == HandleSlotHighWaterMark && t->Mark < t->FreeSlots) return t->Mark;
    return FirstEmptySlot(t);
}

ResourceHandle AddHandleRecordWithCounter(HandleTable *t, int slot, HandleRecordHead *record, int counter)
{
    record->Counter = counter;
    t->Records[slot] = record;
    t->Count++;
    if (t->Rule == HandleSlotHighWaterMark && slot >= t->Mark) t->Mark = slot + 1;
    return MakeResourceHandle(slot, counter, t->Kind);
}

ResourceHandle AddHandleRecord(HandleTable *t, int slot, HandleRecordHead *record)
{
    int counter = t->Counter;
    // The counter wraps from 2047 back to 0.
    t->Counter = (t->Counter + 1) % HandleCounterLimit;
    return AddHandleRecordWithCounter(t, slot, record, counter);
}

HandleRecordHead *RemoveHandleRecord(HandleTable *t, int slot)
{
    HandleRecordHead *record = t->Records[slot];
    if (!record) return nullptr;
    t->Count--;
    // The mark drops only when the topmost record goes. With slots 0 and 4 taken and the mark at
    // 5, removing 4 scans 3 down to 0 and sets the mark to 1.
    if (t->Rule == HandleSlotHighWaterMark && slot == t->Mark - 1) {
        // One above the highest occupied slot below the deleted one; 0 when empty.
        int mark = 0;
        if (t->Count > 0)
            for (int i = slot - 1; i >= 0; i--)
                if (t->Records[i]) {
                    mark = i + 1;
                    break;
                }
        t->Mark = mark;
    }
    // The notice is written before the slot empties.
    if (record->Notify) *record->Notify = 1;
    t->Records[slot] = nullptr;
    return record;
}

HandleRecordHead *LookupHandle(const HandleTable *t, ResourceHandle h)
{
    if (h < 0) return nullptr;
    // Bits 27–30 must name this table's kind.
    if (((h >> 27) & 15) != t->Kind) return nullptr;
    int slot = h & 0xFFFF;
    if (slot >= t->Size) return nullptr;
    HandleRecordHead *record = t->Records[slot];
    if (!record) return nullptr;
    // A different counter means the slot now holds a newer record.
    if (!HandleCounterMatches(h, record->Counter)) return nullptr;
    return record;
}

int SetHandleNotify(const HandleTable *t, ResourceHandle h, int *notify)
{
    HandleRecordHead *record = LookupHandle(t, h);
    if (!record) return -1;
    record->Notify = notify;
    if (notify) *notify = 0;
    return 0;
}

int InlineHandleSlot(ResourceHandle h, HandleKind kind, int size)
{
    if (h < 0 || ((h >> 27) & 15) != kind || (h & 0xFFFF) >= size) return -1;
    return h & 0xFFFF;
}

// Links the two sentinels to each other, with handles of -1, leaving an empty list.
int InitHandleList(HandleListNode *head, HandleListNode *tail)
{
    *head = {-1, nullptr, nullptr, tail};
    *tail = {-1, nullptr, head, nullptr};
    return 0;
}

int AddHandleListEntry(HandleListNode *head, HandleListNode *node, ResourceHandle handle, void *record)
{
    node->Handle = handle;
    node->Record = record;
    node->Prev = head;
    node->Next = head->Next;
    // New nodes go right after the head, so the list runs newest first.
    head->Next->Prev = node;
    head->Next = node;
    return 0;
}

int RemoveHandleListEntry(HandleListNode *node)
{
    // The node's own links are left as they were.
    node->Prev->Next = node->Next;
    node->Next->Prev = node->Prev;
    return 0;
}
