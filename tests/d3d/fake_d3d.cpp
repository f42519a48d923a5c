/*
 * Stands in for Direct3D 7 under the renderer's D3DCalls table so that tests can read back what
 * the renderer asked for. Every entry in FakeCalls goes through Call, which appends one text line
 * to Fake.Calls and lets Fake.Answer pick the result. Draw entries also copy their vertices and
 * indices into Fake.Draws. Surfaces and objects are just distinct addresses in static storage.
 * InstallFakeDirect3D swaps the table in and RemoveFakeDirect3D swaps it back, and both wipe the
 * renderer's Direct3D state so that no device outlives a test.
 */
#include "fake_d3d.h"
#include "d3d/d3d_device.h"
#include "d3d/d3d_vertex.h"
#include <map>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#ifdef MORVA_HOST
#include "d3d/host/d3d_host.h"
#else
#include "graphics/screen_state.h"
#include "window/system_state.h"
#endif

FakeDirect3D Fake;

// Counts the recorded lines that begin with the prefix, so "DRAW" matches both "DRAW 4 0x144 6"
// and "DRAWINDEXED ..." lines, and an empty prefix counts every line.
int FakeDirect3D::Counts(const char *prefix) const
{
    int n = 0;
    for (const std::string &c : Calls) n += c.compare(0, strlen(prefix), prefix) == 0;
    return n;
}

// Returns the lines recorded after a mark taken earlier from Calls.size(). A mark past the end
// gives an empty list rather than reading out of range.
std::vector<std::string> FakeDirect3D::Since(size_t mark) const
{
    return std::vector<std::string>(Calls.begin() + (mark < Calls.size() ? mark : Calls.size()), Calls.end());
}

void FakeDirect3D::Clear()
{
    Calls.clear();
    Draws.clear();
}

// Formats into a 256-byte buffer, so a longer line is truncated by vsnprintf rather than
// overflowing.
static std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
static std::string Format(const char *format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Records the line and answers it.
static int32_t Call(const std::string &line)
{
    // The line is recorded before Answer is consulted, so a call that Answer fails still appears
    // in Calls. With no Answer set, every call succeeds with 0.
    Fake.Calls.push_back(line);
    return Fake.Answer ? Fake.Answer(line) : 0;
}

// A function-local map keeps each name's index for the whole run, because Install and Remove never
// clear it. The same name therefore yields the same pointer in every test.
static std::map<std::string, int> &SurfaceNames()
{
    static std::map<std::string, int> names;
    return names;
}

// Each name owns one byte here, and its address is the fake surface pointer. The fake never reads
// or writes through these pointers.
static char SurfaceStore[64];

IDirectDrawSurface7 *FakeSurface(const char *name)
{
    auto &names = SurfaceNames();
    auto it = names.find(name);
    // An unseen name takes the map's size as its index, so "front" and "back" get different bytes
    // of SurfaceStore.
    int index = it != names.end() ? it->second : (names[name] = (int)names.size());
    return (IDirectDrawSurface7 *)&SurfaceStore[index];
}

// Searches the names linearly. A null surface reads "null" and an address no name produced reads
// "?", so SetTexture(0, nullptr) records "TEX 0 null".
std::string FakeSurfaceName(const IDirectDrawSurface7 *surface)
{
    if (!surface) return "null";
    for (auto &n : SurfaceNames())
        if ((const char *)surface == &SurfaceStore[n.second]) return n.first;
    return "?";
}

// Any state missing from the switch prints as "?", which gives a line such as "RS ? 5".
static const char *RenderStateName(uint32_t state)
{
    switch (state) {
    case RsTexturePerspective: return "TEXTUREPERSPECTIVE";
    case RsZEnable: return "ZENABLE";
    case RsShadeMode: return "SHADEMODE";
    case RsZWriteEnable: return "ZWRITEENABLE";
    case RsAlphaTestEnable: return "ALPHATESTENABLE";
    case RsSrcBlend: return "SRCBLEND";
    case RsDestBlend: return "DESTBLEND";
    case RsCullMode: return "CULLMODE";
    case RsZFunc: return "ZFUNC";
    case RsAlphaRef: return "ALPHAREF";
    case RsAlphaFunc: return "ALPHAFUNC";
    case RsDitherEnable: return "DITHERENABLE";
    case RsAlphaBlendEnable: return "ALPHABLENDENABLE";
    case RsColorKeyEnable: return "COLORKEYENABLE";
    case RsTextureFactor: return "TEXTUREFACTOR";
    case RsLighting: return "LIGHTING";
    case RsAmbient: return "AMBIENT";
    case RsNormalizeNormals: return "NORMALIZENORMALS";
    case RsColorKeyBlendEnable: return "COLORKEYBLENDENABLE";
    }
    return "?";
}

static const char *StageStateName(uint32_t type)
{
    switch (type) {
    case TssColorOp: return "COLOROP";
    case TssColorArg1: return "COLORARG1";
    case TssColorArg2: return "COLORARG2";
    case TssAlphaOp: return "ALPHAOP";
    case TssAlphaArg1: return "ALPHAARG1";
    case TssAlphaArg2: return "ALPHAARG2";
    case TssTexCoordIndex: return "TEXCOORDINDEX";
    case TssAddress: return "ADDRESS";
    case TssMagFilter: return "MAGFILTER";
    case TssMinFilter: return "MINFILTER";
    }
    return "?";
}

static int Direct3DObject;
static int DeviceObjects[64];
static int NextDevice;

// *out is nulled first so the caller sees no object when Answer fails the call. The live count
// rises only on success.
static int32_t QueryDirect3D(IDirectDraw7 *, IDirect3D7 **out)
{
    *out = nullptr;
    int32_t hr = Call("QUERY");
    if (hr < 0) return hr;
    *out = (IDirect3D7 *)&Direct3DObject;
    Fake.LiveDirect3D++;
    return 0;
}

// Returns the count left after release, so a balanced query and release brings LiveDirect3D back
// to 0.
static uint32_t ReleaseDirect3D(IDirect3D7 *)
{
    Call("RELEASE D3D");
    return --Fake.LiveDirect3D;
}

// A failed answer lists no devices. Otherwise each record is passed as a copy, so a callback
// cannot change Fake.Devices, and EnumCancel stops the walk early.
static int32_t EnumDevices(IDirect3D7 *, D3DDeviceEnumCallback callback, void *context)
{
    int32_t hr = Call("ENUMDEVICES");
    if (hr < 0) return hr;
    for (D3DDeviceDescRecord desc : Fake.Devices) {
        char description[] = "fake device", name[] = "Fake";
        if (callback(description, name, &desc, context) == EnumCancel) break;
    }
    return 0;
}

// Shared by the z-buffer and texture enumerations. Only the recorded line and the list they walk
// differ between them.
static int32_t EnumFormats(const char *line, const std::vector<DDPixelFormatRecord> &formats,
                           D3DFormatEnumCallback callback, void *context)
{
    int32_t hr = Call(line);
    if (hr < 0) return hr;
    for (DDPixelFormatRecord f : formats)
        if (callback(&f, context) == EnumCancel) break;
    return 0;
}

static int32_t EnumZBufferFormats(IDirect3D7 *, const D3DGuidRecord *, D3DFormatEnumCallback callback, void *context)
{
    return EnumFormats("ENUMZ", Fake.ZFormats, callback, context);
}

static int32_t CreateDevice(IDirect3D7 *, const D3DGuidRecord *, IDirectDrawSurface7 *surface,
                            IDirect3DDevice7 **out)
{
    *out = nullptr;
    // The line names the target surface, for example "CREATE front".
    int32_t hr = Call("CREATE " + FakeSurfaceName(surface));
    if (hr < 0) return hr;
    *out = (IDirect3DDevice7 *)&DeviceObjects[NextDevice++ % 64];
    Fake.LiveDevices++;
    return 0;
}

static uint32_t ReleaseDevice(IDirect3DDevice7 *)
{
    Call("RELEASE DEVICE");
    return --Fake.LiveDevices;
}

static int32_t EnumTextureFormats(IDirect3DDevice7 *, D3DFormatEnumCallback callback, void *context)
{
    return EnumFormats("ENUMTEX", Fake.TextureFormats, callback, context);
}

static int32_t SetRenderState(IDirect3DDevice7 *, uint32_t state, uint32_t value)
{
    // These two values print as eight hex digits, for example "RS TEXTUREFACTOR 0xFF808080". Every
    // other state prints as a signed decimal, so 0xFFFFFFFF reads as -1.
    if (state == RsTextureFactor || state == RsAmbient)
        return Call(Format("RS %s 0x%08X", RenderStateName(state), value));
    return Call(Format("RS %s %d", RenderStateName(state), (int)value));
}

static int32_t SetTextureStageState(IDirect3DDevice7 *, uint32_t stage, uint32_t type, uint32_t value)
{
    return Call(Format("TSS %u %s %d", stage, StageStateName(type), (int)value));
}

static int32_t SetTexture(IDirect3DDevice7 *, uint32_t stage, IDirectDrawSurface7 *texture)
{
    return Call(Format("TEX %u %s", stage, FakeSurfaceName(texture).c_str()));
}

static int32_t SetRenderTarget(IDirect3DDevice7 *, IDirectDrawSurface7 *surface, uint32_t)
{
    return Call("RT " + FakeSurfaceName(surface));
}

static int32_t SetViewport(IDirect3DDevice7 *, const D3DViewportRecord *v)
{
    return Call(Format("VP %u %u %u %u", v->X, v->Y, v->Width, v->Height));
}

static int32_t SetTransform(IDirect3DDevice7 *, uint32_t state, const float *) { return Call(Format("XF %u", state)); }
static int32_t SetLight(IDirect3DDevice7 *, uint32_t index, const void *) { return Call(Format("LIGHT %u", index)); }
static int32_t LightEnable(IDirect3DDevice7 *, uint32_t index, int flag)
{
    return Call(Format("LIGHTENABLE %u %d", index, flag));
}
static int32_t SetMaterial(IDirect3DDevice7 *, const void *) { return Call("MATERIAL"); }
static int32_t BeginScene(IDirect3DDevice7 *) { return Call("BEGIN"); }
static int32_t EndScene(IDirect3DDevice7 *) { return Call("END"); }

static size_t VertexSize(uint32_t fvf)
{
    // Any FVF other than the colour and blend vertex formats is taken as 28 bytes per vertex when
    // draws are copied.
    return fvf == ColorVertexFvf ? sizeof(ColorVertex) : fvf == BlendVertexFvf ? sizeof(BlendVertex) : 28;
}

static int32_t DrawPrimitive(IDirect3DDevice7 *, uint32_t primitive, uint32_t fvf, const void *vertices,
                             uint32_t count, uint32_t)
{
    // The draw is copied into Draws whatever Answer returns, so a failed draw still leaves its
    // vertices for inspection.
    int32_t hr = Call(Format("DRAW %u 0x%X %u", primitive, fvf, count));
    const uint8_t *v = (const uint8_t *)vertices;
    // Copies count times the vertex size in bytes from the caller's buffer. Index data is empty
    // for a plain draw.
    Fake.Draws.push_back({primitive, fvf, count, std::vector<uint8_t>(v, v + count * VertexSize(fvf)), {}});
    return hr;
}

static int32_t DrawIndexedPrimitive(IDirect3DDevice7 *, uint32_t primitive, uint32_t fvf, const void *vertices,
                                    uint32_t vertexCount, const uint16_t *indices, uint32_t indexCount, uint32_t)
{
    int32_t hr = Call(Format("DRAWINDEXED %u 0x%X %u %u", primitive, fvf, vertexCount, indexCount));
    const uint8_t *v = (const uint8_t *)vertices;
    Fake.Draws.push_back({primitive, fvf, vertexCount, std::vector<uint8_t>(v, v + vertexCount * VertexSize(fvf)),
                          std::vector<uint16_t>(indices, indices + indexCount)});
    return hr;
}

static int32_t Load(IDirect3DDevice7 *, IDirectDrawSurface7 *destination, int x, int y, IDirectDrawSurface7 *source,
                    int left, int top, int right, int bottom, uint32_t flags)
{
    return Call(Format("LOAD %s %d %d %s %d %d %d %d 0x%X", FakeSurfaceName(destination).c_str(), x, y,
                       FakeSurfaceName(source).c_str(), left, top, right, bottom, flags));
}

// Positional initialiser: the order must match the members of D3DCallTable, or calls will land on
// the wrong recorder.
static const D3DCallTable FakeCalls = {
    QueryDirect3D,      ReleaseDirect3D, EnumDevices,          EnumZBufferFormats, CreateDevice,
    ReleaseDevice,      EnumTextureFormats, SetRenderState,    SetTextureStageState, SetTexture,
    SetRenderTarget,    SetViewport,     SetTransform,         SetLight,           LightEnable,
    SetMaterial,        BeginScene,      EndScene,             DrawPrimitive,      DrawIndexedPrimitive,
    Load,
};

// The table that was in place before the fake, which RemoveFakeDirect3D puts back.
static const D3DCallTable *KeptCalls;

static void ForgetDirect3D()
{
    // Zeroing the device records after clearing the system state leaves no device handle pointing
    // at a fake object.
    ClearD3DSystemState();
    memset(D3D.Devices, 0, sizeof D3D.Devices);
}

void InstallFakeDirect3D()
{
    // The previous table is kept only when it is not the fake itself, so installing twice still
    // restores the real table.
    if (D3DCalls != &FakeCalls) KeptCalls = D3DCalls;
    D3DCalls = &FakeCalls;
    // Resets everything at once: the calls, draws, Answer, device and format lists, and live
    // counts.
    Fake = FakeDirect3D();
    ForgetDirect3D();
}

void RemoveFakeDirect3D()
{
    ForgetDirect3D();
    D3DCalls = KeptCalls;
    // Answer is dropped so that a failing hook cannot leak into code that runs after the test.
    Fake.Answer = nullptr;
    SetQuitRequestedForTest(0);
}

D3DDeviceDescRecord FakeDeviceDesc(bool transformAndLighting)
{
    // The device GUIDs, as the platform defines them.
    static const D3DGuidRecord hal = {0x84E63DE0, 0x46AA, 0x11CF, {0x81, 0x6F, 0x00, 0x00, 0xC0, 0x20, 0x15, 0x6E}};
    static const D3DGuidRecord tnl = {0xF5049E78, 0x4861, 0x11D2, {0xA4, 0x07, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};
    // Zero-initialised, so every capability not set below reads as absent.
    D3DDeviceDescRecord d = {};
    d.RenderBitDepth = RenderDepth16 | RenderDepth32;
    d.MinTextureWidth = d.MinTextureHeight = 1;
    d.MaxTextureWidth = d.MaxTextureHeight = 2048;
    d.TriCaps.TextureCaps = TextureCapsPow2;
    d.MaxTextureBlendStages = 8;
    d.MaxSimultaneousTextures = 8;
    d.DeviceGuid = transformAndLighting ? tnl : hal;
    return d;
}

DDPixelFormatRecord FakeFormat(uint32_t flags, int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    DDPixelFormatRecord f = {};
    // Size is filled in because format records carry their own size.
    f.Size = sizeof f;
    f.Flags = flags;
    f.RGBBitCount = bits;
    f.RBitMask = r, f.GBitMask = g, f.BBitMask = b, f.RGBAlphaBitMask = a;
    return f;
}

void StartFakeDirect3D()
{
    ForgetDirect3D();
    // Sets the object directly instead of going through QUERY, so nothing is recorded. The live
    // count is raised by hand so that a later release still balances to 0.
    D3D.Direct3D = (IDirect3D7 *)&Direct3DObject;
    Fake.LiveDirect3D++;
    D3D.ChosenDevice = FakeDeviceDesc(false);
}

void StartFakeDevice()
{
    StartFakeDirect3D();
    // The device is created and targeted through the renderer's own functions, which call into the
    // fake and record lines.
    D3D.CurrentDevice = G_D3D_CreateDevice(FakeSurface("front"));
    G_D3D_SetDeviceRenderTarget(FakeSurface("front"), D3D.CurrentDevice);
    D3D.EndSceneAfterDrawFlag = 1;
    D3D.Started = 1;
    // Clears the record so a test sees only its own calls, while LiveDevices stays at 1 for the
    // device made above.
    Fake.Clear();
}

void SetQuitRequestedForTest(int flag)
{
#ifdef MORVA_HOST
    // Host builds keep the quit flag in a host variable, and other builds keep it in the system
    // state.
    HostQuitRequested = flag;
#else
    Sys.QuitRequested = flag;
#endif
}

void SetScreenFormatForTest(const PixelFormat *format)
{
#ifdef MORVA_HOST
    // The host build keeps the pointer itself, so the format must outlive its use. The other build
    // copies the format and also turns off software rendering and memory screens.
    HostScreenFormat = format;
#else
    Screen.ScreenFormat = *format;
    Screen.ColorDepth = format->ColorBitDepth;
    Screen.SoftwareRendering = 0;
    Screen.MemImgScreens = 0;
#endif
}
