// The span loops of the white bright, one instance of the template per key.
#include "memimg/triangle3d_span.h"

namespace {
using Slice = decltype(MakeTriangle3DLoopSlice<Tri3DWhiteBright * Triangle3DVertexLoops>(
    std::make_integer_sequence<int, Triangle3DVertexLoops>()));
}

const Triangle3DLoopProc *const Triangle3DWhiteBrightLoops = Slice::Procs;
