/*
 * Builds single orders for the battle's turn flow and either appends them to the caller's list or
 * returns them to be placed. The push functions for one unit start from make_for, which creates
 * the order and sets its subjects; the two HP orders add their common values on top through
 * make_hp_order. The level change is built by make_change_lv_order and then given other subjects.
 * Only the walk over the unit map fills its orders by hand, after resetting the shared passive set
 * once for the whole walk.
 */
#include "battle/act/turn_order_makers.h"

#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/rules_state.h"
#include "battle/unit/unit.h"

namespace tovel::battle::act {

namespace {

// A missing linked unit is passed as serial 0, so a linked unit with serial 0 would look the same
// as none.
template <typename T>
std::shared_ptr<T> make_for(const unit::object_t& object, const unit::unit_t* linked)
{
    auto o = std::make_shared<T>();
    set_subjects(*o, uint32_t(object.serial), linked ? uint32_t(linked->serial) : 0u);
    return o;
}

} // namespace

void push_footer(order_list_t& orders, const unit::object_t& object, const unit::unit_t* linked,
                 const shared_wstring& text)
{
    auto o = make_for<footer_t>(object, linked);
    o->target = uint32_t(object.serial);
    o->text = text;
    orders.push_back(o);
}

void push_actor_condition(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked,
                          std::vector<int32_t>& conditions, std::vector<aura_entry_t>& auras)
{
    auto o = make_for<actor_condition_t>(unit, linked);
    o->target = uint32_t(unit.serial);
    o->conditions = std::move(conditions);
    o->auras = std::move(auras);
    // A moved-from vector is valid but need not be empty after move assignment; clearing makes
    // sure that the caller can fill both lists again.
    conditions.clear();
    auras.clear();
    orders.push_back(o);
}

void push_se_speak(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked,
                   const unit::unit_t& speaker, const char* sound, std::vector<voice_entry_t>& voices)
{
    auto o = make_for<se_speak_t>(unit, linked);
    // The target is the speaker, while the subjects stay unit and linked: the order can wait for
    // other units than the one that speaks.
    o->target = uint32_t(speaker.serial);
    // A null and an empty name both leave the order's sound at its default. The name goes in as an
    // argument, so a percent sign in it is not read as a format.
    if (sound && *sound)
        format_u8string(o->sound, "%s", sound);
    o->voices = std::move(voices);
    voices.clear();
    orders.push_back(o);
}

// An HP order of the unit: its values, where it stands and when it shows.
template <typename O>
std::shared_ptr<O> make_hp_order(const unit::unit_t& unit, const unit::unit_t* linked, const hp_ex& values,
                                 double delay)
{
    auto o = make_for<O>(unit, linked);
    o->target = uint32_t(unit.serial);
    o->values = values;
    o->rect = unit.rect();
    o->delay = delay;
    return o;
}

void push_change_hp(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked, const hp_ex& values,
                    bool pop, double delay)
{
    auto o = make_hp_order<change_hp_t>(unit, linked, values, delay);
    o->player = unit.is_player();
    // Only bit 2 counts: a side value of 3 gives true, 1 gives false.
    o->valet = (unit.friendly_side() & 2) != 0;
    o->pop = pop;
    orders.push_back(o);
}

void push_pop_hp(order_list_t& orders, const unit::unit_t& unit, const unit::unit_t* linked, const hp_ex& values,
                 bool shown, double delay)
{
    auto o = make_hp_order<pop_hp_t>(unit, linked, values, delay);
    o->shown = shown;
    orders.push_back(o);
}

std::shared_ptr<change_lv_t> make_change_lv(const unit::unit_t& unit, const unit::unit_t& second, int32_t level,
                                            double after, double maximum, int32_t gained, int32_t footer_kind,
                                            bool sound, int32_t look_unit, const shared_wstring& text,
                                            std::shared_ptr<void> held)
{
    auto o = make_change_lv_order(second, nullptr, level, after, maximum, gained, footer_kind, sound);
    // Must follow the builder, which has already set the second unit as subject; this replaces it
    // with the unit to wait for and leaves target, rectangle and panel flags alone.
    set_subjects(*o, uint32_t(unit.serial), 0u);
    o->look_unit = look_unit;
    o->serial = logic::order_serial();
    o->text = text;
    o->held = std::move(held);
    return o;
}

std::shared_ptr<log_t> make_log_order(const unit::unit_t& unit, const shared_wstring& text)
{
    return make_unit_log_order(uint32_t(unit.serial), 0, text);
}

void push_condition_orders_for_all(order_list_t& orders, const std::map<uint32_t, std::shared_ptr<unit::unit_t>>& units)
{
    unit::reset_shared_passive_set();
    for (const auto& [serial, u] : units) {
        // Empty map entries are skipped, so the list may gain fewer orders than the map has
        // entries.
        if (!u)
            continue;
        // Comes before the two reads below, so that they do not answer from what the unit cached
        // earlier.
        u->invalidate_cache();
        auto o = std::make_shared<actor_condition_t>();
        // Unit 0 together with the wait flag is a pairing that make_for does not give; here the
        // target alone names the unit.
        o->unit = 0;
        o->pile = false;
        o->wait = true;
        o->target = uint32_t(u->serial);
        o->conditions = u->sorted_kind32_values();
        o->auras = logic::aura_entries(*u);
        orders.push_back(o);
    }
}

} // namespace tovel::battle::act
