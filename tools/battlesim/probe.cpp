#include "tools/battlesim/probe.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "battle/floor/floor.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_floor_stratum.h"
#include "battle/logic/range_reach.h"
#include "battle/logic/range_table.h"
#include "battle/system/battle_seed.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/info_records.h"

namespace battlesim {

namespace {

using tovel::battle::logic::floor_cell_t;
using tovel::battle::logic::grid_floor_t;
using tovel::battle::logic::offset_list_t;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

struct unit_t {
    uint32_t serial = 0;
    const scenario_unit_t* from = nullptr;
    grid_rect_t rect;
    double hp = 0.0;
    double max_hp = 0.0;
    uint32_t volume = 1;
    const tovel::info::unitinf_t* record = nullptr;
};

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08" PRIX32, v);
    return buf;
}

std::string real(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string rect_text(const grid_rect_t& r)
{
    return "(" + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
}

grid_floor_t draw(const scenario_t& s)
{
    grid_floor_t f(int32_t(s.rows[0].size()), int32_t(s.rows.size()));
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) {
            char c = s.rows[size_t(y)][size_t(x)];
            floor_cell_t cell;
            if (c == '#')
                cell = {1, 0, false};
            else if (c == '.')
                cell = {0, 0, true};
            else
                cell = {0, c - 'a' + 1, true};
            f.set(x, y, cell);
        }
    return f;
}

// The side flag bytes of a unit by its side: the player's side (bit 0 the player, bit 1 a
// companion), the other side (bit 1 a top unit), neither for a neutral unit.
tovel::battle::logic::unit_sides_t sides_of(const std::string& side)
{
    if (side == "player")
        return {1, 0};
    if (side == "valet")
        return {2, 0};
    if (side == "commander")
        return {0, 3};
    if (side == "enemy")
        return {0, 1};
    return {0, 0};
}

// Traps and other fixed objects, put on the floor by the battle, in serial order; then the
// index of floor objects checked against their cells.
template <typename Breaks>
void print_floor_objects(const scenario_t& s, tovel::battle::system_t& battle,
                         const tovel::battle::logic::floor_cells_t& floor, std::ostream& out, Breaks breaks)
{
    std::map<int32_t, std::string> labels;
    for (const scenario_trap_t& st : s.traps) {
        const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(st.id));
        if (!record)
            throw scenario_error(st.label + ": no btUnit record " + hex(st.id));
        auto object = battle.add_trap(*record, {st.x, st.y}, st.level, st.reveal);
        if (!object)
            throw scenario_error(st.label + ": btUnit record " + hex(st.id) + " is an item");
        labels[object->serial] = st.label;
    }
    battle.cell_index.refresh();
    std::map<int32_t, std::shared_ptr<tovel::battle::unit::object_t>> by_serial;
    for (const auto& e : battle.cell_index.entries())
        by_serial[e.object->serial] = e.object;
    for (const auto& [serial, object] : by_serial) {
        const tovel::battle::unit::cell_pos_t* p = object->position_ref();
        out << "object " << hex(uint32_t(serial)) << " " << labels[serial] << " id=" << hex(uint32_t(object->data_id()))
            << " cell=(" << p->x << "," << p->z << ")";
        if (auto trap = std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(object))
            out << " trap level=" << trap->no << " concealed=" << int(trap->ext)
                << " shown=" << (trap->rem == tovel::battle::unit::ltrap_t::unlimited ? std::string("none")
                                                                                       : std::to_string(trap->rem));
        out << "\n";
        if (floor.index_of({p->x, p->z}) < 0)
            breaks("floor objects on the grid", labels[serial]);
    }
    for (const auto& e : battle.cell_index.entries()) {
        const tovel::battle::unit::cell_pos_t* p = e.object->position_ref();
        if (int32_t(e.cell) != floor.index_of({p->x, p->z}))
            breaks("cell index and unit maps agreeing", hex(uint32_t(e.object->serial)));
    }
    out << "special cells [";
    const std::vector<int32_t> cells = battle.special_object_cells();
    for (size_t i = 0; i < cells.size(); ++i)
        out << (i ? " " : "") << cells[i];
    out << "]\n";
}

// The bag, filled from the scenario with the game's own stacking.
void print_bag(const scenario_t& s, std::ostream& out)
{
    tovel::data::item_container_t& bag = tovel::data::bag().edit();
    for (size_t i = 0; i < s.bag.size(); ++i) {
        const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(s.bag[i].id));
        if (!record || !record->is_item())
            throw scenario_error("bag[" + std::to_string(i) + "]: no item record " + hex(s.bag[i].id));
        for (int32_t n = 0; n < s.bag[i].count; ++n) {
            tovel::data::item_t item(record, 2);
            if (bag.can_add(item) != 0)
                throw scenario_error("bag[" + std::to_string(i) + "]: the bag takes no more");
            bag.add_or_stack(item);
        }
    }
    for (size_t i = 0; i < bag.size(); ++i) {
        const tovel::data::item_t& item = bag.entries[i];
        out << "bag " << i << " id=" << hex(uint32_t(item.id)) << " count=" << item.stack_count()
            << " flags=" << hex(item.flags) << " level=" << item.level << "\n";
    }
}

} // namespace

std::string probe(const scenario_t& s, std::ostream& out)
{
    // The floor: drawn from the rows, or generated by the game's floor request.
    std::unique_ptr<grid_floor_t> drawn;
    std::unique_ptr<tovel::stratum::holder_t> holder;
    std::unique_ptr<tovel::battle::logic::stratum_floor_cells_t> generated;
    if (s.generated) {
        holder = std::make_unique<tovel::stratum::holder_t>();
        int32_t size[2] = {0, 0};
        if (!holder->request(s.floor_seed, nullptr, nullptr, s.floor_mode, s.floor_key, size))
            throw scenario_error("floor.generated: the floor request failed");
        generated = std::make_unique<tovel::battle::logic::stratum_floor_cells_t>(*holder->floor());
    } else {
        drawn = std::make_unique<grid_floor_t>(draw(s));
    }
    const tovel::battle::logic::floor_cells_t& floor =
        generated ? static_cast<const tovel::battle::logic::floor_cells_t&>(*generated) : *drawn;
    int32_t rooms = 0;
    for (int32_t i = 0; i < floor.width() * floor.height(); ++i)
        rooms = std::max(rooms, floor.cell_at_index(i).room);
    out << "floor " << (s.generated ? "generated key=" + std::to_string(s.floor_key) : std::string("drawn")) << " "
        << floor.width() << "x" << floor.height() << " rooms=" << rooms << "\n";
    // The cells as rows: '#' wall, '.' passage, room letters, 'x' ground that cannot be entered.
    for (int32_t y = 0; y < floor.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < floor.width(); ++x) {
            const floor_cell_t c = floor.cell({x, y});
            row += c.kind == 1 ? '#' : !c.passable ? 'x' : c.room > 0 ? char('a' + (c.room - 1) % 26) : '.';
        }
        out << "  " << row << "\n";
    }

    // The battle itself, made from the scenario's persistent integers like a battle of the game.
    tovel::stratum::set_floor_grid_size(uint32_t(floor.width()), uint32_t(floor.height()));
    for (size_t i = 0; i < s.persistent.size(); ++i)
        tovel::data::set_signed_value(int32_t(i), s.persistent[i]);
    tovel::battle::system_t& battle = tovel::battle::begin_battle(false, false);
    const xorshift128_t& seed = battle.seed;
    out << "seed " << hex(seed.x) << " " << hex(seed.y) << " " << hex(seed.z) << " " << hex(seed.w) << "\n";
    out << "xorshift128 " << hex(s.xorshift.x) << " " << hex(s.xorshift.y) << " " << hex(s.xorshift.z) << " "
        << hex(s.xorshift.w) << "\n";
    const tovel::battle::battle_generators_t& g = battle.generators;
    auto gen = [&](const char* name, const tovel::Xorshift::xorshift_t<64>& e) {
        out << "generator " << name << " " << hex(e.hi) << hex(e.lo).substr(2) << "\n";
    };
    gen("rlocate", g.rlocate);
    gen("rtrap", g.rtrap);
    gen("reloc", g.reloc);
    gen("ritem", g.ritem);
    for (const auto& r : g.racqs)
        gen("racqs", r);
    gen("rbomb", g.rbomb);

    // Units in serial order: they take the battle's serials first.
    std::map<uint32_t, unit_t> units;
    for (const scenario_unit_t& su : s.units) {
        unit_t u;
        u.serial = tovel::battle::take_serial(battle.serial_counter);
        u.from = &su;
        const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(su.id));
        if (!record)
            throw scenario_error(su.label + ": no btUnit record " + hex(su.id));
        u.record = record;
        u.volume = record->size >= 1 ? uint32_t(record->size) : 1u;
        u.rect = {su.x, su.y, int32_t(int64_t(su.x) + u.volume), int32_t(int64_t(su.y) + u.volume)};
        const double base = record->is_item() ? 1.0 : double(record->unit.base_stats[0]);
        u.max_hp = su.max_hp >= 0 ? su.max_hp : base;
        u.hp = su.hp >= 0 ? su.hp : u.max_hp;
        units[u.serial] = u;
    }

    std::string broken;
    auto breaks = [&](const std::string& invariant, const std::string& detail) {
        if (broken.empty())
            broken = invariant + ": " + detail;
    };
    // Cell index of the units: cell -> serial; a second unit on a cell breaks "no overlap".
    std::map<int32_t, uint32_t> cell_index;
    for (const auto& [serial, u] : units) {
        const scenario_unit_t& su = *u.from;
        const std::vector<int32_t>& conditions = su.conditions;
        out << "unit " << hex(serial) << " " << su.label << " id=" << hex(su.id) << " side=" << su.side
            << " rect=" << rect_text(u.rect) << " facing=" << su.facing << " level=" << su.level << " hp=" << real(u.hp)
            << "/" << real(u.max_hp) << " conditions=[";
        for (size_t i = 0; i < conditions.size(); ++i)
            out << (i ? " " : "") << hex(uint32_t(conditions[i]));
        out << "]\n";

        if (std::isnan(u.hp) || std::isnan(u.max_hp))
            breaks("HP not NaN", su.label);
        else if (std::min(u.hp, u.max_hp) < 0.0 || u.hp > u.max_hp)
            breaks("effective HP in [0, max]", su.label + " " + real(u.hp) + "/" + real(u.max_hp));
        if (!std::is_sorted(conditions.begin(), conditions.end()) ||
            std::adjacent_find(conditions.begin(), conditions.end()) != conditions.end())
            breaks("condition lists sorted and unique", su.label);
        const bool live = !(u.hp < 1.0);
        for (int64_t y = u.rect.y0; y < u.rect.y1; ++y)
            for (int64_t x = u.rect.x0; x < u.rect.x1; ++x) {
                const grid_point_t p{int32_t(x), int32_t(y)};
                const int32_t index = floor.index_of(p);
                if (index < 0) {
                    breaks("live units on walkable cells in the grid", su.label + " off the grid at (" +
                                                                            std::to_string(x) + "," + std::to_string(y) + ")");
                    continue;
                }
                if (live && !floor.cell(p).passable)
                    breaks("live units on walkable cells in the grid",
                           su.label + " on a wall at (" + std::to_string(x) + "," + std::to_string(y) + ")");
                if (!cell_index.emplace(index, serial).second)
                    breaks("no overlap", su.label + " at (" + std::to_string(x) + "," + std::to_string(y) + ")");
            }

        // What the unit sees.
        tovel::battle::logic::range_request_t request;
        request.id = su.view;
        const tovel::battle::logic::rangeinf_t* view =
            tovel::battle::logic::find_range_offsets(request, int32_t(u.volume));
        offset_list_t offsets, cells;
        // The view skill's record decides the variant; a view without one takes the full shape.
        const tovel::battle::logic::unit_sides_t sides = sides_of(su.side);
        tovel::battle::logic::range_offsets_all_directions(offsets, view,
                                                           tovel::battle::logic::range_variant_for(nullptr, sides));
        tovel::battle::logic::lay_range_on_floor(cells, offsets, view, floor, u.rect, 0, nullptr);
        out << "  reach " << tovel::battle::logic::unit_strike_reach(su.skills, *u.record, sides) << "\n";
        out << "  view " << hex(su.view) << (view ? "" : " missing") << " cells=" << cells.size() << " [";
        for (size_t i = 0; i < cells.size(); ++i)
            out << (i ? " " : "") << "(" << cells[i].x << "," << cells[i].y << ")";
        out << "]\n";
    }
    // The cell index and the unit map agree: every indexed serial is a unit whose rectangle holds
    // the cell.
    for (const auto& [index, serial] : cell_index) {
        auto it = units.find(serial);
        const grid_point_t p{index % floor.width(), index / floor.width()};
        if (it == units.end() || p.x < it->second.rect.x0 || p.x >= it->second.rect.x1 || p.y < it->second.rect.y0 ||
            p.y >= it->second.rect.y1)
            breaks("cell index and unit maps agreeing", hex(serial));
    }
    print_floor_objects(s, battle, floor, out, breaks);
    print_bag(s, out);
    out << (broken.empty() ? "invariants hold\n" : "invariant broken: " + broken + "\n");
    return broken;
}

} // namespace battlesim
