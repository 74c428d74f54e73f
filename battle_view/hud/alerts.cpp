// The alert and anacoustic overlays, the sound mute and the fade list of handed-over sounds.
#include "battle_view/hud/alerts.h"

#include <algorithm>
#include <cmath>
#include <list>

#include <windows.h>

#include "engine/core/core.h"
#include "input_audio/music/music_stream.h"
#include "input_audio/sound/dsound_device.h"
#include "input_audio/sound/sound_play.h"
#include "input_audio/sound/volume_curve.h"
#include "ui/widget/image_box.h"

namespace tovel::Interface {

hud_sound_player_t& hud_sound_player()
{
    static hud_sound_player_t player;
    return player;
}

// A player set in the hook replaces the sound layer's own call entirely.
void play_hud_sound(const wchar_t* name, std::vector<DSSound*>* list)
{
    if (const auto& player = hud_sound_player())
        player(name, list);
    else
        sound::play(name, 1.0f, 0.0f, list);
}

namespace {
// The device destroys every sound it still lists when it goes: a handle it no longer lists is
// gone and must not be released again.
void release_sound(DSSound* sound)
{
    if (IsSoundAlive(sound, false))
        sound->Release();
}
} // namespace

// ---- override images

override_image_t::override_image_t(core::core_t* core, std::int32_t image_id, std::int32_t draw_key)
{
    image = std::make_shared<widget::image_box_t>(image_id, widget::vector2_t{640.0f, 360.0f}, 1.0f, 1.0);
    image->set_alpha(0.0);
    image->order = draw_key;
    image->sub_order = 1.0f;
    if (core)
        core->draw_nodes().push(std::shared_ptr<draw::node_t>(image));
}

void override_image_t::set_alpha(double value)
{
    alpha = value;
    image->set_alpha(value);
}

// One full cycle lasts 0.75 + 0.5 + 1.5 + 1.5 = 4.25 s. Each phase change sets the clock back to 0
// and drops the overshoot; while the record is not running, the clock stands still.
bool override_image_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    clock += record.advance_time;
    switch (phase) {
    case fading_in:
        if (clock < 0.75) {
            set_alpha(clock / 0.75);
        } else {
            clock = 0.0;
            phase = holding;
            set_alpha(1.0);
        }
        break;
    case holding:
        // Once repeating ends, the hold is cut short at the next advance, but a fade-in under way
        // still runs to its end first.
        if (!repeating || clock >= 0.5) {
            phase = fading_out;
            clock = 0.0;
        }
        break;
    case fading_out:
        if (clock < 1.5) {
            // At 0.6 s into the fade-out the alpha is 1 - 0.6 / 1.5 = 0.6.
            set_alpha(1.0 - clock / 1.5);
        } else {
            phase = gap;
            clock = 0.0;
            set_alpha(0.0);
        }
        break;
    default:
        // Removal happens only here, at alpha 0, so a stopped overlay never vanishes while
        // visible. If it is started again before this point, the same object carries on with its
        // cycle.
        if (!repeating) {
            suicide();
        } else if (clock >= 1.5) {
            phase = fading_in;
            clock = 0.0;
        }
        break;
    }
    return true;
}

// ---- alert

alert_t::alert_t(core::core_t* core) : override_image_t(core, 1300, 4) {}

// Covers an alert destroyed without a stop. After a stop the vector is already empty and nothing
// is handed over twice.
alert_t::~alert_t() { fade_out_sounds(sirens); }

// Both values are countdowns that advance() lowers, so starting an overlay that is still fading
// out arms the chime and the siren afresh.
void alert_t::start(core::core_t*)
{
    chime = 0.1;
    siren = 2.0;
}

void alert_t::stop() { fade_out_sounds(sirens); }

bool alert_t::advance(advancer::state_t& record)
{
    override_image_t::advance(record);
    if (!record.running)
        return true;
    chime -= record.advance_time;
    if (chime <= 0.0) {
        // Subtracting frame times from the largest double does not bring it down to 0, so the
        // chime sounds once per start.
        chime = never;
        play_hud_sound(L"ef026");
    }
    siren -= record.advance_time;
    // After a stop the countdown runs on below 0 without effect, until start() sets it again.
    if (siren <= 0.0 && repeating) {
        siren = 12.0;
        std::vector<DSSound*> started;
        play_hud_sound(L"sc700", &started);
        // The previous siren is held only here: releasing it stops it.
        for (DSSound* s : sirens)
            release_sound(s);
        sirens = std::move(started);
    }
    return true;
}

// ---- anacoustic

anacoustic_t::anacoustic_t(core::core_t* core) : override_image_t(core, 1302, 5) {}

void anacoustic_t::start(core::core_t* core)
{
    // Keeps a token already held. The mute watches only the token's lifetime, so dropping it in
    // stop() is what ends this overlay's share in the silence.
    if (!token)
        token = acquire_sound_mute(core);
}

void anacoustic_t::stop() { token.reset(); }

namespace {
// The slot is weak, so the overlay depends on the core for its life; without a core it lasts only
// for this call. The repeating flag is tested before start(), since a second start would reset the
// countdowns of a running alert.
template <class T> void start_override(std::weak_ptr<T>& slot, core::core_t* core)
{
    auto live = slot.lock();
    if (!live) {
        live = pre_shared::make<T>(core);
        if (core) {
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(live));
            suicider::add_to_owner(core->owned(), std::shared_ptr<suicider::node_t>(live));
        }
        slot = live;
    }
    if (!live->repeating) {
        live->repeating = true;
        live->start(core);
    }
}
} // namespace

void start_alert(std::weak_ptr<alert_t>& slot, core::core_t* core) { start_override(slot, core); }
void start_anacoustic(std::weak_ptr<anacoustic_t>& slot, core::core_t* core) { start_override(slot, core); }

// ---- sound mute

namespace {
std::weak_ptr<sound_mute_t>& current_mute()
{
    static std::weak_ptr<sound_mute_t> mute;
    return mute;
}

// The level is recorded even without a handle or hook, so the fades in advance() still progress
// and the mute can finish. NaN is ignored and the old level stays.
void set_duck(duck_t& duck, double level)
{
    if (std::isnan(level))
        return;
    duck.level = level;
    if (duck.handle != 0 && ::sound::levels().setDuckLevel)
        ::sound::levels().setDuckLevel(duck.handle, level);
}
} // namespace

sound_mute_t::sound_mute_t()
{
    priority = -1;
    if (auto add = ::sound::levels().addDuck) {
        music.handle = add(1.0, true, false);
        effects.handle = add(1.0, false, true);
    }
}

// A mute destroyed in mid-fade must first bring the music back: the duck is set to 1.0 and the new
// volume sent while its handle is still valid. After a normal end the level is already 1.0 and
// this is skipped.
sound_mute_t::~sound_mute_t()
{
    if (music.level < 1.0) {
        set_duck(music, 1.0);
        send_music_volume();
    }
    if (auto erase = ::sound::levels().eraseDuck) {
        if (effects.handle != 0)
            erase(effects.handle);
        if (music.handle != 0)
            erase(music.handle);
    }
    token.reset();
}

// The music window learns of a changed duck only through this message, so each change of the music
// level is followed by a call. The message is posted and not waited for; without the hook the
// volume is 10000.
void sound_mute_t::send_music_volume()
{
    const auto ducked = ::sound::levels().duckedMusicVolume;
    const int volume = ducked ? ducked() : 10000;
    if (HWND window = music::GetMusicWindow())
        PostMessageW(window, music::kLevel, WPARAM(volume), 0);
}

bool sound_mute_t::advance(advancer::state_t& record)
{
    if (!record.running)
        return true;
    const double step = record.advance_time;
    if (!token.expired()) {
        if (effects.level > 0.0)
            set_duck(effects, 0.0);
        if (music.level > 0.0) {
            // The level moves by the elapsed seconds: steps of 0.25 s take the music from 1.0 to
            // 0.75 and to silence after four.
            set_duck(music, std::max(0.0, music.level - step));
            send_music_volume();
        }
        return true;
    }
    if (effects.level < 1.0)
        set_duck(effects, 1.0);
    // The sum is kept unclamped for the end test: 0.9 + 0.25 gives 1.15, the duck is set to 1.0
    // and the mute removes itself.
    const double level = music.level + step;
    set_duck(music, std::min(level, 1.0));
    send_music_volume();
    if (level >= 1.0)
        suicide();
    return true;
}

std::shared_ptr<int> acquire_sound_mute(core::core_t* core)
{
    auto mute = current_mute().lock();
    // A mute that is no longer owned is on its way out and is replaced. One that is owned but has
    // lost its token is still fading back; it gets a new token and fades down again from its
    // present level.
    if (mute && mute->owned()) {
        if (auto live = mute->token.lock())
            return live;
    } else {
        mute = pre_shared::make<sound_mute_t>();
        if (core) {
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(mute));
            suicider::add_to_owner(core->owned(), std::shared_ptr<suicider::node_t>(mute));
        }
        current_mute() = mute;
    }
    // The number is never read; only the lifetime of the token counts.
    auto token = std::make_shared<int>(0);
    mute->token = token;
    return token;
}

std::shared_ptr<sound_mute_t> current_sound_mute() { return current_mute().lock(); }
void reset_sound_mute() { current_mute().reset(); }

// ---- fade list

namespace {
// The list holds raw handles that it must release itself, one group per hand-over. A timer of 0
// means none is running.
struct fade_list_t {
    std::list<std::vector<DSSound*>> groups;
    UINT_PTR timer = 0;
};
fade_list_t& fade_list()
{
    static fade_list_t list;
    return list;
}

void CALLBACK fade_out_timer_proc(HWND, UINT, UINT_PTR, DWORD)
{
    // Nothing may leave a system callback.
    try {
        fade_out_step();
    } catch (...) {
        flush_faded_sounds();
    }
}

void stop_timer()
{
    auto& list = fade_list();
    if (list.timer != 0) {
        // A timer without a window can be killed only by the id that SetTimer returned.
        KillTimer(nullptr, list.timer);
        list.timer = 0;
    }
}

// The sound layer flushes the list before the device goes.
struct flush_hook_t {
    flush_hook_t() { SetBeforeSoundFinalize(&flush_faded_sounds); }
};
} // namespace

void fade_out_sounds(std::vector<DSSound*>& sounds)
{
    if (sounds.empty())
        return;
    // The first hand-over registers the flush, once for the whole run.
    static flush_hook_t hook;
    auto& list = fade_list();
    if (!GetDirectSound()) {
        for (DSSound* s : sounds)
            release_sound(s);
        sounds.clear();
        return;
    }
    list.groups.push_back(std::move(sounds));
    // A moved-from vector has no guaranteed content; the clear gives callers the empty vector they
    // rely on.
    sounds.clear();
    // All groups share one timer. If SetTimer fails it returns 0, and the next hand-over tries
    // again.
    if (list.timer == 0)
        list.timer = SetTimer(nullptr, 0, 100, fade_out_timer_proc);
}

// Turns the attenuation into a linear level, takes off 0.1 and converts back, so the steps are
// even in level and not in decibels. From 0 the level goes 1.0 to 0.9 and next becomes -151; from
// -4000 the level is about 0.06, so the result is false and next stays unset.
bool faded_attenuation(int stored, int& next)
{
    double level = stored <= -10000 ? 0.0 : stored >= 0 ? 1.0 : std::clamp(std::pow(10.0, stored / (100.0 * 33.2)), 0.0, 1.0);
    level -= 0.1;
    if (level <= 0.0)
        return false;
    next = level >= 1.0 ? 0 : std::clamp(int(std::log10(level) * 100.0 * 33.2), -10000, 0);
    return true;
}

void fade_out_step()
{
    auto& list = fade_list();
    for (auto group = list.groups.begin(); group != list.groups.end();) {
        for (auto it = group->begin(); it != group->end();) {
            DSSound* s = *it;
            bool keep = false;
            // Bit 0 is the playing status; a sound that has ended by itself skips the fade and is
            // released. The handles are used here without an alive check, which relies on the
            // flush having emptied the list before the device goes.
            if (s->GetStatus() & 1u) {
                int next = 0;
                if (faded_attenuation(s->volume, next)) {
                    if (next != s->volume)
                        s->ApplyVolume(next);
                    keep = true;
                } else {
                    s->Stop();
                }
            }
            if (keep) {
                ++it;
            } else {
                // The handle leaves the list before it is released, so the list never keeps a
                // released one.
                it = group->erase(it);
                release_sound(s);
            }
        }
        group = group->empty() ? list.groups.erase(group) : std::next(group);
    }
    if (list.groups.empty())
        stop_timer();
}

void flush_faded_sounds()
{
    auto& list = fade_list();
    // The groups are taken out and the timer stopped before the first release, so the shared list
    // is already empty while sounds are being released. They are cut off without a fade.
    auto groups = std::move(list.groups);
    list.groups.clear();
    stop_timer();
    for (auto& group : groups)
        for (DSSound* s : group)
            release_sound(s);
}

std::size_t faded_sound_count()
{
    std::size_t n = 0;
    for (const auto& g : fade_list().groups)
        n += g.size();
    return n;
}

} // namespace tovel::Interface
