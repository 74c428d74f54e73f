// camptool's recording data interface of a battle: the camp's own answers for everything it can
// answer, battle tests and actions as the script says, each action written to the run's events.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camp/core/camp_io.h"
#include "data/game_state.h"

namespace camptool {

using nlohmann::ordered_json;
namespace camp = tovel::camp;

// A number, or a text in C notation ("0x21000101").
std::int32_t number_of(const ordered_json& v);
// Eight upper-case hexadecimal digits.
std::string hex32(std::uint32_t v);

// The camp's own answers for everything it can answer; battle tests and actions as the script
// says, each action printed.
class recording_io_t : public camp::camp_io_t {
public:
    // Reads the whole script up front; later calls only look up what is stored here. The events
    // list is kept by reference, so it must outlive this object. A missing key falls back to its
    // default, while a value of the wrong JSON type throws.
    recording_io_t(const ordered_json& spec, std::vector<std::string>& events) : events(events)
    {
        in_battle = spec.value("in_battle", true);
        // Held in a named local because items() only refers to the object it walks; calling it on
        // the temporary from value() would leave the loop reading a destroyed object.
        const ordered_json named_tests = spec.value("tests", ordered_json::object());
        for (const auto& [name, value] : named_tests.items())
            tests[name] = value.get<bool>();
        const ordered_json named_results = spec.value("results", ordered_json::object());
        for (const auto& [name, value] : named_results.items())
            results[name] = value.get<std::int32_t>();
        // Without this key floor keeps its default item. Inside it every field is optional and
        // counts as 0 when left out.
        if (spec.contains("underfoot")) {
            const ordered_json& j = spec["underfoot"];
            auto& item = floor.item;
            // The default is itself a JSON value so that value() returns JSON and number_of can
            // accept both notations; with a plain int default, a text such as "0x21000101" would
            // throw.
            item.id = number_of(j.value("id", ordered_json(0)));
            item.info = tovel::tables::btUnit.find(item.id);
            // The signed step loses nothing: "0x80000000" turns negative in number_of and the cast
            // restores the same bits.
            item.flags = std::uint32_t(number_of(j.value("flags", ordered_json(0))));
            item.count = number_of(j.value("count", ordered_json(0)));
            item.owner = number_of(j.value("owner", ordered_json(0)));
            item.level = number_of(j.value("level", ordered_json(0)));
        }
        // Independent of "underfoot": a script may give an object, an item, both or neither.
        if (spec.contains("object"))
            floor.objects.push_back({1, number_of(spec["object"]), 3});
        // "valet_skills": [[ID, USABLE], ...] lent by the companions.
        for (const auto& pair : spec.value("valet_skills", ordered_json::array())) {
            tovel::info::master_entry_t entry{};
            entry.skill_id = number_of(pair.at(0));
            lent_entries.push_back(entry);
            // The two lists grow together, so one index serves both. A pair holding just an ID is
            // listed as not usable; an empty pair has already thrown at at(0).
            lent_usable.push_back(pair.size() > 1 && pair.at(1).get<bool>());
        }
    }
    // The elements point into lent_entries, so they hold only while this object lives and that
    // list does not grow. The constructor is the one place that fills it.
    std::vector<tovel::data::skill_list_element_t> get_valet_skills() override
    {
        std::vector<tovel::data::skill_list_element_t> out;
        for (std::size_t i = 0; i < lent_entries.size(); ++i)
            out.push_back({&lent_entries[i], 0, lent_usable[i]});
        return out;
    }
    // The argument plays no part: one scripted answer serves every value asked about.
    bool valet_skill_flag(std::int32_t) override { return test("valet_skill_flag"); }
    // A null skill is written as 0x00000000. The state is ignored, so neither the event nor the
    // result depends on it.
    result_id use_skill(const tovel::info::skillinf_t* skill, const state_t&) override
    {
        return action("use_skill " + hex_id_of(skill ? skill->id : 0), "use_skill");
    }
    result_id start_action(const tovel::info::skillinf_t* skill, const state_t&) override
    {
        return action("start_action " + hex_id_of(skill ? skill->id : 0), "start_action");
    }
    bool is_battle() const override { return in_battle; }
    // Hands out a copy, and no action here changes floor. After a pick-up or swap that succeeds by
    // the script, the next call still reports the same item.
    camp::underfoot_t get_underfoot() override { return floor; }
    // The targets a skill would reach: in a battle a caption the menu holds while its row is lit,
    // printed with the skill it was asked for and the item's own skill.
    camp::caption_record_t get_targets_of(const tovel::info::skillinf_t* skill,
                                          const tovel::info::skillinf_t* const& own) override
    {
        // Outside a battle the record is empty and no event is written, so the absence of this
        // line in a recording is itself meaningful.
        if (!in_battle)
            return {};
        events.push_back("io: get_targets_of " + hex_id_of(skill ? skill->id : 0) + " own " +
                         hex_id_of(own ? own->id : 0) + " -> caption");
        return {std::make_shared<std::string>("targets"), 0};
    }
    // A name the script does not mention answers false, so a script lists just the tests that
    // should pass. Lookup uses find because operator[] would insert the name and cannot be called
    // on a const map.
    bool test(const char* name) const
    {
        const auto it = tests.find(name);
        return it != tests.end() && it->second;
    }
    // The common end of the action methods: picks the result, writes one event and returns. `call`
    // is the text with its arguments, `name` the key in the script's results, so all calls of one
    // method share one result.
    result_id action(const std::string& call, const char* name, bool* stay = nullptr)
    {
        // Outside a battle an action is refused unless the script says otherwise.
        const auto it = results.find(name);
        // The script wins over the battle state. With "results": {"use_item": 2}, use_item(5, 3,
        // ...) writes "io: use_item 5 bag 3 -> 2" in or out of battle; without that entry it is
        // close_all in battle and refused outside.
        const std::int32_t r = it != results.end() ? it->second : in_battle ? close_all : refused;
        events.push_back("io: " + call + " -> " + std::to_string(r));
        // The flag is only ever cleared here. For a result of refused or below, the caller's own
        // value stays, so the caller must set it before the call.
        if (stay && r > refused)
            *stay = false;
        // The script's number is cast as it stands, without a check against the named results.
        return result_id(r);
    }
    // This test and the ones that follow ignore their arguments: the entry under the method's own
    // name answers for every skill, item or index.
    bool can_use_skill(const tovel::info::skillinf_t*) override { return test("can_use_skill"); }
    bool is_valet_absent(std::int32_t) override { return test("is_valet_absent"); }
    bool can_use_skill_record(const tovel::data::item_t*) override { return test("can_use_skill_record"); }
    bool is_marked_unit(const tovel::data::item_t*) override { return test("is_marked_unit"); }
    bool can_pick_equip(const tovel::data::item_t*) override { return test("can_pick_equip"); }
    bool can_pick_up(const tovel::data::item_t*) override { return test("can_pick_up"); }
    bool is_free_entry(std::int32_t) override { return test("is_free_entry"); }
    bool is_equippable_kind(const tovel::data::item_t*) override { return test("is_equippable_kind"); }
    bool has_target_of(const camp::floor_object_t&) override { return test("has_target_of"); }
    bool is_usable_item(std::int32_t) override { return test("is_usable_item"); }
    bool can_drop(std::int32_t, bool) override { return test("can_drop"); }
    bool has_free_cell(std::int32_t) override { return test("has_free_cell"); }
    result_id use_item_on(std::int32_t index, const state_t&, std::int32_t mode) override
    {
        return action("use_item_on bag " + std::to_string(index) + " mode " + std::to_string(mode), "use_item_on");
    }
    result_id drop_item(std::int32_t index, bool* stay) override
    {
        return action("drop_item bag " + std::to_string(index), "drop_item", stay);
    }
    result_id hand_to_battle(const state_t&, std::int32_t value) override
    {
        return action("hand_to_battle " + std::to_string(value), "hand_to_battle");
    }
    // The second argument is left out of the event, so two calls that differ only there record the
    // same line.
    result_id use_in_camp(std::int32_t index, std::int32_t, std::int32_t before, std::int32_t target) override
    {
        return action("use_in_camp bag " + std::to_string(index) + " " + std::to_string(before) + " " +
                          std::to_string(target),
                      "use_in_camp");
    }
    result_id use_underfoot_item(const tovel::data::item_t* entry, const callback_t&, std::int32_t before,
                                 std::int32_t target) override
    {
        return action("use_underfoot_item " + hex_id(entry) + " " + std::to_string(before) + " " + std::to_string(target),
                      "use_underfoot_item");
    }
    // Prints the item the caller passes in, not the one in floor, so a recording shows what the
    // caller really handed over.
    result_id use_underfoot_item_as(const camp::underfoot_t& below, bool* stay, const callback_t&,
                                    std::int32_t mode) override
    {
        return action("use_underfoot_item_as " + hex_id(&below.item) + " mode " + std::to_string(mode),
                      "use_underfoot_item_as", stay);
    }
    // The entry is this call's own copy; its address is good here because hex_id reads the ID at
    // once and keeps no pointer.
    result_id pick_up_and_equip(tovel::data::item_t entry, bool* stay, const callback_t&) override
    {
        return action("pick_up_and_equip " + hex_id(&entry), "pick_up_and_equip", stay);
    }
    result_id pick_up_underfoot(const tovel::data::item_t* entry, bool* stay) override
    {
        return action("pick_up_underfoot " + hex_id(entry), "pick_up_underfoot", stay);
    }
    result_id swap_with_underfoot(const camp::underfoot_t& below, bool* stay, std::int32_t index) override
    {
        return action("swap_with_underfoot " + hex_id(&below.item) + " bag " + std::to_string(index),
                      "swap_with_underfoot", stay);
    }
    result_id use_floor_object(const camp::floor_object_t& object) override
    {
        return action("use_floor_object " + std::to_string(object.id), "use_floor_object");
    }
    // Unlike start_action, the event carries the argument and not the skill's ID.
    result_id start_action_toward(const tovel::info::skillinf_t*, std::int32_t argument, const state_t&) override
    {
        return action("start_action_toward " + std::to_string(argument), "start_action_toward");
    }
    result_id use_item(std::int32_t value, std::int32_t index, const state_t&) override
    {
        return action("use_item " + std::to_string(value) + " bag " + std::to_string(index), "use_item");
    }
    // A notice has no result, so it is written directly instead of through action and its line has
    // no "->" part.
    void show_notice(std::int32_t group, std::int32_t id) override
    {
        events.push_back("io: show_notice " + std::to_string(group) + " " + std::to_string(id));
    }
    static std::string hex_id(const tovel::data::item_t* entry);

    static std::string hex_id_of(std::int32_t id);

    // Belongs to the caller. Lines are appended in call order and never removed here, so the
    // caller may add its own between them.
    std::vector<std::string>& events;
    // Parallel to lent_usable by index. Growing it later could move the entries and break pointers
    // that get_valet_skills has given out.
    std::vector<tovel::info::master_entry_t> lent_entries;
    std::vector<bool> lent_usable;
    bool in_battle = true;
    std::map<std::string, bool> tests;
    std::map<std::string, std::int32_t> results;
    camp::underfoot_t floor;
};

} // namespace camptool
