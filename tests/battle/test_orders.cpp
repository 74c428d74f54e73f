// Presentation orders as data: the log lines and their pushers, the makers' fields, the value
// change a target shows, and every order class printing itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/order_makers.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/targets.h"
#include "battle/logic/rules_state.h"

using namespace tovel::battle::act;
using tovel::shared_wstring;

namespace {

shared_wstring text(const wchar_t* t)
{
    return make_shared_wstring(t);
}

// The rules state is shared by the whole process, so it is reset before and after each test. The
// serial 41 is set after the reset and differs from a default, which shows that a line took it
// from the state.
class Orders : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovel::battle::logic::reset_rules_state();
        tovel::battle::logic::rules_state().order_serial = 41;
    }
    void TearDown() override { tovel::battle::logic::reset_rules_state(); }
};

// Every log line can be viewed as show_log_t<0>, whatever its template number, so its kind has to
// be asked at run time. Any other sub-order, or a null pointer, gives -1, which is no valid kind.
int kind_of(const suborder_t* s)
{
    auto* line = dynamic_cast<const show_log_t<0>*>(s);
    return line ? line->kind() : -1;
}

} // namespace

TEST_F(Orders, PushedLinesCarryTheirKindAndTheSerial)
{
    action_t action;
    shared_wstring line = text(L"hit");
    // The second handle shows that taking over a line empties only the handle passed in: kept
    // still has its 3 characters after line is down to 0.
    shared_wstring kept = line;
    push_show_log<5>(action, line);
    EXPECT_EQ(line.length(), 0); // taken over
    push_show_log_copy<4>(action, kept);
    EXPECT_EQ(kept.length(), 3);
    // The serial is stamped on a line when it is pushed. The two lines already in the list keep
    // 41, and only the next one gets 42.
    tovel::battle::logic::rules_state().order_serial = 42;
    push_show_log_copy<8>(action, kept);
    ASSERT_EQ(action.suborders.size(), 3u);
    EXPECT_NE(dynamic_cast<show_log_t<5>*>(action.suborders[0].get()), nullptr);
    EXPECT_EQ(kind_of(action.suborders[0].get()), 5);
    EXPECT_EQ(kind_of(action.suborders[1].get()), 4);
    EXPECT_EQ(kind_of(action.suborders[2].get()), 8);
    EXPECT_EQ(static_cast<show_log_t<0>*>(action.suborders[0].get())->serial, 41u);
    EXPECT_EQ(static_cast<show_log_t<0>*>(action.suborders[1].get())->serial, 41u);
    EXPECT_EQ(static_cast<show_log_t<0>*>(action.suborders[2].get())->serial, 42u);

    // A line built directly, without a pusher, has neither source nor extra data, and its
    // constructor copies the text instead of taking it.
    show_log_t<6> six(kept);
    EXPECT_EQ(six.kind(), 6);
    EXPECT_TRUE(six.source.expired());
    EXPECT_EQ(six.extra, nullptr);
    EXPECT_EQ(kept.length(), 3);
}

TEST_F(Orders, LogTimingPicksTheKind)
{
    // From -4 to 4 the kind is the timing plus 4, so -3 gives 1 and 3 gives 7. Timing 0 defers to
    // the default: with a default of -4 the kind is 0, with a default of 0 it is 4. Timing 5
    // appends nothing, and other values outside the range fall back to kind 4. The two extreme
    // integers are there because a range check made after the addition could overflow.
    struct Case {
        int32_t default_timing, timing, kind; // kind -1: nothing appended
    } cases[] = {
        {0, 5, -1}, {0, 0, 4}, {-4, 0, 0}, {0, -7, 4}, {0, 9, 4}, {0, -4, 0}, {0, -3, 1}, {0, -2, 2},
        {0, -1, 3}, {0, 1, 5}, {0, 2, 6}, {0, 3, 7}, {0, 4, 8}, {0, INT32_MIN, 4}, {0, INT32_MAX, 4},
    };
    for (const Case& c : cases) {
        action_t action;
        push_show_log_by_timing(action, c.default_timing, text(L"x"), c.timing);
        if (c.kind < 0) {
            EXPECT_TRUE(action.suborders.empty()) << c.timing;
        } else {
            ASSERT_EQ(action.suborders.size(), 1u) << c.timing;
            EXPECT_EQ(kind_of(action.suborders[0].get()), c.kind) << c.timing;
        }
    }
}

TEST_F(Orders, LogOrderMakersFollowTheSubjectRule)
{
    // With two subjects, unit stays 0 and both ids go into more_units. With a second id of 0, the
    // first is stored in unit and the list stays empty. Code that looks for the units of an order
    // has to read both places.
    auto pair = make_unit_log_order_delayed(7, 9, text(L"a"), 0.5);
    EXPECT_EQ(pair->unit, 0u);
    EXPECT_EQ(pair->more_units, (std::vector<unit_id_t>{7, 9}));
    EXPECT_EQ(pair->delay, 0.5);
    EXPECT_FALSE(pair->wait);
    EXPECT_EQ(pair->serial, 41u);

    auto alone = make_unit_log_order(7, 0, text(L"a"));
    EXPECT_EQ(alone->unit, 7u);
    EXPECT_TRUE(alone->more_units.empty());
    // The plain unit line makes the presentation wait, whereas the delayed line above and the act
    // line below do not.
    EXPECT_TRUE(alone->wait);
    EXPECT_FALSE(alone->pile);

    auto act = make_unit_act_log_order(7, text(L"a"));
    EXPECT_EQ(act->unit, 7u);
    EXPECT_FALSE(act->wait);
    EXPECT_FALSE(act->pile);

    std::vector<unit_id_t> subjects{1, 2};
    // The constructor takes the vector over, so a caller that still needs its subjects has to copy
    // them first.
    log_t moved(subjects, text(L"a"), 0.0);
    EXPECT_TRUE(subjects.empty());
    EXPECT_EQ(moved.more_units.size(), 2u);

    // A null text is carried as an empty text.
    auto empty = make_act_log_order(shared_wstring());
    EXPECT_EQ(empty->text.length(), 0);
    EXPECT_FALSE(empty->wait);
}

TEST_F(Orders, MakersFillTheirFields)
{
    tovel::stratum::grid_rect_t r{1, 2, 3, 4};
    // The second unit decides more than the subjects: with one the delay is 0, and without one it
    // is 1. Neither order waits.
    auto with = make_singly_od_order(5, 6, r, 25, 5);
    auto without = make_singly_od_order(5, 0, r, 25, 5);
    EXPECT_EQ(with->unit, 0u);
    EXPECT_EQ(with->more_units.size(), 2u);
    EXPECT_EQ(with->delay, 0.0);
    EXPECT_EQ(without->unit, 5u);
    EXPECT_EQ(without->delay, 1.0);
    EXPECT_FALSE(with->wait);
    EXPECT_FALSE(without->wait);

    auto del = make_del_unit_actor_order(12);
    // The unit to delete is held in target, while unit stays 0, so the order does not count as one
    // about that unit.
    EXPECT_EQ(del->unit, 0u);
    EXPECT_EQ(del->target, 12u);
    EXPECT_TRUE(del->wait);

    std::vector<int32_t> conditions{0x24000001, 0x24000003};
    std::vector<aura_entry_t> auras{{1, 2, 3}};
    // Both lists are moved into the order and left empty, so they cannot be reused for a second
    // order without being filled again.
    auto cond = make_actor_condition_order(4, 4, conditions, auras);
    EXPECT_TRUE(conditions.empty());
    EXPECT_TRUE(auras.empty());
    EXPECT_EQ(cond->conditions.size(), 2u);

    // A discard order has an effect only when it carries an object; a default one does not.
    auto discard = make_discard_order(4, std::make_shared<int>(1));
    EXPECT_TRUE(discard->is_effective());
    EXPECT_FALSE(discard_t().is_effective());

    action_t action;
    std::vector<uint32_t> ids{3, 4};
    // The ids are moved out of the caller's vector. The returned reference points at the sub-order
    // inside the action's list, so it must not be used after the action is gone.
    erase_actors_t& erased = push_erase_actor_ids(action, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(erased.units, (std::vector<uint32_t>{3, 4}));
}

TEST_F(Orders, SubordersGoToTheEndOrToTheFrontOfTheList)
{
    action_t action;
    // Each sub-order marks itself by its effect id.
    const auto marked = [](int32_t id) {
        auto so = std::make_unique<singly_so>();
        so->effect = id;
        return so;
    };
    const auto effects = [&action] {
        std::vector<int32_t> out;
        // The static cast is valid only because this test puts nothing but singly_so into the
        // list. A null entry would be dereferenced here, which is why the last step checks that
        // adding null leaves the list as it was.
        for (const auto& so : action.suborders)
            out.push_back(static_cast<const singly_so&>(*so).effect);
        return out;
    };
    prepend_suborder(action, marked(1));
    EXPECT_EQ(effects(), (std::vector<int32_t>{1})) << "the front of an empty list";
    push_suborder(action, marked(2));
    push_suborder(action, marked(3));
    // The list is 1, 2, 3 by now, and the new front gives 4, 1, 2, 3: prepending shifts the others
    // without changing their order.
    prepend_suborder(action, marked(4));
    EXPECT_EQ(effects(), (std::vector<int32_t>{4, 1, 2, 3}));
    prepend_suborder(action, nullptr);
    push_suborder(action, nullptr);
    EXPECT_EQ(effects(), (std::vector<int32_t>{4, 1, 2, 3})) << "nothing to add adds nothing";
}

TEST(Targets, ShownChange)
{
    // Without full, the rows show the larger of the stated change and after minus before: a blow
    // of 50 against 30 points shows -50, while a stated 10 on a rise from 30 to 50 shows 20. With
    // full, the sign of the change picks the end: 50 - 30 = 20 for healing, 0 - 30 = -30 for
    // damage. NaN counts as 0, and a result too large for the integer is clamped.
    struct Case {
        double before, after, maximum, change;
        bool full;
        int32_t shown;
    } cases[] = {
        {30, 0, 50, -50, false, -50}, {30, 10, 50, -20, false, -20}, {30, 50, 50, 35, false, 35},
        {30, 50, 50, 10, false, 20},  {30, 40, 50, 10, true, 20},    {30, 20, 50, -5, true, -30},
        {30, 30, 50, 0, false, 0},    {NAN, 20, 50, 0, false, 20},   {30, 30, 50, NAN, false, 0},
        {1e300, -1e300, 50, -1e300, false, INT32_MIN},
    };
    for (const Case& c : cases) {
        hp_ex r(c.before, c.after, c.maximum, c.change, c.full, 0);
        EXPECT_EQ(r.shown_change(), c.shown) << c.before << " " << c.after << " " << c.change;
    }
}

TEST(Targets, FirstHitKeepsTheBeforeValue)
{
    // The second hit joins the record of the first: before stays 50, after becomes 25, the changes
    // add up to -10 - 15 = -25, and the kind is that of the latest hit.
    unit_t target;
    add_hit(target, -10, 1, 50, 40, 60);
    add_hit(target, -15, 2, 40, 25, 60);
    ASSERT_NE(target.hp, nullptr);
    EXPECT_EQ(target.hp->before, 50);
    EXPECT_EQ(target.hp->after, 25);
    EXPECT_EQ(target.hp->change, -25);
    EXPECT_EQ(target.hp->kind, 2);
    // Copying a target copies the pointer and not the values, so a change made to the record
    // through one copy shows in the other.
    unit_t copy = target;
    EXPECT_EQ(copy.hp, target.hp); // copies share the record
}

TEST(OrderPrinting, EveryClassPrintsItsNameAndFields)
{
    // Objects of unrelated types are kept as factories under one signature, so a single loop can
    // build and check them all. A new order class has to be added here by hand to be covered.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<printable_t>()>>> classes;
    auto add = [&](const char* name, auto make) { classes.emplace_back(name, make); };
// The macro makes the expected name from the type itself, so a class that prints another name
// fails. It needs a default constructor; the types without a plain one are added separately below.
#define ORDER(T) add(#T, [] { return std::make_unique<T>(); })
    ORDER(toppable_t); ORDER(turnend_t); ORDER(on_enemy_t); ORDER(discard_t); ORDER(waited_discard_t);
    ORDER(scope_t); ORDER(show_t); ORDER(hide_t); ORDER(hides_t); ORDER(marker_t); ORDER(marker_blind_t);
    ORDER(upd_marker_t); ORDER(show_alert_t); ORDER(show_anacoustic_t); ORDER(restore_the_world_t);
    ORDER(show_loss_t); ORDER(show_dark_t); ORDER(pop_hp_t); ORDER(change_hp_t); ORDER(change_tp_t);
    ORDER(change_dp_t); ORDER(change_valet_turn_t); ORDER(change_lv_t); ORDER(add_unit_actor_t);
    ORDER(del_unit_actor_t); ORDER(end_hug_t); ORDER(flash_unit_t); ORDER(set_passive_t); ORDER(dead_anime_t);
    ORDER(modify_actor_t); ORDER(actor_condition_t); ORDER(change_aura_t); ORDER(change_face_t);
    ORDER(mirror_t); ORDER(footer_t); ORDER(speak_t); ORDER(se_speak_t); ORDER(singly_od); ORDER(pop_item_t);
    ORDER(dead_to_hide_t); ORDER(dead_to_hide_like_t); ORDER(imm_move_t); ORDER(add_valet_cockpit_t);
    ORDER(move_t); ORDER(still_t); ORDER(action_t);
    ORDER(show_valet_turn_t); ORDER(shake_so); ORDER(singly_so); ORDER(flash_unit_so); ORDER(effect_so);
    ORDER(sound_so); ORDER(footer_so); ORDER(add_actor_t); ORDER(erase_actor_t); ORDER(erase_actors_t);
    ORDER(hide_actor_t); ORDER(modify_actor_s); ORDER(ignite_actor_t); ORDER(set_pasive_so);
    ORDER(actor_condition_so); ORDER(change_aura_so); ORDER(change_face_so); ORDER(begin_hug_so);
    ORDER(end_hug_so); ORDER(turn_actor_t); ORDER(move_actor_t); ORDER(dash_actor_t);
    ORDER(dead_to_hide_like_so); ORDER(scope_so); ORDER(marker_so); ORDER(marker_blind_so);
    ORDER(reset_marker_t); ORDER(update_marker_t); ORDER(update_detect_so); ORDER(touch_ladar_so);
    ORDER(hide_marker_t); ORDER(show_consumed_t); ORDER(show_dp_t); ORDER(show_tp_t);
    // show_hp_t is converted by way of its suborder_t base, so the path to printable_t is spelled
    // out, and the unique_ptr takes ownership of the new object.
    ORDER(show_levelup_t); add("show_hp_t", [] { return std::unique_ptr<printable_t>(static_cast<suborder_t*>(new show_hp_t)); }); ORDER(add_valet_cockpit_so); ORDER(show_alert_so); ORDER(show_anacoustic_so);
    ORDER(show_loss_so); ORDER(show_dark_so); ORDER(the_world_so); ORDER(combine_t);
    ORDER(hp_ex); ORDER(pre_unit_t); ORDER(unit_t); ORDER(user_t); ORDER(subject_t); ORDER(pileup_t);
// The name is made from T alone, so each variant of a template has to print the bare template
// name, whatever its number.
#define TIMED(T, N) add(#T, [] { return std::make_unique<T<N>>(); })
    TIMED(shows_so, 0); TIMED(shows_so, 3); TIMED(hides_so, 0); TIMED(hides_so, 5); TIMED(hides_so, 7);
    TIMED(discard_object_t, 0); TIMED(discard_object_t, 2); TIMED(discard_object_t, 7);
    TIMED(discard_objects_t, 0); TIMED(discard_objects_t, 4); TIMED(burn_item_t, 0); TIMED(burn_item_t, 3);
    TIMED(burn_item_t, 6);
#undef TIMED
#undef ORDER
    // All nine kinds are built through show_log_t<0> with the kind as a run-time value. The null
    // text and the expired source also check that printing copes with both.
    for (int n = 0; n <= 8; ++n)
        add("show_log_t", [n] { return std::make_unique<show_log_t<0>>(n, shared_wstring(), std::weak_ptr<void>()); });
    add("log_t", [] { return std::make_unique<log_t>(shared_wstring()); });

    for (const auto& [name, make] : classes) {
        std::unique_ptr<printable_t> object = make();
        std::string line = print_to_string(*object);
        // rfind from position 0 matches only at the very start, so the name must open the line and
        // not merely occur in it.
        EXPECT_EQ(line.rfind(name, 0), 0u) << line;
        EXPECT_EQ(line.back(), '\n') << name;
        // The same object prints the same text again.
        EXPECT_EQ(print_to_string(*object), line) << name;
    }
}

// Whole strings are compared on purpose: a field that is added, renamed or moved changes the
// output and fails here. The shared order fields come first, then those of the class.
TEST(OrderPrinting, FieldsInDeclarationOrder)
{
    change_hp_t hp;
    hp.unit = 3;
    hp.target = 3;
    hp.values = hp_ex(30, 10, 50, -20, false, 1);
    hp.rect = {1, 2, 2, 3};
    hp.player = true;
    EXPECT_EQ(print_to_string(hp),
              "change_hp_t unit=3 more_units=[] pile=0 wait=1 container_kind=0 target=3 before=30 after=10 maximum=50 "
              "change=-20 full=0 kind=1 rect=(1,2,2,3) player=1 valet=0 pop=0 delay=0\n");

    log_t line(make_shared_wstring(L"\u3042\"b\"\n"));
    line.serial = 5;
    EXPECT_EQ(print_to_string(line), "log_t unit=0 more_units=[] pile=0 wait=0 container_kind=0 word=0 serial=5 "
                                     "text=\"\xE3\x81\x82\\\"b\\\"\\u000A\" source=none delay=0\n");

    action_t action;
    action.motion_id = 0x23000001;
    action.targets.emplace_back();
    action.targets[0].unit = 9;
    // The values 1/3 and 0.2 have no exact binary form. They are printed with 17 significant
    // digits, enough to tell any two doubles apart, so equal output means equal values.
    add_hit(action.targets[0], -0.1, 0, 1.0 / 3, 0.2, 1);
    shared_wstring t = make_shared_wstring(L"x");
    push_show_log<4>(action, t);
    auto combine = std::make_unique<combine_t>();
    combine->unit = 9;
    combine->partner = 4;
    combine->placement = std::make_unique<combine_placement>(combine_placement{{1, 2}, 3, {4, 5}, 6});
    // The combine order is printed on its own before it is moved into the action, since the
    // pointer is null afterwards. Its nested placement is flattened into six numbers.
    EXPECT_EQ(print_to_string(*combine), "combine_t unit=9 lead_value=0 facing=0 final_facing=0 partner=4 "
                                         "partner_value=0 combined_value=0 keep=none placement=(1,2,3,4,5,6)\n");
    action.suborders.push_back(std::move(combine));
    std::string printed = print_to_string(action);
    // Indentation shows the nesting: the user, targets and sub-orders are 2 spaces in, and the hit
    // record of a target is 4 spaces in, below its unit. The leading line break in each search
    // string ties the match to the start of a line.
    EXPECT_NE(printed.find("\n  user_t unit=0"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n  unit_t unit=9"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n    hp_ex before=0.33333333333333331 after=0.20000000000000001"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\n  show_log_t kind=4"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\n  combine_t unit=9"), std::string::npos) << printed;
}
