/*
 * Advances the motion programs of layers and sprites by dt: lists of items that change a property,
 * play a sound or steer the program. The Set functions merge new items into an object's program;
 * the Run functions walk it through run_program, which turns time into progress and calls back to
 * apply it. A blocking item holds back those after it. Start values are read from the object when
 * an item begins, so it builds on what earlier ones left. Both runners return 0 when an end item
 * stops the walk and 1 otherwise.
 */
#include "script_scene/objects/motion.h"

#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/random.h"
#include "foundation/strings/string_cast.h"
#include "input_audio/sound/dsound_device.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A sixtieth of dt's unit: the least time between two new shake offsets, whatever the frame rate.
constexpr double kShakeStep = 0.01666666753590107;

bool skipping() { return SystemFlag(kMsgSkipFlag) != 0 || SystemFlag(kMsgSkipMode) != 0; }

float lerp(float from, float to, float p) { return from + (to - from) * p; }

uint32_t lerp_colour(uint32_t from, uint32_t to, float p)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((from >> shift) & 0xFF), b = float((to >> shift) & 0xFF);
        out |= (uint32_t(int(lerp(a, b, p))) & 0xFF) << shift;
    }
    return out;
}

uint32_t with_alpha(uint32_t colour, int32_t alpha) { return (colour & 0x00FFFFFF) | (uint32_t(alpha & 0xFF) << 24); }

// A random whole number in [0, bound) (0 for an empty range) with a random sign.
float shake_offset(int32_t bound)
{
    const int32_t magnitude = bound > 0 ? int32_t(xorshift128_below(uint32_t(bound))) : 0;
    return float((xorshift128_next() & 1) ? magnitude : -magnitude);
}

void play_motion_sound(const std::wstring& name, int32_t volume)
{
    if (!GetDirectSound() || name.empty())
        return;
    DSSound* sound = nullptr;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadSound, name.c_str());
    if (FAILED(DirectSound::CreateWaveBuffer(path, &sound, 0x80, 0, 1.0f)) || !sound)
        return;
    // Maps 10000 to 0 and 0 to -10000, the full and silent ends of DirectSound's volume scale.
    sound->ApplyVolume(volume - 10000);
    // A sound that plays deletes itself; after a failure it is still held here and has to be
    // released.
    if (FAILED(sound->PlayAndDelete()))
        sound->Release();
}

// The items both kinds run alike on their colour, and the sounds and voices; false for the others.
template <typename Colour>
bool apply_colour_and_sound(MotionItem& item, float p, bool capture, Colour& colour)
{
    switch (item.type) {
    case kMotionAlpha:
        if (capture)
            item.start_a.i = int32_t(uint32_t(colour) >> 24);
        colour = with_alpha(uint32_t(colour), int32_t(lerp(float(item.start_a.i), float(item.a.i), p)));
        return true;
    case kMotionColour:
        if (capture)
            item.start_a.u = uint32_t(colour);
        colour = lerp_colour(item.start_a.u, item.a.u, p);
        return true;
    case kMotionSound:
        // The sound waits for the item's end, so a duration works as a delay. It plays once
        // because run_program then takes the item out of play.
        if (p >= 1.0f)
            play_motion_sound(item.text, item.a.i);
        return true;
    case kMotionVoice:
        if (p >= 1.0f) {
            StopGroupVoices(item.text);
            PlayVoice(item.text);
        }
        return true;
    default: return false;
    }
}

// Rewind: back to the label of the item's text (or the whole program); the runner then returns.
void rewind(MotionProgram& program, const MotionItem& item)
{
    size_t from = 0;
    if (!item.text.empty()) {
        size_t label = program.size();
        for (size_t i = 0; i < program.size(); ++i)
            if (program[i].type == kMotionLabel && program[i].text == item.text) {
                label = i;
                break;
            }
        if (label == program.size())
            debug_wprintf(L"rewind error. is not found label [%ls]", item.text.c_str());
        else
            from = label + 1;
    }
    const bool skip = skipping();
    for (size_t i = from; i < program.size(); ++i) {
        MotionItem& m = program[i];
        // Items from the starting point to the end become active again, a rewind item behind its
        // label among them, which is what makes a loop repeat.
        m.flags |= 1;
        // Reset makes a timed item capture new start values when it runs again, so a move-by
        // carries on from where the object then stands.
        if (m.duration != 0 && !skip)
            m.Reset();
    }
}

// What both runners share: the walk over the items with the time left over flowing on. apply
// returns false to make the runner return at once with `result`.
template <typename Apply>
int run_program(MotionProgram& program, double dt, Apply apply, bool& moved_with_time)
{
    // Neighbouring items that do not block get the same step and so run side by side. The result 2
    // means the walk ran its course; any other value comes from apply and ends the runner.
    double step = dt;
    const bool skip = skipping();
    for (size_t i = 0; i < program.size(); ++i) {
        MotionItem& item = program[i];
        if (!item.active())
            continue;
        // Read before Progress, which sets started.
        const bool was_started = item.started != 0;
        const float p = item.Progress(step, skip);
        // Start values are captured on an item's first tick. While skipping, Progress returns 1
        // without setting started, and the capture is still needed: a move-by adds to its start.
        const bool capture = item.duration == 0 || p == 0 || !was_started;
        if ((item.type == kMotionMoveTo || item.type == kMotionMoveBy) && item.duration != 0)
            moved_with_time = true;
        int result = 1;
        // Must leave before bit 0 is cleared below: rewind may just have set it again for its own
        // item, and clearing it would end the loop after one round.
        if (!apply(item, p, capture, result))
            return result;
        if (p >= 1.0f)
            item.flags &= ~1u;
        if (item.blocking()) {
            if (item.active())
                return 2;
            // The next item gets what is left: a duration of 1 reached at 1.2 passes on 0.2.
            step = item.elapsed - item.duration;
        }
    }
    // Finished items stay in the list until none is active, because a rewind may need them and
    // their labels again.
    const bool any_active = std::any_of(program.begin(), program.end(), [](const MotionItem& m) { return m.active(); });
    if (!any_active)
        program.clear();
    return 2;
}

void layer_animation(CLayer* layer, double dt)
{
    if (layer->current_animation.empty())
        return;
    auto found = layer->animations.find(layer->current_animation);
    if (found == layer->animations.end())
        return;
    const std::vector<AnimationStep>& steps = found->second;
    double total = 0;
    for (const AnimationStep& s : steps)
        total += s.duration;
    layer->animation_clock = std::min(total, layer->animation_clock + dt);
    double start = 0;
    for (const AnimationStep& s : steps) {
        // Both ends are inclusive and the first match returns: with two steps of 0.5, a clock of
        // 0.5 still belongs to the first.
        if (layer->animation_clock >= start && layer->animation_clock <= start + s.duration) {
            if (s.type == 0) {
                if (s.page != layer->current_page)
                    ApplyLayerPage(layer, s.page);
                layer->current_page = s.page;
            } else if (s.type == 2 && !s.names.empty()) {
                const std::string name = s.names[xorshift128_next() % s.names.size()];
                StartLayerAnimation(layer, name);
            }
            return;
        }
        start += s.duration;
    }
}

void layer_shake_scroll_filter(CLayer* layer, double dt, bool moved_with_time)
{
    layer->shake_clock += dt;
    if ((layer->shake_x != 0 || layer->shake_y != 0) && layer->shake_clock >= kShakeStep) {
        // Drawn in hundredths, so an amplitude of 2.5 gives offsets from -2.49 to 2.49. Starting
        // from base each time keeps the shake from drifting.
        layer->position[0] = layer->base_x + shake_offset(int32_t(std::fabs(layer->shake_x * 100))) / 100.0f;
        layer->position[1] = layer->base_y + shake_offset(int32_t(std::fabs(layer->shake_y * 100))) / 100.0f;
        layer->position[2] = 0;
        layer->flags |= D3DPLANE_DIRTY_POSITION;
    }
    while (layer->shake_clock > kShakeStep)
        layer->shake_clock -= kShakeStep;
    const bool scrolling = layer->scroll_u != 0 || layer->scroll_v != 0;
    if (scrolling && layer->vertex_count > 0 && layer->stride >= 28) {
        // The first texture coordinates follow the position, rhw and colour.
        constexpr size_t kUv = 20;
        const size_t n = layer->vertices.size() / layer->stride;
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (size_t i = 0; i < n; ++i) {
            float uv[2];
            std::memcpy(uv, layer->vertices.data() + i * layer->stride + kUv, sizeof uv);
            uv[0] += float(layer->scroll_u * dt);
            uv[1] += float(layer->scroll_v * dt);
            std::memcpy(layer->vertices.data() + i * layer->stride + kUv, uv, sizeof uv);
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], uv[a]);
                hi[a] = std::max(hi[a], uv[a]);
            }
        }
        // Once every vertex lies beyond 1 or -1 on an axis, all move back by the same whole
        // number, which changes nothing for a repeating texture and keeps the values small: 1.2 to
        // 2.2 becomes 0.2 to 1.2.
        for (int a = 0; a < 2; ++a) {
            float shift = 0;
            if (hi[a] < -1)
                shift = std::trunc(hi[a]);
            else if (lo[a] > 1)
                shift = std::trunc(lo[a]);
            if (shift == 0)
                continue;
            for (size_t i = 0; i < n; ++i) {
                float v;
                std::memcpy(&v, layer->vertices.data() + i * layer->stride + kUv + 4 * a, 4);
                v -= shift;
                std::memcpy(layer->vertices.data() + i * layer->stride + kUv + 4 * a, &v, 4);
            }
        }
        // The changed coordinates must reach the vertex buffer. Scrolling lands between texels,
        // hence the linear filter and the return before the point test.
        layer->UpdateVB(true);
        layer->filter = D3DTEXF_LINEAR;
        return;
    }
    // Point sampling is for a picture shown one to one; under a timed move, a scale or an angle it
    // would jump or look ragged.
    const bool point = !moved_with_time && tovel::host::record.display_scale == 1.0 && layer->scale[0] == 1.0f &&
                       layer->scale[1] == 1.0f && layer->angle == 0;
    layer->filter = point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

} // namespace

MotionItem::MotionItem(int32_t t, float value_a, double d)
    : MotionItem(t, 0, d, MotionValue{.f = value_a}, MotionValue{.i = 0})
{
}

MotionItem::MotionItem(int32_t t, int32_t e, double d, MotionValue value_a, MotionValue value_b)
    : type(t), a(value_a), b(value_b), easing(e)
{
    // The sign of d picks the flags: a positive one sets both low bits, while -0.5 keeps the
    // declared flags and still gives a duration of 0.5.
    if (d > 0) {
        flags = 3;
        duration = d;
    } else {
        duration = std::fabs(d);
    }
    Reset();
}

void MotionItem::Reset()
{
    started = 0;
    elapsed = 0;
}

float EaseProgress(float t, int32_t e)
{
    // Linear, and kept apart because k would be 1 and k - 1 is a divisor.
    if (e == 0)
        return t;
    // Negative e starts fast, positive e starts slowly, and both meet 0 and 1 at the ends. At t =
    // 0.5, e = 1 gives k = 0.5 and a progress of 1/3; e = -1 gives k = 2 and 2/3.
    const float k = e < 0 ? float(1 - e) : 1.0f / float(e + 1);
    return 1.0f - (k / ((k - 1.0f) * t + 1.0f) - 1.0f) / (k - 1.0f);
}

float MotionItem::Progress(double dt, bool skip)
{
    if (duration == 0 || skip)
        return 1.0f;
    if (dt < 0) {
        Reset();
        return 0.0f;
    }
    elapsed += dt;
    // The first timed tick returns 0, even if dt exceeds the duration, but its time counts: with
    // duration 1, no easing and ticks of 0.4 the results are 0, 0.8 and 1.
    if (!started) {
        started = 1;
        return 0.0f;
    }
    if (elapsed >= duration)
        return 1.0f;
    const float t = std::min(1.0f, float(elapsed / duration));
    return EaseProgress(t, easing);
}

void MergeMotionItems(MotionProgram& target, MotionProgram& items, int mode)
{
    if (mode == 0) {
        target = std::move(items);
    } else if (mode == 1) {
        // Mode 1 puts the new items ahead of the old ones; any mode other than 0 and 1 puts them
        // behind.
        items.insert(items.end(), std::make_move_iterator(target.begin()), std::make_move_iterator(target.end()));
        target = std::move(items);
    } else {
        target.insert(target.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    }
    items.clear();
}

namespace {
bool has_move(const MotionProgram& program)
{
    return std::any_of(program.begin(), program.end(),
                       [](const MotionItem& m) { return m.type == kMotionMoveTo || m.type == kMotionMoveBy; });
}
} // namespace

void SetLayerMotion(CLayer* layer, MotionProgram& items, int mode)
{
    MergeMotionItems(layer->motion, items, mode);
    // Looks at the merged program, so moves kept from before count as well; the mark is never
    // taken back here.
    if (has_move(layer->motion))
        layer->moved = 1;
}

void SetSpriteMotion(CSprite* sprite, MotionProgram& items, int mode)
{
    MergeMotionItems(sprite->motion, items, mode);
    if (has_move(sprite->motion))
        sprite->moved = 1;
}

int RunLayerMotion(CLayer* layer, double dt)
{
    // Runs first and with the full dt, so page changes go on even in a tick that an end or rewind
    // item cuts short.
    layer_animation(layer, dt);
    bool moved_with_time = false;
    const int walked = run_program(
        layer->motion, dt,
        [&](MotionItem& item, float p, bool capture, int& result) {
            if (apply_colour_and_sound(item, p, capture, layer->colour)) {
                if (item.type == kMotionAlpha)
                    layer->flags |= D3DPLANE_DIRTY_ALPHA;
                else if (item.type == kMotionColour)
                    layer->flags |= D3DPLANE_DIRTY_COLOUR;
                return true;
            }
            switch (item.type) {
            case kMotionPivot: {
                if (capture) {
                    item.start_a.f = float(layer->pivot[0]);
                    item.start_b.f = float(layer->pivot[1]);
                }
                const float nx = lerp(item.start_a.f, item.a.f, p), ny = lerp(item.start_b.f, item.b.f, p);
                if (item.duration == 0) {
                    // An instant pivot change shifts position and base along with it: from 0 to 50
                    // at a position_scale of 2 adds 100. The old pivot is needed for the
                    // difference, so this comes before it is overwritten.
                    const float mx = (nx - float(layer->pivot[0])) * layer->position_scale;
                    const float my = (ny - float(layer->pivot[1])) * layer->position_scale;
                    layer->position[0] += mx;
                    layer->position[1] += my;
                    layer->base_x += mx;
                    layer->base_y += my;
                }
                layer->pivot[0] = int32_t(nx);
                layer->pivot[1] = int32_t(ny);
                layer->flags |= D3DPLANE_DIRTY_POSITION;
                break;
            }
            case kMotionMoveTo:
            case kMotionMoveBy: {
                if (capture) {
                    item.start_a.f = layer->position[0];
                    item.start_b.f = layer->position[1];
                }
                const float tx = item.type == kMotionMoveTo ? item.a.f : item.start_a.f + item.a.f;
                const float ty = item.type == kMotionMoveTo ? item.b.f : item.start_b.f + item.b.f;
                // base follows position, since shaking measures from base and would otherwise
                // throw the layer back to where it was.
                layer->position[0] = layer->base_x = lerp(item.start_a.f, tx, p);
                layer->position[1] = layer->base_y = lerp(item.start_b.f, ty, p);
                layer->position[2] = 0;
                layer->flags |= D3DPLANE_DIRTY_POSITION;
                break;
            }
            case kMotionScale: {
                if (capture) {
                    // Item values are free of position_scale: it is divided out of the start and
                    // multiplied in on writing. At a factor of 1.5, a scale of 1.5 starts as 1 and
                    // a target of 2 ends as 3.
                    item.start_a.f = layer->scale[0] / layer->position_scale;
                    item.start_b.f = layer->scale[1] / layer->position_scale;
                }
                layer->scale[0] = lerp(item.start_a.f, item.a.f, p) * layer->position_scale;
                layer->scale[1] = lerp(item.start_b.f, item.b.f, p) * layer->position_scale;
                layer->flags |= D3DPLANE_DIRTY_POSITION;
                break;
            }
            case kMotionRotate:
                // The angle is stored in radians, item values are in degrees.
                if (capture)
                    item.start_a.f = layer->angle * 57.295776f;
                layer->angle = lerp(item.start_a.f, item.a.f, p) * 0.017453292f;
                layer->flags |= D3DPLANE_DIRTY_POSITION;
                break;
            case kMotionShake:
                if (capture) {
                    item.start_a.f = layer->shake_x;
                    item.start_b.f = layer->shake_y;
                }
                layer->shake_x = lerp(item.start_a.f, item.a.f, p);
                layer->shake_y = lerp(item.start_b.f, item.b.f, p);
                // At zero amplitude the shake code no longer writes the position, so the last
                // random offset has to be taken off here.
                if (p >= 1.0f && layer->shake_x == 0 && layer->shake_y == 0) {
                    layer->position[0] = layer->base_x;
                    layer->position[1] = layer->base_y;
                    layer->flags |= D3DPLANE_DIRTY_POSITION;
                }
                break;
            case kMotionBlend: {
                static constexpr D3DBLEND kPairs[5][2] = {
                    {D3DBLEND_ONE, D3DBLEND_ZERO},         {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},     {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
                    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR},
                };
                // Negative a turns the item into a mosaic setting with its size in b; values from
                // 5 up match no pair and change nothing.
                if (item.a.i < 0) {
                    layer->mosaic_size = item.b.i;
                } else if (item.a.i < 5) {
                    layer->src_blend = kPairs[item.a.i][0];
                    layer->dest_blend = kPairs[item.a.i][1];
                }
                break;
            }
            // Ends the walk with 0 and leaves this item active, so the next run that reaches it
            // stops again.
            case kMotionEnd: result = 0; return false;
            case kMotionRewind:
                rewind(layer->motion, item);
                result = 1;
                return false;
            case kMotionPriority:
                if (ScriptObject* entry = FindLayerEntry(layer))
                    entry->priority = item.a.i;
                break;
            case kMotionScroll:
                if (capture) {
                    item.start_a.f = layer->scroll_u;
                    item.start_b.f = layer->scroll_v;
                }
                layer->scroll_u = lerp(item.start_a.f, item.a.f, p);
                layer->scroll_v = lerp(item.start_b.f, item.b.f, p);
                break;
            default: break;
            }
            return true;
        },
        moved_with_time);
    if (walked != 2)
        return walked;
    layer_shake_scroll_filter(layer, dt, moved_with_time);
    return 1;
}

int RunSpriteMotion(CSprite* sprite, double dt)
{
    bool moved_with_time = false;
    // The hover refresh that follows a move may hand a hint sprite (this one too) a new program,
    // so it waits until the walk is done with the items it holds.
    bool moved = false;
    const int walked = run_program(
        sprite->motion, dt,
        [&](MotionItem& item, float p, bool capture, int& result) {
            if (apply_colour_and_sound(item, p, capture, sprite->colour))
                return true;
            switch (item.type) {
            case kMotionMoveTo:
            case kMotionMoveBy: {
                if (capture) {
                    item.start_a.f = sprite->x;
                    item.start_b.f = sprite->y;
                }
                const float tx = item.type == kMotionMoveTo ? item.a.f : item.start_a.f + item.a.f;
                const float ty = item.type == kMotionMoveTo ? item.b.f : item.start_b.f + item.b.f;
                sprite->x = sprite->base_x = lerp(item.start_a.f, tx, p);
                sprite->y = sprite->base_y = lerp(item.start_b.f, ty, p);
                moved = true;
                break;
            }
            case kMotionScale: {
                // Unlike the layer's, the captured start already holds the display scale, so the
                // factor is applied to the target alone: 2 at a display scale of 1.5 becomes 3.
                const float scale = float(tovel::host::record.display_scale);
                if (capture) {
                    item.start_a.f = sprite->scale_x;
                    item.start_b.f = sprite->scale_y;
                }
                sprite->scale_x = lerp(item.start_a.f, item.a.f * scale, p);
                sprite->scale_y = lerp(item.start_b.f, item.b.f * scale, p);
                break;
            }
            case kMotionShake:
                if (capture) {
                    item.start_a.f = sprite->shake_x;
                    item.start_b.f = sprite->shake_y;
                    sprite->base_x = sprite->x;
                    sprite->base_y = sprite->y;
                }
                sprite->shake_x = lerp(item.start_a.f, item.a.f, p);
                sprite->shake_y = lerp(item.start_b.f, item.b.f, p);
                if (p >= 1.0f && sprite->shake_x == 0 && sprite->shake_y == 0) {
                    sprite->x = sprite->base_x;
                    sprite->y = sprite->base_y;
                }
                break;
            case kMotionBlend: sprite->blend_mode = item.a.i; break;
            case kMotionEnd: result = 0; return false;
            case kMotionAnimation:
                // Starts once, at the end of the item's duration; a non-zero a picks 25 over 9.
                if (p >= 1.0f) {
                    const std::string name = wide_to_narrow_string(item.text.c_str(), int(item.text.size()));
                    sprite->SetAnimation(name.c_str(), item.a.i ? 25 : 9, 0.0);
                }
                break;
            case kMotionRewind:
                rewind(sprite->motion, item);
                result = 1;
                return false;
            case kMotionPriority:
                if (ScriptObject* entry = FindScriptObject(sprite->object_name))
                    entry->priority = item.a.i;
                break;
            default: break;
            }
            return true;
        },
        moved_with_time);
    // Told before the early return, so a move is reported even when an end or rewind item cut the
    // walk short.
    if (moved)
        NotifyLinkSpriteMoved(sprite);
    if (walked != 2)
        return walked;
    sprite->shake_clock += dt;
    if ((sprite->shake_x != 0 || sprite->shake_y != 0) && sprite->shake_clock >= kShakeStep) {
        // Offsets are whole pixels: an amplitude of 5 gives -4 to 4, and one of 1 or less gives
        // none.
        sprite->x = sprite->base_x + shake_offset(int32_t(std::fabs(sprite->shake_x)));
        sprite->y = sprite->base_y + shake_offset(int32_t(std::fabs(sprite->shake_y)));
    }
    while (sprite->shake_clock > kShakeStep)
        sprite->shake_clock -= kShakeStep;
    const bool point = sprite->rotation == 0 && sprite->scale_x == 1.0f && sprite->scale_y == 1.0f &&
                       sprite->x == std::floor(sprite->x) && sprite->y == std::floor(sprite->y);
    sprite->texture_filter = point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    return 1;
}
