/*
 * Prints a restored battle as text meant to be compared line by line with another print.
 * print_restored reads the battle's state and some global game data, while print_restored_view
 * first steps the battle until its view has settled and then prints the actors and the HUD. Parts
 * that may be absent are left out or shown as "none", so absent and zero read differently. Floor
 * objects are sorted by serial in both prints, which keeps the text free of the cell index's own
 * order.
 */
#include "tools/battlesim/restore_probe.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/hug.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/logic/range_floor.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "data/game_state.h"
#include "engine/core/frame_record.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/hud_snapshot.h"
#include "tools/battlesim/present.h"

namespace battlesim {

namespace {

// Nine significant digits tell any two float values apart, though not any two doubles. Trailing
// zeros are dropped: 100.0 prints as 100 and 0.5 as 0.5.
std::string real(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The prefix of the second half is cut off, so the two halves read as one number.
std::string generator(const tovel::Xorshift::xorshift_t<64>& g)
{
    return hex(g.hi) + hex(g.lo).substr(2);
}

// Works for any container whose elements convert to int32_t, and keeps its order, so the same ids
// in another order give another text. A negative id is shown by its bits: -1 has all of them set.
template <typename List>
std::string ids(const List& list)
{
    std::string text = "[";
    bool first = true;
    for (int32_t id : list) {
        text += (first ? "" : " ") + hex(uint32_t(id));
        first = false;
    }
    return text + "]";
}

// The descriptor and the cells are tested separately: a battle may print its stratum line and no
// map, or a map under "stratum none".
void print_floor(tovel::battle::system_t& b, std::ostream& out)
{
    if (const auto& d = b.floor_descriptor)
        out << "stratum type=" << d->kind << " ver=" << d->version << " rank=" << d->rank << " x=" << d->x
            << " z=" << d->z << " name=\"" << d->name << "\"\n";
    else
        out << "stratum none\n";
    const tovel::battle::logic::floor_cells_t* floor = b.floor_view.cells;
    if (!floor)
        return;
    out << "floor " << floor->width() << "x" << floor->height() << "\n";
    for (int32_t y = 0; y < floor->height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < floor->width(); ++x) {
            const tovel::battle::logic::floor_cell_t c = floor->cell({x, y});
            // The first test that holds decides: kind 1 is '#' whatever else the cell says, then
            // any impassable cell is 'x', then a room gives its letter. Room 1 is 'a', room 26 is
            // 'z' and room 27 is 'a' again, so equal letters may mean different rooms on a floor
            // with more than 26.
            row += c.kind == 1 ? '#' : !c.passable ? 'x' : c.room > 0 ? char('a' + (c.room - 1) % 26) : '.';
        }
        out << "  " << row << "\n";
    }
}

} // namespace

void print_restored(tovel::battle::system_t& b, const std::map<int32_t, int32_t>& old_to_new, std::ostream& out)
{
    print_floor(b, out);
    // The seed and the generators are printed as they stand; nothing is drawn from them, so
    // printing does not change the battle's later course.
    out << "seed " << hex(b.seed.x) << " " << hex(b.seed.y) << " " << hex(b.seed.z) << " " << hex(b.seed.w) << "\n";
    const tovel::battle::battle_generators_t& g = b.generators;
    out << "generators reloc=" << generator(g.reloc) << " rlocate=" << generator(g.rlocate)
        << " ritem=" << generator(g.ritem) << " rtrap=" << generator(g.rtrap) << " rbomb=" << generator(g.rbomb)
        << "\n";
    out << "racqs";
    for (const auto& r : g.racqs)
        out << " " << generator(r);
    out << "\n";
    // Without a race table the whole line is missing, which a comparison shows as a difference.
    if (b.race_table)
        out << "renemy " << generator(b.race_table->generator) << " " << generator(b.race_table->check_generator)
            << " entries=" << b.race_table->entries.size() << "\n";
    out << "turn pc=" << b.pc_turns << " en=" << b.en_turns << " flags=" << b.turn_flag_1 << b.turn_flag_2
        << " ex=" << b.ex_turns << " acknowledged=" << b.acknowledged_turns[0] << "," << b.acknowledged_turns[1]
        << " tw=" << b.tw_turns << " first_round_wake=" << b.first_round_wake << "\n";
    const tovel::battle::battle_state_t& s = b.battle_state;
    out << "general last_player_cell=" << b.last_player_cell << " victory_wait=" << b.victory_wait
        << " word2=" << b.general_word_2 << " flag1=" << b.general_flag_1 << " flag2=" << b.general_flag_2
        << " flag3=" << b.general_flag_3 << " weather=" << hex(b.floor_weather) << "\n";
    // The last value, integer25, comes from the global game data and not from the battle, so it
    // depends on what is loaded at the time of the print.
    out << "state switches=" << hex(s.switch_words[0]) << " " << hex(s.switch_words[1]) << " "
        << hex(s.switch_words[2]) << " " << hex(s.switch_words[3]) << " " << hex(s.switch_words[4])
        << " word1=" << s.state_word_1 << " word2=" << s.state_word_2 << " debug=" << s.debug_used
        << " integer25=" << tovel::data::signed_value_at(25) << "\n";
    for (const auto& [source, mask] : s.source_switches)
        out << "switch source=" << source << " mask=" << hex(mask) << "\n";
    // This condition and those after it are optional: each gets its line only when it is set, even
    // if its values are zero.
    if (s.alert)
        out << "alert " << s.alert->value << " " << real(s.alert->level) << " " << s.alert->extra << "\n";
    if (s.anacoustic)
        out << "anacoustic " << s.anacoustic->value << " " << real(s.anacoustic->level) << " " << s.anacoustic->extra
            << "\n";
    if (s.loss)
        out << "loss " << *s.loss << "\n";
    if (s.dkfh)
        out << "dkfh " << real(s.dkfh->first) << " " << real(s.dkfh->second) << "\n";
    if (s.stw)
        out << "stw " << *s.stw << "\n";
    if (b.hi)
        out << "hi " << ids(*b.hi) << "\n";
    out << "lyki " << ids(b.lyki) << " lyriki " << ids(b.lyriki) << "\n";
    if (b.aux_id_set)
        out << "markers " << ids(*b.aux_id_set) << "\n";
    // The result is global data as well, and is decoded before its fields are read.
    const tovel::data::latest_result_t& result = tovel::data::latest_result().ensure_decoded();
    out << "result state=" << result.result << " value=" << hex(uint32_t(result.value)) << " flags=" << hex(result.flags)
        << " boss_alive=" << result.boss_alive << "\n";
    // Fetched once and compared by pointer below, so the mark goes to the very object the battle
    // holds as its player.
    const auto player = b.get_player();
    for (const auto& [serial, u] : b.units) {
        if (!u)
            continue;
        out << "unit " << hex(serial) << " id=" << hex(uint32_t(u->data_id())) << " type=" << hex(u->type)
            << " cell=(" << u->x << "," << u->z << ") dir=" << u->dir << " level=" << u->level()
            << " hp=" << real(u->effective_hp()) << "/" << real(u->max_hp()) << " seeds=" << hex(u->seeds.hi)
            << hex(u->seeds.lo).substr(2) << (u == player ? " player" : "");
        // Only a unit that owns a hug link prints "holds".
        if (const tovel::battle::unit::hug_t* link = u->hug.owned.get())
            out << " holds=" << hex(uint32_t(link->second_serial));
        out << passive_draws_text(*u) << "\n";
    }
    // Collected first and printed afterwards, because the cell index need not list its objects by
    // serial. The shared pointers keep the objects alive meanwhile.
    std::vector<std::pair<int32_t, std::shared_ptr<tovel::battle::unit::object_t>>> lowers;
    for (const auto& e : b.cell_index.entries())
        if (e.object)
            lowers.emplace_back(e.object->serial, e.object);
    // Compares the serials alone; the pointers would give an order that changes from run to run.
    std::sort(lowers.begin(), lowers.end(), [](const auto& a, const auto& c) { return a.first < c.first; });
    for (const auto& [serial, object] : lowers) {
        const tovel::battle::unit::cell_pos_t* p = object->position_ref();
        out << "object " << hex(uint32_t(serial)) << " id=" << hex(uint32_t(object->data_id())) << " cell=(" << p->x
            << "," << p->z << ")";
        // Only a trap has these fields; any other object ends its line after the cell.
        if (auto trap = std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(object))
            out << " trap level=" << trap->no << " concealed=" << int(trap->ext) << " shown=" << trap->rem;
        out << "\n";
    }
    // The unit count is the size of the container, so it includes null entries that the loop above
    // skipped.
    out << "restored units=" << b.units.size() << " objects=" << lowers.size() << " ids=" << old_to_new.size() << "\n";
}

namespace {

// Serves units and floor objects alike: an object's serial is looked up as a unit id too. A
// missing actor still gets a line, ending in "none".
void print_actor(tovel::Interface::implement_t* view, const char* kind, int32_t serial, std::ostream& out)
{
    const std::shared_ptr<tovel::Interface::actor_t> actor =
        tovel::Interface::find_actor_by_unit(view, tovel::Interface::UNIT_ID(serial));
    out << "actor " << kind << " " << hex(uint32_t(serial));
    if (!actor) {
        out << " none\n";
        return;
    }
    const tovel::Interface::vec3& p = actor->field_position;
    // An actor without a record shows info 0; an alpha that was never set shows "none", which
    // keeps it apart from a real 0.
    out << " info=" << hex(uint32_t(actor->record ? actor->record->id : 0)) << " at=(" << real(p.x) << ","
        << real(p.y) << "," << real(p.z) << ") facing=" << real(actor->facing)
        << " visible=" << actor->visible << " alpha=" << (actor->fade_alpha ? real(*actor->fade_alpha) : "none");
    // The link is weak and may have expired. The test on held picks the held side only, so the
    // holder's own line does not claim to be held.
    if (const auto hug = actor->hug.lock(); hug && hug->held == actor.get() && hug->holder)
        out << " held_by=" << hex(uint32_t(hug->holder->unit));
    // A unit whose marker has ended (a marked unit the snapshot keeps), but for the kind that
    // always shows ended.
    if (actor->marker.ended && actor->marker.kind != 13)
        out << " marked";
    out << "\n";
}

} // namespace

// Not a mere print: it steps the battle's nodes, at most most_frames + 60 times. With the default
// of 600 that is 660 frames, or 11 seconds of view time.
void print_restored_view(tovel::battle::system_t& b, std::ostream& out, int most_frames)
{
    tovel::Interface::implement_t* view = b.view_implementation;
    if (!view) {
        out << "view none\n";
        return;
    }
    // Both containers must be empty, since either may still hold commands that change what is
    // printed.
    auto idle = [view] { return view->get_unit_sequences()->empty() && view->get_shared_state()->empty(); };
    tovel::core::frame_record_t record = sixtieth_frame();
    int frames = 0;
    // A view that is idle from the start takes 0 frames. The limit ends the loop when a command
    // never finishes.
    while (!idle() && frames < most_frames) {
        b.advance_nodes().advance_all(record);
        ++frames;
    }
    // Asked again because the loop may have ended at the limit; a view that became idle on the
    // very last frame still counts as idle.
    out << "view " << (idle() ? "idle" : "not idle") << " after " << frames << " frames, actors=" << view->actors.size()
        << "\n";
    // A second more for what the HUD moves on its own (panels sliding into their places).
    for (int i = 0; i < 60; ++i)
        b.advance_nodes().advance_all(record);
    for (const auto& [serial, u] : b.units)
        if (u)
            print_actor(view, "unit", int32_t(serial), out);
    // Sorted like the objects of print_restored, so the two prints list them in the same order.
    std::vector<int32_t> objects;
    for (const auto& e : b.cell_index.entries())
        if (e.object)
            objects.push_back(e.object->serial);
    std::sort(objects.begin(), objects.end());
    for (int32_t serial : objects)
        print_actor(view, "object", serial, out);
    // The subject is held weakly: "none" means that no actor is followed or that the followed one
    // is gone.
    const std::shared_ptr<tovel::Interface::actor_t> subject = view->camera_subject.lock();
    out << "camera subject " << (subject ? hex(uint32_t(subject->unit)) : std::string("none")) << "\n";
    if (view->cockpit && view->cockpit->hud)
        write_hud_snapshot(*view->cockpit->hud, out);
    else
        out << "hud none\n";
}

} // namespace battlesim
