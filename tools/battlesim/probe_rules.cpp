/*
 * Writes what the battle rules answer for each unit as plain text, and checks by digest that units
 * survive a save and a restore. The rules print puts the scenario's words into the global
 * xorshift128_state once and then walks the units in turn, so a draw made for one unit moves the
 * state that later ones start from. The round trip is independent of that print: it digests the
 * controllers of the live units, then of restored copies, and compares the two lists place by
 * place.
 */
#include "tools/battlesim/probe_rules.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/targeting.h"
#include "battle/logic/view_cells.h"
#include "battle/system/system.h"
#include "battle/unit/restore.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"
#include "foundation/platform/random.h"
#include "foundation/tlib/value_reader.h"

namespace battlesim {

namespace {

using tovel::battle::unit::unit_t;

// The digits are padded to eight, so 255 gives 0x000000FF and columns of serials line up.
std::string hex32(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    return buf;
}

// A serial that is not in the map, or is there with a null entry, is shown as its hex number
// instead.
std::string label_of(const unit_labels_t& labels, uint32_t serial)
{
    auto it = labels.find(serial);
    return it != labels.end() && it->second ? it->second->label : hex32(serial);
}

// Two cells (1,2) and (3,4) give "[(1,2) (3,4)]"; no cells give "[]".
std::string cells_text(const std::vector<tovel::stratum::grid_point_t>& cells)
{
    std::string t = "[";
    for (size_t i = 0; i < cells.size(); ++i)
        t += (i ? " (" : "(") + std::to_string(cells[i].x) + "," + std::to_string(cells[i].y) + ")";
    return t + "]";
}

// Only reads the four state words, so printing them draws no number.
std::string xorshift_text()
{
    return hex32(xorshift128_state.x) + " " + hex32(xorshift128_state.y) + " " + hex32(xorshift128_state.z) + " " +
           hex32(xorshift128_state.w);
}

// FNV-1a over the unit's saved controller arrays ("pc" then "ai").
std::string controller_digest(const unit_t& u)
{
    encoder_t root = encoder_create_object(false);
    // A key is written only for a controller the unit has, so losing one in a restore changes the
    // bytes and with them the digest.
    if (u.pc) {
        encoder_put_key(root, "pc");
        encoder_t a = pack_begin_array(root);
        u.pc->save(a);
        pack_end_array(a);
    }
    if (u.ai) {
        encoder_put_key(root, "ai");
        encoder_t a = pack_begin_array(root);
        u.ai->save(a);
        pack_end_array(a);
    }
    const std::vector<uint8_t> bytes = encoder_finish(root);
    // The product wraps modulo 2^64, which this hash relies on; the type must stay unsigned and 64
    // bits wide.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016" PRIX64 " (%zu bytes)", h, bytes.size());
    return buf;
}

// A clock that stands still, so the time that passes between the two halves of the round trip
// cannot make their digests differ.
double clock_zero()
{
    return 0.0;
}

} // namespace

void print_unit_rules(const scenario_t& s, tovel::battle::system_t& battle, const unit_labels_t& labels,
                      std::ostream& out)
{
    namespace logic = tovel::battle::logic;
    xorshift128_state = s.xorshift;
    out << "== rules\n";
    for (const auto& [serial, unit] : battle.units) {
        unit_t& u = *unit;
        out << "unit " << hex32(serial) << " " << label_of(labels, serial) << "\n";
        // Relations (the types 1-8 that hold) and sight of every other unit.
        logic::offset_list_t view;
        // Worked out once for this unit and used again for the sight test of every other unit
        // below.
        logic::unit_view_cells(view, u);
        for (const auto& [other_serial, other] : battle.units) {
            if (other_serial == serial)
                continue;
            std::string types;
            // Each type that holds adds its digit: 1, 3 and 8 give "138". This works because no
            // type here has two digits.
            for (int type = 1; type <= 8; ++type)
                if (logic::target_relation_ok(u, *other, type))
                    types += char('0' + type);
            out << "  to " << label_of(labels, other_serial) << ": relations=" << (types.empty() ? "-" : types)
                << " sees=" << logic::rect_in_view(u, logic::unit_rect(*other), true, view)
                << " sees-foe=" << logic::can_see_foe(u, *other) << "\n";
        }
        out << "  steps";
        for (int d = 0; d < 8; ++d)
            out << " " << d << ":" << logic::unit_can_step(u, d, 0);
        out << "\n";
        out << "  inaction=" << logic::unit_inaction_reason(u) << " block=" << logic::unit_action_block_reason(u)
            << " free=" << logic::unit_free_to_act(u) << "\n";
        // Where a skill lands from the unit as it stands.
        auto print_targets = [&](const tovel::info::skillinf_t& record) {
            // A fresh result for each call, so no cells or areas of the previous skill are left in
            // it.
            logic::action_targets_t targets;
            logic::skill_target_cells(targets, record, u, u.dir);
            out << "    targets picked=" << int(targets.picked) << " walked=" << int(targets.walked)
                << " fixed=" << int(targets.fixed) << " cells=" << targets.cells.size() << " "
                << cells_text(targets.cells) << "\n";
            for (const logic::target_area_t& a : targets.areas) {
                out << "    area (" << a.rect.x0 << "," << a.rect.y0 << "," << a.rect.x1 << "," << a.rect.y1
                    << ") cells=" << a.cells.size() << " units=[";
                for (size_t i = 0; i < a.units.size(); ++i)
                    out << (i ? " " : "") << label_of(labels, uint32_t(a.units[i]->serial));
                out << "]\n";
            }
            // Comparing this with the previous such line shows whether anything between the two
            // drew random numbers.
            out << "    xorshift128 " << xorshift_text() << "\n";
        };
        // A unit without a scenario entry skips the skill list and prints only its default skill.
        const scenario_unit_t* su = labels.count(serial) ? labels.at(serial) : nullptr;
        if (su)
            for (int32_t id : su->skills) {
                const tovel::info::skillinf_t* record = tovel::tables::btSkill.find(id);
                out << "  skill " << hex32(uint32_t(id));
                if (!record) {
                    out << " missing\n";
                    continue;
                }
                // The permissions are only printed; the targets follow even when the skill may not
                // be used.
                out << " usable=" << logic::unit_can_use_skill(u, *record)
                    << " dp=" << logic::unit_can_use_dp_skill(u, *record, true) << "\n";
                print_targets(*record);
            }
        const tovel::info::skillinf_t* def = u.attack_record().skill;
        if (!def) {
            out << "  default skill none\n";
            continue;
        }
        out << "  default skill " << hex32(uint32_t(def->id)) << "\n";
        print_targets(*def);
    }
}

bool print_controller_roundtrip(tovel::battle::system_t& battle, const unit_labels_t& labels, std::ostream& out)
{
    namespace logic = tovel::battle::logic;
    logic::set_controller_clock(clock_zero);
    std::vector<std::string> before, after;
    out << "== before save\n";
    for (const auto& [serial, unit] : battle.units) {
        // The result is dropped: the call is made for its effect on the unit, before the digest
        // reads its controllers.
        logic::get_controller(*unit);
        before.push_back(controller_digest(*unit));
        out << "unit " << label_of(labels, serial) << " " << before.back() << "\n";
    }
    out << "== after load\n";
    for (const auto& [serial, unit] : battle.units) {
        encoder_t root = encoder_create_object(true);
        unit->save(root);
        const std::vector<uint8_t> bytes = encoder_finish(root);
        const uint8_t* cursor = bytes.data();
        const packed_value_t saved = decode_value(cursor, bytes.data() + bytes.size(), false);
        // Started anew for each unit, so what a restore is given here does not depend on the units
        // restored before it.
        uint32_t counter = 0x00FFFFF0u;
        std::shared_ptr<unit_t> restored = tovel::battle::unit::restore_unit(&battle, counter, unit->base_data, saved);
        // "refused" can never equal a digest, so a unit that is not restored makes the function
        // return false.
        after.push_back(restored ? controller_digest(*restored) : std::string("refused"));
        out << "unit " << label_of(labels, serial) << " " << after.back() << "\n";
    }
    logic::set_controller_clock(nullptr);
    // Both loops walk the same units in the same order, so equal places belong to the same unit.
    return before == after;
}

} // namespace battlesim
