/*
 * Answers small questions about units, skills and conditions from the loaded tables and the
 * records passed in. Nothing here writes to a table or keeps state, so calls may come in any order
 * once the tables can be read. A failed lookup yields a plain default (0 or false) instead of an
 * error.
 */
#include "data/info_rules.h"

namespace tovel::data {

race_number_t race_number(int32_t unit_id)
{
    const uint64_t key = (uint64_t(uint32_t(unit_id)) << 32) | race_tag;
    const info::racenoinf_t* r = tables::btRaceNo.lower_bound(key);
    // The search lands on the first key not below the one asked for, so with the same unit the tag
    // is already at least race_tag; the last test leaves only an exact match.
    if (r != tables::btRaceNo.end() && r->unit_id == unit_id && r->tag <= race_tag)
        return {r->value, race_tag};
    return {0, race_tag};
}

int32_t item_category(const info::unitinf_t& record)
{
    switch (record.kind) {
    case 6:
        return 6;
    case 8:
        return 7;
    case 9:
        return 8;
    case 7: {
        uint8_t bits = uint8_t(record.weapon_type());
        // The lowest set bit wins: 0x06 gives 2. With none of the five set, base_id decides below.
        for (int b = 0; b < 5; ++b)
            if (bits & (1u << b))
                return b + 1;
        break;
    }
    default:
        break;
    }
    switch (uint32_t(record.base_id)) {
    case 0x21000020: return 1;
    case 0x21000021: return 2;
    case 0x21000022: return 3;
    case 0x21000023: return 4;
    case 0x21000024: return 5;
    case 0x21000050: return 6;
    case 0x21000030: return 7;
    case 0x21000040:
    case 0x21000080:
    case 0x21000081: return 8;
    case 0x21000060:
    case 0x21000064: return 9;
    case 0x21000061:
    case 0x21000065: return 10;
    case 0x21000062: return 11;
    case 0x21000063: return 12;
    default: return 13;
    }
}

int32_t expansion_price(uint32_t steps)
{
    if (steps < tables::btExpansion.size())
        return tables::btExpansion[steps].price;
    return 0;
}

bool entry_kind_check(const effect_entry_view_t& entry)
{
    switch (entry.effect_kind) {
    case 2:
    case 9:
    case 11:
    case 18:
    case 34:
        return true;
    case 4: {
        const info::conditioninf_t* c = tables::btCondition.find(entry.p0);
        return c && (c->condition_flags & 0x01);
    }
    case 8:
        // One negative parameter is enough: 0, 0, -1 counts.
        return entry.p0 < 0 || entry.p1 < 0 || entry.p2 < 0;
    default:
        return false;
    }
}

bool entry_kind_check(const info::skillinf_t& record)
{
    return entry_kind_check(effect_entry_view_t{record.effect_kind, record.effect_param, record.effect_param2,
                                                record.effect_param3});
}

bool test_condition_mask(uint8_t mask, const uint8_t state[2])
{
    if ((mask & 0x7E) == 0)
        return true;
    const uint8_t s0 = state[0], s1 = state[1];
    // Bit 6 has no state test here, so mask 0x40 passes and 0x41 fails whatever the state. With
    // state {0x01, 0}, mask 0x03 passes and 0x02 fails.
    bool present = ((mask & 0x02) && (s0 & 0x01)) || ((mask & 0x04) && (s0 & 0x02)) ||
                   ((mask & 0x08) && (s1 & 0x01)) || ((mask & 0x10) && (s1 & 0x02)) ||
                   ((mask & 0x20) && ((s1 & 0x04) || (s0 & 0x0C)));
    return (mask & 0x01) ? present : !present;
}

int32_t skill_range_class(const info::skillinf_t& skill)
{
    // Bit 1 outranks the others: 0x06 gives 2, 0x04 gives 1.
    if (skill.range_class & 0x02)
        return 2;
    return skill.range_class != 0 ? 1 : 0;
}

} // namespace tovel::data
