// A recording fake of Direct3D 7 behind the renderer's call table: every call
// is written down as one line of text ("RS ZENABLE 1", "TSS 0 MAGFILTER 2",
// "DRAW 4 0x144 6"), devices and formats come from lists a test fills, and any
// call can be made to fail. Surfaces are names: FakeSurface("back").
#pragma once
#include "d3d/d3d_calls.h"
#include "d3d/d3d_state.h"
#include <functional>
#include <string>
#include <vector>

struct FakeDraw {
    uint32_t Primitive, Fvf, Count;
    std::vector<uint8_t> Vertices;   // Count vertices of the FVF's size
    std::vector<uint16_t> Indices;   // indexed draws only
};

struct FakeDirect3D {
    std::vector<std::string> Calls;
    std::vector<FakeDraw> Draws;
    // Answers a call (its line) before it is recorded as made: 0 lets it
    // succeed, a negative value fails it.
    std::function<int32_t(const std::string &)> Answer;

    std::vector<D3DDeviceDescRecord> Devices;   // what EnumDevices lists
    std::vector<DDPixelFormatRecord> ZFormats;
    std::vector<DDPixelFormatRecord> TextureFormats;

    int LiveDirect3D = 0, LiveDevices = 0;      // objects handed out and not released
    int Counts(const char *prefix) const;       // lines that start with the prefix
    std::vector<std::string> Since(size_t mark) const;
    void Clear();                               // forgets the calls and draws
};
extern FakeDirect3D Fake;

// Installs the fake with an empty record and no Direct3D state; uninstalls
// what a test installed.
void InstallFakeDirect3D();
void RemoveFakeDirect3D();

// A distinct surface pointer for each name, and the name of a pointer.
IDirectDrawSurface7 *FakeSurface(const char *name);
std::string FakeSurfaceName(const IDirectDrawSurface7 *surface);

// A HAL device (or the transform-and-lighting one) rendering 16 and 32 bits,
// with textures of 1 to 2048 pixels and 8 blend stages.
D3DDeviceDescRecord FakeDeviceDesc(bool transformAndLighting);
DDPixelFormatRecord FakeFormat(uint32_t flags, int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a);

// The IDirect3D7 alone, as start has it before it makes the device.
void StartFakeDirect3D();
// Direct3D as start leaves it, made directly on the fake: the IDirect3D7, one
// device on "front" that is also its render target, the record emptied.
void StartFakeDevice();

// The neighbours' state that the renderer reads, for either build.
void SetQuitRequestedForTest(int flag);
void SetScreenFormatForTest(const PixelFormat *format);
