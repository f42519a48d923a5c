// The untextured triangle's span loops, one instance of the template per
// direct key (null for the palette and alpha keys, which it never takes).
#include "memimg/triangle3d_span.h"

namespace {
using Table = decltype(MakeTriangle3DUntexturedLoopSlice(std::make_integer_sequence<int, Triangle3DLoops>()));
}

const Triangle3DLoopProc *const Triangle3DUntexturedLoops = Table::Procs;
