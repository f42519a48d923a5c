/*
 * Changes fields of the shared Draw record, passes them on to the renderers, and supplies the
 * matrix helpers for the camera. The blend, bright, filter and Z setters return early when nothing
 * changes; otherwise they bump the settings generation through DrawSettingsChanged before telling
 * the renderers. The Begin and End pairs save state, switch to a special blend or Z setup, and put
 * the state back. Every transform setter stores its matrix and recomputes the combined product.
 */
#include "graphics/draw_setters.h"
#include "core/window_view.h"
#include "graphics/renderer.h"
#include "graphics/blend_graph_table.h"
#include "graphics/graph_table.h"
#include "graphics/screen_surfaces.h"
#include "graphics/screen_state.h"
#include <math.h>
#include <string.h>

// Only stores the offset: no generation bump and no renderer call.
int SetDrawOffsetRect(const RECT *rect)
{
    Draw.DrawOffsetRect = {rect->left, rect->top, rect->right, rect->bottom};
    return 0;
}

int ChangeBlendMode(int mode, int parameter)
{
    if (Draw.GraphicsSuspended) return 0;
    // An unchanged mode and parameter skip the wait and the generation bump, so re-setting costs
    // nothing and does not split a batch.
    if (Draw.BlendMode == mode && Draw.BlendParam == parameter) return 0;
    WindowView.WaitWhileInactive();
    Draw.BlendMode = mode;
    Draw.BlendParam = ClampBlendParam(parameter);
    DrawSettingsChanged();
    Direct3DRenderer.RefreshDiffuseColor();
    return 0;
}

int SetBrightPacked(uint32_t rgb)
{
    // Only the low 24 bits count, so 0xFF808080 is stored as 0x808080.
    rgb &= 0x00FFFFFF;
    if (Draw.Bright == rgb) return 0;
    Draw.Bright = rgb;
    DrawSettingsChanged();
    Direct3DRenderer.RefreshDiffuseColor();
    return 0;
}

int SetNewGraphTexture(int flag)
{
    // Without a DirectDraw object, flag 0 forces software rendering and any other value clears
    // that.
    if (!GetDirectDrawObject()) SetSoftwareForced(flag == 0);
    Draw.NewGraph.Texture = flag;
    return 0;
}

int SetNewGraphSystemMemory(int flag)
{
    // Unless the output is DirectDraw, new graphs go to system memory whatever the flag.
    Draw.NewGraph.SystemMemory = IsDirectDrawOutput() ? flag : 1;
    return 0;
}

// Flag 1 asks for video memory (SystemMemory 0 on DirectDraw); any other value asks for system
// memory.
int SetNewGraphVideoMemory(int flag) { return SetNewGraphSystemMemory(flag != 1); }

int SetNewGraphColorDepth(int depth)
{
    Draw.NewGraph.ColorDepth = depth;
    return 0;
}

int GetNewGraphColorDepth() { return Draw.NewGraph.ColorDepth; }
int GetColorReduceDitherMode() { return Draw.NewGraph.DitherMode; }

int SetNewGraphTransparent(int flag)
{
    Draw.NewGraph.Transparent = flag;
    return 0;
}

int GetNewGraphTransparent() { return Draw.NewGraph.Transparent; }

int SetNewGraphDrawable(int flag)
{
    Draw.NewGraph.Drawable = flag;
    return 0;
}

int SetNewGraphAlphaChannel(int flag)
{
    Draw.NewGraph.AlphaChannel = flag;
    return 0;
}

int GetNewGraphAlphaChannel() { return Draw.NewGraph.AlphaChannel; }

int SetDrawFilter(int mode)
{
    if (Draw.GraphicsSuspended || Draw.Filter == mode) return 0;
    Draw.Filter = mode;
    DrawSettingsChanged();
    if (Draw.Direct3DUsable) Direct3DRenderer.SetDrawFilter(mode);
    return 0;
}

int GetDrawFilter() { return Draw.Filter; }

int SelectBlendGraph(int graph, int borderParam, int borderRange)
{
    if (Draw.GraphicsSuspended) return 0;
    // An unchanged triple returns before the graph is looked up.
    if (Draw.BlendGraph == graph && Draw.BorderParam == borderParam && Draw.BorderRange == borderRange) return 0;
    GraphRecord *g = nullptr;
    if (graph != -1) {
        g = GetGraphRecord(graph);
        // An unknown graph fails before any field changes.
        if (!g) return -1;
    }
    Draw.BlendGraph = graph;
    WindowView.WaitWhileInactive();
    Draw.BorderParam = ClampBlendParam(borderParam);
    Draw.BorderRange = ClampBlendParam(borderRange);
    // With graph -1, g is null, and both the Direct3D texture and the software alpha table are set
    // from null.
    if (Draw.Direct3DUsable) Direct3DRenderer.SetBlendGraphTexture(g, Draw.BorderParam, Draw.BorderRange);
    BuildBlendGraphAlphaTable(g, Draw.BorderParam, Draw.BorderRange);
    return 0;
}

int SetBrightRGB(int red, int green, int blue)
{
    // (300, 128, -5) packs to 0xFF8000.
    uint32_t bright = (uint32_t)ClampBlendParam(red) << 16 | (uint32_t)ClampBlendParam(green) << 8 | (uint32_t)ClampBlendParam(blue);
    if (Draw.Bright == bright) return 0;
    Draw.Bright = bright;
    DrawSettingsChanged();
    if (Draw.Direct3DUsable) Direct3DRenderer.RefreshDiffuseColor();
    return 0;
}

int SetDrawZValue(float z)
{
    Draw.DrawZValue2D = z;
    return 0;
}

// A Z setting changes: Direct3D sends what it batched under the old one first.
static int ChangeZSetting(int *field, int value, int (*Renderer::*setter)(int))
{
    // One helper serves both Z setters through a pointer to the renderer method; the software
    // renderer is told every time.
    if (*field == value) return 0;
    *field = value;
    DrawSettingsChanged();
    if (Draw.Direct3DUsable) (Direct3DRenderer.*setter)(value);
    (SoftRenderer.*setter)(value);
    return 0;
}

int SetZWriteEnabled(int flag) { return ChangeZSetting(&Draw.ZWrite, flag, &Renderer::SetZWriteEnabled); }
int SetZCompareFunction(int function)
{
    return ChangeZSetting(&Draw.ZCompare, function, &Renderer::SetZCompareFunction);
}

// Subtracting pass 1 of 2 (first) or 2 of 2: the rectangle is inverted by
// subtracting it from white; between the two passes the draw adds.
static int InvertForSubtraction(const IntRect *rect, int modeAfter)
{
    // The white rectangle, subtracted at full strength with neutral bright, turns each destination
    // value v into 255 − v.
    uint32_t white = EncodeScreenColor(255, 255, 255);
    uint32_t keptBright = Draw.Bright;
    int keptParam = Draw.BlendParam;
    SetBrightPacked(BrightWhite);
    ChangeBlendMode(BlendSubtract, 255);
    Direct3DRenderer.DrawFilledRect(rect->left, rect->top, rect->right, rect->bottom, white);
    SetBrightPacked(keptBright);
    // The mode after the pass comes from modeAfter, but the caller's parameter is kept. Trace for
    // dest 200 and source 50: invert to 55, add to 105, invert to 150 = 200 − 50.
    ChangeBlendMode(modeAfter, keptParam);
    return 0;
}

int BeginSubtractiveBlend(const IntRect *rect) { return InvertForSubtraction(rect, BlendAddPass); }
int EndSubtractiveBlend(const IntRect *rect) { return InvertForSubtraction(rect, BlendSubtract); }

// One static slot: a second Begin before End overwrites the saved state.
static struct {
    float ZValue;
    int BlendMode, BlendParam, ZWrite, ZCompare;
} DepthOnlyKept;

int BeginDepthOnlyDraw(int farFlag)
{
    DepthOnlyKept = {Draw.DrawZValue2D, Draw.BlendMode, Draw.BlendParam, Draw.ZWrite, Draw.ZCompare};
    Draw.DrawZValue2D = farFlag ? 1.0f : 0.0f;
    ChangeBlendMode(BlendKeepColor, 255);
    SetZWriteEnabled(1);
    // With compare 8 (always) and Z write on, every pixel writes depth at Z 1 or 0, and the colour
    // is kept.
    SetZCompareFunction(8);
    return 0;
}

int EndDepthOnlyDraw()
{
    // Restored in reverse order of BeginDepthOnlyDraw.
    SetZCompareFunction(DepthOnlyKept.ZCompare);
    SetZWriteEnabled(DepthOnlyKept.ZWrite);
    ChangeBlendMode(DepthOnlyKept.BlendMode, DepthOnlyKept.BlendParam);
    Draw.DrawZValue2D = DepthOnlyKept.ZValue;
    return 0;
}

int SetWorldTransform(const Matrix4 *m, int index)
{
    // Draw.World holds only the latest matrix, whatever the index.
    Draw.World = *m;
    UpdateCombinedMatrix();
    if (Draw.Direct3DUsable) Direct3DRenderer.SetWorldTransform(m, index);
    SoftRenderer.SetWorldTransform(m, index);
    return 0;
}

int SetViewTransform(const Matrix4 *m)
{
    Draw.View = *m;
    UpdateCombinedMatrix();
    if (Draw.Direct3DUsable) Direct3DRenderer.SetViewTransform(m);
    SoftRenderer.SetViewTransform(m);
    return 0;
}

int SetProjectionTransform(const Matrix4 *m)
{
    Draw.Projection = *m;
    UpdateCombinedMatrix();
    if (Draw.Direct3DUsable) Direct3DRenderer.SetProjectionTransform(m);
    SoftRenderer.SetProjectionTransform(m);
    return 0;
}

// The viewport is only folded into Combined; the renderers are not told.
int SetViewportTransform(const Matrix4 *m)
{
    Draw.Viewport = *m;
    UpdateCombinedMatrix();
    return 0;
}

int UpdateCombinedMatrix()
{
    // Row vectors, so a point goes v × World × View × Projection × Viewport.
    MultiplyMatrix(&Draw.Combined, &Draw.World, &Draw.View);
    MultiplyMatrix(&Draw.Combined, &Draw.Combined, &Draw.Projection);
    MultiplyMatrix(&Draw.Combined, &Draw.Combined, &Draw.Viewport);
    // The transposed upper 3×3 of View, with the rest zero, m[15] included; for a look-at view its
    // rows are the camera's x, y and z axes.
    float *t = Draw.ViewRotationTransposed.m;
    const float *v = Draw.View.m;
    memset(t, 0, sizeof Draw.ViewRotationTransposed);
    for (int i = 0; i < 3; i++) {
        t[i * 4 + 0] = v[i];
        t[i * 4 + 1] = v[4 + i];
        t[i * 4 + 2] = v[8 + i];
    }
    return 0;
}

int GetIdentityMatrix(Matrix4 *out)
{
    memset(out, 0, sizeof *out);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
    return 0;
}

int MultiplyMatrix(Matrix4 *out, const Matrix4 *a, const Matrix4 *b)
{
    // The copies let out alias a or b, as UpdateCombinedMatrix does with Combined.
    Matrix4 x = *a, y = *b;  // out may be either input
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float sum = 0;
            for (int k = 0; k < 4; k++) sum += x.m[r * 4 + k] * y.m[k * 4 + c];
            out->m[r * 4 + c] = sum;
        }
    return 0;
}

static void Cross(float out[3], const float a[3], const float b[3])
{
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    memcpy(out, r, sizeof r);
}

static float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int NormalizeVector(float out[3], const float in[3])
{
    float length = sqrtf(Dot(in, in));
    if (length == 0) {  // a zero vector stays zero
        out[0] = out[1] = out[2] = 0;
        return 0;
    }
    for (int i = 0; i < 3; i++) out[i] = in[i] / length;
    return 0;
}

int MakeLookAtMatrix(Matrix4 *out, const float eye[3], const float at[3], const float up[3])
{
    // z runs from eye to at, x = up × z and y = z × x; if up is parallel to z, x and y stay zero.
    float x[3], y[3], z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    Cross(x, up, z);
    Cross(y, z, x);
    NormalizeVector(x, x);
    NormalizeVector(y, y);
    NormalizeVector(z, z);
    float *m = out->m;
    for (int i = 0; i < 3; i++) {
        m[i * 4 + 0] = x[i];
        m[i * 4 + 1] = y[i];
        m[i * 4 + 2] = z[i];
        m[i * 4 + 3] = 0;
    }
    // The translation takes the eye to the origin: for the default camera, (w/2, h/2, 0) maps to
    // (0, 0, d).
    m[12] = -Dot(eye, x);
    m[13] = -Dot(eye, y);
    m[14] = -Dot(eye, z);
    m[15] = 1;
    return 0;
}

int MakePerspectiveMatrix(Matrix4 *out, float fov, float nearZ, float farZ)
{
    int w, h;
    GetScreenSize(&w, &h);
    // The aspect is h/w of the screen size: on 640×480 at 60 degrees, m[5] ≈ 1.732 and m[0] ≈
    // 1.299.
    float aspect = (float)h / (float)w;
    float s = sinf(fov / 2), c = cosf(fov / 2);
    if (fabsf(farZ - nearZ) < 0.01f || fabsf(s) < 0.01f) return -1;
    memset(out, 0, sizeof *out);
    out->m[0] = c / s * aspect;
    out->m[5] = c / s;
    // After dividing by w = z (m[11] = 1), z = near maps to 0 and z = far maps to 1.
    out->m[10] = farZ / (farZ - nearZ);
    out->m[11] = 1;
    out->m[14] = -(farZ / (farZ - nearZ)) * nearZ;
    return 0;
}

int MakeViewportMatrix(Matrix4 *out, float cx, float cy, float width, float height)
{
    memset(out, 0, sizeof *out);
    out->m[0] = width / 2;
    // The negative scale sends clip y = +1 to cy − h/2, the top row; x = −1..1 maps to 0..width
    // around cx.
    out->m[5] = -height / 2;
    out->m[10] = 1;
    out->m[15] = 1;
    out->m[12] = cx;
    out->m[13] = cy;
    return 0;
}
