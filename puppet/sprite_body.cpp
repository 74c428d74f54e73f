#include "puppet/sprite_body.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/utilities.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_file.h"

namespace tovel::puppet {

namespace {

constexpr float two_pi_f = 6.28318531f;
constexpr float degree = 0.017453292f;
constexpr std::uint32_t loop_flags = 0x418;
constexpr std::uint32_t once_flags = 0x408;
constexpr std::uint32_t fog_free_flag = 0x1;

// The sprite bodies' own random starts: a 64-bit xorshift seeded once from the program's source.
struct sprite_random_t {
    std::uint64_t state = 0;
    bool seeded = false;
};
sprite_random_t& sprite_random()
{
    static sprite_random_t r;
    return r;
}

float wrap_angle(float a)
{
    a = std::fmod(a, two_pi_f);
    if (a < 0.0f)
        a += two_pi_f;
    if (a >= two_pi_f)
        a = 0.0f;
    return a;
}

std::int32_t positive_mod(std::int32_t v, std::int32_t m) { return ((v % m) + m) % m; }

} // namespace

float next_sprite_random_fraction()
{
    sprite_random_t& r = sprite_random();
    if (!r.seeded) {
        std::uint32_t words[2] = {0, 0};
        data::seed_pair_from_global_random(words);
        r.state = (std::uint64_t(words[1]) << 32) | words[0];
        if (r.state == 0)
            r.state = 0x9E3779B97F4A7C15ull;
        r.seeded = true;
    }
    r.state ^= r.state << 13;
    r.state ^= r.state >> 7;
    r.state ^= r.state << 17;
    return static_cast<float>(static_cast<double>(static_cast<std::uint32_t>(r.state)) / 4294967296.0);
}

void reset_sprite_random() { sprite_random() = sprite_random_t{}; }

direction_choice_t choose_direction(std::int32_t scheme, float facing, float bias, bool previous_mirror)
{
    direction_choice_t out;
    if (scheme == 2 || scheme == 4) {
        const float a = wrap_angle(facing + bias + 0.39269908f);
        const auto k = static_cast<std::int32_t>(a / (-45.0f * degree));
        std::int32_t digit = positive_mod(4 - k, 8);
        if (scheme == 2) {
            switch (digit) {
            case 0: out = {1, previous_mirror}; break;
            case 1:
            case 2: out = {1, false}; break;
            case 3: out = {3, false}; break;
            case 4: out = {3, previous_mirror}; break;
            case 5: out = {3, true}; break;
            default: out = {1, true}; break;
            }
            return out;
        }
        out = {digit, false};
    } else if (scheme == 3) {
        const float a = wrap_angle(facing + bias + 45.0f * degree);
        const auto k = static_cast<std::int32_t>(a / (-90.0f * degree));
        out = {2 * positive_mod(2 - k, 4), false};
    } else {
        const float a = wrap_angle(facing + bias) / degree;
        bool mirror;
        if (!previous_mirror)
            mirror = a >= 15.0f && a < 165.0f;
        else
            mirror = a >= 345.0f || a < 195.0f;
        return {0, mirror};
    }
    if (out.digit > 4) {
        out.digit = 8 - out.digit;
        out.mirror = true;
    }
    return out;
}

namespace {

class sprite_t : public holder_t {
public:
    sprite_t(std::int32_t name_style_, std::unique_ptr<ISprite> sprite_, wstring_t name_)
        : name_style(name_style_), sprite(std::move(sprite_)), name(std::move(name_))
    {
        if (sprite) {
            sprite->flags &= ~0x1u;
            // The puppet advances and draws it; the program-wide sprite walks leave it alone.
            sprite->manual_update = 1;
            sprite->owner_drawn = true;
        }
    }
    ~sprite_t() override = default;

    void keep_alive(keep_alive_t& out) override
    {
        if (!sprite)
            return;
        std::shared_ptr<ISprite> copy(ISprite_Create(name.c_str(), 3));
        if (copy)
            out.push_back(copy);
    }
    bool drawn_late() const override { return late; }
    void set_drawn_late(bool on) override { late = on; }
    void set_fog_fade(bool on) override { fade = on; }
    bool fog_fade() const override { return fade; }

    std::unique_ptr<holder_t> clone() const override
    {
        std::unique_ptr<ISprite> copy;
        if (sprite) {
            copy.reset(ISprite_Create(name.c_str(), 3));
            if (copy) {
                copy->flags = sprite->flags;
                copy->colour = sprite->colour;
                if (!sprite->animation.empty())
                    if (const SpriteAnimation* record = copy->GetAnimation(sprite->animation))
                        copy->SetAnimationRecord(record, sprite->flags, sprite->list_time);
            }
        }
        auto c = std::make_unique<sprite_t>(name_style, std::move(copy), name);
        c->direction_scheme = direction_scheme;
        c->direction_digit = direction_digit;
        c->raw_mirror = raw_mirror;
        c->motion_name = motion_name;
        c->last_bias = last_bias;
        c->last_facing = last_facing;
        c->facing = facing;
        c->facing_bias = facing_bias;
        c->mirror = mirror;
        c->loops_left = loops_left;
        c->fade = fade;
        c->late = late;
        return c;
    }

    // "<motion>_0" or "<motion>_00" with its last character replaced by the digit.
    std::string direction_name(const u8string_t& motion, std::int32_t digit) const
    {
        std::string n(reinterpret_cast<const char*>(motion.c_str()), static_cast<std::size_t>(motion.length()));
        n += name_style == 1 ? "_00" : "_0";
        n.back() = static_cast<char>('0' + digit);
        return n;
    }
    const SpriteAnimation* record(const std::string& n) const { return sprite ? sprite->GetAnimation(n) : nullptr; }
    static double length_of(const SpriteAnimation* r) { return r ? r->total_ms * 0.001 : 0.0; }

    void choose(bool restart)
    {
        const direction_choice_t c = choose_direction(direction_scheme, facing, facing_bias, raw_mirror);
        raw_mirror = c.mirror;
        mirror = c.mirror;
        if (c.digit == direction_digit)
            return;
        direction_digit = c.digit;
        if (!restart || !sprite || direction_scheme == 0 || motion_name.empty())
            return;
        const SpriteAnimation* r = record(direction_name(motion_name, c.digit));
        if (!r)
            return;
        // Swap the image set in place, at the same time within the motion.
        const double length = length_of(r);
        const double at = length > 0.0 ? std::fmod(sprite->list_time, length) : 0.0;
        auto end = sprite->on_end;
        auto end_user = sprite->end_user;
        sprite->on_end = nullptr;
        sprite->SetAnimationRecord(r, sprite->flags | 0x8, at);
        sprite->Advance(0.0);
        sprite->flags &= ~0x8u;
        sprite->on_end = end;
        sprite->end_user = end_user;
    }

    const SpriteAnimation* resolve(const u8string_t& motion)
    {
        bool has[5];
        for (int d = 0; d < 5; ++d)
            has[d] = record(direction_name(motion, d)) != nullptr;
        std::int32_t scheme = 0;
        if (has[0] && has[1] && has[2] && has[3] && has[4])
            scheme = 4;
        else if (has[1] && has[3])
            scheme = 2;
        else if (has[0] && has[2] && has[4])
            scheme = 3;
        else if (has[0])
            scheme = 1;
        if (scheme != direction_scheme) {
            direction_scheme = scheme;
            direction_digit = -1;
        }
        motion_name = motion;
        const direction_choice_t c = choose_direction(direction_scheme, facing, facing_bias, raw_mirror);
        raw_mirror = mirror = c.mirror;
        direction_digit = c.digit;
        if (scheme == 0)
            return record(std::string(reinterpret_cast<const char*>(motion.c_str()), std::size_t(motion.length())));
        return record(direction_name(motion, c.digit));
    }

    double motion_length(const u8string_t& motion) override
    {
        if (!sprite)
            return 0.0;
        for (int d : {1, 2, 3, 4, 0})
            if (const SpriteAnimation* r = record(direction_name(motion, d)))
                return length_of(r);
        return 0.0;
    }
    double animation_length(const u8string_t& n) override
    {
        return length_of(record(std::string(reinterpret_cast<const char*>(n.c_str()), std::size_t(n.length()))));
    }

    static int loop_end(ISprite*, double, void* user)
    {
        auto* self = static_cast<sprite_t*>(user);
        if (--self->loops_left > 0)
            return 1;
        self->stop();
        return 0;
    }
    static int play_end(ISprite*, double, void* user)
    {
        static_cast<sprite_t*>(user)->stop();
        return 0;
    }

    bool play(const u8string_t& motion, double, bool random_start) override
    {
        if (!sprite)
            return false;
        const SpriteAnimation* r = resolve(motion);
        if (!r)
            return false;
        playing = true;
        sprite->on_end = nullptr;
        const double length = length_of(r);
        double start = 0.0;
        if (random_start && length > 0.0 && std::isfinite(length))
            start = length * (0.0 + next_sprite_random_fraction() * (0.75 - 0.0));
        if (!sprite->SetAnimationRecord(r, loop_flags, start)) {
            stop();
            return false;
        }
        sprite->flags &= ~0x8u;
        return true;
    }
    bool play_from(const u8string_t& motion, double, double start) override
    {
        const SpriteAnimation* r = sprite ? resolve(motion) : nullptr;
        if (!r) {
            stop();
            return false;
        }
        playing = true;
        sprite->on_end = nullptr;
        const double length = length_of(r);
        double at = 0.0;
        if (length > 0.0 && std::isfinite(length))
            at = (start >= huge_time || std::isnan(start)) ? length : std::fmod(start, length);
        if (!sprite->SetAnimationRecord(r, loop_flags, at)) {
            stop();
            return false;
        }
        sprite->flags &= ~0x8u;
        return true;
    }
    bool play_times(const u8string_t& motion, double, double start, std::int32_t count) override
    {
        const SpriteAnimation* r = sprite ? resolve(motion) : nullptr;
        if (!r)
            return false;
        const double length = length_of(r);
        normalise_run(start, count, length);
        playing = true;
        bool ok;
        if (count > 0 && start < length) {
            loops_left = count;
            sprite->on_end = &sprite_t::loop_end;
            sprite->end_user = this;
            ok = sprite->SetAnimationRecord(r, loop_flags, start) != 0;
        } else {
            sprite->on_end = &sprite_t::play_end;
            sprite->end_user = this;
            ok = sprite->SetAnimationRecord(r, once_flags, std::nextafter(length, HUGE_VAL)) != 0;
        }
        if (!ok) {
            stop();
            return false;
        }
        sprite->Advance(DBL_MIN);
        sprite->flags &= ~0x8u;
        return true;
    }
    void stop() override
    {
        if (sprite) {
            sprite->on_end = nullptr;
            sprite->end_user = nullptr;
            sprite->flags &= ~0x18u;
        }
        playing = false;
    }
    void update(double step) override
    {
        if (!sprite)
            return;
        sprite->flags |= 0x8u;
        sprite->Advance(playing ? step : 0.0);
        sprite->flags &= ~0x8u;
    }
    void place(const core::render_context_t*, const float p[3], float sx, float sy, float place_a, float place_b,
               float place_c, std::uint32_t colour) override
    {
        if (!sprite)
            return;
        if (!(facing_bias == last_bias && facing == last_facing)) {
            last_bias = facing_bias;
            last_facing = facing;
            choose(true);
        }
        if (std::isnan(place_c))
            sprite->flags &= ~SPRITE_SUBPIXEL;
        else
            sprite->flags |= SPRITE_SUBPIXEL;
        sprite->colour = colour;
        sprite->x = p[0];
        sprite->y = p[1];
        sprite->depth = p[2];
        sprite->scale_x = sx;
        sprite->scale_y = sy;
        if (mirror)
            sprite->flags |= SPRITE_MIRROR_X;
        else
            sprite->flags &= ~SPRITE_MIRROR_X;
        sprite->rotation = mirror ? -place_a : place_a;
        sprite->pivot_height = place_b;
    }

    // The fog factor of the sprite's distance, when the field has linear fog.
    bool fog_factor(IDirect3DDevice9* device, float& f) const
    {
        if (!fade)
            return false;
        // The field renderer fogs by pixel where the device can and by vertex otherwise: either
        // linear fog counts.
        DWORD vertex_mode = D3DFOG_NONE, table_mode = D3DFOG_NONE, start_bits = 0, end_bits = 0;
        const bool vertex_linear =
            SUCCEEDED(device->GetRenderState(D3DRS_FOGVERTEXMODE, &vertex_mode)) && vertex_mode == D3DFOG_LINEAR;
        const bool table_linear =
            SUCCEEDED(device->GetRenderState(D3DRS_FOGTABLEMODE, &table_mode)) && table_mode == D3DFOG_LINEAR;
        if (!vertex_linear && !table_linear)
            return false;
        float start = 0.0f, end = 1.0f;
        if (SUCCEEDED(device->GetRenderState(D3DRS_FOGSTART, &start_bits)))
            std::memcpy(&start, &start_bits, sizeof start);
        if (SUCCEEDED(device->GetRenderState(D3DRS_FOGEND, &end_bits)))
            std::memcpy(&end, &end_bits, sizeof end);
        if (!(end > start))
            return false;
        float eye[3] = {0, 0, 0};
        if (D3DApplication* app = D3D_GetApplication())
            eye[0] = app->eye.x, eye[1] = app->eye.y, eye[2] = app->eye.z;
        const float dx = sprite->x - eye[0], dy = sprite->y - eye[1], dz = sprite->depth - eye[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        f = (end - d) / (end - start);
        return true;
    }

    static std::uint32_t faded_alpha(std::uint32_t a, float f)
    {
        const float v = std::trunc(static_cast<float>(a) * f + 0.5f);
        return std::min(a, static_cast<std::uint32_t>(std::max(0.0f, v)));
    }

    void draw_group_faded(IDirect3DDevice9* device, int group)
    {
        float f;
        if (!fog_factor(device, f)) {
            sprite->Draw3D(group);
            return;
        }
        const std::uint32_t saved = sprite->colour;
        sprite->colour = (saved & 0x00FFFFFFu) | faded_alpha(saved >> 24, f) << 24;
        sprite->Draw3D(group);
        sprite->colour = saved;
    }

    void main_draw(IDirect3DDevice9* device, std::uint32_t alpha)
    {
        graphic::render_state_guard_t alpha_ref(D3DRS_ALPHAREF, alpha < 255 ? 247u : 128u);
        graphic::render_state_guard_t blend(D3DRS_ALPHABLENDENABLE, TRUE);
        graphic::render_state_guard_t test(D3DRS_ALPHATESTENABLE, TRUE);
        graphic::render_state_guard_t func(D3DRS_ALPHAFUNC);
        graphic::render_state_guard_t zwrite(D3DRS_ZWRITEENABLE);
        graphic::render_state_guard_t fog(D3DRS_FOGENABLE, FALSE);
        // The translucent pixels blend normally whatever blend the pass left.
        graphic::render_state_guard_t blend_op(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        graphic::render_state_guard_t src_blend(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        graphic::render_state_guard_t dest_blend(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        float f = 1.0f;
        if (!fog_factor(device, f)) {
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
            device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
            sprite->Draw3D(0);
            sprite->Draw3D(1);
            device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
            device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            sprite->Draw3D(0);
            sprite->Draw3D(1);
            return;
        }
        // The sprite fades into the fog without its parts showing through one another: opaque
        // pixels mark the stencil, edges draw faded where none was drawn, and a fog-coloured cover
        // goes over the opaque silhouette.
        std::vector<D3DRectF> rects;
        sprite->CollectScreenRects(0, &rects);
        sprite->CollectScreenRects(1, &rects);
        if (rects.empty())
            return;
        D3DVIEWPORT9 vp{};
        device->GetViewport(&vp);
        float left = rects[0].left, top = rects[0].top, right = rects[0].right, bottom = rects[0].bottom;
        for (const D3DRectF& r : rects) {
            left = std::min(left, r.left), top = std::min(top, r.top);
            right = std::max(right, r.right), bottom = std::max(bottom, r.bottom);
        }
        RECT area{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                  static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
        area.left = std::max<LONG>(area.left, static_cast<LONG>(vp.X));
        area.top = std::max<LONG>(area.top, static_cast<LONG>(vp.Y));
        area.right = std::min<LONG>(area.right, static_cast<LONG>(vp.X + vp.Width));
        area.bottom = std::min<LONG>(area.bottom, static_cast<LONG>(vp.Y + vp.Height));
        if (area.right <= area.left || area.bottom <= area.top)
            return;
        const D3DRECT clear{area.left, area.top, area.right, area.bottom};
        device->Clear(1, &clear, D3DCLEAR_STENCIL, 0, 1.0f, 0);
        const std::uint32_t a = sprite->colour >> 24;
        DWORD reference = 0;
        device->GetRenderState(D3DRS_ALPHAREF, &reference);
        if (a < reference)
            device->SetRenderState(D3DRS_ALPHAREF, a == 0 ? 0u : a - 1);
        graphic::render_state_guard_t stencil(D3DRS_STENCILENABLE, TRUE);
        graphic::render_state_guard_t mask(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        graphic::render_state_guard_t write_mask(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        graphic::render_state_guard_t fail(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        graphic::render_state_guard_t zfail(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        graphic::render_state_guard_t ref(D3DRS_STENCILREF, 1);
        graphic::render_state_guard_t stencil_func(D3DRS_STENCILFUNC);
        graphic::render_state_guard_t pass(D3DRS_STENCILPASS);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        sprite->Draw3D(0);
        sprite->Draw3D(1);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        const std::uint32_t saved = sprite->colour;
        sprite->colour = (saved & 0x00FFFFFFu) | faded_alpha(a, f) << 24;
        sprite->Draw3D(0);
        sprite->Draw3D(1);
        sprite->colour = saved;
        DWORD fog_colour = 0;
        device->GetRenderState(D3DRS_FOGCOLOR, &fog_colour);
        const std::uint32_t fog_a = fog_colour >> 24;
        const float cover = std::trunc((1.0f - f) * static_cast<float>(fog_a) * static_cast<float>(a) / 255.0f + 0.5f);
        const std::uint32_t cover_a = std::min(fog_a, static_cast<std::uint32_t>(std::max(0.0f, cover)));
        const DWORD cover_colour = (fog_colour & 0x00FFFFFFu) | cover_a << 24;
        struct cover_vertex_t {
            float x, y, z, rhw;
            DWORD colour;
        };
        const float l = static_cast<float>(area.left) - 0.5f, t = static_cast<float>(area.top) - 0.5f;
        const float r = static_cast<float>(area.right) - 0.5f, b = static_cast<float>(area.bottom) - 0.5f;
        const cover_vertex_t quad[4] = {{l, t, 0, 1, cover_colour}, {r, t, 0, 1, cover_colour},
                                        {r, b, 0, 1, cover_colour}, {l, b, 0, 1, cover_colour}};
        graphic::render_state_guard_t equal(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        graphic::render_state_guard_t no_test(D3DRS_ALPHATESTENABLE, FALSE);
        graphic::render_state_guard_t no_z(D3DRS_ZENABLE, FALSE);
        graphic::render_state_guard_t cull(D3DRS_CULLMODE, D3DCULL_NONE);
        graphic::render_state_guard_t specular(D3DRS_SPECULARENABLE, FALSE);
        graphic::render_state_guard_t lighting(D3DRS_LIGHTING, FALSE);
        graphic::texture_guard_t no_texture(0);
        graphic::index_buffer_guard_t no_indices;
        graphic::fvf_guard_t fvf(0x44);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(cover_vertex_t));
    }

    void draw(const core::render_context_t& state, std::uint32_t alpha, render_param_t& param) override
    {
        IDirect3DDevice9* device = graphic::current_device();
        if (alpha == 0 || !sprite || !device)
            return;
        switch (state.layer) {
        case 1:
            if (late)
                return;
            if (param.check_invert()) {
                graphic::auto_invert_texture01_t invert;
                main_draw(device, alpha);
            } else {
                main_draw(device, alpha);
            }
            return;
        case 3: {
            graphic::render_state_guard_t fog(D3DRS_FOGENABLE, FALSE);
            sprite->flags |= fog_free_flag;
            draw_group_faded(device, 3);
            sprite->flags &= ~fog_free_flag;
            return;
        }
        case 5: {
            graphic::render_state_guard_t fog(D3DRS_FOGENABLE, FALSE);
            if (late) {
                graphic::render_state_guard_t separate(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
                graphic::render_state_guard_t op(D3DRS_BLENDOP, D3DBLENDOP_ADD);
                graphic::render_state_guard_t src(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                graphic::render_state_guard_t dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
                main_draw(device, alpha);
            }
            if (param.has_param()) {
                placement_t at;
                param.get_param(at);
                const float saved[5] = {sprite->x, sprite->y, sprite->depth, sprite->scale_x, sprite->scale_y};
                sprite->x = at.position[0], sprite->y = at.position[1], sprite->depth = at.position[2];
                sprite->scale_x = at.scale_x, sprite->scale_y = at.scale_y;
                draw_group_faded(device, 2);
                sprite->x = saved[0], sprite->y = saved[1], sprite->depth = saved[2];
                sprite->scale_x = saved[3], sprite->scale_y = saved[4];
            } else {
                draw_group_faded(device, 2);
            }
            return;
        }
        case 6: {
            // Group 4 shows as it is at any distance: it never fades into the fog.
            graphic::render_state_guard_t fog(D3DRS_FOGENABLE, FALSE);
            sprite->flags |= fog_free_flag;
            sprite->Draw3D(4);
            sprite->flags &= ~fog_free_flag;
            return;
        }
        default:
            return;
        }
    }

    std::int32_t name_style = 0;
    std::unique_ptr<ISprite> sprite;
    wstring_t name;
    std::int32_t loops_left = 0;
    bool fade = false;
    bool late = false;
};

} // namespace

std::unique_ptr<holder_t> make_sprite_body(const wstring_t& name, std::int32_t name_style)
{
    std::unique_ptr<ISprite> sprite;
    if (!name.empty())
        sprite.reset(ISprite_Create(name.c_str(), 3));
    return std::make_unique<sprite_t>(name_style, std::move(sprite), name);
}

} // namespace tovel::puppet
