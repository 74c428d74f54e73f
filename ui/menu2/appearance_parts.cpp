// The grid menu's decorations: arrow buttons, scroll bars and the pulsing cursor bar.
#include "ui/menu2/appearance.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "engine/graphic/device_link.h"
#include "graphics/texture.h"
#include "ui/menu2/draw_guards.h"

namespace menu2 {

// --- arrow buttons ---------------------------------------------------------------------------

void SetupArrowButton(CStandardButtonAppearance& button, int direction)
{
    // Directions 0 and 2 cut their arrow from picture 4, directions 1 and 3 from picture 5. A
    // value outside 0..3 leaves the button as it was.
    if (direction < 0 || direction > 3)
        return;
    const bool vertical = direction == 0 || direction == 2;
    ui::texture_ref picture = GetFrameImage(vertical ? 4 : 5);
    const float w = float(ui::texture_width(picture)), h = float(ui::texture_height(picture));
    const float hw = float(int(w) / 2), hh = float(int(h) / 2);
    FloatRect src;
    // The cut is inset by one texel so that filtering does not pull in the neighbouring arrow.
    // With a 32 by 32 picture, direction 0 takes texels 17 to 31 both ways, the lower right
    // quarter. The upper half of the same picture supplies the scroll bar in Build.
    if (vertical) {
        src.left = direction == 0 ? hw + 1 : 1;
        src.top = hh + 1;
        src.right = src.left + hw - 2;
        src.bottom = 2 * hh - 1;
    } else {
        src.left = direction == 1 ? 1 : hw + 1;
        src.top = 1;
        src.right = src.left + hw - 2;
        src.bottom = h - 1;
    }
    if (!picture)
        return;
    // Minus half the size centres the arrow on the placement's origin. A 14 by 14 cut sits at (-7,
    // -7) in state 0, (-6, -5) in state 1 and (-8, -9) in state 2.
    const float ox = -(src.right - src.left) / 2, oy = -(src.bottom - src.top) / 2;
    const float offsets[3][2] = {{ox, oy}, {ox + 1, oy + 2}, {ox - 1, oy - 2}};
    for (int i = 0; i < 3; ++i) {
        CImageAppearance& image = button.images[i];
        image.SetTexture(picture);
        image.dirty = true;
        image.whole_image = false;
        image.source = src;
        if (image.offset_x != offsets[i][0] || image.offset_y != offsets[i][1]) {
            image.offset_x = offsets[i][0];
            image.offset_y = offsets[i][1];
            image.dirty = true;
        }
    }
}

void CStandardButtonAppearance::Draw(AppearancePlacement& placement)
{
    // A state outside 0..2 draws the nearest image instead of indexing past the array.
    images[std::clamp(state, 0, 2)].Render(placement);
}

// Measures the image of state 0 whatever the current state is, so the hit area stays put while the
// drawn arrow shifts.
FloatRect CStandardButtonAppearance::GetRect(AppearancePlacement& placement)
{
    const CImageAppearance& i = images[0];
    return TransformRect(placement, i.offset_x, i.offset_y, i.source.right - i.source.left,
                         i.source.bottom - i.source.top);
}

bool CStandardButtonAppearance::HitTest(float x, float y, AppearancePlacement& placement)
{
    return GetRect(placement).contains(x, y);
}

// --- scroll bars -----------------------------------------------------------------------------

namespace {

// Six indices for each of the three quads Build can make, filled on the first call and shared by
// the scroll bars.
const std::uint16_t* bar_indices()
{
    static const auto list = [] {
        std::array<std::uint16_t, 18> l{};
        FillQuadIndices(l.data(), 3);
        return l;
    }();
    return list.data();
}

} // namespace

CStandardScrollBarAppearance::CStandardScrollBarAppearance(std::int32_t orient, float len, float ox, float oy,
                                                           const float (&hit_margins)[4])
    : offset_x(ox), offset_y(oy), image(GetFrameImage(4))
{
    orientation = orient;
    length = len;
    position = std::clamp(position, minimum, maximum);
    std::copy(std::begin(hit_margins), std::end(hit_margins), margins);
    // Set once here, because Build writes only texture coordinates and colours into the vertices.
    for (textured_vertex_t& v : vertices)
        v.rhw = 1.0f;
    update_rotation();
}

// Does nothing unless orientation_changed is set, so code that changes orientation must set that
// flag as well. With Direct3D's row vectors, orientation 1 takes the track point (0, 10) to (10,
// 0).
void CStandardScrollBarAppearance::update_rotation()
{
    if (!orientation_changed)
        return;
    orientation_changed = false;
    rotation = D3DMATRIX{};
    rotation._33 = rotation._44 = 1.0f;
    if (orientation == 1) {
        // A quarter turn clockwise on the screen: the track runs along x.
        rotation._12 = -1.0f;
        rotation._21 = 1.0f;
    } else {
        rotation._11 = rotation._22 = 1.0f;
    }
}

// Without an image the size counts as 16, so the hit rectangles keep an extent even though Build
// makes no quads.
float CStandardScrollBarAppearance::ImageWidth() const { return image ? float(ui::texture_width(image)) : 16.0f; }
float CStandardScrollBarAppearance::ImageHeight() const { return image ? float(ui::texture_height(image)) : 16.0f; }

// The thumb's start along the track. With length 200, page_fraction 0.25 and a range of 0..10,
// position 5 gives 5 * 150 / 10 = 75. An empty range gives 0 and avoids the division.
float CStandardScrollBarAppearance::ThumbOffset() const
{
    const float travel = length - length * page_fraction;
    const int range = maximum - minimum;
    return range != 0 ? float(position - minimum) * travel / float(range) : 0.0f;
}

// Lays out the thumb and its two end caps with y along the track, then turns the corners through
// rotation. quads is zeroed before the image check, so a missing image leaves Draw no quads from
// an earlier build.
void CStandardScrollBarAppearance::Build()
{
    update_rotation();
    quads = 0;
    if (!image || !image->texture2d())
        return;
    const float iw = float(ui::texture_width(image)), ih = float(ui::texture_height(image));
    const float bw = iw / 2;
    const float x_origin = offset_x - float(int(iw / 4)), y_origin = offset_y;
    const float o = ThumbOffset();
    const float cap = ih / 4;
    auto quad = [&](float y, float len, float u0, float u1, float v0, float v1) {
        corner_t* c = corners + 4 * quads;
        textured_vertex_t* v = vertices + 4 * quads;
        // Snapping the origin before adding the size keeps the size the same wherever the bar
        // lies. The -0.5 allows for Direct3D 9's pixel centres, which lie on whole coordinates.
        const float left = Snap(x_origin) - 0.5f, right = Snap(Snap(x_origin) + bw) - 0.5f;
        const float top = Snap(y + y_origin) - 0.5f, bottom = Snap(Snap(y + y_origin) + len) - 0.5f;
        c[0] = {left, top, 0};
        c[1] = {right, top, 0};
        c[2] = {right, bottom, 0};
        c[3] = {left, bottom, 0};
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            v[i].u = us[i];
            v[i].v = vs[i];
            v[i].colour = 0xFFFFFFFFu;
            TransformPoint(rotation, c[i].x, c[i].y);
        }
        ++quads;
    };
    float t = 0;
    if (length * page_fraction > 0)
        t = Snap(length * page_fraction);
    if (t > 0) {
        // The thumb comes from the picture's upper right quarter. In a picture 64 texels high it
        // starts at texel 1 and ends at texel 31 at the latest, short of the arrows below; a
        // longer thumb stretches that strip.
        const float v0 = 1 / ih;
        quad(o, t, 0.5f, 1.0f, v0, v0 + std::min(float(int(ih / 2 - 2.5f)) / ih, t / ih) + 1 / ih);
    }
    // The caps lie outside the thumb, before its start and after its end. They are made even when
    // t is 0, and then meet at o.
    quad(o - cap, cap, 0, 0.5f, 0, 0.25f);
    quad(o + t, cap, 0, 0.5f, 0.25f, 0.5f);
}

void CStandardScrollBarAppearance::Draw(AppearancePlacement& placement)
{
    DrawQuads(image, placement, corners, vertices, bar_indices(), quads);
}

// Turns a stretch of the track into a screen rectangle, widened across the track by margins 0 and
// 2 in units of half the image width. It refreshes rotation itself, so a hit test need not wait
// for Build. The min and max put the edges back in order after a turn has swapped them.
FloatRect CStandardScrollBarAppearance::span(AppearancePlacement& placement, float start, float end)
{
    update_rotation();
    const float W = ImageWidth(), H = ImageHeight();
    float x0 = -(W / 2) * margins[0], x1 = (W / 2) * margins[2];
    float ax = x0, ay = start, bx = x1, by = end;
    TransformPoint(rotation, ax, ay);
    TransformPoint(rotation, bx, by);
    const D3DMATRIX& m = GetPlacementTransform(placement);
    TransformPoint(m, ax, ay);
    TransformPoint(m, bx, by);
    (void)H;
    return FloatRect{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// Continuing the example of ThumbOffset, an image height of 64 and end margins of 0.5 add 16 at
// both ends: the thumb covers 59 to 141 of a bar that covers -16 to 216.
FloatRect CStandardScrollBarAppearance::GetThumbRect(AppearancePlacement& p)
{
    const float H = ImageHeight(), o = ThumbOffset();
    return span(p, o - (H / 2) * margins[1], o + length * page_fraction + (H / 2) * margins[3]);
}

FloatRect CStandardScrollBarAppearance::GetBarRect(AppearancePlacement& p)
{
    const float H = ImageHeight();
    return span(p, -(H / 2) * margins[1], length + (H / 2) * margins[3]);
}

// Ends exactly where the thumb rectangle starts, so the two do not overlap along the track. With
// the thumb at the minimum it has no length.
FloatRect CStandardScrollBarAppearance::GetTrackBeforeRect(AppearancePlacement& p)
{
    const float H = ImageHeight(), o = ThumbOffset();
    return span(p, -(H / 2) * margins[1], o - (H / 2) * margins[1]);
}

// Starts where the thumb rectangle ends, and shrinks to nothing when the thumb is at the maximum.
FloatRect CStandardScrollBarAppearance::GetTrackAfterRect(AppearancePlacement& p)
{
    const float H = ImageHeight(), o = ThumbOffset();
    return span(p, o + length * page_fraction + (H / 2) * margins[3], length + (H / 2) * margins[3]);
}

// --- cursor ----------------------------------------------------------------------------------

void CCursorAppearance::SetSize(float w, float h)
{
    // An unchanged size leaves dirty alone, so repeating a call asks for no rebuild.
    if (w != width || h != height) {
        width = w;
        height = h;
        dirty = true;
    }
}

CStandardCursorAppearance::CStandardCursorAppearance(float w, float h)
{
    width = w;
    height = h;
    for (auto& v : vertices)
        v.rhw = 1.0f;
    // The registry is handed this object's own address, so the destructor must take it out again.
    CAdvancables::GetInstance().Register(this);
}

CStandardCursorAppearance::~CStandardCursorAppearance() { CAdvancables::GetInstance().Unregister(this); }

void CStandardCursorAppearance::Build()
{
    const float w = Snap(width) - 0.5f, h = Snap(height) - 0.5f;
    corners[0] = {-0.5f, -0.5f, 0};
    corners[1] = {w, -0.5f, 0};
    corners[2] = {w, h, 0};
    corners[3] = {-0.5f, h, 0};
}

// A steady cursor shows the colours stored here, since Draw recomputes them only while pulsing.
// After a change of state it therefore needs a Restart to take the new colour.
void CStandardCursorAppearance::Restart()
{
    time = 0;
    const std::uint32_t c = colours[std::clamp(state, 0, 2)];
    std::fill(std::begin(stored_colours), std::end(stored_colours), c);
}

void CStandardCursorAppearance::Draw(AppearancePlacement& placement)
{
    const std::uint32_t colour = colours[std::clamp(state, 0, 2)];
    if (!(placement.alpha > 0) || (colour >> 24) == 0)
        return;
    if (!steady) {
        // The alpha swings between 0 and the state colour's own alpha, repeating each time that
        // time grows by pi / 2. At time 0 it is 0, so a freshly restarted pulse draws nothing.
        const double a = double(colour >> 24) / 255.0 * std::fabs(std::sin(2.0 * time)) * 255.0 + 0.5;
        const std::uint32_t alpha = std::uint32_t(std::clamp(int(a), 0, 255));
        std::fill(std::begin(stored_colours), std::end(stored_colours), alpha << 24 | (colour & 0xFFFFFFu));
    }
    if ((stored_colours[0] >> 24) == 0)
        return;
    IDirect3DDevice9* d = tovel::graphic::current_device();
    if (!d)
        return;
    tovel::graphic::guard_stack_t guards;
    guards.push<fixed_render_state_guard_t>(D3DRS_DESTBLEND, DWORD(dest_blend));
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d->SetTexture(0, nullptr);
    const D3DMATRIX& m = GetPlacementTransform(placement);
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        TransformPoint(m, x, y);
        vertices[i] = {x, y, 0, 1.0f, stored_colours[i]};
        if (placement.alpha < 1.0f) {
            // The fade goes into the vertex and not into stored_colours; otherwise a steady cursor
            // would grow fainter with each draw. An alpha of 128 at placement alpha 0.5 becomes
            // 64.
            const int a = std::clamp(int(float(stored_colours[i] >> 24) * placement.alpha + 0.5f), 0, 255);
            vertices[i].colour = std::uint32_t(a) << 24 | (stored_colours[i] & 0xFFFFFFu);
        }
    }
    d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof vertices[0]);
}

} // namespace menu2
