// Resource handles: kind, check counter and slot packed into one int, and the
// tables every kind keeps. Each kind's creator allocates and frees its records;
// these functions do the slot, counter and high-water-mark bookkeeping.
#pragma once
#include <stdint.h>

typedef int32_t ResourceHandle;

enum HandleKind {
    HandleKindGraph = 1,
    HandleKindSound = 2,
    HandleKindMovie = 3,
    HandleKindFont = 4,
    HandleKindSurface2D = 5,
    HandleKindSurface3D = 6,
    HandleKindSurfaceData = 7,
    HandleKindMask = 8,
    HandleKindNetWork = 9,
    HandleKindKeyInput = 10,
    HandleKindMusic = 11,
};

enum HandleSlotRule {
    HandleSlotHighWaterMark,  // take the mark; search from 0 only once the mark is at the end
    HandleSlotFirstFree,      // always the first empty slot from 0
};

const int HandleCounterLimit = 2048;

// The head every record of a pointer table starts with.
struct HandleRecordHead {
    int Counter;     // the kind's check counter when the record was made
    int *Notify;     // set to 1 when the object is deleted; null when nobody asked
};

struct HandleTable {
    HandleKind Kind;
    HandleSlotRule Rule;
    int Size;        // slots that a handle may name
    int FreeSlots;   // slots that creation may take (the network's listening slot is not among them)
    HandleRecordHead **Records;
    int Count;       // live records
    int Counter;     // the next record's check counter, 0 to 2047
    int Mark;        // high-water mark
};

inline ResourceHandle MakeResourceHandle(int slot, int counter, HandleKind kind)
{
    return (ResourceHandle)(slot | counter << 16 | (int)kind << 27);
}
inline int HandleSlot(ResourceHandle h) { return h & 0xFFFF; }

// Sets up a table over caller-provided storage of `size` pointers, all empty.
void InitHandleTable(HandleTable *t, HandleKind kind, HandleSlotRule rule, HandleRecordHead **records,
                     int size, int freeSlots);
// The slot the next record takes, or -1 when the table is full.
int ChooseHandleSlot(const HandleTable *t);
// Puts the record into the (empty) slot with the kind's next counter; returns its handle.
ResourceHandle AddHandleRecord(HandleTable *t, int slot, HandleRecordHead *record);
// The same, keeping a given counter (a re-created object under its old handle).
ResourceHandle AddHandleRecordWithCounter(HandleTable *t, int slot, HandleRecordHead *record, int counter);
// Empties the slot after the kind's clean-up: count, mark, the deletion notice.
// Returns the record, which the caller frees.
HandleRecordHead *RemoveHandleRecord(HandleTable *t, int slot);
// The record a handle names, or null when the handle is not valid for the table.
HandleRecordHead *LookupHandle(const HandleTable *t, ResourceHandle h);
// Stores the caller's deletion-notice int in the record and sets it to 0.
int SetHandleNotify(const HandleTable *t, ResourceHandle h, int *notify);

// Records kept inside the table itself (key inputs, masks) carry a used flag and
// a counter: the slot a handle names (kind and range checked), or -1; the caller
// then checks the slot's used flag and HandleCounterMatches.
int InlineHandleSlot(ResourceHandle h, HandleKind kind, int size);
inline bool HandleCounterMatches(ResourceHandle h, int counter) { return (counter << 16) == (h & 0x7FF0000); }

// A doubly linked list of (handle, record) between two sentinels; the nodes live
// inside the records they list and the list owns no memory.
struct HandleListNode {
    ResourceHandle Handle;
    void *Record;
    HandleListNode *Prev;
    HandleListNode *Next;
};

int InitHandleList(HandleListNode *head, HandleListNode *tail);
int AddHandleListEntry(HandleListNode *head, HandleListNode *node, ResourceHandle handle, void *record);
int RemoveHandleListEntry(HandleListNode *node);
