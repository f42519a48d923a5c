// Near and far clipping of the perspective triangle. A triangle that reaches
// beyond depth 0 or 1 is taken back to homogeneous form (x·w, y·w, z·w, w),
// cut against the far and then the near plane, divided by w again and drawn
// as a fan of pieces, each through the renderer itself in the vertex-colour
// family. Stored values are floats; quotients and differences are doubles.
#include "core/routines.h"
#include "memimg/triangle3d.h"

namespace {

// Three vertices, at most one new vertex per plane, and the closing copy; odd
// rhw (zero, negative, not finite) can cut twice per plane, up to six.
enum { PolygonSlots = 7 };

bool NearOutside(float z) { return !(z >= 0.0f); }  // a NaN depth is in front
bool FarOutside(float z) { return z > 1.0f; }

float Along(float from, float to, float t)
{
    return (float)(from + ((double)to - from) * t);
}

// The cut vertex at t from `from` toward `to`; colours by the byte weight k.
ScreenVertex Cut(const ScreenVertex &from, const ScreenVertex &to, float t)
{
    ScreenVertex c;
    c.x = Along(from.x, to.x, t);
    c.y = Along(from.y, to.y, t);
    c.z = Along(from.z, to.z, t);
    c.rhw = Along(from.rhw, to.rhw, t);
    c.u = Along(from.u, to.u, t);
    c.v = Along(from.v, to.v, t);
    const int k = TruncToInt32(t * 255.0f) & 0xFF;
    auto colour = [k](uint8_t f, uint8_t e) { return (uint8_t)((f * 256 + (e - f) * k) >> 8); };
    c.b = colour(from.b, to.b);
    c.g = colour(from.g, to.g);
    c.r = colour(from.r, to.r);
    c.a = colour(from.a, to.a);
    return c;
}

// Far: from the inside end toward the outside end, t from the divided depths.
ScreenVertex CutFar(const ScreenVertex &inside, const ScreenVertex &outside)
{
    const double za = (double)inside.z / inside.rhw, zb = (double)outside.z / outside.rhw;
    return Cut(inside, outside, (float)((1.0 - za) / (zb - za)));
}

// Near: from the outside end toward the inside end; the cut lies at depth 0 exactly.
ScreenVertex CutNear(const ScreenVertex &outside, const ScreenVertex &inside)
{
    ScreenVertex c = Cut(outside, inside, (float)(-(double)outside.z / ((double)inside.z - outside.z)));
    c.z = 0.0f;
    return c;
}

// One Sutherland–Hodgman pass over in[0..n-1] (slot n takes the closing copy).
int ClipPass(ScreenVertex *in, int n, ScreenVertex *out, bool far)
{
    // Far: z' > w' (a NaN is inside); near: z' < 0 (a NaN is outside).
    auto outside = [far](const ScreenVertex &p) { return far ? p.z > p.rhw : NearOutside(p.z); };
    in[n] = in[0];
    int count = 0;
    bool startOut = outside(in[0]);
    for (int i = 0; i < n; i++) {
        const bool endOut = outside(in[i + 1]);
        if (!startOut) out[count++] = in[i];
        if (startOut != endOut) {
            const ScreenVertex &inside = startOut ? in[i + 1] : in[i], &beyond = startOut ? in[i] : in[i + 1];
            out[count++] = far ? CutFar(inside, beyond) : CutNear(beyond, inside);
        }
        startOut = endOut;
    }
    return count;
}

}  // namespace

int ClipTriangle3D(MEMIMG *dest, MEMIMG *zBuffer, const MEMIMG *texture, const ScreenVertex *v, int trans,
                   const MEMIMG *blendGraph, int pieceZWrite, int depth)
{
    int outside = 0;
    for (int i = 0; i < 3; i++) outside += NearOutside(v[i].z) || FarOutside(v[i].z);
    if (outside == 0) return 0;
    if (outside == 3) return 1;  // also a triangle that spans both planes

    ScreenVertex first[PolygonSlots], second[PolygonSlots];
    for (int i = 0; i < 3; i++) {
        ScreenVertex h = v[i];
        const float w = 1.0f / v[i].rhw;
        h.x = v[i].x * w;
        h.y = v[i].y * w;
        h.z = v[i].z * w;
        h.rhw = w;
        first[i] = h;
    }
    const int afterFar = ClipPass(first, 3, second, true);
    // Fewer than three vertices come only from rhw outside what the cut is
    // made for: nothing is drawn then.
    if (afterFar < 3) return 1;
    const int n = ClipPass(second, afterFar, first, false);
    if (n < 3) return 1;

    for (int i = 0; i < n; i++) {
        ScreenVertex &f = first[i];
        const float rhw = 1.0f / f.rhw;
        f.x *= rhw;
        f.y *= rhw;
        f.z *= rhw;
        f.rhw = rhw;
    }
    // The fan: (F0, F1, F2), then (Fi, F0, Fi-1).
    for (int i = 2; i < n; i++) {
        const ScreenVertex piece[3] = {i == 2 ? first[0] : first[i], i == 2 ? first[1] : first[0],
                                       i == 2 ? first[2] : first[i - 1]};
        if (Triangle3DPieceTrace) Triangle3DPieceTrace(depth + 1, piece);
        DrawTriangle3DAtDepth(dest, zBuffer, texture, piece, trans, blendGraph, pieceZWrite, 0, 1, 1, depth + 1);
    }
    return 1;
}
