// Writes the seed corpus of the perspective-triangle fuzz target under the
// given directory (triangle3d/): every kind and texture form in each blend
// mode, with and without the Z buffer, the blend graph, transparency and
// vertex colours, triangles near the destination and vertices of odd floats
// (NaN, infinities, huge values, rhw of 0 or less) through the clip path.
#include "fuzz_support.h"
#include "memimg/screen_vertex.h"
#include "triangle3d_case.h"
#include <math.h>
#include <string.h>

int main(int argc, char **argv)
{
    const std::string dir = FuzzSeedDir(argc, argv, "triangle3d");
    if (dir.empty()) return 1;
    uint32_t s = 12345;
    for (int i = 0; i < 96; i++) {
        Triangle3DFuzzInput in;
        memset(&in, 0, sizeof in);
        in.Flags = (uint8_t)FuzzNext(s);
        in.Form = (uint8_t)((i % 2) | (i / 2 % 3 == 1 ? 0x40 : i / 2 % 3 == 2 ? 0x80 : 0));
        in.Mode = (uint8_t)(i / 6 % 6);
        const uint8_t params[] = {0, 1, 128, 254, 255};
        in.Param = params[i % 5];
        in.Bright[0] = (uint8_t)(i / 3 % 2);
        in.Bright[2] = 0x7F;
        in.Size[0] = (uint8_t)(i % 40);
        in.Size[2] = (uint8_t)(i * 7 % 60);
        in.Key[0] = (uint8_t)(i / 5 % 3 == 0);
        for (int k = 0; k < 4; k++) in.Seeds[k] = (uint8_t)FuzzNext(s);
        for (int v = 0; v < 3; v++) {
            Triangle3DFuzzVertex &f = in.V[v];
            for (uint8_t &b : f.Raw) b = (uint8_t)(FuzzNext(s) % 17 - 8);
            f.Raw[2] = (uint8_t)(i % 4 == 0 ? 48 * (v - 1) : 0);  // depths beyond 0 and 1
            for (int c = 6; c < 10; c++) f.Raw[c] = (uint8_t)FuzzNext(s);
        }
        if (i % 8 == 7) {
            // Odd floats in one vertex, through the clip path.
            const float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, -1.0f, 1e-40f};
            ScreenVertex raw = {odd[i / 8 % 8], 10.0f, odd[(i / 8 + 3) % 8], odd[(i / 8 + 5) % 8], 1, 2, 3, 4, 0.5f, 0.5f};
            in.V[i / 8 % 3].How = 1;
            memcpy(in.V[i / 8 % 3].Raw, &raw, sizeof raw);
            in.Flags |= 128;
        }
        if (!SaveFuzzSeed(dir, &in, sizeof in)) return 1;
    }
    return 0;
}
