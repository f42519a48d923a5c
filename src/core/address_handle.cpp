// The table behind the 64-bit build's address handles: places chained into a
// free list, grown by doubling. It is the runtime's memory, not the tracked
// allocator's, so the dump of live blocks shows only what programs made. Its
// own lock: file threads and the library lock's holders both reach it.
#include "core/address_handle.h"
#include <mutex>
#include <stdint.h>
#include <stdlib.h>

namespace {

constexpr bool HandleIsAddress = sizeof(void *) == sizeof(int);

struct AddressTable {
    std::mutex Lock;
    void **Addresses = nullptr;  // null in a free place
    int *NextFree = nullptr;     // the free list, through the free places
    int FirstFree = -1;
    int Capacity = 0;
};

AddressTable &Table()
{
    static AddressTable *table = new AddressTable;  // never destroyed: handles may outlive static objects
    return *table;
}

bool Grow(AddressTable &t)
{
    if (t.Capacity > (1 << 28)) return false;
    const int capacity = t.Capacity ? t.Capacity * 2 : 64;
    void **addresses = (void **)realloc(t.Addresses, sizeof(void *) * (size_t)capacity);
    if (addresses) t.Addresses = addresses;
    int *next = addresses ? (int *)realloc(t.NextFree, sizeof(int) * (size_t)capacity) : nullptr;
    if (!next) return false;
    t.NextFree = next;
    for (int i = capacity - 1; i >= t.Capacity; i--) {
        t.Addresses[i] = nullptr;
        t.NextFree[i] = t.FirstFree;
        t.FirstFree = i;
    }
    t.Capacity = capacity;
    return true;
}

}  // namespace

int MakeAddressHandle(void *address)
{
    if (HandleIsAddress) return (int)(intptr_t)address;
    if (!address) return 0;
    AddressTable &t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    if (t.FirstFree < 0 && !Grow(t)) return 0;
    const int place = t.FirstFree;
    t.FirstFree = t.NextFree[place];
    t.Addresses[place] = address;
    return place + 1;
}

void *AddressOfHandle(int handle)
{
    if (HandleIsAddress) return (void *)(intptr_t)handle;
    AddressTable &t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    return handle > 0 && handle <= t.Capacity ? t.Addresses[handle - 1] : nullptr;
}

void ReleaseAddressHandle(int handle)
{
    if (HandleIsAddress) return;
    AddressTable &t = Table();
    std::lock_guard<std::mutex> hold(t.Lock);
    if (handle <= 0 || handle > t.Capacity || !t.Addresses[handle - 1]) return;
    t.Addresses[handle - 1] = nullptr;
    t.NextFree[handle - 1] = t.FirstFree;
    t.FirstFree = handle - 1;
}
