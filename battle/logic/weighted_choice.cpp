/*
 * Picks one choice in proportion to its weight, then lets the caller's memory overrule the pick. A
 * pick holding under half of the total weight can be redrawn when it repeats the last choice, and
 * one holding over half can yield to the last choice. Every answer except the fallback passes
 * through commit, so the next call sees the updated streak and pick ages.
 */
#include "battle/logic/weighted_choice.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/logic/rule_records.h"
#include "battle/logic/rules_state.h"
#include "engine/random/streak_remap.h"

namespace tovel::battle::logic {

namespace {

double total_of(const std::vector<weighted_choice_t>& entries)
{
    double total = 0.0;
    for (const weighted_choice_t& e : entries)
        total += e.weight;
    return total;
}

// One draw over entries sorted by weight, largest first; walking past the end takes the last.
const weighted_choice_t& draw(const std::vector<weighted_choice_t>& entries, double total, xorshift64_t& generator)
{
    double d = xorshift64_canonical(generator) * next_double_down(total);
    for (const weighted_choice_t& e : entries) {
        // With weights 5, 3, 2 and d at 6, the first entry is passed and leaves 1, which is below
        // 3, so the second is taken.
        if (d < e.weight)
            return e;
        d -= e.weight;
    }
    return entries.back();
}

} // namespace

int32_t choice_stamp()
{
    return rules_state().choice_stamp;
}

void set_choice_stamp(int32_t stamp)
{
    rules_state().choice_stamp = stamp;
}

choice_memory_t::choice_memory_t() : stamp(choice_stamp()) {}

void choice_memory_t::refresh()
{
    if (stamp != choice_stamp()) {
        stamp = choice_stamp();
        // Only the ages go; the last choice, its streak and the pick counter carry over to the new
        // stamp.
        picked_at.clear();
    }
}

void choice_memory_t::commit(uint8_t choice)
{
    refresh();
    picked_at[choice] = ++picks;
    if (choice == last) {
        ++repeats;
    } else {
        last = choice;
        repeats = 1;
    }
}

uint8_t choose_weighted(std::vector<weighted_choice_t> entries, uint8_t fallback, choice_memory_t& memory,
                        xorshift64_t& generator)
{
    // The negated test also drops NaN weights, which would otherwise spoil the sort order and the
    // total.
    std::erase_if(entries, [](const weighted_choice_t& e) { return !(e.weight > 0.0); });
    if (entries.empty())
        return fallback;
    if (entries.size() == 1) {
        memory.commit(entries.front().choice);
        return entries.front().choice;
    }
    // This step is part of the draw sequence: without it the same generator state would give other
    // picks.
    generator.discard(1);
    std::stable_sort(entries.begin(), entries.end(), [](const weighted_choice_t& a, const weighted_choice_t& b) {
        // Equal weights are ordered by choice, so the pick does not depend on the order in which
        // the caller listed the entries.
        return a.weight != b.weight ? a.weight > b.weight : a.choice > b.choice;
    });
    const double total = total_of(entries);
    const weighted_choice_t pick = draw(entries, total, generator);
    // No streak means nothing was committed yet, so the initial 0 in last must not count as a
    // choice.
    if (memory.repeats == 0) {
        memory.commit(pick.choice);
        return pick.choice;
    }
    double share = pick.weight / total;
    // For weights 6, 3, 1 the shares are 0.6, 0.3 and 0.1. A share of exactly 0.5 takes neither
    // branch and the pick stands.
    if (share < 0.5) {
        if (pick.choice == memory.last && streak_remap(share, uint32_t(memory.repeats))) {
            std::erase_if(entries, [&](const weighted_choice_t& e) { return e.choice == pick.choice; });
            // Every entry carried the repeated choice: the first pick stands.
            const uint8_t again = entries.empty() ? pick.choice : draw(entries, total_of(entries), generator).choice;
            memory.commit(again);
            return again;
        }
    } else if (share > 0.5 && pick.choice != memory.last) {
        memory.refresh();
        int32_t age = INT_MAX;
        for (const auto& [choice, at] : memory.picked_at)
            if (choice != pick.choice)
                age = std::min(age, memory.picks - at);
        if (streak_remap(share, uint32_t(age))) {
            const uint8_t kept = memory.last;
            memory.commit(kept);
            return kept;
        }
    }
    memory.commit(pick.choice);
    return pick.choice;
}

} // namespace tovel::battle::logic
