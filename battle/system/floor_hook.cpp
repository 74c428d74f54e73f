// Small set-up steps of a floor: companion skills announced after a summon, the bag items that
// grow and transform on a new floor, the floor's reveal flags on the radar and the markers, the
// kotodama and youkon popups, the units' longest death motion and the script's stage rank.
#include <algorithm>
#include <cmath>
#include <set>

#include "battle/logic/random.h"
#include "battle/logic/rules_state.h"
#include "battle/system/floor_hook.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/deviltry.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/level.h"

namespace tovel::battle {

namespace {

// A null list gives an empty vector, and an element without an entry gives id 0, which
// added_summons skips. The ids are copied out, so a list taken earlier stays as it was when the
// skills are refreshed again.
std::vector<int32_t> skill_ids(const data::deviltry_skills_t* skills)
{
    std::vector<int32_t> ids;
    if (skills)
        for (const data::skill_list_element_t& e : skills->skills)
            ids.push_back(e.entry ? e.entry->skill_id : 0);
    return ids;
}

// The order serial is read when the command is built, so build the line at the point in the
// sequence where it belongs.
system_t::fill_command_t log_line(const std::wstring& text, int32_t container)
{
    system_t::fill_command_t c;
    c.name = "log_line";
    c.text = text;
    c.values = {double(logic::order_serial())};
    c.container = container;
    return c;
}

system_t::fill_command_t wait_time(double seconds)
{
    system_t::fill_command_t c;
    c.name = "wait_time";
    c.values = {seconds};
    return c;
}

} // namespace

// With no view attached the command is dropped; callers change their own state regardless and get
// no sign of it.
void system_t::push_fill_command(fill_command_t command)
{
    if (fill_view)
        fill_view(command);
}

// Announces the skills that the refreshed list has and the earlier one lacked. The change counter
// must go up between the two refreshes, so that the second list is taken after the change is
// marked. Ids are tested against the earlier list alone: with 5, 7 before and 5, 9, 9, 0 after, 9
// is announced twice and 0 is passed over.
void system_t::added_summons()
{
    const std::vector<int32_t> before = skill_ids(refresh_valet_skills());
    logic::rules_state().companion_changes += 1;
    const std::vector<int32_t> after = skill_ids(refresh_valet_skills());
    const std::set<int32_t> known(before.begin(), before.end());
    for (int32_t id : after) {
        if (id == 0 || known.count(id))
            continue;
        data::battle_message_t message = data::expand_text_tags(240, 0);
        const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, uint32_t(id)));
        data::replace_text_tag(message, data::tag_skill, name.c_str(), L"[ff80ff]");
        push_fill_command(log_line(message.text, 2));
    }
}

// Runs two passes over the bag. Because growth comes second, an item transformed in the first pass
// is matched there by its new id and grows from 0 if a passive names that id. Growth alone leaves
// the result false.
bool mature_items(const std::vector<const info::passiveinf_t*>& growths, std::vector<data::item_t>& bag,
                  logic::xorshift64_t& generator, const std::function<void(system_t::fill_command_t)>& push)
{
    bool first_sound = true;
    bool changed = false;
    auto growth_of = [](const data::item_t& item) { return item.is_equipment() ? 0.0f : item.rot; };
    // Transformations first: an item transforms with the chance it reached before this floor.
    for (const info::passiveinf_t* p : growths) {
        if (p->param == 0)
            continue;
        for (data::item_t& item : bag) {
            if (item.id != p->param)
                continue;
            // Growth is read as a percentage: 25.0 gives a chance of 0.25. The trial comes before
            // the result row is looked up, so an item that passes it but has no such row keeps its
            // id and growth.
            if (!logic::bernoulli_xorshift64(generator, double(growth_of(item)) / 100.0))
                continue;
            const info::unitinf_t* result = tables::btUnit.find(p->param2);
            if (!result)
                continue;
            // The appraisal state must be read before the id and record are replaced. State 0
            // counts as known when the record is identified by default, states 2 and 3 count as
            // known outright, and any other state transforms silently.
            const uint32_t state = (item.flags & data::item_appraisal_mask) >> 3;
            const bool known = item.id != 0 && ((state == 0 && item.info && item.info->identified_by_default()) ||
                                                state == 2 || state == 3);
            if (known) {
                // The message is filled while the item still has its old id, so it names the item
                // that is about to change.
                data::battle_message_t message = data::expand_text_tags(214, 0);
                data::replace_item_tag(message, item);
                push(log_line(message.text, 1));
                // The flag lives outside both loops, so several transformations in one call share
                // one sound, even across different passives.
                if (first_sound) {
                    first_sound = false;
                    system_t::fill_command_t sound;
                    sound.name = "play_se";
                    sound.text = L"ef098";
                    sound.values = {1.0};
                    sound.container = 1;
                    push(sound);
                }
            }
            // The id and the record pointer have to change together. The appraisal flags are left
            // as they were.
            item.id = result->id;
            item.info = result;
            item.rot = 0.0f;
            changed = true;
        }
    }
    for (const info::passiveinf_t* p : growths) {
        if (p->param == 0)
            continue;
        for (data::item_t& item : bag) {
            // Equipment grows too, from 0 (its growth word holds something else).
            if (item.id != p->param)
                continue;
            const float s = growth_of(item) + p->value;
            // With a rate of 0.5 and a cap of 10, growth 0 becomes 0.5 and is raised to 1.0, while
            // 9.8 becomes 10.3 and is cut to 10. Two passives with the same source item both add
            // their rate.
            item.rot = s > p->value2 ? p->value2 : std::max(s, 1.0f);
        }
    }
    return changed;
}

// Does nothing on a floor whose weather word has 0x400, which compute_floor_weather sets when the
// snow trial succeeds, or when there is no player.
bool system_t::mature_bag_items()
{
    if (floor_weather & 0x400)
        return false;
    const std::shared_ptr<unit::player_unit_t> player = get_player();
    if (!player)
        return false;
    std::vector<const info::passiveinf_t*> growths;
    // The callback answers false so that the search goes on past the first match and gathers the
    // growth passives; the pointers are used up within this call.
    player->any_passive(info::passive::item_growth, [&](const info::passiveinf_t& p) {
        growths.push_back(&p);
        return false;
    });
    data::item_container_t& bag = data::bag().edit();
    return mature_items(growths, bag.entries, generators.ritem,
                        [this](system_t::fill_command_t c) { push_fill_command(std::move(c)); });
}

// Flag 0x100 reveals the radar; 0x200 marks enemies, 0x400 objects of kind 3 and 0x800 kinds 6 to
// 11. For example, 0x500 sends the radar command first, then the markers of the kind 3 objects.
void system_t::apply_floor_radar(uint32_t reveal_flags)
{
    if (reveal_flags & 0x100) {
        fill_command_t c;
        c.name = "reveal_radar";
        push_fill_command(c);
    }
    if (!(reveal_flags & 0xE00))
        return;
    fill_command_t markers;
    markers.name = "update_markers";
    for (const auto& e : cell_index.entries()) {
        if (!e.object || !e.object->data)
            continue;
        const int32_t kind = e.object->data->kind;
        if (((reveal_flags & 0x400) && kind == 3) || ((reveal_flags & 0x800) && kind >= 6 && kind <= 11))
            markers.values.push_back(double(e.object->serial));
    }
    if (reveal_flags & 0x200)
        for (const auto& [serial, u] : units) {
            if (!u || !dynamic_cast<unit::enemy_unit_t*>(u.get()))
                continue;
            // A unit hiding from view (its hidden mark) stays unmarked.
            const bool placed = (second_flag_byte(*u) & 0x01) || u->rect().x0 >= 0;
            // Enemies that carry the unsighted passive are left out as well. Unit serials join the
            // object serials in the same list.
            if (placed && !u->hide_test() && !u->has_passive(info::passive::unsighted))
                markers.values.push_back(double(serial));
        }
    if (!markers.values.empty())
        push_fill_command(markers);
}

// The popup is sent even for text id 0; the flag and a nonzero id decide whether a pause and a log
// line follow it.
void system_t::popup_kotodama(uint32_t text_id, bool flag, stratum::grid_point_t cell)
{
    fill_command_t popup;
    popup.name = "show_kotodama_popup";
    popup.values = {double(text_id), double(cell.x), double(cell.y)};
    push_fill_command(popup);
    if (!flag || text_id == 0)
        return;
    push_fill_command(wait_time(0.25));
    data::battle_message_t message = data::expand_text_tags(211, 0);
    const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, text_id));
    data::replace_text_tag(message, data::tag_str, name.c_str(), nullptr);
    push_fill_command(log_line(message.text, 2));
}

void system_t::popup_youkon(int32_t n, bool flag, stratum::grid_point_t cell)
{
    fill_command_t popup;
    popup.name = "show_youkon_popup";
    popup.values = {double(n), double(cell.x), double(cell.y)};
    push_fill_command(popup);
    if (!flag || n <= 0)
        return;
    // A count of 1 has its own text without a number to fill in; a count of 3 takes text 213 with
    // "3" in its number tag.
    data::battle_message_t message = data::expand_text_tags(n == 1 ? 212 : 213, 0);
    if (n != 1) {
        wchar_t number[64];
        data::format_wide_64(number, L"%d", n);
        data::replace_text_tag(message, data::tag_num, number, nullptr);
    }
    push_fill_command(wait_time(0.25));
    push_fill_command(log_line(message.text, 2));
}

// Keeps the longest length noted so far: 1.2, 0.8, 2.0 leave 1.2, 1.2, 2.0. A non-finite dead_time
// means nothing is noted yet, and non-finite lengths are ignored so that they can't replace a real
// one.
void system_t::note_dead_time(const unit::unit_t& unit)
{
    if (!death_motion_length)
        return;
    const double length = death_motion_length(unit);
    if (!std::isfinite(length))
        return;
    dead_time = std::isfinite(dead_time) ? std::max(dead_time, length) : length;
}

std::optional<int32_t> system_t::get_stage_rank(int32_t rank)
{
    return script_queries.stage_rank ? script_queries.stage_rank(rank) : std::nullopt;
}

// Asks once and keeps the answer, even an empty one, which reads as 0. The flag is set before the
// question, so a call arriving during the query doesn't ask again. The rank asked about is the low
// 16 bits: 0x20000005 asks for 5.
int32_t system_t::stage_rank()
{
    if (!stage_rank_asked) {
        stage_rank_asked = true;
        stage_rank_answer = get_stage_rank(int32_t(floor_info.number_and_type & 0xFFFF));
    }
    return stage_rank_answer.value_or(0);
}

} // namespace tovel::battle
