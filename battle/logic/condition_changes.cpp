/*
 * Turns a difference between two lists of condition ids into changes on the unit and orders that
 * show them. The two emit functions each fill a table of callbacks that append to the caller's
 * action or order list, and apply_condition_changes calls them synchronously in a fixed sequence:
 * removal, look and HP, spoken lines, hug, face and icons, end texts. HP, auras and position are
 * read live from the unit, so the condition map has to be edited before the rules run, as
 * drop_disguise and release_hugs do. The disguise picks live in a static map that outlasts a call
 * and is emptied by forget_disguise_choices.
 */
#include "battle/logic/condition_changes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/turn_order_makers.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/condition_records.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/valet_arrival.h"
#include "battle/unit/enemy.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/formulas.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace cid = condition_id;

tovel::shared_wstring text_with_unit(uint32_t text_id, const unit::unit_t& unit)
{
    data::battle_message_t m = data::expand_text_tags(text_id, 0);
    unit::tagged_name(m, unit);
    return make_shared_wstring(m.text);
}

namespace {

// The parts of a unit's look that conditions decide. The defaulted comparison covers all the
// fields, so a field added here also takes part in deciding whether apply_condition_changes
// rebuilds the look.
struct visual_state_t {
    bool transformed, disguised, hidden, shrunk;
    bool operator==(const visual_state_t&) const = default;
};

// Reads the look from the given list, so it can be asked for the old and the new state of the same
// unit. The side bits come from the live unit and are the same for both.
visual_state_t visual_state(const unit::unit_t& unit, const condition_list_t& list)
{
    visual_state_t s;
    s.transformed = list_has(list, cid::transformed);
    s.disguised = list_has(list, cid::disguise);
    // A disguise overrides hiding. A unit with side bit 0x08 counts as hidden even without the
    // condition, so gaining a disguise turns its hidden from true to false, and losing the
    // disguise turns it back.
    s.hidden = !s.disguised && ((unit.hostile_side() & 0x08) || list_has(list, cid::hidden));
    s.shrunk = list_has(list, cid::shrunk);
    return s;
}

bool large_group(const unit::unit_t& unit)
{
    return (unit.hostile_side() & 0x04) || (unit.friendly_side() & 0x0C);
}

// The disguise choice of each enemy, by serial, for the rest of the battle.
std::map<int32_t, int32_t>& disguise_choices()
{
    static std::map<int32_t, int32_t> choices;
    return choices;
}

} // namespace

void forget_disguise_choices()
{
    // The choices of an earlier battle's serials go with it.
    disguise_choices().clear();
}

// Returns the remembered disguise of this unit, asking the controller just the first time its
// serial is seen. When the picked id has no unit record the result is empty with a null record,
// and the pick stays remembered, so later calls give the same empty answer.
disguise_t disguise_appearance(unit::unit_t& enemy)
{
    // try_emplace leaves an existing entry alone and tells through fresh whether it inserted one,
    // so a single lookup serves both cases. The 0 is a placeholder that is overwritten at once for
    // a new serial.
    auto [it, fresh] = disguise_choices().try_emplace(enemy.serial, 0);
    if (fresh)
        it->second = controller_disguise_id(enemy);
    const info::unitinf_t* record = tables::btUnit.find(it->second);
    if (!record)
        return {};
    disguise_t d;
    d.name = data::battle_text_wide(data::get_battle_text(1, uint32_t(it->second)));
    d.marker = 3;
    d.record = record;
    return d;
}

// Works out shape and scales without touching the unit. A unit without data keeps shape 0, and
// both scales stay 1 unless a rule below applies.
actor_shape_t actor_shape_for_conditions(const unit::unit_t& unit, bool shrunk, bool disguised)
{
    actor_shape_t s;
    // The base id names the shape, except that 0x21ffffff means there is no separate base and the
    // record's own id is used.
    if (unit.data)
        s.shape_id = unit.data->base_id == 0x21ffffff ? unit.data->id : unit.data->base_id;
    // The large scale is left out under a disguise, so the unit's true size doesn't show through
    // the borrowed look.
    if (!disguised && large_group(unit))
        s.scale_b = float(tuning::large_unit_scale(unit.friendly_side() != 0));
    if (shrunk) {
        // Takes the smallest kind 159 value among the passives of the shrunk condition. Values 0.7
        // and 0.4 give 0.4. With no such passive the start value remains, which is above 10, and
        // the scale falls back to 0.5, as it also does for a smallest value of 12.
        float smallest = std::numeric_limits<float>::max();
        const auto [first, last] = tables::btPassive.equal_range(cid::shrunk);
        for (const info::passiveinf_t* p = first; p != last; ++p)
            if (p->kind == 159)
                smallest = std::min(smallest, p->value);
        s.scale_a = (first == last || smallest > 10.0f) ? 0.5f : smallest;
        if (smallest == std::numeric_limits<float>::max())
            s.scale_a = 0.5f;
    }
    return s;
}

// Finds the end text by a linear search over the table. An id that isn't listed gives a result
// with empty text, which apply_condition_changes uses to skip the log line.
condition_end_text_t condition_end_text(const unit::unit_t& unit, int32_t id, uint8_t variant)
{
    struct row_t {
        int32_t id;
        uint32_t text;
        CL_TIMING timing;
        bool flag;
    };
    static constexpr row_t rows[] = {
        {0x24000001, 27, 0, false},  {0x24000002, 30, 0, false},  {0x24000003, 33, 0, false},
        {0x24000004, 36, 0, true},   {0x24000005, 39, 0, false},  {0x24000006, 42, 0, false},
        {0x24000007, 159, 0, false}, {0x24000008, 45, 0, false},  {0x24000009, 45, 0, false},
        {0x2400000a, 53, 0, false},  {0x2400000b, 53, 0, false},  {0x2400000c, 56, 0, false},
        {0x2400000d, 56, 0, false},  {0x2400000e, 59, 0, false},  {0x2400000f, 59, 0, false},
        {0x24000010, 68, 0, false},  {0x24000011, 79, 0, false},  {0x24000015, 50, 2, false},
        {0x24000017, 53, 0, false},  {0x2400001a, 176, 0, false}, {0x2400001b, 71, 0, false},
        {0x2400001f, 194, 0, false}, {0x24000021, 197, 0, false}, {0x24000022, 82, 0, false},
        {0x24000023, 232, 0, false}, {0x24000032, 273, 0, false}, {0x24000035, 279, 0, false},
        {0x24000036, 282, 0, false},
    };
    // Stops the build when a row is added or dropped without this count being changed along with
    // it.
    static_assert(std::size(rows) == 28);
    for (const row_t& r : rows) {
        if (r.id != id)
            continue;
        // The hug has several end texts in a row, chosen by variant: its base is 159, so variant 1
        // gives text 160. For the other ids variant has no effect.
        const uint32_t text = id == cid::hug ? r.text + variant : r.text;
        return {text_with_unit(text, unit), r.timing, r.flag};
    }
    return {};
}

// Combines the display words of each list by OR and compares the results, so an icon stays on
// while at least one remaining condition still asks for it.
display_changes_t condition_display_changes(const unit::unit_t& unit, const condition_list_t& before,
                                            const condition_list_t& after)
{
    const bool all = unit.data && unit.data->shows_all_conditions();
    auto word_of = [&](const condition_list_t& list) {
        uint32_t word = 0;
        for (int32_t id : list) {
            // A unit that doesn't show all its conditions, or has no data, contributes just the
            // loss_text condition. Ids without a condition record add nothing.
            if (!all && id != cid::loss_text)
                continue;
            if (const info::conditioninf_t* c = tables::btCondition.find(id))
                word |= condition_display_word(*c);
        }
        return word;
    };
    const uint32_t old_word = word_of(before);
    const uint32_t new_word = word_of(after);
    display_changes_t d;
    // The XOR leaves a bit set where the two words differ, and the new word gives the direction.
    // If bit 22 was 0 and is now 1, the entry is (2, true); if it is equal in both words, no entry
    // is made.
    if (((old_word ^ new_word) >> 22) & 1)
        d.passives.emplace_back(2, ((new_word >> 22) & 1) != 0);
    if (((old_word ^ new_word) >> 23) & 1)
        d.passives.emplace_back(4, ((new_word >> 23) & 1) != 0);
    // The face depends on the new state alone, and the first match wins: bit 21, then bit 20, then
    // no_face, then bit 19. So no_face suppresses face 7 but not faces 1 and 2. It is looked up in
    // the full list, without the filter used for the display word.
    if (new_word & (1u << 21))
        d.face = 2;
    else if (new_word & (1u << 20))
        d.face = 1;
    else if (list_has(after, cid::no_face))
        d.face = -1;
    else if (new_word & (1u << 19))
        d.face = 7;
    return d;
}

void apply_condition_changes(unit::unit_t& unit, const condition_list_t& before, const condition_list_t& after,
                             const suppression_set_t& suppressed, uint8_t variant, int32_t end_mode,
                             const condition_sinks_t& sinks)
{
    // Held until the routine returns: the unit may be taken off the field on the way.
    const std::shared_ptr<unit::object_t> keep = unit.shared_from_this();
    bool removed = false;
    // Removal is asked about first, because a unit that has left the field needs no new look and
    // no spoken line. The hug, face, icon and end text steps further down still run for it.
    if (list_has(before, cid::removable) && !list_has(after, cid::removable))
        removed = sinks.may_remove();

    if (!removed) {
        const visual_state_t was = visual_state(unit, before);
        const visual_state_t now = visual_state(unit, after);
        if (!(was == now)) {
            bool changed = false;
            // One visible change without its quiet condition is enough to make the whole switch
            // not quiet. The quiet conditions are looked up in the new list. A change of disguise
            // alone leaves changed false, so it is presented quietly.
            if (was.transformed != now.transformed && !list_has(after, cid::quiet_transform))
                changed = true;
            else if (was.hidden != now.hidden && !list_has(after, cid::quiet_hidden))
                changed = true;
            else if (was.shrunk != now.shrunk && !list_has(after, cid::quiet_shrunk))
                changed = true;

            act::footer_value_t footer;
            int32_t marker = 0;
            const info::unitinf_t* adopt = nullptr;
            // Just enemies take on another unit's record when disguised. If the lookup gives no
            // record, the footer text stays unset and the unit falls back to its own data below.
            if (now.disguised && dynamic_cast<unit::enemy_unit_t*>(&unit)) {
                const disguise_t d = disguise_appearance(unit);
                if (d.record) {
                    footer.text = d.name;
                    marker = 3;
                    changed = false;
                    adopt = d.record;
                }
            }
            // This comes before the data switch, so the condition display is queued ahead of the
            // shape orders.
            if (was.disguised != now.disguised)
                sinks.disguise(now.disguised);

            // A transformation is applied after the disguise and replaces its record and marker,
            // though a disguise name already in the footer stays there.
            if (now.transformed) {
                int32_t id = 0x122;
                if ((unit.hostile_side() & 0x02) || (!now.disguised && large_group(unit))) {
                    // The record follows the size of the unit's base data, not of the data it
                    // wears at the moment. Size 2 gives 0x124, size 3 or more 0x125, and anything
                    // smaller or missing base data 0x123.
                    const int32_t size = unit.base_data ? unit.base_data->size : 0;
                    id = size >= 3 ? 0x125 : size == 2 ? 0x124 : 0x123;
                }
                if (const info::unitinf_t* r = tables::btUnit.find(id)) {
                    adopt = r;
                    marker = 0;
                }
            }
            // With neither a disguise nor a transformation record, the unit gets its own base
            // data. This is how an ended transformation is undone, and also how a change of hidden
            // or shrunk alone gets its flags passed to set_data.
            if (!adopt)
                adopt = unit.base_data;
            if (adopt) {
                // Both values must be read before set_data, because they are compared with the
                // unit's figures after the switch. If set_data returns false, HP stays as it is
                // and no shape is presented.
                const double m0 = unit.max_hp();
                const double e0 = unit.effective_hp();
                if (unit.set_data(adopt, now.hidden, now.shrunk, now.transformed ? 1 : 0)) {
                    const double m1 = unit.max_hp();
                    if (unit.hostile_side() != 0 && was.hidden && !now.hidden) {
                        // A hostile unit that comes out of hiding keeps its HP, limited to the
                        // range from 1 to the new maximum. The inner max keeps the upper bound
                        // from falling below 1, which std::clamp doesn't allow.
                        unit.set_hp(std::clamp(unit.hp(), 1.0, std::max(1.0, m1)));
                    } else {
                        // A higher maximum adds the same amount to the current HP, counted in
                        // whole points. With the maximum going from 100.4 to 150.9 the gain is 50,
                        // so 80 HP become 130. A lower or equal maximum causes no set_hp here.
                        const double d = std::floor(m1) - std::floor(m0);
                        if (d >= 1.0)
                            unit.set_hp(e0 + d);
                    }
                    // The footer is filled after the HP correction, so it carries the final
                    // figures.
                    footer.hp = unit.effective_hp();
                    footer.max_hp = unit.max_hp();
                    footer.low_hp = unit.is_hp_low() ? 1 : 0;
                    const actor_shape_t shape = actor_shape_for_conditions(unit, now.shrunk, now.disguised);
                    sinks.shape(shape.shape_id, shape.scale_b, shape.scale_a, !now.disguised && large_group(unit),
                                !changed, marker, footer);
                    if (const auto [aura_changed, on] = proximity_aura_state(unit); aura_changed)
                        sinks.proximity_aura(on);
                }
            }
        }

        if (list_has(before, cid::turned) != list_has(after, cid::turned))
            sinks.turned(list_has(after, cid::turned));
        if (!unit.is_player()) {
            // At most one line is spoken per call. Losing quiet_line counts just when spoken was
            // neither gained nor lost, so a unit that loses both conditions together says one line
            // instead of two.
            const bool had = list_has(before, cid::spoken);
            const bool has = list_has(after, cid::spoken);
            if (!had && has)
                sinks.line(text_with_unit(84, unit));
            else if (had && !has)
                sinks.line(text_with_unit(end_mode == 1 ? 21 : 23, unit));
            else if (list_has(before, cid::quiet_line) && !list_has(after, cid::quiet_line))
                sinks.line(text_with_unit(23, unit));
        }
    }

    // The partner held through the hug condition.
    const bool held = list_has(before, cid::hug);
    const bool holds = list_has(after, cid::hug);
    if (!held && holds) {
        if (auto partner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(unit.hug)))
            sinks.partner(*partner, false);
    } else if (held && !holds) {
        // Just the unit whose hug holds the owned link places the partner and ends the link. The
        // local shared pointer keeps the link alive through this block.
        if (std::shared_ptr<unit::hug_t> link = unit.hug.owned) {
            if (auto partner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_end(link->second))) {
                const stratum::grid_point_t at = unit::hug_anchor(*link);
                // The partner is moved before the callback runs, because both front ends copy its
                // cell and direction into the end_hug order. The anchor has to be read while the
                // link still exists, so end_hug comes last.
                partner->move_to(at.x, at.y);
                sinks.partner(*partner, true);
            }
            unit::end_hug(unit.hug);
        }
    }

    const display_changes_t display = condition_display_changes(unit, before, after);
    // The face is sent on each call, even when it is unchanged or -1, while icons are sent only
    // when they flip.
    sinks.face(display.face);
    for (const auto& [kind, on] : display.passives)
        sinks.passive_icon(kind, on);

    for (int32_t id : before) {
        // Suppression silences these end texts and nothing else: the look, hug and icons of a
        // suppressed condition have already been handled above.
        if (list_has(after, id) || suppressed.count(id))
            continue;
        const condition_end_text_t end = condition_end_text(unit, id, variant);
        if (end.text.length() > 0)
            sinks.log(end.text, end.timing, end.log_flag);
    }
}

namespace {

} // namespace

std::vector<act::aura_entry_t> aura_entries(const unit::unit_t& unit)
{
    std::vector<act::aura_entry_t> out;
    for (const unit::kind95_entry_t& e : unit.kind95_entries())
        out.push_back({e.param, float(e.first), float(e.second)});
    return out;
}

void push_actor_condition_so(act::action_t& order, const unit::unit_t& unit, bool flag)
{
    auto c = std::make_unique<act::actor_condition_so>();
    c->unit = uint32_t(unit.serial);
    c->at_end = flag;
    c->conditions = unit.sorted_kind32_values();
    // When the unit is also the acting one, the lists are copied into the order's user record
    // before c is moved into the suborders. A later push for the same unit overwrites the earlier
    // copy, so the record holds the latest state.
    c->auras = aura_entries(unit);
    // The acting unit's own icons and auras also change as its action starts.
    if (order.user.unit == c->unit) {
        order.user.conditions_changed = true;
        order.user.condition_ids = c->conditions;
        order.user.auras = c->auras;
    }
    order.suborders.push_back(std::move(c));
}

// The callbacks capture locals and parameters by reference. That holds because
// apply_condition_changes calls them before this function returns, so the table must not be kept
// for later.
void emit_condition_change_orders(act::action_t& order, unit::unit_t& unit, const condition_list_t& before,
                                  const condition_list_t& after, const suppression_set_t& suppressed, uint8_t variant,
                                  CL_TIMING default_timing)
{
    const uint32_t id = uint32_t(unit.serial);
    condition_sinks_t s;
    s.log = [&](const tovel::shared_wstring& text, CL_TIMING timing, bool) {
        act::push_show_log_by_timing(order, default_timing, text, timing);
    };
    s.spare = [](bool) {};
    s.shape = [&](int32_t shape, float scale_b, float scale_a, bool large, bool quiet, int32_t marker,
                  const act::footer_value_t& footer) {
        auto m = std::make_unique<act::modify_actor_s>();
        m->unit = id;
        m->animation = shape;
        // The names cross over here: animation_a takes the large-actor scale and animation_b the
        // shrinking scale. The list form uses the same assignment.
        m->animation_a = scale_b;
        m->animation_b = scale_a;
        m->animation_flag = large;
        m->quiet = quiet;
        m->animation_value = marker;
        m->text = footer.text;
        m->number = footer.hp;
        m->second_number = footer.max_hp;
        m->footer_kind = footer.low_hp;
        order.suborders.push_back(std::move(m));
        act::push_show_hp_so(order, 0, id, unit.effective_hp(), unit.max_hp(), unit.is_hp_low(), false);
        if (unit.is_player()) {
            auto tp = std::make_unique<act::show_tp_t>();
            tp->unit = id;
            tp->tp = unit::party_satiety();
            tp->tp_second = unit::party_satiety_max();
            order.suborders.push_back(std::move(tp));
        }
    };
    // Within an action the unit is just handed on as pending, whichever way the condition changed.
    // The list form runs the player's cell entry directly instead.
    s.turned = [&](bool) {
        push_pending_weak(std::static_pointer_cast<unit::unit_t>(unit.shared_from_this()));
    };
    // The start of a hold produces no order here; just its end is presented.
    s.partner = [&](unit::unit_t& partner, bool ended) {
        if (!ended)
            return;
        auto e = std::make_unique<act::end_hug_so>();
        e->unit = uint32_t(partner.serial);
        e->cell = {partner.x, partner.z};
        e->direction = partner.dir;
        order.suborders.push_back(std::move(e));
    };
    s.proximity_aura = [&](bool on) {
        const auto [a, b] = unit.kind119_values();
        auto aura = std::make_unique<act::change_aura_so>();
        aura->unit = id;
        aura->aura_kind = 2;
        aura->parameters[0] = a;
        aura->parameters[1] = b;
        aura->on = on;
        order.suborders.push_back(std::move(aura));
    };
    // Within an action a unit isn't taken off the field here, so the look and line rules run even
    // when the removable condition has ended.
    s.may_remove = [] { return false; };
    s.line = [&](const tovel::shared_wstring& text) {
        if (text.length() > 0)
            act::push_show_log_copy<8>(order, text);
    };
    s.face = [&](int32_t face) {
        auto f = std::make_unique<act::change_face_so>();
        f->unit = id;
        f->face = face;
        order.suborders.push_back(std::move(f));
    };
    s.passive_icon = [&](int32_t passive, bool on) {
        auto p = std::make_unique<act::set_pasive_so>();
        p->unit = id;
        p->passive_kind = passive;
        p->flag_a = on;
        order.suborders.push_back(std::move(p));
    };
    // The direction is ignored, because the suborder carries the unit's full current conditions
    // and auras rather than a difference.
    s.disguise = [&](bool) { push_actor_condition_so(order, unit); };
    apply_condition_changes(unit, before, after, suppressed, variant, 0, s);
}

void emit_target_condition_change_orders(act::action_t& order, unit_snapshot_t& target, const condition_list_t& before,
                                         const condition_list_t& after, const suppression_set_t& suppressed,
                                         CL_TIMING default_timing)
{
    // The mark is set without comparing the lists, so it is there even when before and after are
    // equal. The target's unit must not be null, as it is dereferenced on the next line.
    target.changes.conditions_changed = true;
    emit_condition_change_orders(order, *target.unit, before, after, suppressed, 0, default_timing);
}

void emit_condition_change_orders_ex(act::order_list_t& orders, unit::unit_t& unit, const condition_list_t& before,
                                     const condition_list_t& after, const suppression_set_t& suppressed,
                                     const std::shared_ptr<unit::unit_t>& viewer, uint8_t variant, int32_t end_mode)
{
    const uint32_t id = uint32_t(unit.serial);
    // The area is read once at entry, so the HP and actor orders carry the one from before the
    // rules ran, not one read again after a data switch.
    const stratum::grid_rect_t area = unit.rect();
    auto stamp = [](const std::shared_ptr<act::log_t>& line) {
        line->serial = order_serial();
        return line;
    };
    condition_sinks_t s;
    s.log = [&](const tovel::shared_wstring& text, CL_TIMING, bool flag) {
        // A flagged end text, such as that of 0x24000004, is logged in the viewer's name when the
        // unit is hostile and the viewer friendly. In other cases, including an empty viewer, the
        // unit itself is the subject. The timing is ignored in this form.
        if (flag && unit.hostile_side() != 0 && viewer && viewer->friendly_side() != 0)
            orders.push_back(stamp(act::make_log_order(*viewer, text)));
        else
            orders.push_back(stamp(act::make_log_order(unit, text)));
    };
    s.spare = [](bool) {};
    s.shape = [&](int32_t shape, float scale_b, float scale_a, bool large, bool quiet, int32_t marker,
                  const act::footer_value_t& footer) {
        auto hp = std::make_shared<act::change_hp_t>();
        act::set_subjects(*hp, id, 0);
        hp->target = id;
        hp->values = act::hp_ex(unit.effective_hp(), unit.effective_hp(), unit.max_hp(), 0.0, unit.is_hp_low(), 0);
        hp->rect = area;
        hp->player = unit.is_player();
        hp->valet = (unit.friendly_side() & 2) != 0;
        orders.push_back(hp);
        auto m = std::make_shared<act::modify_actor_t>();
        act::set_subjects(*m, id, 0);
        m->target = id;
        m->rect = area;
        m->animation = shape;
        m->animation_a = scale_b;
        m->animation_b = scale_a;
        m->animation_flag = large;
        m->fast = quiet;
        m->animation_value = marker;
        m->footer_text = footer.text;
        m->footer_a = footer.hp;
        m->footer_b = footer.max_hp;
        m->footer_kind = footer.low_hp;
        orders.push_back(m);
        // Aura kind 5 follows the large flag and is sent with each shape change, so a unit that
        // stops counting as large, for example under a disguise, gets it switched off here.
        const auto [a, b] = unit.kind119_values();
        auto aura = std::make_shared<act::change_aura_t>();
        act::set_subjects(*aura, id, 0);
        aura->target = id;
        aura->aura = {5, a, b};
        aura->on = large;
        orders.push_back(aura);
        if (unit.is_player()) {
            auto tp = std::make_shared<act::change_tp_t>();
            act::set_subjects(*tp, id, 0);
            tp->target = id;
            tp->first = unit::party_satiety();
            tp->second = unit::party_satiety_max();
            orders.push_back(tp);
        }
    };
    s.turned = [&](bool) {
        // The player's cell entry runs again at once on the cell it stands on.
        if (auto* player = dynamic_cast<unit::player_unit_t*>(&unit); player && unit.is_player()) {
            const int32_t cell = unit_cell_index(*player);
            player_step_onto_cell(orders, *player, cell, cell, false, true);
        }
    };
    s.partner = [&](unit::unit_t& partner, bool ended) {
        if (!ended)
            return;
        auto e = std::make_shared<act::end_hug_t>();
        act::set_subjects(*e, uint32_t(partner.serial), 0);
        e->target = uint32_t(partner.serial);
        e->cell = {partner.x, partner.z};
        e->direction = partner.dir;
        orders.push_back(e);
    };
    s.proximity_aura = [&](bool on) {
        const auto [a, b] = unit.kind119_values();
        auto aura = std::make_shared<act::change_aura_t>();
        act::set_subjects(*aura, id, 0);
        aura->target = id;
        aura->aura = {2, a, b};
        aura->on = on;
        orders.push_back(aura);
    };
    // A companion or an enemy whose 0x24000028 ran out between actions leaves the field.
    s.may_remove = [&] {
        // The result of the take-off call decides whether the rules skip the look and line steps.
        // A unit that is neither a companion nor an enemy returns false and goes through them as
        // usual.
        if (auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit))
            return take_valet_off(orders, id, *valet, viewer);
        if (dynamic_cast<unit::enemy_unit_t*>(&unit))
            return take_enemy_off(orders, id, unit, viewer);
        return false;
    };
    s.line = [&](const tovel::shared_wstring& text) { orders.push_back(stamp(act::make_log_order(unit, text))); };
    s.face = [&](int32_t face) {
        auto f = std::make_shared<act::change_face_t>();
        act::set_subjects(*f, id, 0);
        f->target = id;
        f->face = face;
        orders.push_back(f);
    };
    s.passive_icon = [&](int32_t passive, bool on) {
        auto p = std::make_shared<act::set_passive_t>();
        act::set_subjects(*p, id, 0);
        p->target = id;
        p->state = passive;
        p->flag_a = on;
        orders.push_back(p);
    };
    s.disguise = [&](bool) {
        std::vector<int32_t> conditions = unit.sorted_kind32_values();
        std::vector<act::aura_entry_t> auras = aura_entries(unit);
        orders.push_back(act::make_actor_condition_order(id, int32_t(id), conditions, auras));
    };
    apply_condition_changes(unit, before, after, suppressed, variant, end_mode, s);
}

bool drop_disguise(act::order_list_t& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& viewer)
{
    // The edit's snapshot serves as the list from before the removal, and condition_ids then reads
    // the list after it. Without a change nothing is emitted.
    const data::condition_edit_t edit = data::remove_keyed_entries(unit.condition_map_mut(), cid::disguise);
    if (!edit.changed)
        return false;
    emit_condition_change_orders_ex(orders, unit, edit.snapshot, condition_ids(unit), {}, viewer, 0, 0);
    return true;
}

// A false result can mean either that the areas don't touch or that they do but the unit had no
// disguise.
bool drop_disguise_when_adjacent(act::order_list_t& orders, unit::unit_t& unit, const unit::unit_t& other,
                                 const std::shared_ptr<unit::unit_t>& viewer)
{
    if (!rect_adjacent(other.rect(), unit.rect()))
        return false;
    return drop_disguise(orders, unit, viewer);
}

namespace {

// The partner first, then the unit itself: each loses its hug condition entries.
template <typename Present>
void release_hugs(unit::unit_t& unit, const Present& present)
{
    // Both ends are collected before either is changed, because presenting a lost hug can end the
    // link that leads to the partner. The shared pointers also keep both units alive during the
    // presentation. shared_from_this requires that the unit is already owned by a shared pointer.
    std::vector<std::shared_ptr<unit::unit_t>> ends;
    if (auto partner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(unit)))
        ends.push_back(partner);
    ends.push_back(std::static_pointer_cast<unit::unit_t>(unit.shared_from_this()));
    for (const std::shared_ptr<unit::unit_t>& u : ends) {
        const data::condition_edit_t edit = data::remove_keyed_entries(u->condition_map_mut(), cid::hug);
        // An end without a hug entry is skipped, so calling this for a unit that holds nobody
        // presents nothing.
        if (edit.changed)
            present(*u, edit.snapshot, condition_ids(*u));
    }
}

} // namespace

void collect_unit_and_partner_then_step(act::order_list_t& orders, unit::unit_t& unit,
                                        const std::shared_ptr<unit::unit_t>& viewer)
{
    // The hug id is suppressed, so neither unit logs the end text of the hug when one of them
    // leaves. The partner is still moved and the end_hug order still added.
    release_hugs(unit, [&](unit::unit_t& u, const condition_list_t& before, const condition_list_t& after) {
        emit_condition_change_orders_ex(orders, u, before, after, {cid::hug}, viewer, 0, 0);
    });
    // A unit that leaves has no turn left to take, and a concealed one shows as it goes.
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) {
        npc->ai_active = 0;
        unit::reveal_npc(*npc, orders, true, nullptr);
    }
}

// The counterpart of collect_unit_and_partner_then_step for use within an action. It follows the
// same sequence, hugs first and then the reveal, but writes suborders and needs no viewer.
void apply_to_unit_and_partner(act::action_t& order, unit::unit_t& unit)
{
    release_hugs(unit, [&](unit::unit_t& u, const condition_list_t& before, const condition_list_t& after) {
        emit_condition_change_orders(order, u, before, after, {cid::hug}, 0, 0);
    });
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) {
        npc->ai_active = 0;
        unit::reveal_npc_so(*npc, order, true);
    }
}

} // namespace tovel::battle::logic
