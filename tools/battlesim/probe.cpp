/*
 * Turns a scenario into a running battle, prints its state as text and checks invariants on the
 * way. The floor is made first and lent to the battle by pointer; then units, floor objects and
 * the bag are filled in from the scenario, with ids looked up in the game's tables and a
 * scenario_error thrown when a record is not found. The checks report through one shared callback,
 * which keeps the first breakage, and that text is what probe returns. The floor sits in static
 * storage, so the battle can go on reading it after the probe has returned.
 */
#include "tools/battlesim/probe.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "battle/floor/floor.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/range_floor_stratum.h"
#include "battle/logic/range_reach.h"
#include "battle/logic/range_table.h"
#include "battle/system/battle_seed.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/formulas.h"
#include "data/level.h"
#include "data/valets.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/info_records.h"
#include "script/script_engine.h"
#include "tools/battlesim/probe_rules.h"
#include "tools/battlesim/table_patches.h"

namespace battlesim {

namespace {

using tovel::battle::logic::floor_cell_t;
using tovel::battle::logic::grid_floor_t;
using tovel::battle::logic::offset_list_t;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

// The cells a unit covers along each axis (at least one) and its rectangle.
uint32_t volume_of(const tovel::battle::unit::unit_t& u)
{
    // A negative size cast straight to uint32_t would turn into a huge edge, so anything below 1
    // yields 1.
    return u.size >= 1 ? uint32_t(u.size) : 1u;
}

grid_rect_t rect_of(const tovel::battle::unit::unit_t& u)
{
    const uint32_t v = volume_of(u);
    // The far corner is exclusive: a unit of size 2 at (4,7) gives {4,7,6,9}, covering columns 4
    // and 5 and rows 7 and 8. The sum is taken in 64 bits so that a signed position is not mixed
    // with the unsigned edge.
    return {u.x, u.z, int32_t(int64_t(u.x) + v), int32_t(int64_t(u.z) + v)};
}

// The output has a fixed width of "0x" and eight digits; print_streams relies on this when it cuts
// the prefix off with substr(2).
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

// Works in two passes over the rows: the cells first, then the exits, whose test looks at
// neighbours in the scenario's text and not in the grid.
grid_floor_t draw(const scenario_t& s)
{
    // The first row sets the width and the other rows are read to that width, so there must be at
    // least one row and none may be shorter than the first.
    grid_floor_t f(int32_t(s.rows[0].size()), int32_t(s.rows.size()));
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) {
            char c = s.rows[size_t(y)][size_t(x)];
            floor_cell_t cell;
            // The braces give kind, room and passable. Rooms are numbered from 1, so 'c' becomes
            // room 3, and room 0 stands for a cell outside the rooms.
            if (c == '#')
                cell = {1, 0, false};
            else if (c == '.')
                cell = {0, 0, true};
            else
                cell = {0, c - 'a' + 1, true};
            f.set(x, y, cell);
        }
    // The exits of each room: its cells next to a passage (up, down, left or right), in cell order.
    auto passage = [&](int32_t x, int32_t y) {
        // The bounds tests come before the lookup, so a neighbour beyond the edge of the floor
        // counts as no passage and is not read.
        return x >= 0 && y >= 0 && x < f.width() && y < f.height() && s.rows[size_t(y)][size_t(x)] == '.';
    };
    for (int32_t y = 0; y < f.height(); ++y)
        for (int32_t x = 0; x < f.width(); ++x) {
            const char c = s.rows[size_t(y)][size_t(x)];
            if (c < 'a' || c > 'z')
                continue;
            if (!passage(x, y - 1) && !passage(x, y + 1) && !passage(x - 1, y) && !passage(x + 1, y))
                continue;
            // The exit lists count from 0 while the cells' room numbers count from 1: room 'c' is
            // 3 in its cells and exits[2] here.
            const size_t room = size_t(c - 'a');
            // The list grows only when an exit turns up. A room without exits gets an empty entry
            // if a later letter has one, and no entry at all otherwise, so check the size before
            // indexing.
            if (f.exits.size() <= room)
                f.exits.resize(room + 1);
            // Cells are numbered row by row: (3,2) on a floor 10 wide is 3 + 2 * 10 = 23. With y
            // as the outer loop the numbers in each list ascend.
            f.exits[room].push_back(x + y * f.width());
        }
    return f;
}

// The side flag bytes of a unit by its side: the player's side (bit 0 the player, bit 1 a
// companion), the other side (bit 1 a top unit, bit 2 an enemy in its other form), neither for a
// neutral unit.
tovel::battle::logic::unit_sides_t sides_of(const std::string& side)
{
    // The pair is side0, then side1. The values are bit sums: 3 is bits 0 and 1, 5 is bits 0 and
    // 2. make_unit packs both bytes into the unit's type, and place_units finds companions by bit
    // 1 of side0.
    if (side == "player")
        return {1, 0};
    if (side == "valet")
        return {2, 0};
    if (side == "commander")
        return {0, 3};
    if (side == "enemy")
        return {0, 1};
    if (side == "transformed")
        return {0, 5};
    // Any word not matched above ends here too, and make_unit then builds it with the enemy class.
    return {0, 0};
}

// Traps and other fixed objects, put on the floor by the battle, in serial order; then the
// index of floor objects checked against their cells.
template <typename Breaks>
void print_floor_objects(const scenario_t& s, tovel::battle::system_t& battle,
                         const tovel::battle::logic::floor_cells_t& floor, std::ostream& out, Breaks breaks)
{
    // Maps the serial the battle gave an object to the scenario's label. An object the scenario
    // did not add would print with an empty label, because operator[] creates one.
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
    for (const scenario_item_t& si : s.items) {
        const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(si.id));
        if (!record || !record->is_item())
            throw scenario_error(si.label + ": no item record " + hex(si.id));
        tovel::data::item_t entry(record, si.unknown ? 1 : 2);
        // Equipment keeps the count its constructor gave it. Other items take the scenario's count
        // up to the stack limit: 50 asked with a limit of 20 gives 20.
        if (!entry.is_equipment())
            entry.count = std::min(si.count, tovel::data::stack_limit(record));
        auto item = battle.add_item(*record, {si.x, si.y}, 0, entry);
        labels[item->serial] = si.label;
    }
    // Done after the last trap and item is added, since the listing and the check below both walk
    // the index's entries and not the scenario.
    battle.cell_index.refresh();
    // Keyed by serial, the map sorts the output and gives an object a single line even if the
    // index holds it under several cells.
    std::map<int32_t, std::shared_ptr<tovel::battle::unit::object_t>> by_serial;
    for (const auto& e : battle.cell_index.entries())
        by_serial[e.object->serial] = e.object;
    for (const auto& [serial, object] : by_serial) {
        const tovel::battle::unit::cell_pos_t* p = object->position_ref();
        out << "object " << hex(uint32_t(serial)) << " " << labels[serial] << " id=" << hex(uint32_t(object->data_id()))
            << " cell=(" << p->x << "," << p->z << ")";
        // The two casts pick the extra fields by the object's real kind; an object that is neither
        // gets only its serial, label, id and cell.
        if (auto trap = std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(object))
            out << " trap level=" << trap->no << " concealed=" << int(trap->ext)
                << " shown=" << (trap->rem == tovel::battle::unit::ltrap_t::unlimited ? std::string("none")
                                                                                       : std::to_string(trap->rem));
        if (auto item = std::dynamic_pointer_cast<tovel::battle::unit::litem_t>(object))
            out << " item count=" << item->item.stack_count() << " flags=" << hex(item->item.flags)
                << " level=" << item->item.level;
        out << "\n";
        // index_of answers below zero for a point outside the grid.
        if (floor.index_of({p->x, p->z}) < 0)
            breaks("floor objects on the grid", labels[serial]);
    }
    for (const auto& e : battle.cell_index.entries()) {
        const tovel::battle::unit::cell_pos_t* p = e.object->position_ref();
        // Compares the cell the index filed the object under with the cell worked out from the
        // object's own position, so an object moved without its index entry following is caught.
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
    // Nothing is emptied here, so items the bag already held are listed together with the
    // scenario's.
    tovel::data::item_container_t& bag = tovel::data::bag().edit();
    for (size_t i = 0; i < s.bag.size(); ++i) {
        const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(s.bag[i].id));
        if (!record || !record->is_item())
            throw scenario_error("bag[" + std::to_string(i) + "]: no item record " + hex(s.bag[i].id));
        // Units of an item go in one by one, so the bag decides on each whether it stacks or opens
        // a new entry: a count of 5 means five calls of add_or_stack. can_add must answer 0 before
        // each.
        for (int32_t n = 0; n < s.bag[i].count; ++n) {
            tovel::data::item_t item(record, s.bag[i].unknown ? 1 : 2);
            if (bag.can_add(item) != 0)
                throw scenario_error("bag[" + std::to_string(i) + "]: the bag takes no more");
            bag.add_or_stack(item);
        }
    }
    // Lists the bag's entries after stacking, so these numbers need not match the scenario's bag
    // positions used in the errors above.
    for (size_t i = 0; i < bag.size(); ++i) {
        const tovel::data::item_t& item = bag.entries[i];
        out << "bag " << i << " id=" << hex(uint32_t(item.id)) << " count=" << item.stack_count()
            << " flags=" << hex(item.flags) << " level=" << item.level << "\n";
    }
}

// Returns the static pointer by reference because make_floor resets and refills it in place, while
// probed_floor only reads it.
std::unique_ptr<tovel::stratum::holder_t>& floor_holder()
{
    static std::unique_ptr<tovel::stratum::holder_t> holder;
    return holder;
}

} // namespace

// Null before the first generated floor and after a drawn one, since make_floor empties the holder
// each time. The holder keeps ownership, so the pointer must not be kept across the next probe.
tovel::stratum::implement_t* probed_floor() { return floor_holder() ? floor_holder()->floor() : nullptr; }

namespace {

using breaks_t = std::function<void(const std::string& invariant, const std::string& detail)>;
using floor_cells_t = tovel::battle::logic::floor_cells_t;

// The floor: drawn from the rows, or generated by the game's floor request. The battle reads it
// after the probe (the run's decisions), so it lives until the next probe.
const floor_cells_t& make_floor(const scenario_t& s)
{
    static std::unique_ptr<grid_floor_t> drawn;
    std::unique_ptr<tovel::stratum::holder_t>& holder = floor_holder();
    static std::unique_ptr<tovel::battle::logic::stratum_floor_cells_t> generated;
    // The order matters: the generated cells are built over the holder's floor and so go before
    // it. References to the previous probe's floor end here.
    generated.reset();
    holder.reset();
    drawn.reset();
    if (s.generated) {
        holder = std::make_unique<tovel::stratum::holder_t>();
        int32_t size[2] = {0, 0};
        if (!holder->request(s.floor_seed, nullptr, nullptr, s.floor_mode, s.floor_key, size))
            throw scenario_error("floor.generated: the floor request failed");
        generated = std::make_unique<tovel::battle::logic::stratum_floor_cells_t>(*holder->floor());
    } else {
        drawn = std::make_unique<grid_floor_t>(draw(s));
    }
    // Exactly one of the two is set by now; the cast gives both branches the common base type.
    return generated ? static_cast<const floor_cells_t&>(*generated) : *drawn;
}

// The floor's size and rooms, then its cells as rows: '#' wall, '.' passage, room letters, 'x'
// ground that cannot be entered.
void print_floor(const scenario_t& s, const floor_cells_t& floor, std::ostream& out)
{
    // This ends as the highest room number, not a count: a drawn floor with only rooms 'a' and 'c'
    // prints rooms=3, and one without rooms prints 0.
    int32_t rooms = 0;
    for (int32_t i = 0; i < floor.width() * floor.height(); ++i)
        rooms = std::max(rooms, floor.cell_at_index(i).room);
    out << "floor " << (s.generated ? "generated key=" + std::to_string(s.floor_key) : std::string("drawn")) << " "
        << floor.width() << "x" << floor.height() << " rooms=" << rooms << "\n";
    for (int32_t y = 0; y < floor.height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < floor.width(); ++x) {
            const floor_cell_t c = floor.cell({x, y});
            // The first match wins, so a room cell that cannot be entered shows 'x' and not its
            // letter. Letters start again after 26 rooms: room 27 is 'a' once more.
            row += c.kind == 1 ? '#' : !c.passable ? 'x' : c.room > 0 ? char('a' + (c.room - 1) % 26) : '.';
        }
        out << "  " << row << "\n";
    }
}

// "stratum": the floor row the fill functions read, as a loaded floor would set it, and the
// difficulty.
void set_stratum(const scenario_t& s, tovel::battle::system_t& battle, std::ostream& out)
{
    battle.floor_info.floor_id = s.stratum.floor;
    battle.floor_info.depth = s.stratum.depth;
    battle.floor_info.number_and_type = s.stratum.word;
    // Asked only after the three fields above are filled in; a null row means the floor number has
    // no record.
    if (!battle.current_floor_row())
        throw scenario_error("stratum.floor: no btFloorMarovel record " + std::to_string(s.stratum.floor));
    out << "stratum floor=" << s.stratum.floor << " depth=" << s.stratum.depth << " word=" << hex(s.stratum.word);
    if (s.stratum.has_difficulty) {
        // The result of find is handed over as it is, and the null test follows on the battle's
        // own field. Without a difficulty in the scenario the battle keeps what it started with,
        // and the line below prints that id or "none".
        battle.set_difficulty(tovel::tables::btDifficulty.find(s.stratum.difficulty));
        if (!battle.difficulty)
            throw scenario_error("stratum.difficulty: no btDifficulty record " + std::to_string(s.stratum.difficulty));
    }
    out << " difficulty=" << (battle.difficulty ? std::to_string(battle.difficulty->id) : std::string("none")) << "\n";
}

// The battle itself, made from the scenario's persistent integers and script variables like a
// battle of the game.
tovel::battle::system_t& start_battle(const scenario_t& s, const floor_cells_t& floor, std::ostream& out)
{
    // Comes ahead of the lookups of units, conditions, traps and items, which then see the patched
    // tables.
    apply_table_patches(s);
    for (const auto& [name, value] : s.variables)
        Script::SetVar(name, value);
    if (!s.variables.empty()) {
        // Difficulty is read from the script only when the scenario sets variables. The cache is
        // dropped afterwards so that a value kept from before the variables were set is not used.
        tovel::data::set_difficulty_reader([] { return Script::GetVar("Difficulty"); });
        tovel::data::reset_difficulty_cache();
    }
    tovel::stratum::set_floor_grid_size(uint32_t(floor.width()), uint32_t(floor.height()));
    for (size_t i = 0; i < s.persistent.size(); ++i)
        tovel::data::set_signed_value(int32_t(i), s.persistent[i]);
    // Copied into a local so that the callback holds its own value and does not depend on the
    // scenario staying alive. The clock stands still, and with the counter put back to 0 a
    // repeated probe starts from the same state.
    const uint32_t clock = s.clock;
    tovel::battle::unit::set_stir_clock([clock] { return clock; });
    tovel::battle::unit::set_stir_counter(0);
    tovel::battle::system_t& battle = tovel::battle::begin_battle(false, false);
    // Only the address is stored, so the floor must outlive the battle's reads; make_floor's
    // static storage sees to that.
    battle.floor_view.cells = &floor;
    if (s.stratum.set)
        set_stratum(s, battle, out);
    return battle;
}

// The battle's seed, the scenario's stream and the battle's generators as they start.
void print_streams(const scenario_t& s, tovel::battle::system_t& battle, std::ostream& out)
{
    // probe prints the streams before it places units or floor objects, so these are the values
    // before any of that can draw from them.
    const xorshift128_t& seed = battle.seed;
    out << "seed " << hex(seed.x) << " " << hex(seed.y) << " " << hex(seed.z) << " " << hex(seed.w) << "\n";
    out << "xorshift128 " << hex(s.xorshift.x) << " " << hex(s.xorshift.y) << " " << hex(s.xorshift.z) << " "
        << hex(s.xorshift.w) << "\n";
    const tovel::battle::battle_generators_t& g = battle.generators;
    // Joins two 32-bit halves into one 16-digit number: hi 1 and lo 2 print as 0x0000000100000002.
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
}

// One scenario unit made as the game's own unit kind for its side, with its HP and conditions;
// init receives the serial it took.
std::shared_ptr<tovel::battle::unit::unit_t> make_unit(const scenario_t& s, const scenario_unit_t& su,
                                                       tovel::battle::unit::unit_init_t& init,
                                                       tovel::battle::system_t& battle)
{
    const tovel::info::unitinf_t* record = tovel::tables::btUnit.find(int32_t(su.id));
    if (!record)
        throw scenario_error(su.label + ": no btUnit record " + hex(su.id));
    init.owner = &battle;
    // Taken after the record is found, so an unknown id throws without using up a serial.
    // place_units reads it back from init to tie the unit to its scenario entry.
    init.serial = int32_t(tovel::battle::take_serial(battle.serial_counter));
    init.data = record;
    init.x = su.x;
    init.z = su.y;
    init.dir = su.facing;
    if (s.unit_seeds)
        battle.seed_unit(init);
    const tovel::battle::logic::unit_sides_t sides = sides_of(su.side);
    // side0 fills the low byte and side1 the next one: the player gives 0x001, a commander 0x300,
    // a transformed enemy 0x500.
    init.type = uint32_t(sides.side0) | uint32_t(sides.side1) << 8;
    std::shared_ptr<tovel::battle::unit::unit_t> unit;
    if (su.side == "player") {
        // The player's level is the party's: set in the game data before the unit is made.
        tovel::data::set_capped_level(tovel::data::player_level_for_write(), 0x7FFF, su.level, 1);
        unit = std::make_shared<tovel::battle::unit::player_unit_t>(init);
    } else if (su.side == "valet") {
        // The companion has to join the game data before its unit is made. Its level travels this
        // way, as the unit itself gets a default valet_init_t.
        if (!tovel::data::add_valet(int32_t(su.id), su.level).record)
            throw scenario_error(su.label + ": " + hex(su.id) + " cannot join as a companion");
        unit = std::make_shared<tovel::battle::unit::valet_unit_t>(init, tovel::battle::unit::valet_init_t{});
    } else {
        // Commanders, enemies, transformed ones and neutral units all come here; what tells them
        // apart is the type packed above.
        tovel::battle::unit::enemy_init_t enemy;
        enemy.start_level = su.level;
        unit = std::make_shared<tovel::battle::unit::enemy_unit_t>(init, enemy);
    }
    // A negative HP in the scenario asks for full HP, while 0 is taken literally. This runs before
    // the conditions are added, so the maximum used is the one without them.
    unit->set_hp(su.hp >= 0 ? su.hp : unit->max_hp());
    for (int32_t id : su.conditions) {
        const tovel::info::conditioninf_t* condition = tovel::tables::btCondition.find(id);
        if (!condition)
            throw scenario_error(su.label + ": no btCondition record " + hex(uint32_t(id)));
        // One duration serves all of the unit's conditions; zero or less means no limit.
        unit->add_condition(*condition, su.condition_turns > 0.0 ? su.condition_turns : double(tovel::battle::logic::duration_no_limit));
    }
    return unit;
}

// Units in serial order: they take the battle's serials first; companions join the battle's
// ordered list in scenario order. The scenario unit of each serial.
std::map<uint32_t, const scenario_unit_t*> place_units(const scenario_t& s, tovel::battle::system_t& battle)
{
    uint32_t order_key = 0;
    std::map<uint32_t, const scenario_unit_t*> from;
    for (const scenario_unit_t& su : s.units) {
        tovel::battle::unit::unit_init_t init;
        std::shared_ptr<tovel::battle::unit::unit_t> unit = make_unit(s, su, init, battle);
        // Points into the scenario's own list, so the map is valid only while the scenario lives
        // and its units are not moved.
        from[uint32_t(init.serial)] = &su;
        battle.add_unit(unit);
        // Only "valet" has this bit in side0; a commander's equal bit lies in side1 and does not
        // match. order_key rises for companions alone, so they get 0, 1, 2 whatever stands between
        // them.
        if (sides_of(su.side).side0 & 0x02)
            battle.register_unit(unit, order_key++);
    }
    return from;
}

// One unit's line and what it sees; its HP, conditions and cells held to the invariants, its
// cells entered in the cell index (cell -> serial; a second unit on a cell breaks "no overlap").
void probe_unit(uint32_t serial, const tovel::battle::unit::unit_t& u, const scenario_unit_t& su,
                const floor_cells_t& floor, std::map<int32_t, uint32_t>& cell_index, std::ostream& out,
                const breaks_t& breaks)
{
    std::vector<int32_t> conditions;
    for (const tovel::data::condition_entry_t& c : u.copy_condition_list())
        conditions.push_back(c.id);
    const uint32_t volume = volume_of(u);
    const grid_rect_t rect = rect_of(u);
    const double hp = u.hp(), max_hp = u.max_hp(), effective = u.effective_hp();
    out << "unit " << hex(serial) << " " << su.label << " id=" << hex(su.id) << " side=" << su.side
        << " rect=" << rect_text(rect) << " facing=" << u.dir << " level=" << u.level() << " hp=" << real(effective)
        << "/" << real(max_hp) << " conditions=[";
    for (size_t i = 0; i < conditions.size(); ++i)
        out << (i ? " " : "") << hex(uint32_t(conditions[i]));
    out << "]\n";

    // NaN is tested first because comparisons with it are false, so the range test below would let
    // it pass.
    if (std::isnan(hp) || std::isnan(max_hp))
        breaks("HP not NaN", su.label);
    else if (effective < 0.0 || effective > max_hp)
        breaks("effective HP in [0, max]", su.label + " " + real(effective) + "/" + real(max_hp));
    // Once the list is known to be sorted, equal ids stand side by side, so adjacent_find is
    // enough to catch a repeat such as 2, 5, 5.
    if (!std::is_sorted(conditions.begin(), conditions.end()) ||
        std::adjacent_find(conditions.begin(), conditions.end()) != conditions.end())
        breaks("condition lists sorted and unique", su.label);
    // Uses the raw HP, not the effective one printed above: 0.5 counts as dead, 1.0 as live.
    // Written as a negation, it also treats NaN as live, so such a unit still has its ground
    // checked.
    const bool live = !(hp < 1.0);
    for (int64_t y = rect.y0; y < rect.y1; ++y)
        for (int64_t x = rect.x0; x < rect.x1; ++x) {
            const grid_point_t p{int32_t(x), int32_t(y)};
            const int32_t index = floor.index_of(p);
            // This holds for dead units as well, since live is not consulted. The continue keeps a
            // point off the grid away from the cell lookup and out of the index.
            if (index < 0) {
                breaks("live units on walkable cells in the grid", su.label + " off the grid at (" +
                                                                        std::to_string(x) + "," + std::to_string(y) + ")");
                continue;
            }
            if (live && !floor.cell(p).passable)
                breaks("live units on walkable cells in the grid",
                       su.label + " on a wall at (" + std::to_string(x) + "," + std::to_string(y) + ")");
            // emplace does not overwrite, so the unit that came first keeps the cell and the later
            // one is reported. Dead units take cells too.
            if (!cell_index.emplace(index, serial).second)
                breaks("no overlap", su.label + " at (" + std::to_string(x) + "," + std::to_string(y) + ")");
        }

    // What the unit sees.
    tovel::battle::logic::range_request_t request;
    request.id = su.view;
    // The offsets are looked up for the unit's edge length as well as the view's id. The result
    // can be null, which the view line shows as "missing".
    const tovel::battle::logic::rangeinf_t* view =
        tovel::battle::logic::find_range_offsets(request, int32_t(volume));
    offset_list_t offsets, cells;
    // The view skill's record decides the variant; a view without one takes the full shape.
    const tovel::battle::logic::unit_sides_t sides = sides_of(su.side);
    tovel::battle::logic::range_offsets_all_directions(offsets, view,
                                                       tovel::battle::logic::range_variant_for(nullptr, sides));
    // Two steps: the call above collects offsets for all directions, and this one lays them around
    // the unit's rectangle to get the floor cells that are printed.
    tovel::battle::logic::lay_range_on_floor(cells, offsets, view, floor, rect, 0, nullptr);
    out << "  reach " << tovel::battle::logic::unit_strike_reach(su.skills, *u.data, sides) << "\n";
    out << "  view " << hex(su.view) << (view ? "" : " missing") << " cells=" << cells.size() << " [";
    for (size_t i = 0; i < cells.size(); ++i)
        out << (i ? " " : "") << "(" << cells[i].x << "," << cells[i].y << ")";
    out << "]\n";
}

// The cell index and the unit map agree: every indexed serial is a unit whose rectangle holds
// the cell.
void check_cell_index(const std::map<int32_t, uint32_t>& cell_index, tovel::battle::system_t& battle,
                      const floor_cells_t& floor, const breaks_t& breaks)
{
    for (const auto& [index, serial] : cell_index) {
        auto it = battle.units.find(serial);
        // Undoes the row by row numbering: index 23 on a floor 10 wide is (3,2).
        const grid_point_t p{index % floor.width(), index / floor.width()};
        const grid_rect_t r = it != battle.units.end() ? rect_of(*it->second) : grid_rect_t{0, 0, 0, 0};
        // The missing unit is tested first, so the empty rectangle is just a stand-by. x1 and y1
        // are exclusive, hence >= on the far sides.
        if (it == battle.units.end() || p.x < r.x0 || p.x >= r.x1 || p.y < r.y0 || p.y >= r.y1)
            breaks("cell index and unit maps agreeing", hex(serial));
    }
}

} // namespace

// Returns the first broken invariant as "name: detail", or an empty string when all hold. A
// scenario_error passes straight through, leaving what was already written in the output.
std::string probe(const scenario_t& s, std::ostream& out, bool roundtrip)
{
    const floor_cells_t& floor = make_floor(s);
    print_floor(s, floor, out);
    tovel::battle::system_t& battle = start_battle(s, floor, out);
    print_streams(s, battle, out);
    std::map<uint32_t, const scenario_unit_t*> from = place_units(s, battle);

    std::string broken;
    // Later breakages are dropped, but the checks go on, so the full state is still printed after
    // the first one.
    const breaks_t breaks = [&](const std::string& invariant, const std::string& detail) {
        if (broken.empty())
            broken = invariant + ": " + detail;
    };
    std::map<int32_t, uint32_t> cell_index;
    // from[serial] is followed without a test, so the battle's units must be the ones place_units
    // put there. The loop also fills cell_index, which check_cell_index needs complete.
    for (const auto& [serial, unit] : battle.units)
        probe_unit(serial, *unit, *from[serial], floor, cell_index, out, breaks);
    check_cell_index(cell_index, battle, floor, breaks);
    print_floor_objects(s, battle, floor, out, breaks);
    print_bag(s, out);
    print_unit_rules(s, battle, from, out);
    // The round trip runs only when asked for, and comes after the listings, so they show the
    // battle as it was before the load.
    if (roundtrip && !print_controller_roundtrip(battle, from, out))
        breaks("controllers round trip", "a unit's controllers differ after the load");
    out << (broken.empty() ? "invariants hold\n" : "invariant broken: " + broken + "\n");
    return broken;
}

} // namespace battlesim
