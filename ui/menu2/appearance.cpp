// Appearance base, placements, quad batches, the frame pictures and metrics, the single-picture
// appearance and the standard nine-slice window frame.
#include "ui/menu2/appearance.h"

#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "ui/menu2/bokeh.h"
#include "ui/menu2/draw_guards.h"
#include "ui/ui_host.h"

namespace menu2 {

namespace {

// One object serves the whole process, so placements can keep a pointer to it and IsIdentity can
// often settle the matter by comparing addresses.
const D3DMATRIX& identity()
{
    static const D3DMATRIX m = [] {
        D3DMATRIX i{};
        i._11 = i._22 = i._33 = i._44 = 1.0f;
        return i;
    }();
    return m;
}

// The weak reference lets the table find a picture that is still in use without keeping it alive.
struct frame_image_t {
    const wchar_t* name;
    std::weak_ptr<D3DTexture> image;
};

frame_image_t g_frame_images[6] = {{L"frame0", {}}, {L"frame1", {}}, {L"frame2", {}},
                                   {L"frame3", {}}, {L"frame4", {}}, {L"frame5", {}}};

bool g_metrics_loaded = false;
MainFrameMetrics g_metrics{};

IDirect3DTexture9* device_texture(const ui::texture_ref& t) { return t ? t->texture2d() : nullptr; }

// The image's size as float, 0 without one.
float image_w(const ui::texture_ref& t) { return float(ui::texture_width(t)); }
float image_h(const ui::texture_ref& t) { return float(ui::texture_height(t)); }

} // namespace

// The comparison is bytewise, so a matrix holding -0.0 counts as different. That costs only a
// transform that changes nothing.
bool IsIdentity(const D3DMATRIX& m) { return &m == &identity() || std::memcmp(&m, &identity(), sizeof m) == 0; }

const D3DMATRIX& GetPlacementTransform(AppearancePlacement& p)
{
    // A cached transform is returned without comparing it with x, y or scale, which is why every
    // change to those needs reset_transform.
    if (p.transform)
        return *p.transform;
    if (p.x == 0 && p.y == 0 && p.scale == 1.0f) {
        p.transform = &identity();
        return identity();
    }
    D3DMATRIX m{};
    m._11 = p.scale;
    m._22 = p.scale;
    m._33 = 1.0f;
    m._41 = p.x;
    m._42 = p.y;
    m._44 = 1.0f;
    p.matrix = m;
    // The pointer refers into the placement itself. A copy of the placement therefore still points
    // at the original's matrix until its transform is reset.
    p.transform = &p.matrix;
    return p.matrix;
}

void TransformPoint(const D3DMATRIX& m, float& x, float& y)
{
    // Since z is taken as 0, the third matrix row drops out. With scale 2 at (10, 20), the point
    // (3, 4) becomes (16, 28).
    const float tx = x * m._11 + y * m._21 + m._41;
    const float ty = x * m._12 + y * m._22 + m._42;
    const float tw = x * m._14 + y * m._24 + m._44;
    // Placement matrices give w = 1 and skip the division; w = 0 skips it as well, to avoid
    // dividing by zero.
    if (tw != 0 && tw != 1.0f) {
        x = tx / tw;
        y = ty / tw;
    } else {
        x = tx;
        y = ty;
    }
}

FloatRect TransformRect(AppearancePlacement& placement, float x, float y, float width, float height)
{
    FloatRect r{x, y, x + width, y + height};
    // Two opposite corners are enough because GetPlacementTransform builds only scaling and
    // translation, which keep the rectangle aligned to the axes.
    const D3DMATRIX& m = GetPlacementTransform(placement);
    if (!IsIdentity(m)) {
        TransformPoint(m, r.left, r.top);
        TransformPoint(m, r.right, r.bottom);
    }
    return r;
}

std::uint32_t OpacityColour(float alpha)
{
    // Written as a negated test so that NaN also ends up transparent. Between the limits alpha is
    // rounded: 0.5 gives 128, hence 0x80FFFFFF.
    if (!(alpha > 0))
        return 0x00FFFFFFu;
    if (alpha >= 1.0f)
        return 0xFFFFFFFFu;
    const int a = std::clamp(int(alpha * 255.0f + 0.5f), 0, 255);
    return std::uint32_t(a) << 24 | 0xFFFFFFu;
}

void SetVertexOpacity(const AppearancePlacement& placement, textured_vertex_t* vertices, std::size_t count)
{
    if (!vertices || !count)
        return;
    const std::uint32_t c = OpacityColour(placement.alpha);
    for (std::size_t i = 0; i < count; ++i)
        vertices[i].colour = c;
}

// The caller's array must hold 6 x quads entries. Quad 1 gets 4, 5, 6, 6, 7, 4: two triangles
// sharing the diagonal from its first to its third corner.
void FillQuadIndices(std::uint16_t* indices, int quads)
{
    static constexpr std::uint16_t pattern[6] = {0, 1, 2, 2, 3, 0};
    for (int k = 0; k < quads; ++k)
        for (int i = 0; i < 6; ++i)
            indices[6 * k + i] = std::uint16_t(pattern[i] + 4 * k);
}

// Stores untransformed corners and the texture coordinates; x and y of the vertices are filled in
// by DrawQuads. The index is not checked and must be below N, and the caller sets count itself.
template <int N>
void quad_batch_t<N>::set_quad(int index, float left, float top, float right, float bottom, float u0, float v0,
                               float u1, float v1)
{
    corner_t* c = corners + 4 * index;
    textured_vertex_t* v = vertices + 4 * index;
    // Clockwise from the top left, the order the index pattern and the texture coordinates below
    // rely on.
    c[0] = {left, top, 0};
    c[1] = {right, top, 0};
    c[2] = {right, bottom, 0};
    c[3] = {left, bottom, 0};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        v[i].u = us[i];
        v[i].v = vs[i];
        v[i].colour = 0xFFFFFFFFu;
        v[i].z = 0;
        v[i].rhw = 1.0f;
    }
}

// The member's definition is in this source file, so each batch size used elsewhere has to be
// instantiated here to link.
template struct quad_batch_t<1>;
template struct quad_batch_t<2>;
template struct quad_batch_t<4>;

void DrawQuads(const ui::texture_ref& image, AppearancePlacement& placement, const corner_t* corners,
               textured_vertex_t* vertices, const std::uint16_t* indices, int quads)
{
    IDirect3DTexture9* texture = device_texture(image);
    if (quads <= 0 || !(placement.alpha > 0) || !texture)
        return;
    IDirect3DDevice9* d = tovel::graphic::current_device();
    if (!d)
        return;
    // XYZRHW vertices bypass the device's transforms, so the placement is applied here on the CPU.
    // The corners are only read, which lets the same batch be drawn at another placement without a
    // rebuild.
    const D3DMATRIX& m = GetPlacementTransform(placement);
    for (int i = 0; i < 4 * quads; ++i) {
        float x = corners[i].x, y = corners[i].y;
        TransformPoint(m, x, y);
        vertices[i].x = x;
        vertices[i].y = y;
        vertices[i].z = corners[i].z;
        vertices[i].rhw = 1.0f;
    }
    SetVertexOpacity(placement, vertices, std::size_t(4 * quads));
    d->SetTexture(0, texture);
    d->SetFVF(kTexturedFvf);
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(4 * quads), UINT(2 * quads), indices, D3DFMT_INDEX16,
                              vertices, sizeof(textured_vertex_t));
}

CAppearance::CAppearance() : serial_(TakeObjectSerial()) {}
CAppearance::~CAppearance() { ReleaseObjectSerial(); }

void CAppearance::Render(AppearancePlacement& placement)
{
    if (dirty) {
        // Cleared before Build, so that a Build which sets the flag again gets another rebuild at
        // the next Render.
        dirty = false;
        Build();
    }
    Draw(placement);
}

ui::texture_ref LoadMenuImage(const wchar_t* name)
{
    if (!name)
        return nullptr;
    std::wstring path = name;
    // A drive letter with a colon or a leading double backslash marks a full path; anything else,
    // even with a single leading backslash, is looked up in the bitmap folder.
    const bool absolute = path.size() > 1 && (path[1] == L':' || (path[0] == L'\\' && path[1] == L'\\'));
    if (!absolute)
        path = CreateFileName(ReadFolderTable, kReadBitmap, name);
    // The divisor is a global setting changed for this one load, so the lock is held from reading
    // it until it is restored. Divisor 1 loads at full size, and the restored value is at least 1.
    GraphicsLockGuard lock;
    const UINT divisor = D3D_TextureDivisor;
    D3D_SetTextureDivisor(1);
    ui::texture_ref t = ui::load_texture(path.c_str());
    D3D_SetTextureDivisor(std::max(divisor, 1u));
    return t;
}

ui::texture_ref GetFrameImage(int index)
{
    if (index < 0 || index > 5)
        return nullptr;
    frame_image_t& entry = g_frame_images[index];
    // A picture still held somewhere is shared. Once its last holder is gone, or after a failed
    // load, the next request loads it again.
    if (ui::texture_ref live = entry.image.lock())
        return live;
    ui::texture_ref made = LoadMenuImage(entry.name);
    entry.image = made;
    return made;
}

const MainFrameMetrics& GetFrameMetrics()
{
    if (!g_metrics_loaded) {
        // Set before the read, so a missing file is not tried again on every call.
        g_metrics_loaded = true;
        LoadMainFrameFile(CreateFileName(ReadFolderTable, kReadData, L"mainFrame.dat"), g_metrics);
    }
    return g_metrics;
}

// Frames already built keep their quads until something marks them dirty.
void SetFrameMetricsForTests(const MainFrameMetrics* metrics)
{
    g_metrics_loaded = metrics != nullptr;
    g_metrics = metrics ? *metrics : MainFrameMetrics{};
}

// Reads the record as sixteen consecutive 32-bit integers; the assertion stops the build if its
// size changes. An index outside 0..15 yields 0.
std::int32_t FrameMetric(const MainFrameMetrics& m, int index)
{
    std::int32_t values[16];
    static_assert(sizeof values == sizeof m);
    std::memcpy(values, &m, sizeof values);
    return index >= 0 && index < 16 ? values[index] : 0;
}

// --- single picture --------------------------------------------------------------------------

CImageAppearance::CImageAppearance()
{
    for (textured_vertex_t& v : vertices)
        v.rhw = 1.0f;
}

void CImageAppearance::SetTexture(const ui::texture_ref& picture)
{
    dirty = true;
    // A picture without a 2D device texture is treated like null: the image is dropped and the
    // source rectangle is reset.
    if (picture && device_texture(picture)) {
        image = picture;
        const float w = image_w(picture), h = image_h(picture);
        const float tw = float(picture->tex_width ? picture->tex_width : 1);
        const float th = float(picture->tex_height ? picture->tex_height : 1);
        // Texture units per image pixel. An image 100 wide in a texture 128 wide gives 1/128, so
        // its right edge lands at u = 100/128 and the unused part of the texture stays out of
        // view.
        su = std::max(w > 0 ? (w / tw) / w : 1.0f, FLT_MIN);
        sv = std::max(h > 0 ? (h / th) / h : 1.0f, FLT_MIN);
        if (whole_image)
            source = FloatRect{0, 0, w, h};
        else
            whole_image = false;
        return;
    }
    whole_image = true;
    source = FloatRect{};
    su = sv = 1.0f;
    image.reset();
}

void CImageAppearance::ReplaceTexture(const ui::texture_ref& picture)
{
    dirty = true;
    // Saved first because a failing SetTexture resets both. After such a failure the old rectangle
    // is lost, and the next picture is shown whole.
    const bool whole = whole_image;
    const FloatRect kept = source;
    SetTexture(picture);
    if (!image)
        return; // the setter failed: nothing is drawn until a picture comes again
    if (!whole) {
        whole_image = false;
        source = kept;
    }
}

void CImageAppearance::Build()
{
    if (!image)
        return;
    // Direct3D 9 has pixel centres at whole coordinates, so edges lie on halves to map texels one
    // to one. Offset 10.3 with a source 16 wide gives 9.5 to 25.5. The size comes from the source
    // rectangle alone; scaling is left to the placement.
    const float left = Snap(offset_x) - 0.5f, top = Snap(offset_y) - 0.5f;
    const float right = Snap(Snap(offset_x) + source.right - source.left) - 0.5f;
    const float bottom = Snap(Snap(offset_y) + source.bottom - source.top) - 0.5f;
    const float u0 = su * source.left, u1 = su * source.right, v0 = sv * source.top, v1 = sv * source.bottom;
    corners[0] = {left, top, 0};
    corners[1] = {right, top, 0};
    corners[2] = {right, bottom, 0};
    corners[3] = {left, bottom, 0};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = us[i];
        vertices[i].v = vs[i];
        vertices[i].colour = 0xFFFFFFFFu;
    }
}

void CImageAppearance::Draw(AppearancePlacement& placement)
{
    IDirect3DTexture9* texture = device_texture(image);
    if (!texture || !(placement.alpha > 0))
        return;
    IDirect3DDevice9* d = tovel::graphic::current_device();
    if (!d)
        return;
    const D3DMATRIX& m = GetPlacementTransform(placement);
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        TransformPoint(m, x, y);
        vertices[i].x = x;
        vertices[i].y = y;
        vertices[i].z = 0;
        vertices[i].rhw = 1.0f;
    }
    SetVertexOpacity(placement, vertices, 4);
    d->SetFVF(kTexturedFvf);
    d->SetTexture(0, texture);
    // The corners run round the rectangle, so a fan of two triangles covers it without indices.
    d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(textured_vertex_t));
}

// --- frames ----------------------------------------------------------------------------------

CFrameAppearance::CFrameAppearance() : scale(float(ui::host().render_scale)) {}

void CFrameAppearance::SetScale(float value)
{
    // An unchanged value on a clean appearance causes no rebuild.
    if (value != scale || dirty) {
        scale = value;
        dirty = true;
    }
}

void CFrameAppearance::SetAlpha(float value)
{
    if (value != alpha || dirty) {
        alpha = value;
        dirty = true;
    }
}

void CFrameAppearance::SetSize(float w, float h)
{
    if (w != width || h != height || dirty) {
        width = w;
        height = h;
        dirty = true;
    }
}

// The inner rectangle only, without edges or margins.
FloatRect CFrameAppearance::GetRect(AppearancePlacement& placement)
{
    return TransformRect(placement, 0, 0, width, height);
}

// The pictures are held for the frame's lifetime. One that failed to load stays null, and Build
// leaves out its part.
CStandardFrameAppearance::CStandardFrameAppearance(float w, float h)
{
    width = w;
    height = h;
    background.image = GetFrameImage(0);
    side_edges.image = GetFrameImage(1);
    top_bottom_edges.image = GetFrameImage(2);
    corners.image = GetFrameImage(3);
}

CStandardFrameAppearance::~CStandardFrameAppearance() = default;

// Computed afresh from overrides, metrics and pictures, so GetOuterRect sees a changed override at
// once, whereas the quads follow only after dirty is set.
CStandardFrameAppearance::margins_t CStandardFrameAppearance::Margins() const
{
    const MainFrameMetrics& m = GetFrameMetrics();
    margins_t r{};
    const std::int32_t m0 = FrameMetric(m, 0), m1 = FrameMetric(m, 1);
    // An override of 0 is a real thickness of 0, but a metric of 0 means not given. In that case
    // corners 32 wide give an edge width of 16.
    r.edge_width_set = edge_width_override != kUnset || m0 != 0;
    r.edge_height_set = edge_height_override != kUnset || m1 != 0;
    const float ewr = float(edge_width_override != kUnset ? edge_width_override : m0);
    const float ehr = float(edge_height_override != kUnset ? edge_height_override : m1);
    float ew = 0, eh = 0;
    if (r.edge_width_set)
        ew = ewr;
    else if (corners.image)
        ew = image_w(corners.image) / 2;
    else if (side_edges.image)
        ew = image_w(side_edges.image) / 2;
    if (r.edge_height_set)
        eh = ehr;
    else if (corners.image)
        eh = image_h(corners.image) / 2;
    else if (top_bottom_edges.image)
        eh = image_h(top_bottom_edges.image) / 2;
    r.edge_width = ew;
    r.edge_height = eh;
    float inset[4];
    // Metrics 2 to 5 are the left, top, right and bottom insets. Edge 16, inset 4 and scale 1 give
    // 11 on the left and 12 on the right.
    for (int i = 0; i < 4; ++i)
        inset[i] = float(inset_overrides[i] != kUnset ? inset_overrides[i] : FrameMetric(m, 2 + i));
    const float s = scale;
    r.left = (ew - inset[0]) * s - 1;
    r.top = (eh - inset[1]) * s - 1;
    r.right = (ew - inset[2]) * s;
    r.bottom = (eh - inset[3]) * s;
    return r;
}

void CStandardFrameAppearance::Build()
{
    const margins_t mg = Margins();
    const float W = std::round(width), H = std::round(height);
    const float S = scale;
    // Parts skipped below must not keep drawing the quads of an earlier build.
    background.count = side_edges.count = top_bottom_edges.count = corners.count = 0;

    if (background.image) {
        const float bw = W + mg.left + mg.right, bh = H + mg.top + mg.bottom;
        if (bw > 0 && bh > 0) {
            const float x0 = Snap(-mg.left), y0 = Snap(-mg.top);
            const float iw = image_w(background.image), ih = image_h(background.image);
            // Coordinates above 1 tile the picture. A background 256 wide at scale 2 with a
            // picture 64 wide gets u = 2, so each tile covers 128 pixels.
            background.set_quad(0, x0 - 0.5f, y0 - 0.5f, Snap(x0 + bw) - 0.5f, Snap(y0 + bh) - 0.5f, 0, 0,
                                iw > 0 ? bw / (S * iw) : 0, ih > 0 ? bh / (S * ih) : 0);
            background.count = 1;
        }
    }
    if (side_edges.image && H > 0) {
        const float iw = image_w(side_edges.image), ih = image_h(side_edges.image);
        // Without a given thickness, each part uses half of its own picture, which may differ from
        // the corner-based value in the margins.
        const float t = mg.edge_width_set ? mg.edge_width : iw / 2;
        const float T = t * S, k = iw > 0 ? t / iw : 0;
        for (int a = 0; a < 2; ++a) {
            const float anchor = a == 0 ? 0 : W;
            // The left strip ends at the inner rectangle and the right one starts there. With a
            // picture 32 wide and thickness 8, k is 0.25: the left strip shows u 0 to 0.25, the
            // right one 0.75 to 1.
            const float x0 = Snap(float(a - 1) * T + anchor);
            const float u0 = (1 - k) * float(a);
            // The strip starts at 0.5 because the upper corners end there: a height of 16 snaps
            // -16 to -15, and -15 + 16 - 0.5 is 0.5.
            side_edges.set_quad(a, x0 - 0.5f, 0.5f, Snap(x0 + T) - 0.5f, Snap(H) - 0.5f, u0, 0, u0 + k,
                                ih > 0 ? H / ih : 0);
        }
        side_edges.count = 2;
    }
    if (top_bottom_edges.image && W > 0) {
        const float iw = image_w(top_bottom_edges.image), ih = image_h(top_bottom_edges.image);
        // The same scheme with the axes swapped: v selects the slice and u repeats along the
        // width.
        const float t = mg.edge_height_set ? mg.edge_height : ih / 2;
        const float T = t * S, k = ih > 0 ? t / ih : 0;
        for (int a = 0; a < 2; ++a) {
            const float anchor = a == 0 ? 0 : H;
            const float y0 = Snap(float(a - 1) * T + anchor);
            const float v0 = (1 - k) * float(a);
            top_bottom_edges.set_quad(a, 0.5f, y0 - 0.5f, Snap(W) - 0.5f, Snap(y0 + T) - 0.5f, 0, v0,
                                      iw > 0 ? W / iw : 0, v0 + k);
        }
        top_bottom_edges.count = 2;
    }
    if (corners.image) {
        const float iw = image_w(corners.image), ih = image_h(corners.image);
        const float tw = mg.edge_width_set ? mg.edge_width : iw / 2;
        const float th = mg.edge_height_set ? mg.edge_height : ih / 2;
        const float cw = S * tw, ch = S * th;
        const float ku = iw > 0 ? tw / iw : 0, kv = ih > 0 ? th / ih : 0;
        static constexpr int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int q = 0; q < 4; ++q) {
            // A selects the right side and B the bottom. For a 32 x 32 picture with 16 x 16
            // corners, the last quad sits at (W, H) and shows u and v from 0.5 to 1.
            const int A = order[q][0], B = order[q][1];
            const float ax = A ? W : 0, ay = B ? H : 0;
            const float x0 = Snap(float(A - 1) * cw + ax), y0 = Snap(float(B - 1) * ch + ay);
            const float u0 = (1 - ku) * float(A), v0 = (1 - kv) * float(B);
            corners.set_quad(q, x0 - 0.5f, y0 - 0.5f, Snap(x0 + cw) - 0.5f, Snap(y0 + ch) - 0.5f, u0, v0, u0 + ku,
                             v0 + kv);
        }
        corners.count = 4;
    }
}

void CStandardFrameAppearance::Draw(AppearancePlacement& placement)
{
    tovel::graphic::guard_stack_t guards;
    // Background and edges use coordinates beyond 1, which repeat only with wrap addressing. The
    // guards live until the method returns and so cover every draw below.
    guards.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSU, DWORD(D3DTADDRESS_WRAP));
    guards.push<fixed_sampler_state_guard_t>(0, D3DSAMP_ADDRESSV, DWORD(D3DTADDRESS_WRAP));
    guards.push<fvf_guard_t>(kTexturedFvf);
    // At a combined scale of 1 texels match pixels and point sampling keeps them sharp; any other
    // scale is filtered linearly.
    const bool linear = placement.scale * scale != 1.0f;

    AppearancePlacement faded;
    AppearancePlacement* p = &placement;
    if (alpha != 1.0f) {
        // The frame's own opacity multiplies the placement's, 0.5 and 0.5 giving 0.25. This is
        // done on a copy to leave the caller's placement alone, and the copy then computes its own
        // matrix.
        faded = placement;
        faded.alpha = placement.alpha * alpha;
        faded.transform = nullptr;
        p = &faded;
    }
    if (backdrop && !pass_flag) {
        RECT box{0, 0, 0, 0};
        if (background.count > 0 && p->alpha > 0) {
            const D3DMATRIX& m = GetPlacementTransform(*p);
            float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
            for (int i = 0; i < 4; ++i) {
                float x = background.corners[i].x, y = background.corners[i].y;
                TransformPoint(m, x, y);
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            // Rounded outwards to cover every pixel touched: -10.5 to 112.5 becomes -11 to 113.
            // Without a visible background the box stays empty, yet the call below is still made.
            box = RECT{LONG(std::floor(x0)), LONG(std::floor(y0)), LONG(std::ceil(x1)), LONG(std::ceil(y1))};
        }
        draw_bokeh(backdrop_slot, box, p->alpha);
    }
    DrawQuads(background.image, *p, background.corners, background.vertices, background.indices, background.count);
    {
        // The chosen filter covers edges and corners only; the background has already been drawn.
        fixed_texture_filter_guard_t filter(linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        DrawQuads(side_edges.image, *p, side_edges.corners, side_edges.vertices, side_edges.indices, side_edges.count);
        DrawQuads(top_bottom_edges.image, *p, top_bottom_edges.corners, top_bottom_edges.vertices,
                  top_bottom_edges.indices, top_bottom_edges.count);
        DrawQuads(corners.image, *p, corners.corners, corners.vertices, corners.indices, corners.count);
    }
}

// Uses the unsnapped margins and size, so it works before any Build but can differ from the drawn
// quads by fractions of a pixel or more.
FloatRect CStandardFrameAppearance::GetOuterRect(AppearancePlacement& placement)
{
    const margins_t mg = Margins();
    FloatRect r{-mg.left, -mg.top, width + mg.right, height + mg.bottom};
    const D3DMATRIX& m = GetPlacementTransform(placement);
    if (!IsIdentity(m)) {
        TransformPoint(m, r.left, r.top);
        TransformPoint(m, r.right, r.bottom);
    }
    return r;
}

} // namespace menu2
