/*
 * Puts a connected record over the given socket into the listening slot; -1 when that slot is
 * taken or creation fails.
 */
#include "listen_record.h"

NetWorkHandle MakeNetWorkListenRecord(NetSocket socket)
{
    if (Net.Table[NetWorkListenSlot]) return -1;
    NetWorkRecord *r = CreateNetWorkRecord(NetWorkListenSlot);
    if (!r) return -1;
    r->Connected = 1;
    IndexNetWorkSocket(r, socket);
    return EstablishNetWorkRecord(r);
}
