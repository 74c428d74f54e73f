// Actor records of units and floor objects.
#include "battle/system/actor_records.h"

#include <algorithm>

#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle {

namespace {

constexpr int32_t no_model = 0x21FFFFFF;
constexpr int32_t shrink_passive = 0x24000035;

int32_t model_of(const info::unitinf_t* row)
{
    if (!row)
        return 0;
    // A row marked as having no model stands for itself through its own id.
    return row->base_id == no_model ? row->id : row->base_id;
}

// The smallest kind-159 value of the shrinking passive: 0.5 without one or above 10.
float shrink_scale()
{
    float smallest = 0.0f;
    bool found = false;
    const auto [first, last] = tables::btPassive.equal_range(shrink_passive);
    // The found flag lets the first matching value replace the starting 0, which would otherwise
    // beat every positive value. Values 0.7 and 0.4 give 0.4.
    for (const info::passiveinf_t* p = first; p != last; ++p)
        if (p->kind == 159 && (!found || p->value < smallest)) {
            smallest = p->value;
            found = true;
        }
    return found && smallest <= 10.0f ? smallest : 0.5f;
}

int32_t unit_actor_kind(const unit::unit_t& unit)
{
    // The first flag byte decides alone whenever it is nonzero. Otherwise bit 0x02 of the second
    // is tested before 0x04, so a second byte of 0x06 gives 9, not 8.
    const uint8_t first = first_flag_byte(unit), second = second_flag_byte(unit);
    if (first != 0)
        return (first & 0x01) ? 13 : 12;
    if (second == 0)
        return 0;
    if (second & 0x02)
        return 9; // controllers carry no kind of their own: the plain family
    if (second & 0x04)
        return 8;
    return (unit.data && unit.data->inert()) ? 6 : 7;
}

} // namespace

actor_record_t make_unit_actor_record(const unit::unit_t& unit)
{
    actor_record_t r;
    const uint8_t first = first_flag_byte(unit), second = second_flag_byte(unit);
    r.serial = unit.serial;
    r.unit_marker = 1;
    r.player_flag = first & 0x01;
    r.model_id = model_of(unit.data);
    r.actor_kind = unit_actor_kind(unit);
    // A unit without a row gets 0 here, not the record's default of 1.
    r.row_word = unit.data ? unit.data->size : 0;
    if ((second & 0x04) || (first & 0x0C))
        r.first_scale = float(tuning::large_unit_scale(first != 0));
    if (unit.has_passive_id(shrink_passive))
        r.second_scale = shrink_scale();
    r.second_marker = 1;
    // Only kind 8 fills the aura. A unit with both 0x02 and 0x04 in its second byte is kind 9, so
    // it takes the large scale but no aura.
    if (r.actor_kind == 8) {
        const auto [a, b] = unit.kind119_values();
        r.aura_kind = 5;
        r.aura_values[0] = a;
        r.aura_values[1] = b;
    }
    r.x = unit.x;
    // The record's y is the unit's z, as the battle grid lies in x and z.
    r.y = unit.z;
    r.direction = unit.dir;
    r.row_flag = unit.data && unit.data->body_without_option() ? 1 : 0;
    r.sight_flag = second != 0 ? 1 : 0;
    return r;
}

int32_t race_actor_record(int32_t race)
{
    const info::unitinf_t* row = race != 0 ? tables::btUnit.find(race) : nullptr;
    // The row counts only when its id is exactly the race asked for.
    return row && row->id == race ? model_of(row) : 0;
}

actor_record_t make_object_actor_record(const unit::object_t& object)
{
    actor_record_t r;
    r.serial = object.serial;
    r.model_id = model_of(object.data);
    if (object.data) {
        const int32_t kind = object.data->kind;
        // The order matters: kinds 6 to 11 win over the fixture test, and a fixture of kind 3, 4
        // or 5 gets 5 instead of the value for its kind.
        if (kind >= 6 && kind <= 11)
            r.actor_kind = 2;
        else if (object.data->fixture_object())
            r.actor_kind = 5;
        else
            r.actor_kind = kind == 3 ? 1 : kind == 4 ? 4 : kind == 5 ? 3 : 0;
        r.object_flag = object.data->concealed_trap() ? 1 : 0;
    }
    // An object without a position keeps the default cell 0, 0.
    if (const unit::cell_pos_t* p = object.position_ref()) {
        r.x = p->x;
        r.y = p->z;
    }
    return r;
}

std::vector<std::pair<int32_t, int32_t>> actor_record_ids(const unit::unit_t& unit)
{
    std::vector<std::pair<int32_t, int32_t>> ids;
    if (!unit.data)
        return ids;
    const info::unitinf_t& row = *unit.data;
    // A base of 0 stays 0, so a bare tag is never handed out as a record id.
    auto id = [](int32_t base, uint32_t tag) { return base == 0 ? 0 : int32_t(uint32_t(base) | tag); };
    if (unit.is_player()) {
        // The top byte is cleared to make room for the tag: 0x21000060 becomes 0x60 and then
        // 0x2E000060 for slot 0.
        int32_t base = row.base_id & 0xFFFFFF;
        // The unset marker would leave 0xFFFFFF as a base, so it is caught first. Row 10 uses 0x22
        // instead, which gives 0x2E000022, 0x30000022 and 0x32000022.
        if (row.base_id == no_model) {
            if (row.id != 10)
                return ids;
            base = 0x22;
        }
        ids = {{0, id(base, 0x2E000000)}, {1, id(base, 0x30000000)}, {2, id(base, 0x32000000)}};
        return ids;
    }
    if (row.has_actor_records()) {
        const int32_t base = row.id & 0xFFFFFF;
        ids.push_back({0, id(base, 0x34000000)});
        // Slot 2 depends on slot 0: a row without the first flag gets no records even if this one
        // is set.
        if (row.has_second_actor_record())
            ids.push_back({2, id(base, 0x35000000)});
    }
    return ids;
}

} // namespace tovel::battle
