// The device layer over the fake: the order of what creation and re-apply send,
// the cache that keeps equal values from being sent twice, and the setters'
// odd but kept answers.
#include "d3d/d3d_batch.h"
#include "d3d/d3d.h"
#include "d3d/d3d_device.h"
#include "d3d_fixture.h"

using Lines = std::vector<std::string>;

// What a new device is told, in order: its own defaults, then every cached
// state again, the blend compiled for an untextured draw in mode 0.
static const Lines ReapplyOfNewSlot = {
    "RS COLORKEYENABLE 0",
    // defaults
    "TSS 0 ADDRESS 3", "TSS 1 ADDRESS 3", "TSS 2 ADDRESS 3", "TSS 3 ADDRESS 3",
    "TSS 0 TEXCOORDINDEX 0", "TSS 1 TEXCOORDINDEX 1", "TSS 2 TEXCOORDINDEX 1", "TSS 3 TEXCOORDINDEX 0",
    "RS TEXTUREPERSPECTIVE 0", "RS SHADEMODE 1", "RS COLORKEYENABLE 0", "RS LIGHTING 0", "RS CULLMODE 1",
    "RS DITHERENABLE 0",
    // the blend: one stage now in use takes the filter
    "TSS 0 MAGFILTER 1", "TSS 0 MINFILTER 1",
    "RS ALPHAFUNC 0", "RS ALPHAREF 0", "RS ALPHATESTENABLE 0", "RS ALPHABLENDENABLE 0", "RS TEXTUREFACTOR 0x00000000",
    "RS SRCBLEND 0", "RS DESTBLEND 0",
    "TEX 0 null", "TSS 0 ALPHAOP 3", "TSS 0 ALPHAARG2 0", "TSS 0 COLOROP 3", "TSS 0 COLORARG2 0",
    "TEX 1 null", "TSS 1 ALPHAOP 1", "TSS 1 COLOROP 1",
    // Z, cull, perspective, shade
    "RS ZENABLE 1", "RS ZWRITEENABLE 0", "RS ZFUNC 4", "RS CULLMODE 1", "RS TEXTUREPERSPECTIVE 0", "RS SHADEMODE 1",
};

// The fixture has already started a device, so the fake is reinstalled and only Direct3D started.
// That leaves the call record to begin with CREATE and the new device to land in slot 0, as the
// checks below expect.
TEST_F(D3DTest, CreationSendsItsStatesInOrder)
{
    RemoveFakeDirect3D();
    InstallFakeDirect3D();
    StartFakeDirect3D();
    Draw.TextureAddressMode = 0;  // the first device sets the clamp
    ASSERT_EQ(0, G_D3D_CreateDevice(FakeSurface("front")));
    // Creation rewrote the 0 to 3, which matches the ADDRESS 3 sent to each of the four stages
    // right after CREATE.
    EXPECT_EQ(3, Draw.TextureAddressMode);
    Lines expected = {
        "CREATE front",
        "TSS 0 ADDRESS 3", "TSS 1 ADDRESS 3", "TSS 2 ADDRESS 3", "TSS 3 ADDRESS 3",
        "TSS 0 MAGFILTER 1", "TSS 0 MINFILTER 1", "TSS 1 MAGFILTER 1", "TSS 1 MINFILTER 1",
        "TSS 2 MAGFILTER 1", "TSS 2 MINFILTER 1", "TSS 3 MAGFILTER 1", "TSS 3 MINFILTER 1",
        "RS COLORKEYBLENDENABLE 0", "RS CULLMODE 1", "RS LIGHTING 0", "RS TEXTUREPERSPECTIVE 0", "RS SHADEMODE 1",
        "RS COLORKEYENABLE 0", "RS DITHERENABLE 0",
    };
    // Creation's own list is followed by the full re-apply list, so a new slot gets several states
    // twice, such as CULLMODE 1, COLORKEYENABLE 0 and the stage addresses.
    expected.insert(expected.end(), ReapplyOfNewSlot.begin(), ReapplyOfNewSlot.end());
    EXPECT_EQ(expected, Fake.Calls);
    // In the target build LogText drops every '\r', so the success message must appear as one line
    // ending in a bare '\n'.
    EXPECT_NE(std::string::npos, LogText().find("３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました\n"));

    // The new slot: threshold -1, Z enable 1, compare 4, flat shading, clamp,
    // the ScreenVertex buffer preset and current.
    const D3DDeviceRecord &d = D3D.Devices[0];
    EXPECT_EQ(1, d.InUse);
    EXPECT_EQ(-1, d.BlendThreshold);
    EXPECT_EQ(1, d.ZEnable);
    EXPECT_EQ(4, d.ZFunc);
    EXPECT_EQ(0, d.ForceResend);
    // Checking the last element of each buffer shows that the preset covers the whole capacity,
    // not just the first vertex.
    EXPECT_EQ(1.0f, d.ScreenVertices[ScreenVertexCapacity - 1].rhw);
    EXPECT_EQ(0xFFFFFFFFu, d.BlendVertices[BlendVertexCapacity - 1].Specular);
    EXPECT_EQ(1.0f, d.ColorVertices[0].rhw);
    EXPECT_EQ(0.0f, d.ColorVertices[0].z);
}

// A refused creation answers -1, leaves slot 0 free, logs the failure and sends nothing after
// CREATE.
TEST_F(D3DTest, RefusedCreationLeavesTheSlotFree)
{
    RemoveFakeDirect3D();
    InstallFakeDirect3D();
    StartFakeDirect3D();
    // Every call starting with CREATE is answered -1, and every other call 0.
    Fake.Answer = [](const std::string &call) { return call.rfind("CREATE", 0) == 0 ? -1 : 0; };
    EXPECT_EQ(-1, G_D3D_CreateDevice(FakeSurface("front")));
    EXPECT_EQ(0, D3D.Devices[0].InUse);
    EXPECT_NE(std::string::npos, LogText().find("３Ｄデバイスの作成に失敗しました\n"));
    EXPECT_EQ(Lines{"CREATE front"}, Fake.Calls);
}

// A viewport is cached first so that the re-apply has one to send; it goes out before all the
// other states.
TEST_F(D3DTest, ReapplySendsEveryCachedStateAgain)
{
    D3DViewportRecord viewport = {0, 0, 640, 480, 0, 1};
    ASSERT_EQ(0, G_D3D_SetDeviceViewport(&viewport, Current()));
    // Clearing here leaves only the re-apply's own calls in the record.
    Fake.Clear();
    ASSERT_EQ(0, G_D3D_ReapplyDeviceState(Current()));
    Lines expected = {"VP 0 0 640 480"};
    expected.insert(expected.end(), ReapplyOfNewSlot.begin(), ReapplyOfNewSlot.end());
    EXPECT_EQ(expected, Fake.Calls);
    // The re-apply leaves the force flag at 0, so later equal values are skipped again.
    EXPECT_EQ(0, Device().ForceResend);
}

// Each cached setter: a first call sends, an equal second one sends nothing,
// and a re-apply sends the cached value again.
TEST_F(D3DTest, EqualValuesAreSentOnceAndAgainAfterAReapply)
{
    // Line is the record entry each setter must produce. The argument and the sent value can
    // differ: filter 1 sends MAGFILTER 2 and cull 1 sends CULLMODE 3.
    struct Case {
        const char *Name;
        std::function<int()> Set;
        const char *Line;
    } cases[] = {
        {"filter", [&] { return G_D3D_SetDeviceFilter(1, Current()); }, "TSS 0 MAGFILTER 2"},
        {"Z enable", [&] { return G_D3D_SetDeviceZEnable(0, Current()); }, "RS ZENABLE 0"},
        {"Z write", [&] { return G_D3D_SetDeviceZWrite(1, Current()); }, "RS ZWRITEENABLE 1"},
        {"Z compare", [&] { return G_D3D_SetDeviceZFunc(8, Current()); }, "RS ZFUNC 8"},
        {"cull", [&] { return G_D3D_SetDeviceCullMode(1, Current()); }, "RS CULLMODE 3"},
        {"shade", [&] { return G_D3D_SetDeviceShadeMode(2, Current()); }, "RS SHADEMODE 2"},
        {"perspective", [&] { return G_D3D_SetDevicePerspective(1, Current()); }, "RS TEXTUREPERSPECTIVE 1"},
        {"lighting", [&] { return G_D3D_SetDeviceLighting(1, Current()); }, "RS LIGHTING 1"},
        {"address", [&] { return G_D3D_SetDeviceTextureAddress(1, Current()); }, "TSS 0 ADDRESS 1"},
        {"colour key", [&] { return G_D3D_SetDeviceColorKey(1, Current()); }, "RS COLORKEYENABLE 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The record is cleared for each case, so Counts sees only this setter's lines. Cached
        // values carry over from one case to the next.
        Fake.Clear();
        EXPECT_EQ(0, c.Set());
        EXPECT_EQ(1, Fake.Counts(c.Line));
        // The second call passes the same value, so the cache check sends nothing and the count
        // stays at 1.
        EXPECT_EQ(0, c.Set());
        EXPECT_EQ(1, Fake.Counts(c.Line));
        Fake.Clear();
        G_D3D_ReapplyDeviceState(Current());
        // Colour key is the one case whose value does not survive a re-apply: the re-apply list
        // sends COLORKEYENABLE 0 and resets the cache.
        if (std::string(c.Name) == "colour key") {
            // The re-apply turns colour keying off.
            EXPECT_EQ(0, Fake.Counts(c.Line));
            EXPECT_EQ(0, Device().ColorKey);
        } else {
            // At least one, not exactly one, because the re-apply list can send a state in more
            // than one place; CULLMODE appears twice in it.
            EXPECT_LE(1, Fake.Counts(c.Line));
        }
    }
}

// A queued vertex shows whether a setter sent the batch first.
static void QueueOneBox()
{
    IntRect all = {0, 0, 640, 480};
    Draw.DrawClipRect = all;
    // With the flag at 0 the box stays in the batch; callers rely on six queued vertices after
    // this.
    D3D.EndSceneAfterDrawFlag = 0;
    G_D3D_DrawFilledRect(0, 0, 10, 10, 0xFFFF);
}

// Each setter that changes how queued vertices would look must send the waiting batch before its
// own state. Perspective, lighting and the world matrix leave the batch queued.
TEST_F(D3DTest, SettersThatChangeHowVerticesLookSendTheBatchFirst)
{
    struct Case {
        const char *Name;
        std::function<int()> Set;
        bool Flushes;
    } cases[] = {
        {"filter", [&] { return G_D3D_SetDeviceFilter(1, Current()); }, true},
        {"blend mode", [&] { return G_D3D_SetDeviceBlendMode(1, 0, 0, Current()); }, true},
        {"diffuse", [&] { return G_D3D_SetDeviceDiffuseUse(0, Current()); }, true},
        {"vertex alpha", [&] { return G_D3D_SetDeviceVertexAlphaUse(1, Current()); }, true},
        {"target", [&] { return G_D3D_SetDeviceRenderTarget(FakeSurface("back"), Current()); }, true},
        {"Z enable", [&] { return G_D3D_SetDeviceZEnable(1, Current()); }, true},
        {"Z write", [&] { return G_D3D_SetDeviceZWrite(1, Current()); }, true},
        {"Z compare", [&] { return G_D3D_SetDeviceZFunc(8, Current()); }, true},
        {"cull", [&] { return G_D3D_SetDeviceCullMode(1, Current()); }, true},
        {"shade", [&] { return G_D3D_SetDeviceShadeMode(2, Current()); }, true},
        {"address", [&] { return G_D3D_SetDeviceTextureAddress(1, Current()); }, true},
        {"normals", [&] { return G_D3D_SetDeviceNormalizeNormals(1, Current()); }, true},
        {"texture", [&] { return G_D3D_SetDeviceTexture(FakeSurface("tex"), Current()); }, true},
        {"colour key", [&] { return G_D3D_SetDeviceColorKey(1, Current()); }, true},
        {"perspective", [&] { return G_D3D_SetDevicePerspective(1, Current()); }, false},
        {"lighting", [&] { return G_D3D_SetDeviceLighting(1, Current()); }, false},
        {"world", [&] { return G_D3D_SetDeviceWorldTransform(Draw.World.m, Current(), 0); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case begins on a started device and a freshly queued box, so a flush left by the
        // previous case cannot mask this one.
        StartFakeDevice();
        QueueOneBox();
        ASSERT_EQ(6, Device().Batch.Count);
        Fake.Clear();
        EXPECT_EQ(0, c.Set());
        // Flushing setters send exactly one draw. The front check below shows that the draw comes
        // before any state the setter sends.
        EXPECT_EQ(c.Flushes ? 1 : 0, Fake.Counts("DRAW 4"));
        if (c.Flushes) {
            EXPECT_EQ("DRAW 4 0x44 6", Fake.Calls.front());
        }
        // A flushed batch is empty; a setter that does not flush leaves all six vertices queued.
        EXPECT_EQ(c.Flushes ? 0 : 6, Device().Batch.Count);
    }
}

TEST_F(D3DTest, KeptAnswersOfTheSetters)
{
    // Z enable 2 sends 0 and caches 2, so that 1 is sent next.
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_SetDeviceZEnable(2, Current()));
    // The cache holds the argument 2 rather than the 0 it sent. That is why a following 1 differs
    // from the cache and goes out.
    EXPECT_EQ(2, Device().ZEnable);
    EXPECT_EQ(0, G_D3D_SetDeviceZEnable(1, Current()));
    EXPECT_EQ((Lines{"RS ZENABLE 0", "RS ZENABLE 1"}), Fake.Calls);

    // Filter 2 sends the batch, then fails with the cache kept.
    QueueOneBox();
    Fake.Clear();
    // The queued box is sent first, then -1 comes back. The cached filter keeps the fixture's 0.
    EXPECT_EQ(-1, G_D3D_SetDeviceFilter(2, Current()));
    EXPECT_EQ((Lines{"DRAW 4 0x44 6"}), Fake.Calls);
    EXPECT_EQ(0, Device().Filter);

    // World index 4 does nothing; 0 to 3 name the four world matrices.
    Fake.Clear();
    // Index 4 answers 0 even though nothing reaches the fake.
    EXPECT_EQ(0, G_D3D_SetDeviceWorldTransform(Draw.World.m, Current(), 4));
    EXPECT_TRUE(Fake.Calls.empty());
    for (int i = 0; i < 4; i++) G_D3D_SetDeviceWorldTransform(Draw.World.m, Current(), i);
    // Index 0 sends XF 1 and indices 1 to 3 send XF 4 to 6, one call each.
    EXPECT_EQ((Lines{"XF 1", "XF 4", "XF 5", "XF 6"}), Fake.Calls);

    // Lighting skips only a value equal to its own cache.
    Fake.Clear();
    // With perspective at 1, a lighting 0 compared against the perspective cache would differ and
    // be sent. The record holds only the perspective line, so lighting checks its own cache, which
    // already holds 0.
    G_D3D_SetDevicePerspective(1, Current());
    EXPECT_EQ(0, G_D3D_SetDeviceLighting(0, Current()));
    EXPECT_EQ((Lines{"RS TEXTUREPERSPECTIVE 1"}), Fake.Calls);

    // Only the low 16 bits of a device index count; slots 1 to 3 stay free.
    EXPECT_EQ(0, G_D3D_SetDeviceCullMode(1, 0x10000 + Current()));
    EXPECT_EQ(1, Device().CullFlag);
    // Slot 1 is free, so the call is refused; slot 7 is refused as well.
    EXPECT_EQ(-1, G_D3D_SetDeviceCullMode(0, 1));
    EXPECT_EQ(-1, G_D3D_SetDeviceCullMode(0, 7));
    // Neither refused index caused a slot to be taken.
    for (int i = 1; i < D3DDeviceSlots; i++) EXPECT_EQ(0, D3D.Devices[i].InUse);
}

// Shade and lighting are refused for any value, but address is refused only for stage 0 with value
// 1.
TEST_F(D3DTest, RefusedStatesAnswerMinusOne)
{
    Fake.Answer = [](const std::string &call) { return call.rfind("RS SHADEMODE", 0) == 0 ||
                                                        call.rfind("RS LIGHTING", 0) == 0 ||
                                                        call == "TSS 0 ADDRESS 1" ? -1 : 0; };
    EXPECT_EQ(-1, G_D3D_SetDeviceShadeMode(2, Current()));
    EXPECT_EQ(-1, G_D3D_SetDeviceLighting(1, Current()));
    // The address setter still tells all four stages even though stage 0 refuses, and -1 comes
    // back.
    EXPECT_EQ(-1, G_D3D_SetDeviceTextureAddress(1, Current()));
    // Stages 3, 2 and 1 are told before stage 0, whose answer counts.
    EXPECT_EQ((Lines{"TSS 3 ADDRESS 1", "TSS 2 ADDRESS 1", "TSS 1 ADDRESS 1", "TSS 0 ADDRESS 1"}),
              Lines(Fake.Calls.end() - 4, Fake.Calls.end()));
}

TEST_F(D3DTest, RenderTargetOfNoSurface)
{
    RemoveFakeDirect3D();
    InstallFakeDirect3D();
    StartFakeDirect3D();
    // After the reinstall the new device's index is taken from the create call rather than
    // assumed.
    int device = G_D3D_CreateDevice(FakeSurface("front"));
    Fake.Clear();
    // A fresh slot has no target: no surface sends nothing.
    EXPECT_EQ(0, G_D3D_SetDeviceRenderTarget(nullptr, device));
    EXPECT_TRUE(Fake.Calls.empty());
    // Once a target was set, each call with no surface sends the creation surface.
    G_D3D_SetDeviceRenderTarget(FakeSurface("back"), device);
    // Four calls after the back target yield three lines: each nullptr sends the creation surface
    // front, and the explicit front then equals the cache, so it sends nothing.
    G_D3D_SetDeviceRenderTarget(nullptr, device);
    G_D3D_SetDeviceRenderTarget(nullptr, device);
    G_D3D_SetDeviceRenderTarget(FakeSurface("front"), device);
    EXPECT_EQ((Lines{"RT back", "RT front", "RT front"}), Fake.Calls);
}

TEST_F(D3DTest, Viewport)
{
    RemoveFakeDirect3D();
    InstallFakeDirect3D();
    StartFakeDirect3D();
    int device = G_D3D_CreateDevice(FakeSurface("front"));
    D3DViewportRecord v = {10, 20, 300, 200, 0.0f, 1.0f};
    // No render target yet: -1.
    EXPECT_EQ(-1, G_D3D_SetDeviceViewport(&v, device));
    G_D3D_SetDeviceRenderTarget(FakeSurface("back"), device);
    // The open scene makes the next viewport call send END before VP.
    G_D3D_BeginDeviceScene(device);
    Fake.Clear();
    EXPECT_EQ(0, G_D3D_SetDeviceViewport(&v, device));
    // The scene ends before the viewport changes.
    EXPECT_EQ((Lines{"END", "VP 10 20 300 200"}), Fake.Calls);
    // Another Z range alone is not sent.
    D3DViewportRecord z = v;
    z.MinZ = 0.5f;
    // Only MinZ differs here. The record stays at its two entries because the Z range is not part
    // of the compare.
    EXPECT_EQ(0, G_D3D_SetDeviceViewport(&z, device));
    EXPECT_EQ(2u, Fake.Calls.size());

    // A refusal is logged with its code and keeps the cache.
    Fake.Answer = [](const std::string &call) { return call.rfind("VP", 0) == 0 ? (int32_t)0x88760064 : 0; };
    D3DViewportRecord w = {0, 0, 64, 64, 0, 1};
    EXPECT_EQ(-1, G_D3D_SetDeviceViewport(&w, device));
    EXPECT_NE(std::string::npos, LogText().find("ビューポートのセットに失敗しました ErrorCode 88760064\n"));
    // The cache keeps the earlier width of 300, not the refused 64.
    EXPECT_EQ(300u, D3D.Devices[device].Viewport.Width);
}

TEST_F(D3DTest, ScenesBeginAndEndOnce)
{
    // The second begin and the second end send nothing. The queued box is drawn before the single
    // END, as the filtered record shows.
    EXPECT_EQ(0, G_D3D_BeginDeviceScene(Current()));
    EXPECT_EQ(0, G_D3D_BeginDeviceScene(Current()));
    QueueOneBox();
    EXPECT_EQ(0, G_D3D_EndDeviceScene(Current()));
    EXPECT_EQ(0, G_D3D_EndDeviceScene(Current()));
    std::vector<std::string> ends;
    for (const std::string &c : Fake.Calls)
        if (c == "BEGIN" || c == "END" || c.rfind("DRAW", 0) == 0) ends.push_back(c);
    EXPECT_EQ((Lines{"BEGIN", "DRAW 4 0x44 6", "END"}), ends);
}

TEST_F(D3DTest, NothingWithoutDirect3DOrOnAFreeSlot)
{
    D3DViewportRecord v = {0, 0, 1, 1, 0, 1};
    // Slots 1 and 3 are free under the fixture, so every device call on them answers -1.
    for (int device : {1, 3}) {
        EXPECT_EQ(-1, G_D3D_SetDeviceFilter(0, device));
        EXPECT_EQ(-1, G_D3D_SetDeviceViewport(&v, device));
        EXPECT_EQ(-1, G_D3D_FlushDeviceBatch(device));
        EXPECT_EQ(-1, G_D3D_DeleteDevice(device));
    }
    // With no Direct3D interface, even the fixture's slot 0, creation and delete-all are refused.
    // No call in this test reaches the fake.
    D3D.Direct3D = nullptr;
    EXPECT_EQ(-1, G_D3D_SetDeviceCullMode(1, Current()));
    EXPECT_EQ(-1, G_D3D_BeginDeviceScene(Current()));
    EXPECT_EQ(-1, G_D3D_CreateDevice(FakeSurface("front")));
    EXPECT_EQ(-1, G_D3D_DeleteAllDevices());
    EXPECT_TRUE(Fake.Calls.empty());
}

TEST_F(D3DTest, CopyAndDelete)
{
    // The fixture's device holds slot 0, so the next creation takes slot 1.
    int second = G_D3D_CreateDevice(FakeSurface("other"));
    ASSERT_EQ(1, second);
    // The third argument ends up as AlphaChannel 1 and the first as BlendMode 2, as the checks on
    // the copy show.
    G_D3D_SetDeviceBlendMode(2, 0, 1, Current());
    G_D3D_SetDeviceFilter(1, Current());
    G_D3D_SetDeviceTexture(FakeSurface("tex"), Current());
    // The first index receives the state and the second supplies it. The copied blend arrives not
    // marked dirty.
    EXPECT_EQ(0, G_D3D_CopyDeviceState(second, Current()));
    const D3DDeviceRecord &s = D3D.Devices[second];
    EXPECT_EQ(2, s.BlendMode);
    EXPECT_EQ(1, s.AlphaChannel);
    EXPECT_EQ(1, s.Filter);
    EXPECT_EQ(FakeSurface("tex"), s.Texture);
    EXPECT_EQ(0, s.BlendDirty);
    // Slot 2 was never created, so copying into it is refused.
    EXPECT_EQ(-1, G_D3D_CopyDeviceState(2, Current()));

    EXPECT_EQ(2, Fake.LiveDevices);
    // Deleting all devices releases both of the fake's live devices, frees slot 0 and logs
    // success.
    EXPECT_EQ(0, G_D3D_DeleteAllDevices());
    EXPECT_EQ(0, Fake.LiveDevices);
    EXPECT_EQ(0, D3D.Devices[0].InUse);
    EXPECT_NE(std::string::npos, LogText().find("３Ｄデバイスの削除は正常に終了しました\n"));
}
