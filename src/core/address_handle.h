// Handles that name a record by its address, as the int handles of the file
// operations do (plain files, searches). In the 32-bit build the handle is the
// address itself, the value programs see. A 64-bit address does not fit an
// int: there the handle is the address's place in a table, from 1 up, taken
// by MakeAddressHandle and given back by ReleaseAddressHandle.
#pragma once

// The handle of an address; 0 when none can be made (the table cannot grow).
int MakeAddressHandle(void *address);
// The address a handle names; null for a handle the table does not hold.
void *AddressOfHandle(int handle);
// Gives the handle's place back; the handle names nothing afterwards.
void ReleaseAddressHandle(int handle);
