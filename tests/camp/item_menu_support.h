// Fixture pieces of the item menus' tests: item records and entries, a camp opened over a
// facility with its command menu, confirming rows, and a data interface in battle mode that
// records what the menus ask it to do.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/camp_io.h"
#include "camp/core/system.h"
#include "camp/menus/item_data.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/notices.h"
#include "camp_test_support.h"
#include "data/game_state.h"

namespace camp_test {

// The entry stores the record pointer itself, not a copy, so `record` must be non-null and outlive
// each use of the entry. Passing `flags` replaces the default outright: a caller who still wants
// an identified stack has to include `item_identified` in the value.
inline tovel::data::item_t stack_entry(const tovel::info::unitinf_t* record, std::int32_t count,
                                       std::uint32_t flags = tovel::data::item_identified)
{
    tovel::data::item_t e;
    e.id = record->id;
    e.info = record;
    e.count = count;
    e.flags = flags;
    return e;
}

// Built like `stack_entry`, with the same lifetime rule for `record`, but `count` is left as
// `item_t` initialises it and the identified flag is always set together with the equipment flag.
inline tovel::data::item_t gear_entry(const tovel::info::unitinf_t* record, std::int32_t level,
                                      std::int32_t owner = 0)
{
    tovel::data::item_t e;
    e.id = record->id;
    e.info = record;
    e.flags = tovel::data::item_equipment | tovel::data::item_identified;
    e.level = level;
    e.owner = owner;
    return e;
}

// A plain item record with a use kind.
inline tovel::info::unitinf_t tool_record(std::int32_t id, std::int32_t use_kind, std::int32_t kind = 10)
{
    tovel::info::unitinf_t u = data_test::unit_record(id, kind);
    u.item.stack_limit = 9;
    u.item.stack_init = 1;
    u.item.use_code = use_kind;
    u.item_flags = 0x01;
    return u;
}

// A skill record with words 7, 8 and 9 (type, amount, target kind).
inline tovel::info::skillinf_t effect_skill(std::int32_t id, std::int32_t type, std::int32_t amount,
                                            std::int32_t target_kind)
{
    // Value-initialised, so everything but the id and the three words copied below stays zero.
    tovel::info::skillinf_t s{};
    s.id = id;
    const std::int32_t words[3] = {type, amount, target_kind};
    // Word 7 of 4-byte words begins at byte 7 * 4 = 28, and the three values fill bytes 28 to 39.
    // The copy depends on the layout of `skillinf_t`, so a field added or moved ahead of that
    // offset silently changes what the tests set.
    std::memcpy(reinterpret_cast<unsigned char*>(&s) + 28, words, sizeof words);
    return s;
}

// The camp's data interface in battle mode: tests answer `yes`, actions are recorded and answer
// `answer` (clearing the stay byte when they act).
class recording_io_t : public tovel::camp::camp_io_t {
public:
    bool is_battle() const override { return battle; }
    tovel::camp::underfoot_t get_underfoot() override { return floor; }
    // `yes` is shared by most of the yes-or-no questions here, so clearing it turns all of those
    // down at once; a test cannot refuse just one of them through it.
    bool can_use_skill(const tovel::info::skillinf_t*) override { return yes; }
    // With `yes` set and `present_valet` = 5, id 5 is not absent and is alive, while id 6 is
    // absent and not alive. With `yes` cleared no id is absent, though `is_unit_alive` still
    // answers by `present_valet` alone.
    bool is_valet_absent(std::int32_t id) override { return yes && id != present_valet; }
    bool is_unit_alive(std::int32_t id) override { return id == present_valet; }
    bool can_use_skill_record(const tovel::data::item_t*) override { return yes; }
    bool is_marked_unit(const tovel::data::item_t*) override { return yes; }
    bool can_pick_equip(const tovel::data::item_t*) override { return yes; }
    bool can_pick_up(const tovel::data::item_t*) override { return yes; }
    bool is_free_entry(std::int32_t) override { return yes; }
    bool is_equippable_kind(const tovel::data::item_t*) override { return yes; }
    bool has_target_of(const tovel::camp::floor_object_t&) override { return yes; }
    bool is_usable_item(std::int32_t) override { return yes; }
    result_id use_in_camp(std::int32_t index, std::int32_t, std::int32_t before, std::int32_t target) override
    {
        // The unnamed second argument is left out of the text, so the numbers recorded are the
        // index, `before` and `target`, in that order.
        return record("use_in_camp " + std::to_string(index) + " " + std::to_string(before) + " " + std::to_string(target));
    }
    // Common end of the actions that return a result: the call is logged first, whatever the
    // answer, so refused attempts show up in `calls` too.
    result_id record(const std::string& call, bool* stay = nullptr)
    {
        calls.push_back(call);
        // Relies on the numeric order of the result ids: an answer at or below `refused` leaves
        // the caller's byte untouched, and anything above it clears the byte. Actions that have no
        // stay byte pass null.
        if (stay && answer > refused)
            *stay = false;
        return result_id(answer);
    }
    result_id use_underfoot_item(const tovel::data::item_t* e, const callback_t&, std::int32_t before,
                                 std::int32_t target) override
    {
        // A null entry is written as id 0.
        return record("use_underfoot_item " + std::to_string(e ? e->id : 0) + " " + std::to_string(before) + " " +
                      std::to_string(target));
    }
    result_id use_underfoot_item_as(const tovel::camp::underfoot_t&, bool* stay, const callback_t&,
                                    std::int32_t mode) override
    {
        return record("use_underfoot_item_as " + std::to_string(mode), stay);
    }
    result_id pick_up_and_equip(tovel::data::item_t, bool* stay, const callback_t&) override
    {
        return record("pick_up_and_equip", stay);
    }
    result_id pick_up_underfoot(const tovel::data::item_t*, bool* stay) override { return record("pick_up_underfoot", stay); }
    result_id swap_with_underfoot(const tovel::camp::underfoot_t&, bool* stay, std::int32_t index) override
    {
        return record("swap_with_underfoot " + std::to_string(index), stay);
    }
    result_id use_floor_object(const tovel::camp::floor_object_t& object) override
    {
        return record("use_floor_object " + std::to_string(object.id));
    }
    result_id start_action_toward(const tovel::info::skillinf_t*, std::int32_t argument, const state_t&) override
    {
        return record("start_action_toward " + std::to_string(argument));
    }
    result_id use_item(std::int32_t value, std::int32_t index, const state_t&) override
    {
        return record("use_item " + std::to_string(value) + " " + std::to_string(index));
    }
    void show_notice(std::int32_t group, std::int32_t id) override
    {
        // There is no result to give, so this bypasses `record` and `answer` has no effect on it.
        calls.push_back("show_notice " + std::to_string(group) + " " + std::to_string(id));
    }

    bool battle = true;
    bool yes = true;
    std::int32_t answer = close_all;
    std::int32_t present_valet = 0;
    // Handed out by value from `get_underfoot`; a test changes what lies underfoot by assigning
    // here before the menu asks.
    tovel::camp::underfoot_t floor;
    // One string per call in call order, the name followed by its numbers: `use_item` with value 3
    // and index 1 gives "use_item 3 1". Tests compare these texts, so changing a format breaks
    // them.
    std::vector<std::string> calls;
};

// A command facility listing the given commands, with what the io says lies underfoot.
class list_facility_t : public tovel::camp::command_facilitator_t {
public:
    explicit list_facility_t(std::vector<std::int32_t> ids) : ids(std::move(ids)) {}
    void add_commands(const tovel::camp::command_request_t& r) override
    {
        // Starts afresh on each request, so rebuilding the menu neither repeats entries nor keeps
        // ones that have gone.
        lists = {};
        if (r.io) {
            auto below = r.io->get_underfoot();
            // Id 0 means no item lies there; floor objects are taken over regardless.
            if (below.item.id != 0)
                lists.items.push_back(below.item);
            lists.objects = below.objects;
        }
        for (const std::int32_t id : ids)
            r.add(id, true, tovel::camp::row_white);
    }
    tovel::camp::underfoot_lists_t* underfoot() override
    {
        // Null stands for nothing underfoot. Otherwise the pointer is to this facility's own
        // member, whose contents the next `add_commands` replaces.
        return lists.items.empty() && lists.objects.empty() ? nullptr : &lists;
    }
    std::vector<std::int32_t> ids;
    tovel::camp::underfoot_lists_t lists;
};

class ItemMenuTest : public CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_sort_setting_reader([] { return 2; });
        // The answer is read when a notice comes up, so a test may flip `answer_yes` between two
        // notices. The lambda holds `this`, which is why TearDown has to remove it.
        tovel::camp::set_notice_observer([this](const tovel::camp::notice_t& box, std::int32_t& a) {
            boxes.push_back(box);
            a = answer_yes ? 1 : 0;
            return true;
        });
    }
    void TearDown() override
    {
        tovel::camp::set_notice_observer(nullptr);
        tovel::camp::set_sort_setting_reader(nullptr);
        CampTest::TearDown();
    }

    // Starts the camp over the facility and the io; the command menu, focused.
    std::shared_ptr<tovel::camp::menu_node_t> open(std::shared_ptr<tovel::camp::facilitator_t> facility,
                                                   tovel::camp::io_ptr io = nullptr)
    {
        if (!io)
            io = std::make_shared<tovel::camp::camp_io_t>();
        // A failed start is reported but does not stop the helper, so the returned menu may still
        // need checking.
        EXPECT_EQ(tovel::camp::start_camp(io, std::move(facility)), 1);
        return tovel::camp::focused_menu();
    }
    // Confirms the row of the focused menu whose value is the int id, or row `row` of data rows.
    std::shared_ptr<tovel::camp::menu_node_t> decide(std::size_t row, bool ctrl = false)
    {
        auto menu = tovel::camp::focused_menu();
        EXPECT_TRUE(menu);
        // A row past the end decides nothing and gives back the same menu; this also catches the
        // -1 from `row_of` and `data_row`, which as a `size_t` is larger than any row count.
        if (!menu || row >= menu->rows.size())
            return menu;
        tovel::inputter::state_t state;
        state.accept_input = 1;
        auto& keys = tovel::input::di_application().keys;
        // 0x11 is the virtual key code of Ctrl and 0x80 the bit that marks a key as down.
        if (ctrl)
            keys[0x11] = 0x80;
        menu->decide(menu->rows[row], menu->rows[row].value, state, false);
        // The key table is shared by the whole process, so Ctrl is let go again before the next
        // confirm.
        keys[0x11] = 0;
        // Asked anew because deciding a row can open or close menus.
        return tovel::camp::focused_menu();
    }
    // The index of the first row whose value is the int v (or -1).
    static std::size_t row_of(const tovel::camp::menu_node_t& menu, std::int32_t v)
    {
        // The kind of value is tested first, so `row_id` is read only from rows that carry an id.
        for (std::size_t i = 0; i < menu.rows.size(); ++i)
            if (tovel::camp::is_row_id(menu.rows[i].value) && tovel::camp::row_id(menu.rows[i].value) == v)
                return i;
        return std::size_t(-1);
    }
    // The index of the data row over the container entry at index (or -1).
    static std::size_t data_row(const tovel::camp::menu_node_t& menu, std::int32_t index)
    {
        for (std::size_t i = 0; i < menu.rows.size(); ++i) {
            const auto* body = tovel::camp::row_value(menu.rows[i].value);
            const auto* item = body ? dynamic_cast<const tovel::camp::item_data_t*>(body->data.get()) : nullptr;
            // Rows without a data body, with another type of data or with nothing held are passed
            // over. The match is on the container index, which can differ from the row number
            // returned.
            if (item && item->holding() && item->holding()->index == index)
                return i;
        }
        return std::size_t(-1);
    }
    static std::vector<std::wstring> labels(const tovel::camp::menu_node_t& menu)
    {
        std::vector<std::wstring> out;
        for (const auto& r : menu.rows)
            out.push_back(r.label);
        return out;
    }
    std::vector<tovel::camp::notice_t> boxes;
    bool answer_yes = true;
};

} // namespace camp_test
