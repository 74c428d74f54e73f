/*
 * Runs one numbered operation of the battle's data interface for a frame of a scenario and prints
 * the outcome as text lines. A frame's "io" number picks a case in one switch. Query cases print
 * their own line and return, while the others leave a result that is reported together with the
 * bag and the companions. Radar handles and caption owners outlive the frame in static storage, so
 * a later frame can release one by number, and release_io_holds drops whatever is left. Malformed
 * input throws scenario_error naming the place in the scenario.
 */
#include "tools/battlesim/drive_io.h"

#include <map>
#include <string>
#include <vector>

#include "battle_view/system/battle_io.h"
#include "battle_view/hud/battle_log.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/view.h"
#include "battle_view/system/battle_preview.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/valet.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_container.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/scenario.h"

namespace battlesim {

namespace {

using json = nlohmann::json;
using io_t = tovel::camp::io_t;

// The index printed is the entry's position in the bag, so a reordering shows in the text even
// when the items are the same.
void print_items(std::ostream& out, const std::string& prefix)
{
    const tovel::data::item_container_t& bag = tovel::data::bag().ensure_decoded();
    for (size_t i = 0; i < bag.size(); ++i) {
        const tovel::data::item_t& e = bag.entries[i];
        // The appraisal state is a two-bit field at bits 3 and 4 of the flags: flags 0x2A shift to
        // 5, and masking with 3 leaves 1.
        out << prefix << "bag " << i << " id=" << hex(uint32_t(e.id)) << " count=" << e.stack_count()
            << " owner=" << e.wearer() << " appraisal=" << ((e.flags >> 3) & 3) << "\n";
    }
}

// The companions standing in the battle, in unit order.
std::vector<int32_t> companions_in_battle()
{
    // Stays empty when no battle is running. A valet counts only if bit 0x02 of its friendly side
    // is set, so a side of 3 passes and a side of 1 does not.
    std::vector<int32_t> ids;
    if (tovel::battle::system_t* battle = tovel::battle::running_system())
        for (const auto& [key, u] : battle->units)
            if (auto* valet = dynamic_cast<tovel::battle::unit::valet_unit_t*>(u.get());
                valet && (u->friendly_side() & 0x02) != 0)
                ids.push_back(valet->valet_id);
    return ids;
}

// The floor items with their appraisal state (after an equip, which makes its id known).
void print_floor_items(std::ostream& out, const std::string& prefix)
{
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle)
        return;
    // The cell index holds objects of several kinds; the cast yields null for whatever is not a
    // floor item, which skips it.
    for (const auto& e : battle->cell_index.entries())
        if (auto item = std::dynamic_pointer_cast<tovel::battle::unit::litem_t>(e.object))
            out << prefix << "floor item id=" << hex(uint32_t(item->item.id)) << " at " << item->x << "," << item->z
                << " appraisal=" << ((item->item.flags >> 3) & 3) << "\n";
}

// Writes one group on the current line without ending it, so several can follow each other: cells
// (3,4) and (5,4) named "orange" give " orange=[(3,4) (5,4)]", and an empty list gives "
// orange=[]".
void print_points(std::ostream& out, const char* name, const std::vector<tovel::stratum::grid_point_t>& points)
{
    out << " " << name << "=[";
    for (size_t i = 0; i < points.size(); ++i)
        out << (i ? " " : "") << "(" << points[i].x << "," << points[i].y << ")";
    out << "]";
}

// A preview as the floor would show it: its cells, the below flag and the thrown skill's arrow.
void print_preview(std::ostream& out, const std::string& head, const tovel::camp::caption_record_t& caption)
{
    // The caption carries its part without a type and this cast checks nothing, so pass only
    // captions whose part is a preview or null.
    auto preview = std::static_pointer_cast<tovel::battle::preview_t>(caption.part);
    if (!preview) {
        out << head << " no preview\n";
        return;
    }
    out << head << " preview below=" << int(caption.flag);
    print_points(out, "orange", preview->cells.orange);
    print_points(out, "yellow", preview->cells.yellow);
    print_points(out, "boxes", preview->cells.boxes);
    out << "\n";
    if (preview->has_arrow) {
        const tovel::battle::preview_arrow_t& a = preview->arrow;
        out << head << " arrow from (" << a.start[0] << "," << a.start[1] << "," << a.start[2] << ") to (" << a.end[0]
            << "," << a.end[1] << "," << a.end[2] << ") arc " << a.arc << "\n";
    }
}

// What the drive holds for the menus it plays: radar handles and caption owners by number.
std::map<int64_t, std::shared_ptr<const void>>& holds()
{
    // Static, so the entries last across frames and would also last into another drive of the same
    // process unless release_io_holds empties them.
    static std::map<int64_t, std::shared_ptr<const void>> held;
    return held;
}

// The interface of the menus the drive keeps open (slots 10 and 25): its radar handle and caption
// stack live with it, as with a menu's.
std::shared_ptr<io_t>& menu_io()
{
    // Empty until the first frame that plays slot 10 or 25 fills it, and empty again after
    // release_io_holds.
    static std::shared_ptr<io_t> io;
    return io;
}

// The radar's mode and whether the log ticker is narrowed beside a menu.
void print_radar(std::ostream& out, const std::string& head)
{
    tovel::battle::system_t* battle = tovel::battle::running_system();
    // Each link from battle to radar may be null. If one is, the mode is printed as 1, so the line
    // has the same form with or without a view.
    tovel::Interface::interface_t* view = battle ? battle->view_ref : nullptr;
    const tovel::Interface::cockpit_t* cockpit = view && view->view ? view->view->cockpit.get() : nullptr;
    out << head << " radar mode " << (cockpit && cockpit->radar ? cockpit->radar->mode : 1) << " log "
        << (tovel::Interface::live_narrowing_token() ? "narrowed" : "wide") << "\n";
}

} // namespace

void release_io_hold(const json& number, const std::string& where, int64_t frame_number, std::ostream& out)
{
    if (!number.is_number_integer())
        throw scenario_error(where + ": a hold number is expected");
    // This drops only the drive's own reference; the object ends here if nobody else shares it. A
    // number that was never held is ignored, and the radar line is printed all the same.
    holds().erase(number.get<int64_t>());
    print_radar(out, "f" + std::to_string(frame_number) + " release " + std::to_string(number.get<int64_t>()));
}

void release_io_holds()
{
    // The holds go before the kept interface, so the drive's handles and owners are given up while
    // the interface they came from still exists.
    holds().clear();
    menu_io().reset();
}

// Order matters here: the arguments are parsed first, then the interface is chosen, then the item
// underfoot is read, and only then does the operation run. A frame without "io" returns at once,
// leaving its "args" unread.
void run_io_frame(const json& frame, const std::string& where, int64_t frame_number, std::ostream& out)
{
    if (!frame.contains("io"))
        return;
    if (!frame["io"].is_number_integer())
        throw scenario_error(where + ".io: a slot number is expected");
    const int32_t slot = frame["io"].get<int32_t>();
    std::vector<int32_t> args;
    if (frame.contains("args")) {
        const json& list = frame["args"];
        if (!list.is_array())
            throw scenario_error(where + ".args: a list is expected");
        // Integers are taken as they are; any other entry goes through id_of, with its position
        // passed along for the error text.
        for (size_t i = 0; i < list.size(); ++i)
            args.push_back(list[i].is_number_integer() ? list[i].get<int32_t>()
                                                       : int32_t(id_of(list[i], where + ".args[" + std::to_string(i) + "]")));
    }
    // Checks the count only when a case asks for an argument, so each case sets its own minimum.
    // With two arguments given, arg(2) throws and says the slot takes 3 or more.
    auto arg = [&](size_t i) {
        if (i >= args.size())
            throw scenario_error(where + ".args: slot " + std::to_string(slot) + " takes " + std::to_string(i + 1) +
                                 " or more");
        return args[i];
    };
    std::shared_ptr<io_t> io = tovel::battle::make_io();
    const std::string head = "f" + std::to_string(frame_number) + " io " + std::to_string(slot);
    if (!io) {
        out << head << " no battle interface\n";
        return;
    }
    // Every other slot uses the interface just made, which ends with the frame. These two keep the
    // first one made, since a radar handle or caption must survive until a later frame releases
    // it.
    if (slot == 10 || slot == 25) {
        if (!menu_io())
            menu_io() = io;
        io = menu_io();
    }
    io_t::state_t state{};
    state.input_enabled = 1;
    state.accept_input = 1;
    // Operations that receive its address may clear it; the report then ends in " closes". For the
    // rest it stays true.
    bool stay = true;
    // Read before the switch, so the underfoot cases work on the item as it lay before the
    // operation changed the floor.
    const tovel::camp::underfoot_t below = io->get_underfoot();
    int32_t result = 0;
    switch (slot) {
    case 2: {
        out << head << " underfoot item=" << hex(uint32_t(below.item.id)) << " count=" << below.item.stack_count()
            << " objects=" << below.objects.size() << "\n";
        return;
    }
    case 5: out << head << " dungeon flag " << (io->get_battle_flag() ? 1 : 0) << "\n"; return;
    case 10: {
        // Holding under a number already in use replaces the earlier handle, which drops the
        // drive's reference to it.
        holds()[arg(0)] = io->squeeze_youkai();
        print_radar(out, head + " hold " + std::to_string(arg(0)));
        return;
    }
    case 25: {
        // A reference into the map, so an owner made below is stored under its number at once.
        // Captions shown with the same number share one owner, and releasing that number lets it
        // go.
        std::shared_ptr<const void>& owner = holds()[arg(2)];
        // The owner only has to be a distinct live object; the zero inside it is not read here.
        if (!owner)
            owner = std::make_shared<int>(0);
        const bool shown = io->show_caption(arg(0), std::const_pointer_cast<void>(owner), arg(1));
        out << head << " caption " << (shown ? "shown" : "refused") << "\n";
        return;
    }
    case 82: {
        io->gather_presentation(tovel::data::battle_text_wide(tovel::data::get_battle_text(0, uint32_t(arg(0)))));
        return;
    }
    case 29: {
        const auto mark = io->get_room_of_player();
        out << head << " player cell " << (mark.first ? "marked" : "not marked") << "\n";
        return;
    }
    case 30:
    case 31: {
        // The id is compared as well as the pointer, so a record found under another id is refused
        // like a missing one.
        const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(arg(0));
        if (!skill || skill->id != arg(0))
            throw scenario_error(where + ".args[0]: no such skill");
        // The aimed preview's second argument names the thrown item's own skill.
        const tovel::info::skillinf_t* own = args.size() > 1 ? tovel::tables::btSkill.find(args[1]) : nullptr;
        // The second skill is optional and stays null when absent. If given it must exist, even
        // for slot 30, which does not pass it on.
        if (args.size() > 1 && (!own || own->id != args[1]))
            throw scenario_error(where + ".args[1]: no such skill");
        print_preview(out, head, slot == 30 ? io->get_targets(skill) : io->get_targets_of(skill, own));
        return;
    }
    case 32: {
        // The skill menu's description of a skill, as it shows it now.
        const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(arg(0));
        if (!skill || skill->id != arg(0))
            throw scenario_error(where + ".args[0]: no such skill");
        const tovel::shared_wstring text = io->get_name_text(skill->id, skill);
        std::string shown;
        // Only printable ASCII is kept, so the output does not depend on an encoding: 0x41 prints
        // as A, while 0x3042 or a line break prints as a question mark.
        for (const wchar_t c : text.view())
            shown += c >= 0x20 && c < 0x7F ? char(c) : '?';
        out << head << " skill " << hex(uint32_t(skill->id)) << " text \"" << shown << "\"\n";
        return;
    }
    case 36: {
        // What the skill menu and the skill keys ask before a skill starts.
        const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(arg(0));
        if (!skill || skill->id != arg(0))
            throw scenario_error(where + ".args[0]: no such skill");
        out << head << " skill " << hex(uint32_t(skill->id)) << (io->can_use_skill(skill) ? " usable" : " refused")
            << "\n";
        return;
    }
    // From here the cases break instead of returning, so they share the report after the switch;
    // yes-or-no answers become 1 or 0.
    case 49: result = io->has_player() ? 1 : 0; break;
    case 52: result = io->can_throw(arg(0), arg(1)) ? 1 : 0; break;
    case 53: result = io->can_throw_at(arg(0), arg(1)) ? 1 : 0; break;
    case 55: result = io->is_usable_item_now(arg(0)); break;
    case 56: result = io->can_drop(arg(0), args.size() > 1 && args[1] != 0) ? 1 : 0; break;
    case 57: result = io->has_free_cell(arg(0)) ? 1 : 0; break;
    case 59: result = io->can_equip(arg(0), false) ? 1 : 0; break;
    case 60: result = io->can_unequip(arg(0), false) ? 1 : 0; break;
    // The last two arguments are optional and default to -1, so a single argument is enough.
    case 61: result = io->use_in_camp(arg(0), 0, args.size() > 1 ? arg(1) : -1, args.size() > 2 ? arg(2) : -1); break;
    case 62: result = io->use_item_on(arg(0), state, arg(1)); break;
    case 64: result = io->drop_item(arg(0), &stay); break;
    case 65: result = io->equip(arg(0), 0); break;
    case 66: result = io->unequip(arg(0)); break;
    case 70: result = io->can_pick_up(&below.item) ? 1 : 0; break;
    case 74: result = io->use_underfoot_item(&below.item, [] {}, -1, -1); break;
    case 75: result = io->use_underfoot_item_as(below, &stay, [] {}, arg(0)); break;
    case 77: result = io->pick_up_and_equip(below.item, &stay, [] {}); break;
    case 78: result = io->pick_up_underfoot(&below.item, &stay); break;
    case 79: result = io->swap_with_underfoot(below, &stay, arg(0)); break;
    case 83: result = io->hand_to_battle(state, 0); break;
    case 34: {
        const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(arg(0));
        result = io->start_action(skill, state);
        break;
    }
    case 37: {
        const tovel::info::skillinf_t* skill = tovel::tables::btSkill.find(arg(0));
        result = io->start_action_toward(skill, arg(1), state);
        break;
    }
    default:
        throw scenario_error(where + ".io: slot " + std::to_string(slot) + " is not driven");
    }
    // A drop in frame 12 that returns 1 and clears stay prints "f12 io 64 -> 1 closes".
    out << head << " ->" << " " << result << (stay ? "" : " closes") << "\n";
    const std::string indent = "f" + std::to_string(frame_number) + "   ";
    print_items(out, indent);
    // Only the two equipping slots add the floor, which keeps the other reports short.
    if (slot == 65 || slot == 77)
        print_floor_items(out, indent);
    for (int32_t valet : companions_in_battle())
        out << indent << "companion " << hex(uint32_t(valet)) << "\n";
}

// Gives the same lines as the report after an operation, for callers outside this namespace block,
// with a prefix of their choosing.
void print_bag_and_floor(std::ostream& out, const std::string& prefix)
{
    print_items(out, prefix);
    print_floor_items(out, prefix);
}

} // namespace battlesim
