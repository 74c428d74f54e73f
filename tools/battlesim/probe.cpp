#include "tools/battlesim/probe.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "battle/logic/range_floor.h"
#include "battle/logic/range_reach.h"
#include "battle/logic/range_table.h"
#include "battle/system/battle_seed.h"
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

} // namespace

std::string probe(const scenario_t& s, std::ostream& out)
{
    const grid_floor_t floor = draw(s);
    int32_t rooms = 0;
    for (int32_t i = 0; i < floor.width() * floor.height(); ++i)
        rooms = std::max(rooms, floor.cell_at_index(i).room);
    out << "floor drawn " << floor.width() << "x" << floor.height() << " rooms=" << rooms << "\n";

    const xorshift128_t seed = tovel::battle::battle_seed_from(s.persistent);
    out << "seed " << hex(seed.x) << " " << hex(seed.y) << " " << hex(seed.z) << " " << hex(seed.w) << "\n";
    out << "xorshift128 " << hex(s.xorshift.x) << " " << hex(s.xorshift.y) << " " << hex(s.xorshift.z) << " "
        << hex(s.xorshift.w) << "\n";
    const tovel::battle::battle_generators_t g = tovel::battle::battle_generators_from(seed);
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

    // Units in serial order: the battle's counter starts at 1; the serial keeps its low 24 bits.
    std::map<uint32_t, unit_t> units;
    int32_t counter = 1;
    for (const scenario_unit_t& su : s.units) {
        unit_t u;
        u.serial = 0x20000000u | (uint32_t(counter++) & 0xFFFFFFu);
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
    out << (broken.empty() ? "invariants hold\n" : "invariant broken: " + broken + "\n");
    return broken;
}

} // namespace battlesim
