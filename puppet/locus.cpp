// Locus trails: a ribbon swept by the segment between two body parts while a motion plays. Each
// sample of the segment widens or narrows and fades out over time; faded samples are skipped by
// index, and a trail that samples no more and has fully faded is dropped.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/has_3d.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "foundation/files/folders.h"
#include "engine/graphic/file_texture.h"
#include "foundation/tlib/easing.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"
#include "puppet/model_body.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"

namespace tovel::puppet {

namespace {

// Maps a file name to its texture through weak references, so the cache itself keeps no texture in
// memory. An entry whose texture has gone stays in the map until the next load of that name
// overwrites it.
std::map<std::wstring, std::weak_ptr<D3DTexture>>& trail_textures()
{
    static std::map<std::wstring, std::weak_ptr<D3DTexture>> cache;
    return cache;
}

std::uint32_t with_alpha(std::uint32_t rgb, std::uint32_t a) { return (rgb & 0x00FFFFFFu) | (a << 24); }

} // namespace

// The name is the cache key as it stands. The callers in this file pass it through upper_ascii
// first, so spellings that differ in ASCII case share one entry.
std::shared_ptr<D3DTexture> load_locus_texture(const wstring_t& name)
{
    const std::wstring key(name.c_str(), static_cast<std::size_t>(name.length()));
    auto& cache = trail_textures();
    auto it = cache.find(key);
    // The cache is asked before the device, so a texture still in use is returned even while there
    // is no device.
    if (it != cache.end())
        if (auto live = it->second.lock())
            return live;
    if (graphic::current_device() == nullptr)
        return nullptr;
    graphic::file_texture_t file(CreateFileName(FolderTable::read, kReadBitmap, key.c_str()), 3);
    file.load();
    // A failed load leaves no entry behind, so the next request for the name tries the file again.
    if (!file.texture)
        return nullptr;
    cache[key] = file.texture;
    return file.texture;
}

void reset_trail_textures() { trail_textures().clear(); }

// life is read from the member param, not from the argument, which has already been moved from.
// The member must therefore be declared before life, and param_ must not be null.
locus_t::locus_t(std::unique_ptr<locater_t> end_a, std::unique_ptr<locater_t> end_b,
                 std::shared_ptr<const locus_param_t> param_, style_t style)
    : param(std::move(param_)), texture(std::move(style.texture)), mode(style.mode & 3), width(style.width),
      life(param->life)
{
    ends[0] = std::move(end_a);
    ends[1] = std::move(end_b);
}

void locus_t::sample(double step)
{
    // Once age has reached life no further samples are taken, but those already there go on fading
    // in advance().
    if (!(life > age))
        return;
    // A step of zero adds a sample just to an empty trail. Later ones would carry the same time as
    // their predecessor and add ribbon pieces without length.
    if (!(step > 0.0) && !samples.empty())
        return;
    const float* a = ends[0] ? ends[0]->position() : nullptr;
    float pa[3];
    // The position is copied at once because a locater may return a pointer into its own buffer,
    // as model_locater_t does, which its next call overwrites.
    if (a)
        std::copy(a, a + 3, pa);
    const float* b = ends[1] ? ends[1]->position() : nullptr;
    if (!a && !b)
        return;
    float pb[3];
    if (b)
        std::copy(b, b + 3, pb);
    // With one end missing both vertices take the same point. The length is then 0, so the growth
    // in advance() leaves the pair collapsed instead of stretching it.
    if (!a)
        std::copy(pb, pb + 3, pa);
    if (!b)
        std::copy(pa, pa + 3, pb);
    D3DXVECTOR3 d(pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]);
    sample_t s;
    s.length = D3DXVec3Length(&d);
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &d);
    s.direction[0] = n.x, s.direction[1] = n.y, s.direction[2] = n.z;
    // The time is the trail's age, not an index, so texture coordinates do not jump when compact()
    // removes older samples.
    s.time = age;
    samples.push_back(s);
    // Each sample adds two vertices to strip and two to glow, end a first. The rest of the class
    // relies on this: sample i owns the vertices i * 2 and i * 2 + 1 in both arrays.
    strip.push_back({pa[0], pa[1], pa[2], param->colour, 0.0f, 0.0f});
    strip.push_back({pb[0], pb[1], pb[2], param->colour, 1.0f, 0.0f});
    glow.push_back({pa[0], pa[1], pa[2], 0xFFFFFFFFu, 0.0f, 0.0f});
    glow.push_back({pb[0], pb[1], pb[2], 0xFFFFFFFFu, 1.0f, 0.0f});
}

// Ages the samples and rewrites their vertices in place. The result tells whether the trail is
// still needed: true while a sample is fading or age is below life, and also for a step that is
// not positive, which changes nothing.
bool locus_t::advance(double step)
{
    if (!(step > 0.0))
        return true;
    age += step;
    bool fading = false;
    bool first_found = false;
    // Work starts at first_live. All samples fade at the same rate and older ones have had at
    // least as many steps, so the faded ones form a block at the front.
    if (static_cast<std::size_t>(first_live) < samples.size()) {
        const double newest = samples.back().time;
        const std::uint32_t base_alpha = param->colour >> 24;
        for (std::size_t i = static_cast<std::size_t>(first_live); i < samples.size(); ++i) {
            sample_t& s = samples[i];
            core::ROUND_SHADOW::vertex_t* pair[2] = {&strip[i * 2], &glow[i * 2]};
            // The first sample (time 0) starts the texture.
            const float e = newest > 0.0 ? static_cast<float>(s.time / newest) * width : 0.0f;
            float u0, v0, u1, v1;
            // e runs from 0 at the trail's start to width at its newest sample, and the mode picks
            // the texture axis and direction it follows. With width 2, a sample at time 1 of 4
            // gets e = 0.5: mode 0 puts it at v = 0.5, mode 3 at u = 0.5 with the two ends
            // swapped.
            switch (mode) {
            case 1: u0 = e, v0 = 0, u1 = e, v1 = 1; break;
            case 2: u0 = 1, v0 = 1 - e, u1 = 0, v1 = 1 - e; break;
            case 3: u0 = 1 - e, v0 = 1, u1 = 1 - e, v1 = 0; break;
            default: u0 = 0, v0 = e, u1 = 1, v1 = e; break;
            }
            for (auto* p : pair) {
                p[0].u = u0, p[0].v = v0;
                p[1].u = u1, p[1].v = v1;
            }
            if (s.grow < 1.0) {
                if (param->scale_time > 0.0)
                    s.grow = std::min(1.0, s.grow + step / param->scale_time);
                else
                    s.grow = 1.0;
                // The factor goes from 1 to end_scale along the easing curve. With end_scale 3 and
                // an eased value of 0.5 it is 0.5 * 2 + 1 = 2, twice the sampled length.
                const double k = param->end_scale == 1.0f
                                     ? 1.0
                                     : ease_curve(param->scale_easing, s.grow) * (param->end_scale - 1.0) + 1.0;
                const float reach = static_cast<float>(k * s.length);
                // The first vertex stays where it was sampled and the second moves along the
                // stored direction. Reach is worked out from the original length each time, so
                // rounding does not build up.
                for (auto* p : pair) {
                    p[1].x = p[0].x + s.direction[0] * reach;
                    p[1].y = p[0].y + s.direction[1] * reach;
                    p[1].z = p[0].z + s.direction[2] * reach;
                }
            }
            if (s.fade < 1.0) {
                if (param->fade_time > 0.0)
                    s.fade += step / param->fade_time;
                else
                    s.fade = 1.0;
                if (s.fade < 1.0) {
                    // Rounds to the nearest whole alpha: a base alpha of 200 at an eased fade of
                    // 0.25 gives 150. The clamp keeps a curve that leaves the range 0 to 1 from
                    // spilling into the colour bits.
                    const double a = std::floor((1.0 - ease_curve(param->fade_easing, s.fade)) * base_alpha + 0.5);
                    const std::uint32_t alpha = a <= 0.0 ? 0u : a >= 255.0 ? 255u : static_cast<std::uint32_t>(a);
                    for (int k = 0; k < 2; ++k) {
                        pair[0][k].colour = with_alpha(param->colour, alpha);
                        pair[1][k].colour = with_alpha(0xFFFFFFFFu, alpha);
                    }
                    // The first sample found still fading becomes the new start for drawing and
                    // for the next advance().
                    if (!first_found) {
                        first_live = static_cast<std::int32_t>(i);
                        first_found = true;
                    }
                    fading = true;
                } else {
                    s.fade = 1.0;
                    for (int k = 0; k < 2; ++k)
                        pair[0][k].colour = pair[1][k].colour = 0;
                }
            }
        }
        // Every sample has faded: nothing is left to draw.
        if (!first_found)
            first_live = static_cast<std::int32_t>(samples.size());
        // Must come after the loop, which holds references and pointers into the arrays that
        // compact() shortens.
        compact();
    }
    if (fading)
        return true;
    return life > age;
}

void locus_t::compact()
{
    // Faded samples are only skipped while they are few; a long trail drops them.
    const std::size_t faded = static_cast<std::size_t>(first_live);
    // Erasing waits for at least 64 faded samples that make up half the trail or more. 64 of 128
    // are erased, 64 of 200 stay. This keeps the cost of moving the rest low per sample.
    if (faded < 64 || faded * 2 < samples.size())
        return;
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(faded));
    strip.erase(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(faded * 2));
    glow.erase(glow.begin(), glow.begin() + static_cast<std::ptrdiff_t>(faded * 2));
    first_live = 0;
}

void locus_t::draw(render::context_t&)
{
    if (layer3d)
        draw_layer(layer3d->implementation().context);
}

void locus_t::draw_layer(const core::render_context_t& state)
{
    if (state.layer != 4 || state.flag)
        return;
    const std::size_t first = static_cast<std::size_t>(first_live) * 2;
    // Two live samples, that is four vertices, are the least that spans a surface.
    if (strip.size() < first + 4)
        return;
    IDirect3DDevice9* device = graphic::current_device();
    if (!device)
        return;
    // A triangle strip of n vertices holds n - 2 triangles: three live samples give 6 vertices and
    // 4 triangles.
    const UINT triangles = static_cast<UINT>(strip.size() - first - 2);
    graphic::render_state_guard_t lighting(D3DRS_LIGHTING, FALSE);
    graphic::render_state_guard_t z(D3DRS_ZENABLE, TRUE);
    // Depth is tested but not written, so nearer geometry hides the ribbon while its own
    // overlapping parts do not cut each other out.
    graphic::render_state_guard_t zwrite(D3DRS_ZWRITEENABLE, FALSE);
    graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, TRUE);
    graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, 16);
    graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
    graphic::render_state_guard_t blend_op(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    graphic::render_state_guard_t src(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    graphic::render_state_guard_t dest(D3DRS_DESTBLEND, texture ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
    // Coordinates leave the range 0 to 1 just when width is above 1, and just along the trail.
    // That axis then repeats the texture, while the axis across the ribbon stays clamped so its
    // edges do not bleed.
    const bool wrap = width > 1.0f;
    const bool along_u = mode == 1 || mode == 3;
    graphic::sampler_state_guard_t address_u(0, D3DSAMP_ADDRESSU, wrap && along_u ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    graphic::sampler_state_guard_t address_v(0, D3DSAMP_ADDRESSV, wrap && !along_u ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    graphic::sampler_state_guard_t min_filter(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    graphic::sampler_state_guard_t mag_filter(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    graphic::texture_guard_t stage0(0);
    if (texture) {
        graphic::fvf_guard_t fvf(0x142);
        device->SetTexture(0, texture->texture.get());
        // Drawing twice makes the blend denser: a source alpha of 0.5 covers 0.75 after two
        // passes. The white glow vertices are then added on top with the same texture.
        for (int i = 0; i < 2; ++i)
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, &strip[first], sizeof(core::ROUND_SHADOW::vertex_t));
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        for (int i = 0; i < 2; ++i)
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, &glow[first], sizeof(core::ROUND_SHADOW::vertex_t));
    } else {
        graphic::fvf_guard_t fvf(0x42);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, &strip[first], sizeof(core::ROUND_SHADOW::vertex_t));
    }
}

void implement_t::keep_default_locus_style()
{
    const locus_default_t* d = definition ? definition->locus_default.get() : nullptr;
    // Does nothing once a style is cached, so the default texture is loaded at most once while
    // loci keeps it.
    if (!d || d->texture.empty() || (loci && loci->cached_valid))
        return;
    if (!loci)
        loci = std::make_unique<implement_loci_t>();
    // The cached style holds a strong reference, which keeps the weak entry of the texture cache
    // alive between trails.
    loci->cached = {load_locus_texture(upper_ascii(d->texture)), d->mode, 1.0f};
    loci->cached_valid = true;
}

void implement_t::begin_locus(std::uint32_t locus, const std::shared_ptr<const locus_param_t>& param)
{
    if (!layer3d || !param || !player || !definition->locus_default)
        return;
    locater_list_t* list = locater_list();
    const locus_default_t& d = *definition->locus_default;
    const auto& names = definition->locater_names;
    std::unique_ptr<locater_t> ends[2];
    const std::uint32_t indices[2] = {d.end_a, d.end_b};
    // This value selects the puppet's own body; other values are an index into the accessories. An
    // index out of range leaves both ends null, and sample() then adds nothing.
    if (locus == 0xFFFFFFFF) {
        for (int i = 0; i < 2; ++i)
            if (indices[i] < names.size() && !names[indices[i]].empty())
                ends[i] = make_locater(names[indices[i]]);
    } else if (accessories && locus < accessories->size() && (*accessories)[locus]) {
        const std::shared_ptr<accessory_t>& accessory = (*accessories)[locus];
        // The accessory is passed as the owner, so the locater stops following the frame once the
        // accessory is gone.
        for (int i = 0; i < 2; ++i)
            if (indices[i] < names.size())
                ends[i] = make_frame_locater(accessory, accessory->model, names[indices[i]]);
    }
    locus_t::style_t style;
    if (!param->texture.empty()) {
        style.texture = load_locus_texture(upper_ascii(param->texture));
    } else if (!d.texture.empty()) {
        keep_default_locus_style();
        // loci cannot be null here: the default texture name is not empty, so the call above
        // either created it or found it already holding a valid style.
        style = loci->cached;
    }
    // Presence is tested, not the value, so a given mode of 0 still replaces the default.
    if (param->mode)
        style.mode = *param->mode;
    if (param->width)
        style.width = *param->width;
    if (!loci)
        loci = std::make_unique<implement_loci_t>();
    auto trail = std::make_shared<locus_t>(std::move(ends[0]), std::move(ends[1]), param, std::move(style));
    trail->layer3d = layer3d;
    layer3d->implementation().render_nodes.push(std::shared_ptr<render::node_t>(trail));
    // Must come before the next line, which moves trail away.
    list->locus = trail;
    loci->list.push_back(std::move(trail));
}

} // namespace tovel::puppet
