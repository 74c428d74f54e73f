/*
 * Carries out four skill effects: cutting a target down to a fixed HP, laying a zone under the
 * user, marking a second strike after a theft, and draining HP to the user. Each apply works on
 * one target's snapshot, and most write their results and log lines to the shared order. The drain
 * also adds up what it took from target to target, and its compute then reports the sum in one
 * line and clears it.
 */
#include "battle/logic/sacrifice_effects.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/game_state.h"

namespace tovel::battle::logic {

namespace {

// Quantity codes: HP is read under 10 and the new value written under 23.
constexpr int32_t hp_now = 10;
constexpr int32_t hp_to_set = 23;
constexpr int32_t cue_loss = 12;
constexpr const wchar_t* zone_colour = L"[40ff40]";
constexpr const wchar_t* refuge_colour = L"[40ff40]";

// A null number or colour skips that replacement. A text that ends up empty adds no log order.
void push_named_line(act::action_t& order, uint32_t text, const unit::unit_t& named, const wchar_t* colour,
                     const int32_t* number)
{
    data::battle_message_t m = data::expand_text_tags(text, 0);
    unit::tagged_name(m, named);
    if (number)
        data::replace_num_tag(m, *number);
    if (colour)
        data::replace_col_tag(m, colour);
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (!line.empty())
        act::push_show_log<4>(order, line);
}

bool refuge_trap(const info::unitinf_t& r)
{
    return r.kind == 4 && r.trap.subkind == 5;
}

// The name of a blocking object coloured by the class of its id (no closing tag).
std::wstring coloured_object_name(const unit::object_t& object)
{
    const std::wstring name = object.lookup_name();
    const int32_t id = object.data ? object.data->id : 0;
    // The top byte of the id is its class: 0x02000010 gives 2. An object without data counts as
    // class 0 and keeps its plain name.
    const uint32_t cls = uint32_t(id) >> 24;
    if (cls == 1)
        return std::wstring(object.data && refuge_trap(*object.data) ? refuge_colour : L"[40ff40]") + name;
    if (cls >= 2 && cls <= 8)
        return L"[ffff40]" + name;
    return name;
}

} // namespace

bool sacrifice_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit || unit_snapshot_dead(target) || unit_record_marked(*target.unit))
        return false;
    unit::unit_t& t = *target.unit;
    const double v = stat_value(target, target, hp_now, 0.0);
    // With 30 HP and a sacrifice_hp of 1 the loss is 29. The DBL_MIN floor keeps the loss positive
    // when the target is already at or below sacrifice_hp, so the cue test below can still pass.
    const double loss = std::max(v - sacrifice_hp, DBL_MIN);
    write_quantity(target, hp_to_set, sacrifice_hp);
    record_hp_only(&subject, target, -loss, v, sacrifice_hp);
    const int32_t one = 1;
    push_named_line(*order, 17, t, nullptr, &one);
    if (loss > 0.0 && t.data && t.data->voiced() && (order->run_flags & 0x01) &&
        !effect->no_cue())
        subject.trigger_types.push_back(cue_loss);
    // Offering up any party member, the player or a companion, marks the battle.
    if ((t.friendly_side() & 0x03) != 0) {
        if (system)
            system->battle_state.state_word_1 = -1;
        data::set_signed_value(25, 1);
        push_named_line(*order, 101, t, nullptr, nullptr);
    }
    return true;
}

// Returns the first object under the user's whole rectangle that stops a zone. Null also comes
// back without a system or user, so apply checks those before relying on it.
std::shared_ptr<unit::object_t> add_zone_t::blocking_object() const
{
    if (!system || !user || !user->unit)
        return nullptr;
    for (const auto& o : system->cell_index.objects_in_rect(user->unit->rect())) {
        if (!o || !dynamic_cast<unit::lower_t*>(o.get()) || !o->data)
            continue;
        if ((o->data->kind == 4 && o->data->trap.subkind == 7) || o->data->kind == 12)
            continue;
        return o;
    }
    return nullptr;
}

// A blocking object makes every target a miss before the memo is asked. Otherwise the first
// question about a serial stores 0 and answers yes; later ones follow the stored value, where
// non-zero is a miss.
bool add_zone_t::is_hit(unit_snapshot_t& target)
{
    if (blocking_object())
        return false;
    const int32_t key = target.unit ? target.unit->serial : 0;
    auto [it, fresh] = miss_memo.try_emplace(key, 0);
    return fresh || it->second == 0;
}

bool add_zone_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!system || !user || !user->unit)
        return false;
    const int32_t id = effect->zone_condition_id();
    const info::unitinf_t* record = tables::btUnit.find(id);
    // A record whose own id differs from the one asked for counts as none.
    if (record && record->id != id)
        record = nullptr;
    if (subject.hit_state >= 2 && is_hit(target) && record) {
        // The trap's callback and the suborder get the same counter; the suborder's share keeps it
        // alive as long as the order holds it.
        auto counter = std::make_shared<int32_t>(0);
        if (system->add_trap(*record, {user->unit->x, user->unit->z}, 0, 0, callback_held_by(counter))) {
            auto so = std::make_unique<act::discard_object_t<3>>();
            so->object = counter;
            order->suborders.push_back(std::move(so));
            push_named_line(*order, 100, *user->unit, zone_colour, nullptr);
            return true;
        }
    }
    // Reached after a miss, a missing record or a refused trap alike. The player is told why only
    // if an object blocks; otherwise the effect fails without a line.
    if (const std::shared_ptr<unit::object_t> blocker = blocking_object()) {
        data::battle_message_t m = data::expand_text_tags(99, 0);
        const std::wstring name = coloured_object_name(*blocker);
        data::replace_text_tag(m, data::tag_str, name.c_str(), nullptr);
        data::replace_col_tag(m, zone_colour);
        tovel::shared_wstring line = make_shared_wstring(m.text);
        if (!line.empty())
            act::push_show_log<4>(*order, line);
    }
    return false;
}

// The mark goes on the user's snapshot, not the target's, and the answer is true even when nothing
// was marked.
bool req_step_t::apply(act::subject_t&, unit_snapshot_t& target)
{
    if ((target.changes.item_taken || target.changes.money_taken) && system && !system->has_live_top() && user)
        user->changes.second_strike = true;
    return true;
}

bool absorb_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!target.unit || unit_record_marked(*target.unit) || !user || !user->unit)
        return false;
    // Bit 1 lets the drain work without a hit, bit 0 lets it work on a dead target.
    const int32_t flags = effect->absorb_flags();
    if (!(flags & 0x02) && subject.hit_state < 2)
        return false;
    if (!(flags & 0x01) && unit_snapshot_dead(target))
        return false;
    const int32_t code = effect->absorbed_quantity();
    const double ratio = double(effect->absorb_share());
    double amount;
    // INT_MIN selects the damage already recorded on this target, so an effect that deals it must
    // run earlier. Any other code names a stat, to which the addend is applied after the share.
    if (code == INT_MIN) {
        if (!(target.changes.damage > 0.0))
            return false;
        amount = ratio * target.changes.damage;
    } else {
        amount = ratio * stat_value(*user, target, code, 0.0) + double(effect->absorb_addend());
    }
    // Rounded down but never below 1: half of 31 damage gives 15, a tenth of 5 gives 1.
    amount = std::max(std::floor(amount), 1.0);
    const double h = stat_value(*user, *user, hp_now, 0.0);
    write_quantity(*user, hp_to_set, h + amount);
    record_hp_only(&order->user, *user, amount, h, h + amount);
    // The user's entry keeps the drained HP apart, so the view pops it as a number of its own.
    order->user.second_amount += amount;
    absorbed += amount;
    return true;
}

// Answers false when nothing was drained since the last call. The sum is cleared even if the line
// is skipped, so it can't leak into the next report.
bool absorb_t::compute(snapshot_list_t&, int32_t)
{
    if (!(absorbed > 0.0))
        return false;
    if (order->user.hp && user && user->unit) {
        // Clamped first, since converting a double beyond the int32_t range is undefined.
        const int32_t total = absorbed >= double(INT_MAX) ? INT_MAX : int32_t(absorbed);
        push_named_line(*order, 16, *user->unit, L"[]", &total);
    }
    absorbed = 0.0;
    return true;
}

} // namespace tovel::battle::logic
