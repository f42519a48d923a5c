// Fuzz target of the device layer, the blend compiler and the vertex batch:
// any bytes as a run of operations (blend inputs of any value, textures and
// blend graphs, draw flags, boxes anywhere, reserved vertices, grids, flushes,
// re-applies, the quit and no-draw flags) on a device that keeps what it is
// sent. After every operation the batch lies inside its buffer, every draw
// reads only whole vertices of the buffers, every index names a vertex, and
// the state cache equals what the device was last sent.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d/d3d_blend.h"
#include "d3d/d3d_calls.h"
#include "d3d/d3d_device.h"
#include "d3d/host/d3d_host.h"
#include "fuzz_support.h"
#include "graphics/draw_state.h"
#include <map>
#include <string.h>
#include <vector>

namespace {

const char *TargetName = "d3d_fuzz";

// What the device was last sent.
struct Sent {
    std::map<uint32_t, uint32_t> States;
    std::map<uint32_t, uint32_t> Stages[8];
    IDirectDrawSurface7 *Textures[8];
} Device;

int DeviceObject, Direct3DObject;
// Distinct addresses used as surfaces: Surfaces[0] is the render target, and SurfaceOf hands out
// only the other two.
char Surfaces[4];

void Check(bool ok, const char *what)
{
    if (!ok) FuzzFail(TargetName, what);
}

D3DDeviceRecord &Slot() { return D3D.Devices[D3D.CurrentDevice]; }

int32_t Query(IDirectDraw7 *, IDirect3D7 **) { return 0; }
uint32_t ReleaseD3D(IDirect3D7 *) { return 0; }
int32_t EnumDevices(IDirect3D7 *, D3DDeviceEnumCallback, void *) { return 0; }
int32_t EnumZ(IDirect3D7 *, const D3DGuidRecord *, D3DFormatEnumCallback, void *) { return 0; }
// Every created device is the same DeviceObject, and creation never fails.
int32_t Create(IDirect3D7 *, const D3DGuidRecord *, IDirectDrawSurface7 *, IDirect3DDevice7 **out)
{
    *out = (IDirect3DDevice7 *)&DeviceObject;
    return 0;
}
uint32_t ReleaseDevice(IDirect3DDevice7 *) { return 0; }
int32_t EnumTextures(IDirect3DDevice7 *, D3DFormatEnumCallback, void *) { return 0; }
int32_t RenderState(IDirect3DDevice7 *, uint32_t state, uint32_t value)
{
    Device.States[state] = value;
    return 0;
}
int32_t StageState(IDirect3DDevice7 *, uint32_t stage, uint32_t type, uint32_t value)
{
    // The recorder keeps eight stages, but this check fails any stage at 4 or above.
    Check(stage < 4, "a stage past 3");
    Device.Stages[stage][type] = value;
    return 0;
}
int32_t Texture(IDirect3DDevice7 *, uint32_t stage, IDirectDrawSurface7 *texture)
{
    Check(stage < 4, "a texture stage past 3");
    Device.Textures[stage] = texture;
    return 0;
}
int32_t OnTarget(IDirect3DDevice7 *, IDirectDrawSurface7 *, uint32_t) { return 0; }
int32_t Viewport(IDirect3DDevice7 *, const D3DViewportRecord *) { return 0; }
int32_t Transform(IDirect3DDevice7 *, uint32_t, const float *) { return 0; }
int32_t Light(IDirect3DDevice7 *, uint32_t, const void *) { return 0; }
int32_t LightOn(IDirect3DDevice7 *, uint32_t, int) { return 0; }
int32_t Material(IDirect3DDevice7 *, const void *) { return 0; }
int32_t Scene(IDirect3DDevice7 *) { return 0; }

// Maps an FVF to its index among the three vertex formats, so the draw checks can find that
// format's buffer and capacity.
int FormatOf(uint32_t fvf)
{
    for (int f = 0; f < 3; f++)
        if (VertexFormatFvf[f] == fvf) return f;
    FuzzFail(TargetName, "an unknown vertex format");
}

int32_t OnDraw(IDirect3DDevice7 *, uint32_t primitive, uint32_t fvf, const void *vertices, uint32_t count, uint32_t)
{
    int f = FormatOf(fvf);
    // A draw must start exactly at the current device's buffer for its format, and may cover no
    // more vertices than that buffer holds.
    Check(vertices == Slot().Buffers[f], "a draw away from its format's buffer");
    Check(count > 0 && (int)count <= VertexFormatCapacity[f], "a draw past its buffer");
    // A triangle-list draw must use a multiple of three vertices, for example 6 passes and 7
    // fails.
    Check(primitive != PrimitiveTriangleList || count % 3 == 0, "a triangle list of broken triangles");
    return 0;
}

int32_t OnDrawIndexed(IDirect3DDevice7 *, uint32_t primitive, uint32_t fvf, const void *, uint32_t vertexCount,
                    const uint16_t *indices, uint32_t indexCount, uint32_t)
{
    Check(primitive == PrimitiveTriangleStrip && fvf == ScreenVertexFvf, "a grid of another kind");
    Check(indexCount <= 1000, "more than a thousand indices");
    // Each index must name one of the vertexCount vertices passed, so index vertexCount itself
    // fails.
    for (uint32_t i = 0; i < indexCount; i++) Check(indices[i] < vertexCount, "an index past the grid");
    return 0;
}

int32_t Load(IDirect3DDevice7 *, IDirectDrawSurface7 *, int, int, IDirectDrawSurface7 *, int, int, int, int, uint32_t)
{
    return 0;
}

// Scene fills both the begin-scene and end-scene slots.
const D3DCallTable Calls = {Query,      ReleaseD3D, EnumDevices, EnumZ,    Create,    ReleaseDevice, EnumTextures,
                            RenderState, StageState, Texture,    OnTarget, Viewport,  Transform,     Light,
                            LightOn,    Material,   Scene,       Scene,    OnDraw,    OnDrawIndexed, Load};

struct Reader {
    const uint8_t *Data;
    size_t Size, At;
    bool More() const { return At < Size; }
    // Reads past the end return 0, so a short input still completes its last step with zeros.
    uint32_t Byte() { return At < Size ? Data[At++] : 0; }
    // Packs two bytes into a signed 16-bit value, from -32768 to 32767, so boxes can reach far off
    // the 640×480 clip rectangle.
    int Int16() { return (int16_t)(Byte() | Byte() << 8); }
};

// Byte values with b % 3 equal to 0 give no surface. For example 3 gives null and 4 gives
// Surfaces[1].
IDirectDrawSurface7 *SurfaceOf(uint32_t b) { return b % 3 ? (IDirectDrawSurface7 *)&Surfaces[b % 3] : nullptr; }

void CheckBatch()
{
    const D3DDeviceRecord &d = Slot();
    int f = d.Batch.Format;
    Check(f >= 0 && f < 3, "a batch of no format");
    Check(d.Batch.Count >= 0 && d.Batch.Count <= VertexFormatCapacity[f], "a batch past its buffer");
    // The write pointer must sit exactly Count vertices of the format's size past the buffer's
    // start.
    Check(d.Batch.WritePointer == (uint8_t *)d.Buffers[f] + d.Batch.Count * VertexFormatSize[f],
          "the write pointer away from the count");
}

// The cache holds what was sent: each cached state that went to the device
// is the device's.
void CheckCache()
{
    const RenderStateCache &c = Slot().Cache;
    const struct {
        uint32_t State, Cached;
    } states[] = {{RsAlphaTestEnable, c.AlphaTestEnable}, {RsAlphaRef, c.AlphaRef},
                  {RsAlphaFunc, c.AlphaFunc},             {RsAlphaBlendEnable, c.AlphaBlendEnable},
                  {RsTextureFactor, c.TextureFactor},     {RsSrcBlend, (uint32_t)c.SrcBlend},
                  {RsDestBlend, (uint32_t)c.DestBlend}};
    for (const auto &s : states) {
        auto it = Device.States.find(s.State);
        if (it != Device.States.end()) Check(it->second == s.Cached, "a render state unlike its cache");
    }
    for (int stage = 0; stage < 4; stage++) {
        Check(Device.Textures[stage] == c.Stages[stage].Texture, "a stage texture unlike its cache");
        const StageOps &o = c.Stages[stage].Ops;
        const struct {
            uint32_t Type;
            int16_t Cached;
        } ops[] = {{TssAlphaOp, o.AlphaOp},   {TssAlphaArg1, o.AlphaArg1}, {TssAlphaArg2, o.AlphaArg2},
                   {TssColorOp, o.ColorOp},   {TssColorArg1, o.ColorArg1}, {TssColorArg2, o.ColorArg2}};
        for (const auto &op : ops) {
            auto it = Device.Stages[stage].find(op.Type);
            // The comparison is made at 16 bits because the cached stage ops are int16_t.
            if (it != Device.Stages[stage].end()) Check((int16_t)it->second == op.Cached, "a stage state unlike its cache");
        }
    }
}

void Start()
{
    Device = Sent();
    // The table is installed before the device is created, so creation's own state calls are
    // recorded in Device.
    D3DCalls = &Calls;
    ClearD3DSystemState();
    memset(D3D.Devices, 0, sizeof D3D.Devices);
    D3D.Direct3D = (IDirect3D7 *)&Direct3DObject;
    D3D.CurrentDevice = G_D3D_CreateDevice((IDirectDrawSurface7 *)&Surfaces[0]);
    G_D3D_SetDeviceRenderTarget((IDirectDrawSurface7 *)&Surfaces[0], D3D.CurrentDevice);
    ResetDrawState();
    Draw.DrawClipRect = {0, 0, 640, 480};
    HostQuitRequested = 0;
}

// Kept at namespace scope so the vertices outlive the draw call.
std::vector<ScreenVertex> Grid;

void Step(Reader &r)
{
    int device = D3D.CurrentDevice;
    D3DDeviceRecord &d = Slot();
    // The first byte picks one of twelve operations, and value 11 falls to the default case.
    switch (r.Byte() % 12) {
    // The mode ranges from -2 to 13, which includes values outside the modes the renderer defines.
    case 0: G_D3D_SetDeviceBlendMode((int)r.Byte() % 16 - 2, r.Byte() & 1, r.Byte() & 1, device); break;
    case 1: G_D3D_SetDeviceTexture(SurfaceOf(r.Byte()), device); break;
    case 2:
        // As the blend-graph hook does: the batch first, then the blend inputs.
        G_D3D_FlushDeviceBatch(device);
        d.BlendTexture = SurfaceOf(r.Byte());
        d.BlendThreshold = (int)r.Byte();
        d.BlendBorderRange = (int)r.Byte();
        d.BlendDirty = 1;
        break;
    case 3:
        G_D3D_SetDeviceDiffuseUse(r.Byte() & 1, device);
        G_D3D_SetDeviceVertexAlphaUse(r.Byte() & 1, device);
        break;
    case 4: G_D3D_SetDeviceFilter((int)r.Byte() % 3, device); break;
    case 5: {
        Draw.BlendMode = (int)r.Byte() % 12;
        Draw.BlendParam = (int)r.Byte();
        // Bright is either white or a grey built from one byte, for example 0x40 gives 0x404040.
        Draw.Bright = r.Byte() & 1 ? 0xFFFFFF : r.Byte() * 0x010101u;
        Draw.ZEnable = r.Byte() & 1;
        DrawSettingsChanged();
        G_D3D_RefreshDiffuseColor();
        int x1 = r.Int16(), y1 = r.Int16(), x2 = r.Int16(), y2 = r.Int16();
        G_D3D_DrawFilledRect(x1, y1, x2, y2, r.Byte());
        break;
    }
    case 6: {
        SetupDrawStateFor(SurfaceOf(r.Byte()), r.Byte() & 1, r.Byte() & 1, (int)r.Byte() & 0x7F);
        // The vertex count ranges from 0 to 3999, which can exceed a buffer, so reserving may
        // fail.
        int n = (int)(r.Byte() | r.Byte() << 8) % 4000;
        int primitive = r.Byte() & 1 ? PrimitiveTriangleList : PrimitiveTriangleStrip;
        if (G_D3D_ReserveBatchVertices(device, n, primitive)) {
            // The caller fills whole triangles of a list.
            if (primitive == PrimitiveTriangleList) n -= n % 3;
            AdvanceBatch(&d, n);
        }
        break;
    }
    case 7: {
        int w = (int)r.Byte() % 64, h = (int)r.Byte() % 64;
        if (r.Byte() & 1) w = 400 + (int)r.Byte() * 2;
        // A zero side counts as 1 when sizing, so Grid.data() has storage even for a w or h of 0.
        // The width can reach 910 so that grids run wider than the usual cases.
        Grid.assign((size_t)(w > 0 ? w : 1) * (h > 0 ? h : 1), ScreenVertex());
        G_D3D_DrawVertexGrid(Grid.data(), w, h, device);
        break;
    }
    case 8: G_D3D_EndScene(); break;
    case 9: G_D3D_ReapplyDeviceState(device); break;
    case 10: HostQuitRequested = r.Byte() & 1; break;
    default:
        // The z value ranges from 0 to 2.
        G_D3D_SetDeviceZEnable((int)r.Byte() % 3, device);
        G_D3D_SetDeviceColorKey(r.Byte() & 1, device);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every input starts from a freshly created device, so one input's state never carries into
    // the next.
    Start();
    Reader r = {data, size, 0};
    // At most 200 operations run per input, and the batch and cache invariants are checked after
    // each one.
    for (int steps = 0; r.More() && steps < 200; steps++) {
        Step(r);
        CheckBatch();
        CheckCache();
    }
    // A closing end of scene runs, and the batch is checked once more afterwards.
    G_D3D_EndScene();
    CheckBatch();
    return 0;
}
