// The direction arrow: the ribbon built on the screen and projected back, and its draw.
#include "battle_view/hud/arrow.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <deque>

#include <d3d9.h>
#include <d3dx9.h>

#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/host/host.h"

namespace tovel::Interface {

namespace {

// Number of intervals along the arc, which gives 31 sampled points.
constexpr int samples = 30;

// Converts between field space and screen pixels with a copy of one camera. The world matrix is
// the identity, so points go in and come out in world coordinates; the projected z is the depth
// that unproject() needs to find the way back.
struct projector_t {
    D3DVIEWPORT9 viewport;
    D3DXMATRIX view, projection, world;
    explicit projector_t(const graphic::rendered_camera_t& camera)
    {
        viewport = {DWORD(camera.viewport.x), DWORD(camera.viewport.y), DWORD(camera.viewport.width),
                    DWORD(camera.viewport.height), camera.viewport.min_z, camera.viewport.max_z};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                view.m[r][c] = camera.view.m[r][c];
                projection.m[r][c] = camera.projection.m[r][c];
            }
        D3DXMatrixIdentity(&world);
    }
    D3DXVECTOR3 project(const D3DXVECTOR3& p) const
    {
        D3DXVECTOR3 out;
        D3DXVec3Project(&out, &p, &viewport, &projection, &view, &world);
        return out;
    }
    D3DXVECTOR3 unproject(const D3DXVECTOR3& p) const
    {
        D3DXVECTOR3 out;
        D3DXVec3Unproject(&out, &p, &viewport, &projection, &view, &world);
        return out;
    }
};

} // namespace

// Samples a parabola from a to b, projects each sample, widens it in pixels across its direction
// on the screen and projects both sides back at the same depth. The ribbon's width therefore does
// not shrink with distance, but it fits only the camera given here.
arrow_geometry_t build_arrow_geometry(std::uint32_t colour, const vec3& a, const vec3& b, float height,
                                      const graphic::rendered_camera_t& camera, float display_scale)
{
    arrow_geometry_t g;
    const vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negation so that a NaN length also returns empty geometry; it also keeps the
    // divisions by length below valid.
    if (!(length >= 0.01f))
        return g;
    const bool along_z = std::fabs(d.z) > 3.0f * std::fabs(d.x);
    const bool facing = d.z > 0.0f;
    const double xs[3] = {0.0, length / 2.0, length};
    // Heights are relative to a. With d.y = 2 and height = 3 the arc passes through 0, 4 and 2.
    const double ys[3] = {0.0, d.y / 2.0 + height, d.y};
    const parabola_t arc = parabola_through(xs, ys);
    // The change in height around the arc's end; the steeper it is, the fewer samples the head
    // gets.
    const double slope = std::fabs(double(arc.at(length * 30.1 / 30.0)) - double(arc.at(length * 29.9 / 30.0)));
    // With length 5 and slope 0.25 this is 0.8 * 2500 / 5 / 30 = 13.3, so the head has 13 samples
    // and the shaft 17. The clamp leaves both at least one, which keeps the divisors of the width
    // formula from being 0.
    const int n = std::clamp(int((1.0 / (slope + 1.0)) * 2500.0 / length / 30.0), 1, samples - 1);
    const int k = samples - n;
    g.head_samples = n;
    g.head_base = k;
    const projector_t projector(camera);
    auto point = [&](double u) {
        return D3DXVECTOR3(float(a.x + u * d.x), float(a.y + arc.at(u * length)), float(a.z + u * d.z));
    };
    auto add_pair = [&](const D3DXVECTOR3& centre, float angle, double w) {
        const float cross = angle - float(std::acos(-1.0) / 2.0);
        const D3DXVECTOR3 sides[2] = {
            {float(centre.x + w * std::cos(cross)), float(centre.y + w * std::sin(cross)), centre.z},
            {float(centre.x - w * std::cos(cross)), float(centre.y - w * std::sin(cross)), centre.z},
        };
        D3DXVECTOR3 world[2] = {projector.unproject(sides[0]), projector.unproject(sides[1])};
        // For an arrow running mainly along z, the side with the smaller x comes first when d.z is
        // positive, and the larger otherwise. The order within a pair sets the winding of the
        // triangles, and the two culled passes of the draw depend on it.
        if (along_z && ((world[0].x > world[1].x) == facing))
            std::swap(world[0], world[1]);
        for (const auto& p : world)
            g.front.push_back({p.x, p.y, p.z, colour});
    };
    for (int t = 0; t <= samples; ++t) {
        // Points a tenth of a sample before and after give the direction on the screen; at both
        // ends they lie slightly outside the arc.
        const D3DXVECTOR3 before = projector.project(point((t - 0.1) / samples));
        const D3DXVECTOR3 centre = projector.project(point(double(t) / samples));
        const D3DXVECTOR3 after = projector.project(point((t + 0.1) / samples));
        const float angle = std::atan2(after.y - before.y, after.x - before.x);
        // The shaft widens from 0.05 to 1 at t = k, and the head narrows from there to 0.05 at the
        // tip. With k = 17, t = 18 gives 2.95 * 12 / 13 + 0.05, about 2.77.
        const double f = t <= k ? 0.95 * t / k + 0.05 : 2.95 * (t - samples) / double(k - samples) + 0.05;
        add_pair(centre, angle, display_scale * 10.0 * f);
        // A second pair at the same centre, three times as wide, forms the head's base and brings
        // the total to 32 pairs.
        if (t == k)
            add_pair(centre, angle, display_scale * 10.0 * 3.0);
    }
    g.back = g.front;
    // Halves each colour channel; the mask removes the bits shifted in from the neighbouring
    // channel, and the alpha becomes opaque. 0xFFFF0000 turns into 0xFF7F0000.
    const std::uint32_t dark = ((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u;
    for (auto& v : g.back)
        v.colour = dark;
    const int pairs = int(g.front.size() / 2);
    for (int j = 0; j + 1 < pairs; ++j) {
        if (j == k)
            continue; // no quad joins the shaft's end and the head's base
        // Two triangles for each pair and its successor. Of the 31 neighbouring pairs one is
        // skipped, which leaves 30 quads and 180 indices.
        for (const int o : {0, 2, 1, 1, 2, 3})
            g.indices.push_back(std::uint16_t(2 * j + o));
    }
    // Even vertices go to the back and odd ones to the front, so the ring runs down one side from
    // the tip, round the tail and up the other: 0, 1, 2, 3 become 3, 1, 0, 2. Repeating the first
    // point closes it.
    std::deque<vec3> ring;
    for (std::size_t i = 0; i < g.front.size(); ++i) {
        const vec3 p{g.front[i].x, g.front[i].y, g.front[i].z};
        if (i % 2 == 0)
            ring.push_back(p);
        else
            ring.push_front(p);
    }
    g.outline.assign(ring.begin(), ring.end());
    if (!g.outline.empty())
        g.outline.push_back(g.outline.front());
    return g;
}

arrow_t::arrow_t(std::uint32_t colour, const vec3& start, const vec3& end, float height)
    : outline_colour(((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u)
{
    render_layer = 7;
    const float display = float(host::record.display_scale);
    // Keeps the colour and halves the alpha: 0xFFFF0000 becomes 0x7FFF0000.
    const std::uint32_t fill = (colour & 0xFFFFFFu) | ((colour >> 1) & 0x7F000000u);
    // Built once with the camera of this moment; draw() does not rebuild it when the camera moves.
    geometry = build_arrow_geometry(fill, start, end, height, graphic::rendered_camera(), display);
    if (line_)
        line_->SetWidth(display * 1.5f);
}

void arrow_t::draw(render::context_t&)
{
    IDirect3DDevice9* device = graphic::current_device();
    if (!device || geometry.indices.empty())
        return;
    DWORD saved[8] = {};
    const D3DRENDERSTATETYPE states[8] = {D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,
                                          D3DRS_ZFUNC,            D3DRS_ZWRITEENABLE,    D3DRS_FOGENABLE,
                                          D3DRS_LIGHTING,         D3DRS_CULLMODE};
    bool read[8] = {};
    // Remembers which states could be read, so that only those are written back at the end.
    for (int i = 0; i < 8; ++i)
        read[i] = SUCCEEDED(device->GetRenderState(states[i], &saved[i]));
    DWORD fvf = 0;
    const bool fvf_read = SUCCEEDED(device->GetFVF(&fvf));
    IDirect3DBaseTexture9* texture = nullptr;
    device->GetTexture(0, &texture);
    // Clearing the depth lets the arrow cover whatever was drawn before, while its own parts still
    // hide one another correctly.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const UINT count = UINT(geometry.front.size());
    const UINT triangles = UINT(geometry.indices.size() / 3);
    // Both passes draw the same triangles with opposite culling, so a triangle shows in the dark
    // colour or the fill colour depending on which side faces the viewer.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, triangles, geometry.indices.data(), D3DFMT_INDEX16,
                                   geometry.back.data(), sizeof(arrow_vertex_t));
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, triangles, geometry.indices.data(), D3DFMT_INDEX16,
                                   geometry.front.data(), sizeof(arrow_vertex_t));
    if (ID3DXLine* line = line_; line && geometry.outline.size() > 1) {
        // Without the depth test the outline stays visible where the ribbon lies in front of it.
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        D3DXMATRIX view, projection, both;
        device->GetTransform(D3DTS_VIEW, &view);
        device->GetTransform(D3DTS_PROJECTION, &projection);
        // The outline points are already in world coordinates, so view times projection is the
        // whole transform.
        D3DXMatrixMultiply(&both, &view, &projection);
        std::vector<D3DXVECTOR3> points;
        points.reserve(geometry.outline.size());
        for (const vec3& p : geometry.outline)
            points.emplace_back(p.x, p.y, p.z);
        line->Begin();
        line->DrawTransform(points.data(), DWORD(points.size()), &both, outline_colour);
        line->End();
    }
    for (int i = 7; i >= 0; --i)
        if (read[i])
            device->SetRenderState(states[i], saved[i]);
    device->SetTexture(0, texture);
    // GetTexture added a reference, which must be given back.
    if (texture)
        texture->Release();
    if (fvf_read)
        device->SetFVF(fvf);
}

// Without a layer the arrow is made but not registered for drawing.
std::shared_ptr<arrow_t> make_arrow(core::has_3d_t* layer, const vec3& start, const vec3& end, float height)
{
    auto arrow = std::make_shared<arrow_t>(0xFFFF0000u, start, end, height);
    if (layer)
        layer->implementation().render_nodes.push(std::shared_ptr<render::node_t>(arrow));
    return arrow;
}

} // namespace tovel::Interface
