// The least body of the cockpit until its overlays are built: every operation does nothing.
#include "battle/hud/cockpit.h"

namespace tovel::Interface {

// Defined out of line, so code that destroys a cockpit links against the definition here.
cockpit_t::~cockpit_t() = default;
// The parameters are unnamed because nothing reads them: the text is not stored, and the weak
// reference is dropped on return without being locked.
void cockpit_t::push_log(std::uint64_t, const basic_string_t<wchar_t>&, std::weak_ptr<void>) {}
void cockpit_t::set_pc_hp(double, double, bool) {}
void cockpit_t::set_pc_level(std::int32_t) {}
void cockpit_t::set_pc_face(std::int32_t) {}
void cockpit_t::set_mp(std::int32_t, std::int32_t, bool) {}
void cockpit_t::flash_mp(float, float) {}
void cockpit_t::set_tp(std::int32_t) {}
void cockpit_t::add_valet(const valet_spec_t&) {}
// Neither the spec nor the unit is kept. The setters below, by unit and by character, therefore
// accept an id that was not added before, as there is no lookup that could fail.
void cockpit_t::assign_valet_unit(const valet_spec_t&, std::weak_ptr<void>) {}
void cockpit_t::set_valet_hp_by_unit(UNIT_ID, double, double, bool) {}
void cockpit_t::set_valet_hp_by_character(std::int32_t, double, double, bool) {}
void cockpit_t::set_valet_level_by_unit(UNIT_ID, std::int32_t) {}
void cockpit_t::set_valet_level_by_character(std::int32_t, std::int32_t) {}
void cockpit_t::request_relocation(bool) {}
void cockpit_t::drop_relocation() {}
void cockpit_t::set_dp(std::int32_t, bool) {}
// Returns at once and leaves nothing behind that a sequence could wait on; the weak reference is
// again released unread.
void cockpit_t::show_caption(const basic_string_t<wchar_t>&, const basic_string_t<wchar_t>&, std::weak_ptr<void>,
                             bool)
{
}
void cockpit_t::show_scope(std::int32_t, std::weak_ptr<void>, bool) {}
void cockpit_t::show_loss(bool, bool) {}
void cockpit_t::set_dark(std::int32_t, float) {}
void cockpit_t::set_miasma(std::int32_t, bool) {}
void cockpit_t::show_alert(bool) {}
void cockpit_t::show_anacoustic(bool) {}
void cockpit_t::clear_radar_switch(std::int32_t) {}
void cockpit_t::pop_unit_icon(std::int32_t, const stratum::grid_point_t&, std::int32_t, UNIT_ID) {}
void cockpit_t::pop_exclamation(float) {}

} // namespace tovel::Interface
