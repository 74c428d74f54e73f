/*
 * Turns a saved object into a live one in two stages: checks that log and refuse bad data, then
 * construction. Nothing is built and the creation counter is not handed on until the checks pass,
 * so a refusal costs one log line and a null result. Past that point the type word or the record's
 * kind alone picks the class. Companions and enemies are also registered with the step watch
 * before they are returned; the player is not.
 */
#include "battle/unit/restore.h"

#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/unit_save.h"
#include "battle/unit/valet.h"
#include "data/info_records.h"
#include "data/report.h"
#include "data/values.h"

namespace tovel::battle::unit {

namespace {

// Far beyond any floor, near enough that cell arithmetic cannot overflow.
constexpr int32_t position_limit = 1 << 20;

// The result is always false, so a check can log and fail in a single return statement.
bool refuse(const char* what, int32_t id)
{
    std::wostream& s = data::begin_report("battle\\btUnit", __LINE__);
    s << L"saved battle object refused: " << what << L" (race " << id << L").";
    data::end_report(s);
    return false;
}

// Negative coordinates pass because a unit off the floor has a negative x. The limit is inclusive:
// 1048576 is accepted, 1048577 is not.
bool position_ok(const packed_value_t& saved)
{
    for (const char* key : {"x", "z"}) {
        const int32_t v = data::read_int_value(saved.find(key), 0);
        if (v < -position_limit || v > position_limit)
            return false;
    }
    return true;
}

bool check_saved(const info::unitinf_t* record, const packed_value_t& saved)
{
    const int32_t race = read_saved_race(saved, 0);
    if (!saved.is_object())
        return refuse("not an object", race);
    if (!record)
        return refuse("no unit record", race);
    // The null test above must come first. With a size of at most 64, x + size stays at or below
    // 1048640, well inside int32.
    if (record->size < 1 || record->size > 64)
        return refuse("unit size out of range", race);
    if (!position_ok(saved))
        return refuse("position off every floor", race);
    return true;
}

} // namespace

std::shared_ptr<unit_t> restore_unit(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                                     const packed_value_t& saved)
{
    if (!check_saved(record, saved))
        return nullptr;
    const uint32_t type = data::read_uint_value(saved.find("type"), 0);
    const unit_init_t init = read_unit_init(owner, counter, record, saved, type);
    // The player bit is tested before the rest of the low byte: 0x01 gives the player, 0x02 a
    // companion, and 0x0100, whose low byte is empty, an enemy.
    if (is_player_type(type))
        return std::make_shared<player_unit_t>(init);
    if (type & 0xFF) {
        valet_init_t valet;
        if (const auto* a = data::find_array_member(saved, "valet")) {
            // Each element is read only if the array reaches it, so a shorter array leaves the
            // remaining fields at the defaults of valet_init_t.
            if (a->size() > 0)
                valet.party_slot = data::value_to_int((*a)[0], -2);
            if (a->size() > 1)
                valet.slot_flag = data::value_to_bool((*a)[1], false);
            if (a->size() > 2)
                valet.state = data::value_to_uint((*a)[2], 0);
        }
        auto unit = std::make_shared<valet_unit_t>(init, valet);
        register_step_watch(*unit);
        return unit;
    }
    enemy_init_t enemy;
    enemy.is_new = false;
    const data::byte_range_t npc = data::find_binary_member(saved, "npc");
    if (npc.first)
        enemy.saved.assign(npc.first, npc.end);
    auto unit = std::make_shared<enemy_unit_t>(init, enemy);
    register_step_watch(*unit);
    return unit;
}

std::shared_ptr<lower_t> restore_lower(system_t* owner, uint32_t& counter, const info::unitinf_t* record,
                                       const packed_value_t& saved)
{
    if (!saved.is_object() || !record || !position_ok(saved)) {
        refuse(!record ? "no unit record" : "damaged lower object", read_saved_race(saved, 0));
        return nullptr;
    }
    const int32_t kind = record->kind;
    if (kind >= 6 && kind <= 11)
        return std::make_shared<litem_t>(restore_lower_record(owner, counter, record, saved));
    // Kind 12 lies outside the item range 6 to 11 and joins the traps; 2 or 13, for example, falls
    // through to the plain object.
    if ((kind >= 3 && kind <= 5) || kind == 12)
        return std::make_shared<ltrap_t>(restore_trap_record(owner, counter, record, saved));
    lower_init_t init = restore_lower_record(owner, counter, record, saved);
    // The same reader serves items, so the item part of its result is cleared for a plain object.
    init.item = {};
    return std::make_shared<lower_t>(init);
}

} // namespace tovel::battle::unit
