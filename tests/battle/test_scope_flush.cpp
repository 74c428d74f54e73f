// Scope flushes: the order of the orders, the sequencing flags by mode, the remembered blindness
// and marker set, the NPC form and the scope and waited discard orders.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/orders.h"
#include "battle/logic/scope_flush.h"
#include "battle/logic/sighting.h"

using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

// Turns records of hidden objects, shown objects and markers into orders through the flush
// functions and checks which orders come out, in what sequence and with which flags. A scoped_t is
// what is still to be sent; a flush appends to the order list and empties the record. memory_t
// keeps what was last sent across flushes, and ref() lends it to the call, so blindness and
// markers yield an order only on a change, on force or in the NPC form. The tests recognise orders
// by dynamic_cast, as the list holds them by base type.
struct memory_t {
    int32_t blind = 0;
    // The marker set a pending one is compared with; it starts empty, so a first non-empty set
    // counts as changed.
    std::set<int32_t> ids;
    marker_memory_t ref() { return {blind, ids}; }
};

// The caller has to keep the handle alive, because a hidden entry refers to it weakly. The shown
// entry is the opposite: the record holds the one reference to it.
scoped_t full_record(const std::shared_ptr<int32_t>& handle)
{
    scoped_t s;
    s.hidden.push_back({handle, 0.5, 7});
    s.shown.push_back(std::make_shared<int32_t>(0));
    s.markers = {3, 4};
    return s;
}

// One name per order, in list order. A type that is not expected becomes "other" instead of being
// dropped, so a surplus order breaks the comparison.
std::vector<std::string> kinds(const act::order_list_t& out)
{
    std::vector<std::string> k;
    for (const auto& o : out) {
        if (dynamic_cast<act::hides_t*>(o.get()))
            k.push_back("hides");
        else if (dynamic_cast<act::discard_t*>(o.get()))
            k.push_back("discard");
        else if (dynamic_cast<act::marker_blind_t*>(o.get()))
            k.push_back("blind");
        else if (dynamic_cast<act::marker_t*>(o.get()))
            k.push_back("marker");
        else
            k.push_back("other");
    }
    return k;
}

} // namespace

TEST(ScopeFlush, FullRecordInOrderAndEmptied)
{
    auto handle = std::make_shared<int32_t>(0);
    scoped_t s = full_record(handle);
    memory_t m;
    act::order_list_t out;
    // Memory starts at blindness 0 and no markers, so blindness 1 and {3, 4} both count as changes
    // and all four orders appear.
    flush_scoped_orders(s, out, {11, 12}, false, 1, false, m.ref());
    EXPECT_EQ(kinds(out), (std::vector<std::string>{"hides", "discard", "blind", "marker"}));
    EXPECT_TRUE(s.hidden.empty());
    EXPECT_TRUE(s.shown.empty());
    EXPECT_TRUE(s.markers.empty());
    for (const auto& o : out) {
        auto* t = dynamic_cast<act::toppable_t*>(o.get());
        ASSERT_NE(t, nullptr);
        // The units of this form travel in more_units, and unit itself stays 0.
        EXPECT_EQ(t->unit, 0u);
        EXPECT_EQ(t->more_units, (std::vector<uint32_t>{11, 12}));
        // The discard always piles without waiting; the others follow mode (false: wait).
        if (dynamic_cast<act::discard_t*>(o.get())) {
            EXPECT_TRUE(t->pile);
            EXPECT_FALSE(t->wait);
        } else {
            EXPECT_FALSE(t->pile);
            EXPECT_TRUE(t->wait);
        }
    }
    EXPECT_EQ(m.blind, 1);
}

TEST(ScopeFlush, EmptyRecordAndSameBlindnessAppendNothing)
{
    memory_t m;
    // Equal to the blindness passed below, so the first flush has nothing to report.
    m.blind = 2;
    scoped_t s;
    act::order_list_t out;
    flush_scoped_orders(s, out, {}, true, 2, false, m.ref());
    EXPECT_TRUE(out.empty());
    // A change to 0 makes no order but is remembered.
    flush_scoped_orders(s, out, {}, true, 0, false, m.ref());
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(m.blind, 0);
    flush_scoped_orders(s, out, {}, true, 1, false, m.ref());
    flush_scoped_orders(s, out, {}, true, 1, false, m.ref());
    // The step from 0 to 1 makes the one order; the repeat with 1 finds it remembered.
    EXPECT_EQ(out.size(), 1u);
}

TEST(ScopeFlush, MarkersSentWhenChangedOrForced)
{
    memory_t m;
    m.ids = {3, 4};
    scoped_t s;
    s.markers = {3, 4};
    act::order_list_t out;
    // The pending set equals the remembered one and force is off, so no order is made.
    flush_scoped_orders(s, out, {}, false, 0, false, m.ref());
    EXPECT_TRUE(out.empty());
    s.markers = {3, 4};
    // The same set again, now with force on, which sends it in spite of the match.
    flush_scoped_orders(s, out, {}, false, 0, true, m.ref());
    EXPECT_EQ(kinds(out), (std::vector<std::string>{"marker"}));
    // An empty pending set clears the memory, so the next set always counts as changed.
    flush_scoped_orders(s, out, {}, false, 0, false, m.ref());
    EXPECT_TRUE(m.ids.empty());
    m.ids = {};
    s.markers = {3};
    // A flush only appends, so the forced order from above would still be in the list.
    out.clear();
    flush_scoped_orders(s, out, {}, false, 0, false, m.ref());
    EXPECT_EQ(kinds(out), (std::vector<std::string>{"marker"}));
}

TEST(ScopeFlush, UnitAndNpcForms)
{
    auto handle = std::make_shared<int32_t>(0);
    memory_t m;
    m.blind = 1;
    scoped_t s = full_record(handle);
    act::order_list_t out;
    flush_scoped_orders_npc(out, s, 5, false, m.ref());
    EXPECT_EQ(kinds(out), (std::vector<std::string>{"hides", "discard", "marker"}));
    // The NPC form takes no blindness and leaves 0 behind. Going from 1 to 0 makes no order, which
    // is why "blind" is missing from the kinds above.
    EXPECT_EQ(m.blind, 0);
    for (const auto& o : out) {
        auto* t = dynamic_cast<act::toppable_t*>(o.get());
        EXPECT_EQ(t->unit, 5u);
        EXPECT_TRUE(t->more_units.empty());
    }
    // The NPC form's discard follows the mode: waited without it, piled with it.
    for (const bool mode : {false, true}) {
        // The flush before emptied the record. The same {3, 4} goes out again on both passes,
        // although this form has no force argument.
        s = full_record(handle);
        out.clear();
        flush_scoped_orders_npc(out, s, 5, mode, m.ref());
        ASSERT_EQ(out.size(), 3u);
        auto* npc_discard = dynamic_cast<act::discard_t*>(out[1].get());
        ASSERT_NE(npc_discard, nullptr);
        EXPECT_EQ(npc_discard->pile, mode) << "mode " << mode;
        EXPECT_EQ(npc_discard->wait, !mode) << "mode " << mode;
    }
    s = full_record(handle);
    out.clear();
    // Blindness is 0 after the NPC flushes, so 2 is a change and makes an order. Mode is false
    // here, yet the discard piles, unlike the NPC form in the same mode.
    flush_scoped_orders_for_unit(out, s, 6, false, 2, false, m.ref());
    EXPECT_EQ(kinds(out), (std::vector<std::string>{"hides", "discard", "blind", "marker"}));
    auto* discard = dynamic_cast<act::discard_t*>(out[1].get());
    EXPECT_TRUE(discard->pile);
    EXPECT_FALSE(discard->wait);
}

TEST(ScopeFlush, ScopeAndWaitedDiscardOrders)
{
    auto token = std::make_shared<int32_t>(3);
    act::order_list_t out;
    push_scope_order(out, 9, 3, token, false);
    // The last argument picks the form: false gives an order that waits, true one that acts at
    // once and does not wait.
    push_scope_order(out, 9, 3, token, true);
    auto* later = dynamic_cast<act::scope_t*>(out[0].get());
    auto* now = dynamic_cast<act::scope_t*>(out[1].get());
    ASSERT_TRUE(later && now);
    EXPECT_TRUE(later->wait);
    EXPECT_FALSE(later->at_once);
    EXPECT_FALSE(now->wait);
    EXPECT_TRUE(now->at_once);
    // The order watches the token without owning it; it is alive here because the test still holds
    // it.
    EXPECT_FALSE(now->owner.expired());
    auto waited = make_waited_discard(9, token, 0.1);
    EXPECT_EQ(waited->unit, 9u);
    EXPECT_EQ(waited->entries.size(), 1u);
    EXPECT_EQ(waited->delay, 0.1);
    EXPECT_TRUE(waited->wait);
}
