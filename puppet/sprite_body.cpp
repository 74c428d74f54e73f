/*
 * Plays the direction animations of a sprite as a puppet body and draws them in the layer passes
 * of a render walk. Starting a motion finds which direction images exist and picks one by facing;
 * placing the body picks again when the facing changes and swaps the images without losing the
 * time. Updating steps the sprite, and drawing sends its blend groups out under guarded render
 * states. What one draw knows of the device's states passes to the next through a record shared by
 * all bodies, which holds only while sprite nodes follow one another directly. The random
 * generator for start times is shared in the same way.
 */
#include "puppet/sprite_body.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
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
// The two sets differ in bit 0x10 alone. Both carry 0x8, which the code below clears again once
// the start is done and raises just around a later Advance.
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
    // Adding a full turn to a tiny negative angle can round to exactly the full turn, which would
    // fall outside the range from 0 up to, but not including, two pi.
    if (a >= two_pi_f)
        a = 0.0f;
    return a;
}

// C++ gives the remainder the sign of the dividend, so -3 modulo 8 needs the second step: -3 + 8 =
// 5.
std::int32_t positive_mod(std::int32_t v, std::int32_t m) { return ((v % m) + m) % m; }

// The render states a sprite's draw sets or reads, one table of them.
enum kept_t : int {
    k_alpha_ref, k_blend, k_test, k_func, k_zwrite, k_fog, k_separate, k_blend_op, k_src, k_dest,
    k_stencil, k_stencil_mask, k_stencil_write, k_stencil_fail, k_stencil_zfail, k_stencil_ref, k_stencil_func,
    k_stencil_pass, k_z, k_cull, k_specular, k_lighting, k_fog_vertex, k_fog_table, k_fog_start, k_fog_end,
    k_fog_colour, k_count
};
// The entries must stand in the order of kept_t, since a state's enum value is its index here as
// well as its bit and its slot in the value arrays.
constexpr D3DRENDERSTATETYPE kept_state[k_count] = {
    D3DRS_ALPHAREF, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC, D3DRS_ZWRITEENABLE,
    D3DRS_FOGENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_BLENDOP, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
    D3DRS_STENCILENABLE, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL,
    D3DRS_STENCILREF, D3DRS_STENCILFUNC, D3DRS_STENCILPASS, D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_SPECULARENABLE,
    D3DRS_LIGHTING, D3DRS_FOGVERTEXMODE, D3DRS_FOGTABLEMODE, D3DRS_FOGSTART, D3DRS_FOGEND, D3DRS_FOGCOLOR};

// What the device holds of those states after a sprite's draw in a walk of the render nodes: what
// the draw found and put back, and what it read. The walk's next node, when it is a sprite's draw,
// takes them from here instead of reading them; any other node drawn between, or the walk's end,
// leaves the record behind (its walk and node no longer lead to the next draw).
struct held_states_t {
    std::uint32_t walk = 0, node = 0; // walk 0: holds nothing
    std::uint32_t known = 0;          // a bit for each state whose value is held
    DWORD value[k_count] = {};
};
static_assert(k_count <= 32, "one bit a kept state");

// One record serves all sprite bodies, since the draw that leaves it and the draw that takes it
// usually belong to different ones.
held_states_t& walk_record()
{
    static held_states_t record;
    return record;
}

// One sprite draw's states: each guarded state is put back at the end of its scope to what it
// was when guarded, a state is set only where the device holds another value (or where its value
// is not known), and a value the draw knows (it set it, read it, or had it from the walk's record)
// is not read again. A state whose read fails is neither set nor put back by its guard.
class draw_states_t {
public:
    // Without a held record all bits of known_ are clear, and value_ stays unset until a read or a
    // set fills a slot.
    draw_states_t(IDirect3DDevice9* device, const held_states_t* held) : device_(device)
    {
        if (held) {
            known_ = held->known;
            std::memcpy(value_, held->value, sizeof value_);
        }
    }
    // After leave() no guards remain, so this does nothing then; it matters when a draw ends
    // without it.
    ~draw_states_t() { put_back(0); }
    draw_states_t(const draw_states_t&) = delete;
    draw_states_t& operator=(const draw_states_t&) = delete;

    // The state's value, known or read; false when it cannot be read.
    bool read(kept_t k, DWORD& v)
    {
        if (!(known_ >> k & 1u)) {
            if (FAILED(device_->GetRenderState(kept_state[k], &value_[k])))
                return false;
            known_ |= 1u << k;
        }
        v = value_[k];
        return true;
    }
    // Saves the state to be put back, then sets it to `value` when given.
    void guard(kept_t k, std::optional<DWORD> value = std::nullopt)
    {
        // A state that cannot be read could not be restored either, so it is left untouched.
        DWORD found;
        if (!read(k, found))
            return;
        saved_[count_++] = {k, found};
        if (value)
            set(k, *value);
    }
    void set(kept_t k, DWORD v)
    {
        if ((known_ >> k & 1u) && value_[k] == v)
            return;
        device_->SetRenderState(kept_state[k], v);
        value_[k] = v;
        known_ |= 1u << k;
    }
    // The guards made so far; put_back(mark) ends the scope of those made after it.
    int mark() const { return count_; }
    void put_back(int mark)
    {
        // Going backwards matters when a state is guarded twice, as the blend operation is in
        // layer 5: the inner guard returns it to the outer value, and the outer guard then to what
        // the device held at first.
        while (count_ > mark) {
            const saved_t& s = saved_[--count_];
            set(s.k, s.found);
        }
    }
    // Leaves what the device holds to the walk's record for the node after `state`'s.
    void leave(held_states_t& record, const core::render_context_t& state)
    {
        // The guards must be undone before the copy, so that the record holds what the device is
        // left with and not what this draw used.
        put_back(0);
        record.walk = state.walk;
        record.node = state.node;
        record.known = known_;
        std::memcpy(record.value, value_, sizeof value_);
    }

private:
    struct saved_t {
        kept_t k;
        DWORD found;
    };
    IDirect3DDevice9* device_;
    std::uint32_t known_ = 0;
    DWORD value_[k_count]; // each read only where its bit is known
    // The deepest use is the fogged main draw in layer 5: 1 + 4 + 9 + 8 + 6 = 28 guards at once. A
    // new guard has to fit in what remains of the 40.
    saved_t saved_[40];    // the guards' first count_
    int count_ = 0;
};

// The guards of one scope of a draw: they are put back when it ends.
class states_scope_t {
public:
    // The mark taken here must precede the scope's first guard. Scopes nest because they end in
    // the reverse of the order they began.
    explicit states_scope_t(draw_states_t& states) : states_(states), mark_(states.mark()) {}
    ~states_scope_t() { states_.put_back(mark_); }
    states_scope_t(const states_scope_t&) = delete;
    states_scope_t& operator=(const states_scope_t&) = delete;

private:
    draw_states_t& states_;
    int mark_;
};

} // namespace

// Seeding waits for the first call, so the program's random source is drawn on only once a random
// start is wanted.
float next_sprite_random_fraction()
{
    sprite_random_t& r = sprite_random();
    if (!r.seeded) {
        std::uint32_t words[2] = {0, 0};
        data::seed_pair_from_global_random(words);
        r.state = (std::uint64_t(words[1]) << 32) | words[0];
        // Xorshift maps zero to zero, so a zero seed would give 0 forever.
        if (r.state == 0)
            r.state = 0x9E3779B97F4A7C15ull;
        r.seeded = true;
    }
    r.state ^= r.state << 13;
    r.state ^= r.state >> 7;
    r.state ^= r.state << 17;
    // The low 32 bits become a fraction from 0 to 1. The end 1 can occur, because values just
    // below it round up in a float.
    return static_cast<float>(static_cast<double>(static_cast<std::uint32_t>(r.state)) / 4294967296.0);
}

// The next fraction asked for seeds the generator anew.
void reset_sprite_random() { sprite_random() = sprite_random_t{}; }

// Turns a facing in radians into an image digit from 0 to 4 and a mirror flag. The scheme says
// which digits exist: 4 has all five, 3 has 0, 2 and 4, 2 has 1 and 3, and anything else has a
// single image that is just mirrored. The previous mirror decides where a facing favours neither
// side.
direction_choice_t choose_direction(std::int32_t scheme, float facing, float bias, bool previous_mirror)
{
    direction_choice_t out;
    if (scheme == 2 || scheme == 4) {
        const float a = wrap_angle(facing + bias + 0.39269908f);
        // The half sector added above makes the truncation round to the nearest of eight
        // directions. Facing 0 becomes 22.5 degrees, k = 0 and digit 4; facing 90 becomes 112.5, k
        // = -2 and digit 6, which the fold at the end turns into digit 2 mirrored.
        const auto k = static_cast<std::int32_t>(a / (-45.0f * degree));
        std::int32_t digit = positive_mod(4 - k, 8);
        if (scheme == 2) {
            // Image 1 stands in for digits 6, 7, 0, 1 and 2, image 3 for digits 3, 4 and 5. Digits
            // 0 and 4 lie on the mirror axis, so they keep the previous side and the sprite does
            // not flip there.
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
        // Four sectors of 90 degrees give even digits. Facing 90 becomes 135, k = -1, and 2 * 3 =
        // 6, folded below to 2 mirrored.
        const auto k = static_cast<std::int32_t>(a / (-90.0f * degree));
        out = {2 * positive_mod(2 - k, 4), false};
    } else {
        const float a = wrap_angle(facing + bias) / degree;
        bool mirror;
        // The two ranges overlap to stop flicker near the turning points. An unmirrored sprite
        // flips on reaching 15 degrees, but a mirrored one flips back only on reaching 195 or on
        // falling below 345; at 170 degrees either keeps the side it has.
        if (!previous_mirror)
            mirror = a >= 15.0f && a < 165.0f;
        else
            mirror = a >= 345.0f || a < 195.0f;
        return {0, mirror};
    }
    // Digits 5, 6 and 7 have no images of their own: they show 3, 2 and 1 mirrored.
    if (out.digit > 4) {
        out.digit = 8 - out.digit;
        out.mirror = true;
    }
    return out;
}

namespace {

// A body around one owned sprite, which may be null; the methods then do nothing or report
// failure. While play_times runs, the sprite holds a raw pointer to this object for its end
// callback, so the object must stay at its address.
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
        // The list gets a second sprite made from the same name, as this body remains the sole
        // owner of its own.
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
                // The record is looked up again in the copy instead of passing on the original's
                // pointer. The copy then starts at the original's time.
                if (!sprite->animation.empty())
                    if (const SpriteAnimation* record = copy->GetAnimation(sprite->animation))
                        copy->SetAnimationRecord(record, sprite->flags, sprite->list_time);
            }
        }
        // The end callback is not carried over, since its user pointer is the original body.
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
        // For "walk" and digit 3 this gives "walk_03" in name style 1 and "walk_3" otherwise. One
        // character is replaced, so the digit must lie between 0 and 9.
        std::string n(reinterpret_cast<const char*>(motion.c_str()), static_cast<std::size_t>(motion.length()));
        n += name_style == 1 ? "_00" : "_0";
        n.back() = static_cast<char>('0' + digit);
        return n;
    }
    const SpriteAnimation* record(const std::string& n) const { return sprite ? sprite->GetAnimation(n) : nullptr; }
    // Times in the record are milliseconds, while the puppet counts in seconds. A missing record
    // has length 0, which callers test before dividing by it.
    static double length_of(const SpriteAnimation* r) { return r ? r->total_ms * 0.001 : 0.0; }

    void choose(bool restart)
    {
        const direction_choice_t c = choose_direction(direction_scheme, facing, facing_bias, raw_mirror);
        // The result is fed back as the previous mirror of the next choice, which is what makes
        // the overlapping ranges work.
        raw_mirror = c.mirror;
        mirror = c.mirror;
        // A change of mirror alone needs no other images; place() applies it through the sprite's
        // flags.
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
        // The position is kept within one pass: 2.5 s into a motion of 1 s continues at 0.5 s.
        const double at = length > 0.0 ? std::fmod(sprite->list_time, length) : 0.0;
        auto end = sprite->on_end;
        auto end_user = sprite->end_user;
        // The callback is detached during the swap so that neither call below can end the run or
        // use up one of its loops.
        sprite->on_end = nullptr;
        sprite->SetAnimationRecord(r, sprite->flags | 0x8, at);
        sprite->Advance(0.0);
        sprite->flags &= ~0x8u;
        sprite->on_end = end;
        sprite->end_user = end_user;
    }

    // Finds the record to show for a motion and stores its scheme, digit and mirror, which
    // choose() relies on later. Null means that no fitting animation exists.
    const SpriteAnimation* resolve(const u8string_t& motion)
    {
        bool has[5];
        for (int d = 0; d < 5; ++d)
            has[d] = record(direction_name(motion, d)) != nullptr;
        std::int32_t scheme = 0;
        // The fullest set wins. With images 0, 1 and 3 the scheme is 2 and image 0 goes unused;
        // image 0 alone gives the scheme that is just mirrored.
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
        // With no direction images, the motion's own name is tried as a single animation.
        if (scheme == 0)
            return record(std::string(reinterpret_cast<const char*>(motion.c_str()), std::size_t(motion.length())));
        return record(direction_name(motion, c.digit));
    }

    double motion_length(const u8string_t& motion) override
    {
        if (!sprite)
            return 0.0;
        // The first direction found gives the length for the whole motion. The bare name is not
        // tried here; animation_length() looks up an exact name.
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
        // With two loops left, the first end leaves 1 and goes on, and the second leaves 0 and
        // stops.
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
        // An unknown motion returns without stopping what runs now, whereas play_from() stops it.
        if (!r)
            return false;
        playing = true;
        // A callback left from an earlier play_times() would otherwise end this endless loop.
        sprite->on_end = nullptr;
        const double length = length_of(r);
        double start = 0.0;
        // The start falls within the first three quarters: up to 1.5 s for a motion of 2 s. A zero
        // or infinite length starts at 0.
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
        // A huge or NaN start means the end of the motion; other starts wrap, so 5 s into a motion
        // of 2 s begins at 1 s.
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
        // A run with passes left loops and counts them down in loop_end. One already used up
        // starts at the smallest double beyond its length, so that it counts as ended and play_end
        // stops it.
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
        // The smallest normal double makes the sprite work through its start position now, with no
        // noticeable time passing. The callbacks are already in place and may call stop() from
        // here.
        sprite->Advance(DBL_MIN);
        sprite->flags &= ~0x8u;
        return true;
    }
    // The sprite keeps its record and time, so it can still be drawn on its last frame. The end
    // callbacks call this too, which is why it must not rely on a run being active.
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
        // A stopped sprite is still advanced, by zero, so its time stands still.
        sprite->Advance(playing ? step : 0.0);
        sprite->flags &= ~0x8u;
    }
    void place(const core::render_context_t*, const float p[3], float sx, float sy, float place_a, float place_b,
               float place_c, std::uint32_t colour) override
    {
        if (!sprite)
            return;
        // Written as a negated equality so that a NaN counts as a change and leads to a new
        // choice.
        if (!(facing_bias == last_bias && facing == last_facing)) {
            last_bias = facing_bias;
            last_facing = facing;
            choose(true);
        }
        // A NaN in place_c is the caller's sign for switching subpixel placing off; its value is
        // not used otherwise.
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
        // Mirroring reverses the sense of a turn, so the angle is negated to keep the sprite
        // leaning the same way on screen.
        sprite->rotation = mirror ? -place_a : place_a;
        sprite->pivot_height = place_b;
    }

    // The fog factor of the sprite's distance, when the field has linear fog.
    bool fog_factor(draw_states_t& states, float& f) const
    {
        if (!fade)
            return false;
        // The field renderer fogs by pixel where the device can and by vertex otherwise: either
        // linear fog counts.
        DWORD vertex_mode = D3DFOG_NONE, table_mode = D3DFOG_NONE, start_bits = 0, end_bits = 0;
        const bool vertex_linear = states.read(k_fog_vertex, vertex_mode) && vertex_mode == D3DFOG_LINEAR;
        const bool table_linear = states.read(k_fog_table, table_mode) && table_mode == D3DFOG_LINEAR;
        if (!vertex_linear && !table_linear)
            return false;
        float start = 0.0f, end = 1.0f;
        // Direct3D keeps the fog distances as the bits of a float in a DWORD, hence the copy of
        // bytes instead of a conversion.
        if (states.read(k_fog_start, start_bits))
            std::memcpy(&start, &start_bits, sizeof start);
        if (states.read(k_fog_end, end_bits))
            std::memcpy(&end, &end_bits, sizeof end);
        // Rejects an empty or reversed range, and NaN, before the division by its width.
        if (!(end > start))
            return false;
        float eye[3] = {0, 0, 0};
        if (D3DApplication* app = D3D_GetApplication())
            eye[0] = app->eye.x, eye[1] = app->eye.y, eye[2] = app->eye.z;
        const float dx = sprite->x - eye[0], dy = sprite->y - eye[1], dz = sprite->depth - eye[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The factor is 1 at the fog's start and 0 at its end, and it is not clamped. From 100 to
        // 300, distance 250 gives 0.25 but distance 50 gives 1.25, so users of f have to limit
        // their results.
        f = (end - d) / (end - start);
        return true;
    }

    static std::uint32_t faded_alpha(std::uint32_t a, float f)
    {
        // Rounds to nearest and keeps the result between 0 and a: alpha 200 at 0.25 gives 50, at
        // 1.25 stays 200, and a factor below 0 gives 0.
        const float v = std::trunc(static_cast<float>(a) * f + 0.5f);
        return std::min(a, static_cast<std::uint32_t>(std::max(0.0f, v)));
    }

    void draw_group_faded(draw_states_t& states, int group)
    {
        float f;
        if (!fog_factor(states, f)) {
            sprite->Draw3D(group);
            return;
        }
        // The fade applies to this draw alone. The full colour must return, as the sprite's other
        // groups are drawn from it.
        const std::uint32_t saved = sprite->colour;
        sprite->colour = (saved & 0x00FFFFFFu) | faded_alpha(saved >> 24, f) << 24;
        sprite->Draw3D(group);
        sprite->colour = saved;
    }

    // Whether the current frame has parts of blend groups 0 and 1, which the main draw draws.
    bool has_main_parts() const { return sprite->HasParts3D(0) || sprite->HasParts3D(1); }

    void main_draw(IDirect3DDevice9* device, draw_states_t& states, std::uint32_t alpha)
    {
        states_scope_t scope(states);
        // The reference splits solid pixels from soft ones. The function and depth write are
        // guarded without a value because they change between the two passes.
        states.guard(k_alpha_ref, alpha < 255 ? 247u : 128u);
        states.guard(k_blend, TRUE);
        states.guard(k_test, TRUE);
        states.guard(k_func);
        states.guard(k_zwrite);
        states.guard(k_fog, FALSE);
        // The translucent pixels blend normally whatever blend the pass left.
        states.guard(k_blend_op, D3DBLENDOP_ADD);
        states.guard(k_src, D3DBLEND_SRCALPHA);
        states.guard(k_dest, D3DBLEND_INVSRCALPHA);
        float f = 1.0f;
        if (!fog_factor(states, f)) {
            // Two passes draw each pixel once: those above the reference write depth, then the
            // rest blend without writing it. At reference 128, alpha 129 goes first and 128
            // second. Both groups finish the first pass before the second, so soft edges blend
            // over the solid parts of either.
            states.set(k_func, D3DCMP_GREATER);
            states.set(k_zwrite, TRUE);
            sprite->Draw3D(0);
            sprite->Draw3D(1);
            states.set(k_func, D3DCMP_LESSEQUAL);
            states.set(k_zwrite, FALSE);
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
        // The union of the part rectangles is rounded outwards to whole pixels and then cut to the
        // viewport; a sprite wholly outside ends here, before the stencil is touched.
        RECT area{static_cast<LONG>(std::floor(left)), static_cast<LONG>(std::floor(top)),
                  static_cast<LONG>(std::ceil(right)), static_cast<LONG>(std::ceil(bottom))};
        area.left = std::max<LONG>(area.left, static_cast<LONG>(vp.X));
        area.top = std::max<LONG>(area.top, static_cast<LONG>(vp.Y));
        area.right = std::min<LONG>(area.right, static_cast<LONG>(vp.X + vp.Width));
        area.bottom = std::min<LONG>(area.bottom, static_cast<LONG>(vp.Y + vp.Height));
        if (area.right <= area.left || area.bottom <= area.top)
            return;
        const D3DRECT clear{area.left, area.top, area.right, area.bottom};
        // Marks left by earlier draws would be taken for this sprite's silhouette, so the stencil
        // is cleared, but just within its rectangle.
        device->Clear(1, &clear, D3DCLEAR_STENCIL, 0, 1.0f, 0);
        const std::uint32_t a = sprite->colour >> 24;
        DWORD reference = 0;
        states.read(k_alpha_ref, reference);
        // A translucent sprite would otherwise have no pixel above the reference. With alpha 100
        // it drops to 99, so pixels at 100 still pass; alpha 0 is kept from wrapping round. The
        // guard made at the start restores it.
        if (a < reference)
            states.set(k_alpha_ref, a == 0 ? 0u : a - 1);
        states.guard(k_stencil, TRUE);
        states.guard(k_stencil_mask, 0xFFFFFFFFu);
        states.guard(k_stencil_write, 0xFFFFFFFFu);
        states.guard(k_stencil_fail, D3DSTENCILOP_KEEP);
        states.guard(k_stencil_zfail, D3DSTENCILOP_KEEP);
        states.guard(k_stencil_ref, 1);
        states.guard(k_stencil_func);
        states.guard(k_stencil_pass);
        // Solid pixels that pass the alpha and depth tests write 1. Those hidden behind the scene
        // keep 0, so the cover will not appear there.
        states.set(k_stencil_pass, D3DSTENCILOP_REPLACE);
        states.set(k_stencil_func, D3DCMP_ALWAYS);
        states.set(k_func, D3DCMP_GREATER);
        states.set(k_zwrite, TRUE);
        sprite->Draw3D(0);
        sprite->Draw3D(1);
        states.set(k_stencil_pass, D3DSTENCILOP_KEEP);
        // Soft pixels are drawn just where no solid one left its mark, with the fade in their own
        // alpha.
        states.set(k_stencil_func, D3DCMP_NOTEQUAL);
        states.set(k_func, D3DCMP_LESSEQUAL);
        states.set(k_zwrite, FALSE);
        const std::uint32_t saved = sprite->colour;
        sprite->colour = (saved & 0x00FFFFFFu) | faded_alpha(a, f) << 24;
        sprite->Draw3D(0);
        sprite->Draw3D(1);
        sprite->colour = saved;
        DWORD fog_colour = 0;
        states.read(k_fog_colour, fog_colour);
        const std::uint32_t fog_a = fog_colour >> 24;
        // The farther into the fog, the denser the cover: f = 0.25 with both alphas at 255 gives
        // 191. A factor above 1 would make it negative and is cut to 0; one below 0 is held at the
        // fog colour's alpha.
        const float cover = std::trunc((1.0f - f) * static_cast<float>(fog_a) * static_cast<float>(a) / 255.0f + 0.5f);
        const std::uint32_t cover_a = std::min(fog_a, static_cast<std::uint32_t>(std::max(0.0f, cover)));
        const DWORD cover_colour = (fog_colour & 0x00FFFFFFu) | cover_a << 24;
        struct cover_vertex_t {
            float x, y, z, rhw;
            DWORD colour;
        };
        // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes the
        // quad cover exactly the pixels of the area.
        const float l = static_cast<float>(area.left) - 0.5f, t = static_cast<float>(area.top) - 0.5f;
        const float r = static_cast<float>(area.right) - 0.5f, b = static_cast<float>(area.bottom) - 0.5f;
        const cover_vertex_t quad[4] = {{l, t, 0, 1, cover_colour}, {r, t, 0, 1, cover_colour},
                                        {r, b, 0, 1, cover_colour}, {l, b, 0, 1, cover_colour}};
        // The cover falls on marked pixels alone. They have already passed the depth test, so it
        // is switched off for a quad that lies at depth 0.
        states.guard(k_stencil_func, D3DCMP_EQUAL);
        states.guard(k_test, FALSE);
        states.guard(k_z, FALSE);
        states.guard(k_cull, D3DCULL_NONE);
        states.guard(k_specular, FALSE);
        states.guard(k_lighting, FALSE);
        graphic::texture_guard_t no_texture(0);
        graphic::index_buffer_guard_t no_indices;
        // 0x44 is D3DFVF_XYZRHW with D3DFVF_DIFFUSE, and cover_vertex_t must keep that layout:
        // four floats, then the colour.
        graphic::fvf_guard_t fvf(0x44);
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(cover_vertex_t));
    }

    void draw(const core::render_context_t& state, std::uint32_t alpha, render_param_t& param) override
    {
        IDirect3DDevice9* device = graphic::current_device();
        // Drawing nothing leaves the device as it was, so the record moves on and the next sprite
        // can still use it.
        if (alpha == 0 || !sprite || !device)
            return pass_sprite_states_on(state);
        // A pass with no part of its groups in the current frame sets nothing: its states would be
        // set and put back round no draw.
        bool main = false, additive = false;
        switch (state.layer) {
        case 1:
            // The late setting moves groups 0 and 1 from layer 1 to layer 5; they are drawn in one
            // of the two, not both.
            main = !late && has_main_parts();
            break;
        case 3:
            additive = sprite->HasParts3D(3);
            break;
        case 5:
            main = late && has_main_parts();
            additive = sprite->HasParts3D(2);
            break;
        case 6:
            additive = sprite->HasParts3D(4);
            break;
        default:
            break;
        }
        if (!main && !additive)
            return pass_sprite_states_on(state);
        held_states_t& record = walk_record();
        const bool follows = record.walk != 0 && record.walk == state.walk && record.node + 1 == state.node;
        // Clearing the walk number marks the record empty, but its values remain for the
        // constructor below to copy.
        record.walk = 0;
        // The walk's record holds for this draw only when the draw follows the record's own
        // straight; it is taken up here, so nothing drawn inside this one finds it.
        draw_states_t states(device, follows ? &record : nullptr);
        switch (state.layer) {
        case 1:
            if (param.check_invert()) {
                graphic::auto_invert_texture01_t invert;
                main_draw(device, states, alpha);
            } else {
                main_draw(device, states, alpha);
            }
            break;
        case 3:
            // Device fog would tint the group towards the fog colour. It is off here, and
            // draw_group_faded() lowers the alpha instead.
            states.guard(k_fog, FALSE);
            sprite->flags |= fog_free_flag;
            draw_group_faded(states, 3);
            sprite->flags &= ~fog_free_flag;
            break;
        case 5: {
            states.guard(k_fog, FALSE);
            if (main) {
                // This scope ends before group 2 is drawn, so that group gets the blend the pass
                // had set.
                states_scope_t blend(states);
                states.guard(k_separate, FALSE);
                states.guard(k_blend_op, D3DBLENDOP_ADD);
                states.guard(k_src, D3DBLEND_SRCALPHA);
                states.guard(k_dest, D3DBLEND_INVSRCALPHA);
                main_draw(device, states, alpha);
            }
            if (!additive)
                break;
            if (param.has_param()) {
                placement_t at;
                param.get_param(at);
                // The other placement holds for group 2 alone. Rotation, mirror and colour stay
                // the sprite's own, and the saved values must return because later passes draw
                // from them.
                const float saved[5] = {sprite->x, sprite->y, sprite->depth, sprite->scale_x, sprite->scale_y};
                sprite->x = at.position[0], sprite->y = at.position[1], sprite->depth = at.position[2];
                sprite->scale_x = at.scale_x, sprite->scale_y = at.scale_y;
                draw_group_faded(states, 2);
                sprite->x = saved[0], sprite->y = saved[1], sprite->depth = saved[2];
                sprite->scale_x = saved[3], sprite->scale_y = saved[4];
            } else {
                draw_group_faded(states, 2);
            }
            break;
        }
        case 6:
            // Group 4 shows as it is at any distance: it never fades into the fog.
            states.guard(k_fog, FALSE);
            sprite->flags |= fog_free_flag;
            sprite->Draw3D(4);
            sprite->flags &= ~fog_free_flag;
            break;
        default:
            break;
        }
        // Must come after the last draw, when the inner scopes have closed; it undoes the
        // remaining guards itself.
        states.leave(record, state);
    }

    std::int32_t name_style = 0;
    std::unique_ptr<ISprite> sprite;
    wstring_t name;
    // Counts down during play_times() alone; play() and play_from() remove the callback that reads
    // it.
    std::int32_t loops_left = 0;
    bool fade = false;
    bool late = false;
};

} // namespace

// For a sprite node that changes no device state. With the record at node 7, node 8 moves it to 8
// and node 9 can take it up. Without the call, node 9 would find a gap and read the device again.
// A record from another walk or an earlier node is left alone.
void pass_sprite_states_on(const core::render_context_t& state)
{
    held_states_t& record = walk_record();
    if (record.walk != 0 && record.walk == state.walk && record.node + 1 == state.node)
        record.node = state.node;
}

// The result is not null even for an empty name: the body then has no sprite, its plays fail, its
// lengths are 0 and it draws nothing.
std::unique_ptr<holder_t> make_sprite_body(const wstring_t& name, std::int32_t name_style)
{
    std::unique_ptr<ISprite> sprite;
    if (!name.empty())
        sprite.reset(ISprite_Create(name.c_str(), 3));
    return std::make_unique<sprite_t>(name_style, std::move(sprite), name);
}

} // namespace tovel::puppet
