/*
 * Gives every unit of the battle an actor in the presenter's view whose puppet body draws nothing.
 * The global puppet maker is replaced first, then the actors are added inside a presenter play.
 * The maker stays replaced after that, so puppets made through it later in the run get recording
 * bodies too, until stop_recording_actors clears it.
 */
#include "tools/battlesim/recording_actors.h"

#include <memory>

#include "battle_view/actor/actor_info.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/system/actor_records.h"
#include "battle_view/system/view_link.h"
#include "battle/system/system.h"
#include "puppet/holder.h"
#include "puppet/puppet.h"
#include "tools/battlesim/present.h"

namespace battlesim {

namespace {

// A body that plays every animation for the recorded length and shows nothing.
class recording_body_t : public tovel::puppet::holder_t {
public:
    void keep_alive(tovel::puppet::keep_alive_t&) override {}
    // The name is ignored: an unknown motion has the same length as a known one.
    double motion_length(const tovel::puppet::u8string_t&) override { return recorded_animation_length; }
    double animation_length(const tovel::puppet::u8string_t&) override { return recorded_animation_length; }
    // The assignment is also the result, so every play call reports success. Since update() does
    // nothing, a body does not stop by itself when the length has passed.
    bool play(const tovel::puppet::u8string_t&, double, bool) override { return playing = true; }
    bool play_from(const tovel::puppet::u8string_t&, double, double) override { return playing = true; }
    bool play_times(const tovel::puppet::u8string_t&, double, double, std::int32_t) override { return playing = true; }
    void stop() override { playing = false; }
    void update(double) override {}
    void place(const tovel::core::render_context_t*, const float[3], float, float, float, float, float,
               std::uint32_t) override
    {
    }
    void draw(const tovel::core::render_context_t&, std::uint32_t, tovel::puppet::render_param_t&) override {}
};

} // namespace

bool stand_recording_actors(presenter_t& presenter, tovel::battle::system_t& battle,
                            const std::map<std::uint32_t, std::int32_t>& bodies, std::ostream& out)
{
    // Must be in place before the play below, which creates the actors.
    tovel::Interface::puppet_maker() = [](tovel::core::has_3d_t* layer3d, char kind,
                                          const tovel::Interface::wide_text_t& name, float scale, int,
                                          bool unregistered) {
        return std::make_shared<tovel::puppet::puppet_t>(layer3d, kind, name, scale,
                                                         std::make_unique<recording_body_t>(), true, unregistered);
    };
    // The callback holds references to this function's arguments, so it has to run before play
    // returns.
    const bool idle = presenter.play({}, out, [&presenter, &battle, &bodies] {
        tovel::Interface::interface_t& facade = presenter.facade();
        for (const auto& [serial, unit] : battle.units) {
            if (!unit)
                continue;
            tovel::battle::actor_record_t record = tovel::battle::make_unit_actor_record(*unit);
            // Only units listed in bodies get another model; the rest keep the one from their own
            // record.
            if (auto body = bodies.find(serial); body != bodies.end())
                record.model_id = body->second;
            facade.get_unit_sequences()->push(facade.add_actor(tovel::battle::make_actor_init(record)));
        }
    });
    out << "  present actors=" << presenter.facade().view->actors.size() << "\n";
    return idle;
}

// Bodies already made are owned by their puppets and stay with them.
void stop_recording_actors() { tovel::Interface::puppet_maker() = nullptr; }

} // namespace battlesim
