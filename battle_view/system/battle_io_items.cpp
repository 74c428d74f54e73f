// The battle's data interface: the bag and the actions that take the player's turn (the floor under
// the player is in battle_io_floor.cpp).
#include "battle_view/system/battle_io.h"
#include "battle_view/system/battle_io_local.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle_view/actor/creators.h"
#include "battle_view/hud/interface.h"
#include "battle/act/orders.h"
#include "battle_view/act/execute.h"
#include "battle/logic/action_context.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/permissions.h"
#include "battle/logic/pipeline_support.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/identify_items.h"
#include "battle/logic/message_effect.h"
#include "battle/logic/targeting.h"
#include "battle_view/system/battle_preview.h"
#include "battle/system/bag_throw.h"
#include "battle_view/system/main_object.h"
#include "battle/system/landing.h"
#include "battle/system/system.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/tuning.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/item_container.h"
#include "data/item_names.h"
#include "data/passives.h"

namespace tovel::battle {

namespace io_local {

const info::skillinf_t* exact_skill(std::int32_t id)
{
    const info::skillinf_t* s = tables::btSkill.find(id);
    return s && s->id == id ? s : nullptr;
}

bool usable_kind(const data::item_t& e) { return !e.info || (e.info->kind >= 6 && e.info->kind <= 10); }

// A throw is refused while a kind-25 passive holds the player back.
bool may_throw(const unit::player_unit_t& player) { return !player.has_passive(info::passive::seal); }

inputter::state_t frame_of(const camp::io_t::state_t& state) { return state; }

const data::item_t* movable_entry(std::int32_t index)
{
    const data::item_t* e = data::entry_at(&data::decoded_bag(), index);
    return e && e->info && !e->is_locked_on_owner() ? e : nullptr;
}

void name_tool_target(logic::action_context_t& context, const data::item_t& used, std::int32_t first,
                      std::int32_t second)
{
    if (!used.info || (used.info->item.use_code != 3 && used.info->item.use_code != 4))
        return;
    data::item_container_t& bag = data::decoded_bag();
    const std::int32_t named = data::entry_at(&bag, second) ? second : first;
    if (const data::item_t* target = data::entry_at(&bag, named)) {
        context.named_item_id = target->id;
        context.named_item_index = named;
    }
}

} // namespace io_local

namespace {

using namespace io_local;
using result_id = camp::io_t::result_id;

// The presentation of an appraisal that made the whole bag known.
constexpr std::int32_t whole_bag_appraisal_presentation = 0x23000009;

// A free cell for the item record around the player.
logic::cell_search_t free_cell_near(system_t& battle, const unit::player_unit_t& player, const info::unitinf_t& row)
{
    auto enterable = [&](stratum::grid_point_t p) {
        return logic::cell_enterable(battle, p, row.id, std::max(1, row.size), row.kind, false, nullptr);
    };
    return logic::find_free_cell_spiral({player.x, player.z}, player.dir, logic::spiral_offset, enterable);
}

// Queues battle log text id with "<item>" naming the item, behind what the view plays; the last
// line's node (null without a view or a line).
std::shared_ptr<driver::node_t> log_item_text(system_t& battle, std::uint32_t id, const data::item_t& item)
{
    main_t::message_batch_t batch(battle);
    batch.serial = logic::rules_state().order_serial;
    batch.add_text(id, std::wstring(data::compose_text_plain(item).view()), false);
    return batch.flush(nullptr);
}

// The player's HP as its panel shows it: nothing below 1, never above the maximum.
double shown_hp(const unit::player_unit_t& player)
{
    const double hp = player.hp();
    return hp >= 1.0 ? std::min(hp, player.max_hp()) : 0.0;
}

// What the player wears may change how far he sees: the cells he sees are taken again where he
// stands, and what came into or went out of sight shows at once.
void refresh_player_sight(system_t& battle, unit::player_unit_t& player, main_t* main_object)
{
    act::order_list_t orders;
    logic::refresh_player_sight(orders, player);
    if (orders.empty())
        return;
    if (battle.view_ref)
        act::execute_orders(*battle.view_ref, orders);
    if (main_object)
        main_object->note("sight refreshed: " + std::to_string(orders.size()) + " orders");
}

} // namespace

void refresh_player_gauges(system_t& battle, main_t* main_object)
{
    auto player = battle.get_player();
    if (!player)
        return;
    refresh_player_sight(battle, *player, main_object);
    if (battle.view_ref)
        battle.view_ref->get_shared_state()->push(battle.view_ref->set_pc_hp(shown_hp(*player), player->max_hp(), false));
}

namespace {

// The item chosen in a menu is remembered under the player's serial and what the action that
// follows uses, so a message of that action can name it.
void remember_chosen_item(const unit::unit_t& player, std::int32_t use_key, const data::item_t& chosen)
{
    logic::remember_item_name(player.serial, use_key, chosen);
}

} // namespace

camp::underfoot_t io_t::get_underfoot()
{
    camp::underfoot_t out;
    auto player = system->get_player();
    if (!player)
        return out;
    for (const auto& object : system->cell_index.objects_in_area(player->rect())) {
        if (!object || !object->data || object->data->never_treated())
            continue;
        if (auto item = std::dynamic_pointer_cast<unit::litem_t>(object)) {
            if (out.item.id == 0)
                out.item = item->item;
        } else if (auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object)) {
            if (!trap->ext)
                out.objects.push_back({trap->serial, trap->data->id, trap->data->kind});
        } else if (object->data->kind == 5 || object->data->kind == 3) {
            out.objects.push_back({object->serial, object->data->id, object->data->kind});
        }
    }
    return out;
}

void io_t::appraise(data::item_t* entry)
{
    if (!entry || entry->id == 0)
        return;
    entry->flags = (entry->flags & ~data::item_appraisal_mask) | data::item_identified;
    logic::appraise_and_check_kind(entry->id);
}

std::shared_ptr<unit::litem_t> io_t::find_item_underfoot(const data::item_t& item)
{
    auto player = system->get_player();
    if (!player)
        return nullptr;
    std::shared_ptr<unit::litem_t> same_kind;
    for (const auto& object : system->cell_index.objects_in_area(player->rect())) {
        auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(object);
        if (!floor_item)
            continue;
        if (data::item_equals(floor_item->item, item))
            return floor_item;
        if (!same_kind && floor_item->item.id == item.id)
            same_kind = floor_item;
    }
    return same_kind;
}

std::shared_ptr<unit::ltrap_t> io_t::find_trap_underfoot(std::int32_t record_id)
{
    auto player = system->get_player();
    if (!player)
        return nullptr;
    for (const auto& object : system->cell_index.objects_in_area(player->rect()))
        if (auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(object); trap && trap->data && trap->data->id == record_id)
            return trap;
    return nullptr;
}

// ---- skills as the player's action

result_id io_t::start_action(const info::skillinf_t* skill, const state_t& state)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!skill || !player || !main_object)
        return refused;
    logic::action_context_t context = logic::action_context_init(skill, 0, nullptr, 0);
    inputter::state_t record = frame_of(state);
    main_object->start_player_action(player, record, context);
    return close_all;
}

// The player's special skill goes its own way: it runs as the special action with the keep byte,
// and the next repeated input is swallowed instead of latched.
result_id io_t::use_skill(const info::skillinf_t* skill, const state_t& state)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!skill || !player || !main_object)
        return refused;
    if (skill->is_special() && player->attack_record().skill_id == skill->id) {
        inputter::state_t record = frame_of(state);
        main_object->use_special_skill(player, player_keep_flag(*player), record);
        main_object->latch_suppressed = true;
        return close_all;
    }
    return start_action(skill, state);
}

result_id io_t::start_action_toward(const info::skillinf_t* skill, std::int32_t value, const state_t& state)
{
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!skill || !player || !main_object)
        return refused;
    logic::action_context_t context = logic::action_context_init(skill, value, nullptr, 0);
    inputter::state_t record = frame_of(state);
    act::order_list_t orders;
    main_object->run_action(orders, player, player_keep_flag(*player), record, context);
    return close_all;
}

result_id io_t::use_item(std::int32_t skill_id, std::int32_t bag_index, const state_t& state)
{
    const info::skillinf_t* skill = exact_skill(skill_id);
    const data::item_t* entry = data::entry_at(&data::decoded_bag(), bag_index);
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!skill || !entry || !player || !main_object)
        return refused;
    logic::action_context_t context = logic::action_context_init(skill, 0, nullptr, 0);
    context.named_item_id = entry->id;
    context.named_item_index = bag_index;
    remember_chosen_item(*player, skill->id, *entry);
    inputter::state_t record = frame_of(state);
    main_object->start_player_action(player, record, context);
    return close_all;
}

// ---- the steps of an item use

io_t::item_use_note_t io_t::item_use_steps(const data::item_t& used, const data::item_t* a, const data::item_t* b,
                                           logic::action_context_t* context)
{
    item_use_note_t note;
    if (!used.info || used.is_equipment())
        return note;
    auto known = [](data::item_t item) {
        item.flags = (item.flags & ~data::item_appraisal_mask) | data::item_identified;
        return item;
    };
    switch (used.info->item.use_code) {
    case 1: {
        if (!b)
            break;
        if (b->id != 0)
            logic::appraise_and_check_kind(b->id);
        note.appraised.emplace(b->id, known(*b));
        const double p = tuning::whole_bag_appraisal_chance();
        auto& streams = data::dungeon_record().edit().streams;
        note.whole_bag = data::roll_chance(streams[std::size_t(logic::rule_stream::appraisal)], p);
        if (!note.whole_bag)
            break;
        const std::vector<data::item_t> entries = data::decoded_bag().entries;
        for (const data::item_t& e : entries) {
            if (e.id == 0) {
                note.appraised.emplace(e.id, e);
            } else if (logic::needs_appraisal(e)) {
                logic::appraise_and_check_kind(e.id);
                note.appraised.emplace(e.id, known(e));
            }
        }
        // The whole bag's appraisal shows as such: the action plays the record's copy that
        // presents the bag's appraisal.
        if (context) {
            const info::skillinf_t*& shown = context->second_record ? context->second_record : context->record;
            if (shown) {
                auto copy = std::make_shared<info::skillinf_t>(*shown);
                copy->presentation_id = whole_bag_appraisal_presentation;
                shown = copy.get();
                context->owned_records.push_back(std::move(copy));
            }
        }
        break;
    }
    case 3:
        if (a && b) {
            note.change = true;
            note.from = *a;
            note.to = *b;
        }
        break;
    default: break;
    }
    return note;
}

void io_t::relabel_floor_items(main_t& main_object, const logic::item_id_test_t& accept)
{
    Interface::interface_t* view = system->view_ref;
    logic::identify_floor_items_to(
        *system,
        [&main_object, view](unit::litem_t& known, const info::unitinf_t*) {
            if (view)
                view->get_shared_state()->push(
                    view->set_footer_text(Interface::UNIT_ID(known.serial), logic::identified_item_label(known)));
            main_object.note("identified " + id_text(known.item.id) + " at (" + std::to_string(known.x) + "," +
                             std::to_string(known.z) + ")");
        },
        accept);
}

void io_t::launch_item_action(const std::shared_ptr<unit::player_unit_t>& player, main_t& main_object,
                              const data::item_t& used, logic::action_context_t& context, const data::item_t* a,
                              const data::item_t* b)
{
    const item_use_note_t note = item_use_steps(used, a, b, &context);
    inputter::state_t record{};
    main_object.start_player_action(player, record, context);
    tell_item_use(note);
    // The floor's items and the enemies' items of the appraised ids show their new names.
    if (!note.appraised.empty())
        relabel_floor_items(main_object, [&note](std::int32_t id) { return note.appraised.count(id) != 0; });
}

void io_t::tell_item_use(const item_use_note_t& note)
{
    if (note.appraised.empty() && !note.whole_bag && !note.change)
        return;
    main_t::message_batch_t batch(*system);
    batch.serial = logic::rules_state().order_serial;
    for (const auto& [id, item] : note.appraised)
        batch.add_text(0x66, std::wstring(data::compose_text_plain(item).view()), false);
    if (note.whole_bag)
        batch.add_text(0x104, L"", false);
    if (note.change) {
        data::battle_message_t m = data::expand_text_tags(0x6A, 0);
        data::replace_item_tag(m, note.from);
        data::replace_item_tag(m, note.to);
        batch.lines.push_back({m.text, false});
    }
    batch.flush(nullptr);
}

// ---- bag entries

std::int32_t io_t::is_usable_item_now(std::int32_t bag_index)
{
    const data::item_t* e = data::entry_at(&data::decoded_bag(), bag_index);
    if (!e || !usable_kind(*e))
        return 0;
    const info::skillinf_t* skill = exact_skill(e->id);
    auto player = system->get_player();
    if (!skill || !player)
        return 0;
    return logic::unit_can_use_skill(*player, *skill) ? 1 : -1;
}

bool io_t::can_drop(std::int32_t bag_index, bool marked_only)
{
    const data::item_t* e = movable_entry(bag_index);
    auto player = system->get_player();
    return e && e->info->throwable() && (!marked_only || e->info->marked_for_throw()) && player && may_throw(*player);
}

bool system_t::can_throw_marked(int32_t bag_index)
{
    io_t io(*this, main_ref);
    return io.can_drop(bag_index, true);
}

bool io_t::has_free_cell(std::int32_t bag_index)
{
    const data::item_t* e = movable_entry(bag_index);
    auto player = system->get_player();
    return e && player && free_cell_near(*system, *player, *e->info).found;
}

// What a throw of a bag entry would reach: the throw skill's target groups from the player, and
// whether the thrown item's effect needs no target.
struct io_t::throw_reach_t {
    std::shared_ptr<unit::player_unit_t> player;
    std::vector<logic::target_area_t> groups;
    bool free_effect = false; // the effect needs no target and the row is not marked
    bool marked_row = false;
    bool no_target = false;
};

std::optional<io_t::throw_reach_t> io_t::throw_reach(std::int32_t bag_index, std::int32_t mode)
{
    const info::skillinf_t* throw_skill = throw_skill_for_mode(mode);
    throw_reach_t reach;
    reach.player = system->get_player();
    data::item_container_t& bag = data::decoded_bag();
    const data::item_t* e = data::entry_at(&bag, bag_index);
    if (!throw_skill || !reach.player || !e || bag.can_erase(e) != 0)
        return std::nullopt;
    const info::skillinf_t* effect = throw_effect_skill(e->id, reach.player.get());
    if (!effect)
        return std::nullopt;
    reach.no_target = effect->is_item_use();
    reach.marked_row = e->info && e->info->marked_for_throw();
    reach.free_effect = reach.no_target && !reach.marked_row;
    logic::action_targets_t targets;
    logic::skill_target_cells(targets, *throw_skill, *reach.player, reach.player->dir);
    reach.groups = std::move(targets.areas);
    return reach;
}

// A throw is clear when it reaches no unit of the player's side: with mode 0 only the nearest
// group counts. With a kind-29 passive only the units the player sees count.
bool io_t::can_throw(std::int32_t bag_index, std::int32_t mode)
{
    const std::optional<throw_reach_t> reach = throw_reach(bag_index, mode);
    if (!reach)
        return false;
    if (reach->free_effect || reach->groups.empty())
        return true;
    const unit::player_unit_t& player = *reach->player;
    const player_sight_t sight = player_sight(*system, player);
    const bool sighted = player.has_passive(info::passive::unlimited_range);
    std::vector<const logic::target_area_t*> counted;
    if (mode == 0) {
        const logic::target_area_t* nearest = nullptr;
        int best = 0;
        for (const logic::target_area_t& g : reach->groups) {
            const int d = logic::rect_distance(g.rect, player.rect());
            if (!nearest || d < best) {
                nearest = &g;
                best = d;
            }
        }
        counted.push_back(nearest);
    } else {
        for (const logic::target_area_t& g : reach->groups)
            counted.push_back(&g);
    }
    for (const logic::target_area_t* g : counted)
        for (const auto& u : g->units)
            if (u && u->friendly_side() != 0 &&
                (!sighted || logic::in_range_or_same_room(player, *u, sight.room, sight.range)))
                return false;
    return true;
}

// A throw finds a target when a unit of the other side in sight stands in its groups; an effect
// that needs no target looks for a unit of the player's side instead.
bool io_t::can_throw_at(std::int32_t bag_index, std::int32_t mode)
{
    const std::optional<throw_reach_t> reach = throw_reach(bag_index, mode);
    if (!reach || reach->groups.empty())
        return false;
    const unit::player_unit_t& player = *reach->player;
    const player_sight_t sight = player_sight(*system, player);
    const bool foes = !reach->no_target || reach->marked_row;
    const bool sighted = foes || player.has_passive(info::passive::unlimited_range);
    for (const logic::target_area_t& g : reach->groups)
        for (const auto& u : g.units) {
            if (!u || (foes ? u->hostile_side() : u->friendly_side()) == 0)
                continue;
            if (!sighted || logic::in_range_or_same_room(player, *u, sight.room, sight.range))
                return true;
        }
    return false;
}

result_id io_t::use_in_camp(std::int32_t bag_index, std::int32_t, std::int32_t first, std::int32_t second)
{
    data::item_container_t& bag = data::decoded_bag();
    const data::item_t* entry = data::entry_at(&bag, bag_index);
    if (!entry)
        return refused;
    const data::item_t used = *entry;
    const info::skillinf_t* skill = exact_skill(used.id);
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!skill || !player || !main_object)
        return refused;
    logic::action_context_t context = logic::action_context_init_plain(skill, bag_index, 0);
    // The action uses up the bag item it names.
    context.item_copy = std::make_shared<data::item_t>(used);
    name_tool_target(context, used, first, second);
    remember_chosen_item(*player, context.subject_id, used);
    launch_item_action(player, *main_object, used, context, data::entry_at(&bag, first), data::entry_at(&bag, second));
    return close_all;
}

result_id io_t::use_item_on(std::int32_t bag_index, const state_t& state, std::int32_t mode)
{
    auto main_object = main.lock();
    if (!main_object)
        return refused;
    const data::item_t* entry = data::entry_at(&data::decoded_bag(), bag_index);
    if (!entry)
        return refused;
    // The entry as chosen: the throw takes one of it off the bag.
    const data::item_t chosen = *entry;
    throw_request_t request;
    if (!prepare_throw(*system, bag_index, mode, request))
        return refused;
    logic::action_context_t context =
        logic::action_context_init_item(request.item, request.throw_skill, request.effect_skill, request.counter);
    remember_chosen_item(*request.player, context.subject_id, chosen);
    inputter::state_t record = frame_of(state);
    main_object->start_player_action(request.player, record, context);
    return close_all;
}

result_id io_t::drop_item(std::int32_t bag_index, bool* stay_open)
{
    const data::item_t* e = movable_entry(bag_index);
    auto player = system->get_player();
    if (!e || !player || main.expired())
        return refused;
    const logic::cell_search_t cell = free_cell_near(*system, *player, *e->info);
    if (!cell.found)
        return refused;
    data::item_container_t& bag = data::bag().edit();
    data::item_t* entry = bag.begin() + bag_index;
    data::item_t laid = *entry;
    const bool unequip = bag.can_unequip(entry) == 0;
    if (unequip)
        laid.owner = 0;
    const std::shared_ptr<unit::litem_t> put = system->add_item(*entry->info, cell.point, 6, laid);
    if (!put)
        return refused;
    // The bag changes only once the item lies on the floor; what the player took off changes his
    // sight and panel at once.
    if (unequip) {
        bag.unequip(entry);
        refresh_player_gauges(*system, main.lock().get());
    }
    // The item drops onto its cell as everything that appears on the floor does.
    relocate_unit(*system, put, nullptr, 0.0);
    log_item_text(*system, 8, laid);
    if (system->view_ref)
        system->view_ref->get_shared_state()->push(system->view_ref->view->play_se(L"sb050", 1.0f));
    if (stay_open)
        *stay_open = false;
    return bag.remove_one(entry, true) ? close : stay;
}

// The player wears the bag entry; it locks on unless the player guards its equipment.
std::int32_t io_t::equip_from_bag(std::int32_t bag_index)
{
    return data::equip_bag_entry(bag_index, true, [this] { return player_guards_equipment(); });
}

result_id io_t::equip(const std::int32_t& bag_index, std::int32_t)
{
    const data::item_t* e = data::entry_at(&data::decoded_bag(), bag_index);
    auto player = system->get_player();
    auto main_object = main.lock();
    if (!e || !player || !main_object)
        return refused;
    const data::item_t before = *e;
    const std::int32_t notice = equip_notice_text();
    const std::int32_t result = equip_from_bag(bag_index);
    if (result < 0)
        return refused;
    present_equip(*main_object, before, result, notice);
    return close_all;
}

std::int32_t io_t::notice_text_of_kind(std::int32_t kind)
{
    auto player = system->get_player();
    const data::passive_map_ptr map = player ? player->passive_map() : nullptr;
    if (!map)
        return 0;
    // The items unit 10 wears in kinds 7, 8 and 9: the last such bag entries.
    std::int32_t worn[3] = {0, 0, 0};
    for (const data::item_t& e : data::decoded_bag().entries)
        if (e.wearer() == 10 && e.info && e.info->kind >= 7 && e.info->kind <= 9)
            worn[e.info->kind - 7] = e.id;
    const auto range = map->equal_range(kind);
    for (auto it = range.first; it != range.second; ++it) {
        const info::passiveinf_t* r = it->second.first.record;
        const std::int32_t text = r ? std::int32_t(r->value) : 0;
        if (text == 0)
            continue;
        const std::int32_t conditions[3] = {r->param, r->param2, r->param3};
        bool holds = true;
        for (int k = 0; k < 3; ++k) {
            const std::int32_t c = conditions[k];
            if ((c > 0 && worn[k] != c) || (c < 0 && worn[k] == -c))
                holds = false;
        }
        if (holds)
            return text;
    }
    return 0;
}

std::int32_t io_t::equip_notice_text()
{
    auto player = system->get_player();
    if (!player || (!player->has_passive(info::passive::fixed_attack) && !player->has_passive(info::passive::extra_attack)))
        return 0;
    const std::int32_t text = notice_text_of_kind(58);
    return text != 0 ? text : notice_text_of_kind(59);
}

void io_t::present_equip(main_t& main_object, const data::item_t& item, std::int32_t result, std::int32_t notice)
{
    const std::uint32_t line = data::active_player_unit_id() == 10 ? 126 : 294;
    log_item_text(*system, line, item);
    main_object.note("equip " + id_text(item.id) + " result " + std::to_string(result) + ": log " + std::to_string(line));
    // A notice passive that the change brought in tells its own line.
    if (const std::int32_t after = equip_notice_text(); after != 0 && after != notice) {
        log_item_text(*system, std::uint32_t(after), item);
        main_object.note("notice log " + std::to_string(after));
    }
    auto player = system->get_player();
    if (!player)
        return;
    refresh_player_sight(*system, *player, &main_object);
    Interface::interface_t* view = system->view_ref;
    if (result >= 1) {
        // The panel follows the maximum HP the equipment changed.
        if (view)
            view->get_shared_state()->push(view->set_pc_hp(shown_hp(*player), player->max_hp(), false));
        // An item with a kind-143 passive makes the wearer know every item of the bag.
        const auto range = tables::btPassive.equal_range(item.id);
        for (const info::passiveinf_t* r = range.first; r != range.second; ++r)
            if (r->kind == 143) {
                appraise_whole_bag();
                break;
            }
        logic::appraise_and_check_kind(item.id);
        // Floor items and the enemies' items of the id become known; the player sees each floor
        // item's new name in its footer.
        relabel_floor_items(main_object, [id = item.id](std::int32_t other) { return other == id; });
    }
    // Equipment that locks on shows it on the player: the log line, effect 34 on the player and,
    // for the main character, his own pose (motion 11) in place of the still pose; then the
    // battle waits 0.75 s.
    bool still = true;
    if (result == 2) {
        std::shared_ptr<driver::node_t> last = log_item_text(*system, 131, item);
        if (view) {
            const Interface::UNIT_ID unit(player->serial);
            const stratum::grid_rect_t rect = player->rect();
            driver::has_push_t* sink = last ? static_cast<driver::has_push_t*>(last.get()) : view->get_shared_state();
            last = sink->push(view->play_singly_effect(34, &rect, unit, &rect));
        }
        if (player->base_data && player->base_data->id == 10) {
            if (view && last)
                last = last->push(view->play_state_motion(Interface::UNIT_ID(player->serial), 11, {}, {}, false));
            still = false;
        }
        if (view) {
            const std::shared_ptr<void> counter = std::make_shared<int>(0);
            view->get_shared_state()->push(view->view->wait_time(0.75))->push(view->view->callback(counter));
        }
        main_object.note(std::string("locks on: log 131, effect 34") + (still ? "" : ", motion 11") + ", wait 0.75");
    }
    main_object.note(std::string("still turn") + (still ? "" : " in his own pose"));
    // Putting equipment on takes the player's turn.
    inputter::state_t record{};
    act::order_list_t orders;
    main_object.run_still_turn(orders, player, player_keep_flag(*player), record, -1, still);
}

result_id io_t::unequip(const std::int32_t& bag_index)
{
    data::item_container_t& bag = data::decoded_bag();
    data::item_t* e = data::entry_at(&bag, bag_index);
    if (!e || main.expired())
        return refused;
    const data::item_t before = *e;
    if (e->is_equipment() && e->owner != 0) {
        e->owner = 0;
        data::touch_container(&bag);
        data::on_items_changed();
    }
    // The sight and the panel follow what the equipment took with it.
    refresh_player_gauges(*system, main.lock().get());
    log_item_text(*system, data::active_player_unit_id() == 10 ? 127 : 295, before);
    return close;
}

} // namespace tovel::battle
