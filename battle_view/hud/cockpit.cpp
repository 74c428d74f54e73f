// The cockpit: the view's HUD commands reaching the panels and overlays of `hud_t`, and the view's
// answers the overlays ask for (footer holds, the scope's camera subject, the field light).
#include "battle_view/hud/cockpit.h"

#include "battle_view/actor/actor.h"
#include "battle_view/actor/actor_info.h"
#include "battle_view/hud/alerts.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/guide.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/popups.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/interface.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"

namespace tovel::Interface {

namespace {
// The camera subject's screen offset from the camera's look point, back-buffer pixels.
point2_t subject_offset(const implement_t* view)
{
    // The locked pointer is a temporary that lives to the end of this statement, so the subject
    // cannot die during the call. A subject already gone is passed on as null.
    const auto offset = view->screen_offset_of(view->camera_subject.lock().get());
    return {offset.first, offset.second};
}
} // namespace

// Creates the HUD and the log on the same core, then gives the HUD its ways back to the view. The
// callbacks hold the view as a plain pointer and do not keep it alive, so the destructor has to
// take them away again. Without a view none are installed and the panels still work.
cockpit_t::cockpit_t(implement_t* view_, core::core_t* core_)
    : view(view_), core(core_), hud(std::make_unique<hud_t>(core_)), log(std::make_unique<battle_log_t>(core_))
{
    if (view) {
        implement_t* v = view;
        hud->hold_footers = [v](const std::weak_ptr<void>& token) { v->hold_gauge_footers(token); };
        hud->scope_target->follows_look_target = [v] { return v->look_target_free(); };
        hud->scope_target->subject_offset = [v] { return subject_offset(v); };
        // Read once, here: a view that has no 3D layer at this point leaves the field's layer as
        // hud_t made it.
        if (v->layer3d)
            hud->dark_field.layer = &v->layer3d->implementation();
    }
}

// The body runs before the members are destroyed, so hud is still valid while its callbacks are
// cleared.
cockpit_t::~cockpit_t()
{
    // The scope may outlive the cockpit in the core's lists: it must not ask a gone view.
    hud->scope_target->follows_look_target = nullptr;
    hud->scope_target->subject_offset = nullptr;
    hud->hold_footers = nullptr;
}

void cockpit_t::setup_panels(std::int32_t face_id, std::int32_t level, const party_status_t& current,
                             const party_status_t& maximum, std::int32_t floor)
{
    hud->setup_panels(face_id, level, current, maximum, floor);
}

void cockpit_t::set_pc_hp(double current, double maximum, bool immediate)
{
    // The panel is redrawn only when set_hp returns true; before setup_panels has made a panel the
    // call does nothing.
    if (hud->pc && hud->pc->set_hp(current, maximum, immediate))
        hud->pc->refresh();
}

void cockpit_t::set_pc_level(std::int32_t level)
{
    if (hud->pc)
        hud->pc->set_level(level);
}

void cockpit_t::set_pc_face(std::int32_t info_id)
{
    if (hud->pc)
        hud->pc->set_face(info_id);
}

void cockpit_t::set_mp(std::int32_t current, std::int32_t maximum, bool immediate)
{
    if (hud->mp)
        hud->mp->set_mp(current, maximum, immediate);
}

void cockpit_t::flash_mp(std::int32_t index)
{
    if (hud->mp)
        hud->mp->mp_flash(index, core);
}

void cockpit_t::set_tp(std::int32_t value)
{
    if (hud->tp)
        hud->tp->set_satiety(value, value);
}

// The unit is not passed on here, so the character id is the key the new panel starts with;
// assign_valet_unit ties the unit to it afterwards.
void cockpit_t::add_valet(const valet_spec_t& spec)
{
    // The level is the companion record's first word, which every maker of a panel puts in flag.
    hud->add_valet(spec.value, spec.flag, false, spec.hp, spec.max_hp);
}

// Finds the panel by character id and gives it the unit and its place. Of the layout words only
// the second and third are read: {5, 2, 1, 0} becomes row order 2 with the late flag set. The
// owner token is accepted but not used.
void cockpit_t::assign_valet_unit(const valet_spec_t& spec, std::weak_ptr<void>)
{
    std::int32_t character = spec.value;
    hud->assign_valet_unit(spec.unit, vl_drawer_t::order_t{spec.layout[1], spec.layout[2] != 0}, character, false);
}

void cockpit_t::remove_valet(UNIT_ID unit, bool immediate) { hud->remove_valet(unit, immediate); }

void cockpit_t::set_valet_hp_by_unit(UNIT_ID unit, double current, double maximum, bool immediate)
{
    if (auto panel = hud->find_valet_by_unit(unit); panel && panel->set_hp(current, maximum, immediate))
        panel->build_hp(false);
}

// Same update as by unit, but keyed by the companion's data id, the key add_valet supplies before
// a unit is assigned.
void cockpit_t::set_valet_hp_by_character(std::int32_t character, double current, double maximum, bool immediate)
{
    if (auto panel = hud->find_valet_by_character(character); panel && panel->set_hp(current, maximum, immediate))
        panel->build_hp(false);
}

void cockpit_t::set_valet_level_by_unit(UNIT_ID unit, std::int32_t level)
{
    if (auto panel = hud->find_valet_by_unit(unit))
        panel->set_level(level);
}

void cockpit_t::set_valet_level_by_character(std::int32_t character, std::int32_t level)
{
    if (auto panel = hud->find_valet_by_character(character))
        panel->set_level(level);
}

void cockpit_t::request_relocation(bool immediate) { hud->request_relocation(immediate); }

void cockpit_t::relocate_now()
{
    // The strong reference keeps the node alive through its own removal. The HUD's handle is
    // cleared first, so a request made while the relocation runs can store a new one without it
    // being wiped here.
    auto live = hud->relocater.lock();
    hud->relocater.reset();
    // Removed from its owner at once: its removal runs the relocation it stood for, this frame.
    if (live && live->owned())
        live->suicide();
}

void cockpit_t::set_dp(std::int32_t value, bool immediate) { hud->set_dp(value, immediate); }

void cockpit_t::show_caption(const basic_string_t<wchar_t>& first, const basic_string_t<wchar_t>& second,
                             std::weak_ptr<void> owner, bool wide)
{
    hud->show_caption(first, second, owner, wide);
}

void cockpit_t::show_scope(std::int32_t kind, std::weak_ptr<void> owner, bool at_once)
{
    hud->show_scope(kind, owner, at_once);
}

void cockpit_t::show_loss(bool show, bool immediate) { hud->show_loss(show, immediate); }

// The HUD takes level before key, the reverse of this signature; keep the swap when editing either
// side.
void cockpit_t::set_dark(std::int32_t key, float level) { hud->set_dark(level, key); }

void cockpit_t::set_miasma(std::int32_t level, bool immediate) { hud->set_miasma(std::uint32_t(level), immediate); }

void cockpit_t::pop_unit_icon(std::int32_t info_id, const stratum::grid_point_t& cell, std::int32_t curve,
                              UNIT_ID effect_unit)
{
    std::function<void()> effect;
    if (effect_unit != 0 && view) {
        implement_t* v = view;
        // A rectangle of one cell, its far corner one past the near one: cell (4, 7) gives 4, 7,
        // 5, 8. The callback keeps its own copy because the cell reference may be gone when it
        // runs.
        const stratum::grid_rect_t area{cell.x, cell.y, cell.x + 1, cell.y + 1};
        effect = [v, effect_unit, area]() {
            // The facade is looked up when the effect runs, not when the icon is requested, so it
            // may have come or gone in between.
            if (!v->facade)
                return;
            if (auto node = v->facade->play_singly_effect(83, nullptr, effect_unit, &area))
                v->get_shared_state()->push(node);
        };
    }
    hud->pop_unit_icon(info_id, cell.x, cell.y, curve, std::move(effect));
}

void cockpit_t::pop_result_image(const stratum::grid_point_t& cell, std::int32_t image)
{
    POP_ANY::make_pop_image(core, cell.x, cell.y, std::make_shared<POP_ANY::image_shape_t>(core, image));
}

void cockpit_t::pop_actor_model(std::int32_t info_id, const stratum::grid_point_t& cell)
{
    // The record decides whether anything pops: an unknown id or a kind other than M or S ends
    // here, and a shape that could not be made is skipped below.
    const actorinf_t* record = find_actorinf(info_id);
    if (!record || (record->kind != 'M' && record->kind != 'S'))
        return;
    if (auto shape = POP_ANY::make_shape_ex(core, *record))
        POP_ANY::make_pop_shape(core, cell.x, cell.y, std::move(shape));
}

void cockpit_t::pop_exclamation(const stratum::grid_point_t& cell) { hud->pop_exclamation(cell.x, cell.y); }

void cockpit_t::push_log(std::uint64_t serial, const basic_string_t<wchar_t>& text, std::weak_ptr<void> owner)
{
    log->push_log(serial, text, std::move(owner));
}

std::shared_ptr<void> cockpit_t::squeeze_log() { return log->squeeze_log(); }

void cockpit_t::dump_log(std::wostream& out) { log->dump_log(out); }

std::weak_ptr<stable_log_t> cockpit_t::open_log_history(std::int32_t start, std::function<void()> on_close)
{
    const auto& history = log->sorted_history();
    // With nothing logged no window is made, so on_close is never called; a caller must test the
    // returned handle before waiting for it.
    if (history.empty())
        return {};
    return make_stable_log(core, history, start, std::move(on_close));
}

std::weak_ptr<manual_t> cockpit_t::open_guide(std::function<void()> on_done)
{
    return make_manual(core, std::move(on_done));
}

void cockpit_t::show_alert(bool on)
{
    // The cockpit keeps only a weak handle to the overlay, so holding it does not prolong the
    // overlay's life. The same handle serves to start and to stop it.
    if (on)
        start_alert(alert, core);
    else
        stop_override(alert);
}

void cockpit_t::show_anacoustic(bool on)
{
    if (on)
        start_anacoustic(anacoustic, core);
    else
        stop_override(anacoustic);
}
void cockpit_t::set_radar_mode(std::int32_t mode)
{
    // The radar is made once and joins the core's advance and draw lists at that moment; later
    // calls reuse it and change just its mode. Without a core it exists and takes the mode but is
    // in neither list.
    if (!radar) {
        radar = std::make_shared<radar_t>(view);
        if (core) {
            core->advance_nodes().push(std::shared_ptr<advancer::node_t>(radar));
            core->draw_nodes().push(std::shared_ptr<draw::node_t>(radar));
        }
    }
    radar->set_mode(mode);
}

void cockpit_t::clear_radar_switch(std::int32_t index)
{
    // No radar is made for this: before the first set_radar_mode there is no counter to clear.
    if (radar)
        radar->reset_ping(index);
}

light_state_t cockpit_t::dark_light_state() const
{
    const auto state = hud->dark_light_state();
    // The fields are filled by position, so their order must match the declaration of
    // light_state_t.
    return {state.active, state.index, state.base_ambient};
}

} // namespace tovel::Interface
