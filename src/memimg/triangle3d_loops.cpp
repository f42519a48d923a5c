// The span loops' table, by colour source: each third is instantiated in a
// file of its own (triangle3d_loops_*.cpp), so that the three compile apart;
// the untextured triangle's table likewise.
#include "memimg/triangle3d_loops.h"
#include "memimg/triangle3d_decision.h"

Triangle3DLoopProc Triangle3DLoop(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= Triangle3DLoops) return nullptr;
    static const Triangle3DLoopProc *const thirds[3] = {Triangle3DVertexColourLoops, Triangle3DWhiteBrightLoops,
                                                         Triangle3DBrightLoops};
    return thirds[keyIndex / Triangle3DVertexLoops][keyIndex % Triangle3DVertexLoops];
}

Triangle3DLoopProc Triangle3DUntexturedLoop(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= Triangle3DLoops) return nullptr;
    return Triangle3DUntexturedLoops[keyIndex];
}
