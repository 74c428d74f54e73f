// The battle's two pulsing full-screen warnings and the silence behind one of them:
// - `override_image_t`: an image that fades in over 0.75 s, holds 0.5 s, fades out over 1.5 s and
//   waits 1.5 s, again while repeating; hidden, it ends its fade-out and removes itself.
// - `alert_t` (image 1300): the chime "ef026" 0.1 s after each start and the siren "sc700" 2 s
//   after it and every 12 s while it repeats; stopping hands the siren to the fade list.
// - `anacoustic_t` (image 1302): holds a mute token while shown.
// - `sound_mute_t`: while a mute token lives, effects are ducked to silence at once and the music
//   fades out over a second; afterwards both come back and the mute removes itself.
// - The fade list: sounds handed over fade out by 0.1 a step on a 100 ms window timer and are
//   released once silent.
//
// The overlays and the mute live in the core's owned list; the cockpit knows the overlays weakly.
// Game thread only (the fade timer's procedure runs in the game thread's message loop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/hud/panel_base.h"

class DSSound;

namespace tovel::widget {
class image_box_t;
}

namespace tovel::Interface {

// Plays a HUD sound at full volume, collecting the started sounds into `list` when given.
using hud_sound_player_t = std::function<void(const wchar_t* name, std::vector<DSSound*>* list)>;
hud_sound_player_t& hud_sound_player();
void play_hud_sound(const wchar_t* name, std::vector<DSSound*>* list = nullptr);

class override_image_t : public suicider::node_t, public advancer::node_t {
public:
    enum phase_t : std::int32_t { fading_in = 0, holding = 1, fading_out = 2, gap = 3 };

    override_image_t(core::core_t* core, std::int32_t image_id, std::int32_t draw_key);
    virtual void start(core::core_t* core) {}
    virtual void stop() {}
    bool advance(advancer::state_t& record) override;
    void set_alpha(double value);

    std::int32_t phase = fading_in;
    bool repeating = false;
    double clock = 0.0;
    double alpha = 0.0;
    std::shared_ptr<widget::image_box_t> image;
};

class alert_t : public override_image_t {
public:
    explicit alert_t(core::core_t* core);
    ~alert_t() override;
    void start(core::core_t* core) override;
    void stop() override;
    bool advance(advancer::state_t& record) override;

    double chime = never;
    double siren = never;
    std::vector<DSSound*> sirens;
    static constexpr double never = 1.7976931348623157e308;
};

class anacoustic_t : public override_image_t {
public:
    explicit anacoustic_t(core::core_t* core);
    void start(core::core_t* core) override;
    void stop() override;

    std::shared_ptr<int> token;
};

// Shows the overlay in the slot (made when none lives); an overlay still repeating is left as it is.
void start_alert(std::weak_ptr<alert_t>& slot, core::core_t* core);
void start_anacoustic(std::weak_ptr<anacoustic_t>& slot, core::core_t* core);
// Ends the repeating of the overlay in the slot, when one lives.
template <class T> void stop_override(std::weak_ptr<T>& slot)
{
    if (auto live = slot.lock()) {
        live->repeating = false;
        live->stop();
    }
}

// The duck table of the shell as the mute reaches it (the sound layer's hooks).
struct duck_t {
    int handle = 0;
    double level = 1.0;
};

class sound_mute_t : public advancer::node_t, public suicider::node_t {
public:
    sound_mute_t();
    ~sound_mute_t() override;
    bool advance(advancer::state_t& record) override;
    void send_music_volume();

    std::weak_ptr<int> token;
    duck_t music, effects;
};

// The live mute token (shared by every holder), making the mute when none is registered.
std::shared_ptr<int> acquire_sound_mute(core::core_t* core);
std::shared_ptr<sound_mute_t> current_sound_mute();
void reset_sound_mute();

// Takes the sounds over (the vector is left empty): they fade out while the sound device runs,
// else they are released at once.
void fade_out_sounds(std::vector<DSSound*>& sounds);
// One 0.1 step of every handed-over sound; silent or stopped sounds are released.
void fade_out_step();
// The attenuation after one step from `stored` (hundredths of a decibel); false when silent.
bool faded_attenuation(int stored, int& next);
// Releases every handed-over sound and stops the timer (before the sound device goes, and tests).
void flush_faded_sounds();
std::size_t faded_sound_count();

} // namespace tovel::Interface
