/*
 * Runs the decisions of computer-moved units and keeps the two stores they share, the step-watch
 * list and the family blocks. A decision first registers the unit if it asked for that, then hands
 * outcome 1 or 2 to the controllers. Blocks are found by a digit of the record id and kept alive
 * by the units that use them; their entries are filled from the passive table on first request.
 */
#include "battle/unit/npc.h"

#include <unordered_map>

#include "battle/logic/controllers.h"
#include "battle/logic/passive_visitors.h"
#include "battle/unit/decision_slots.h"
#include "battle/unit/unit_host.h"
#include "data/info_records.h"

namespace tovel::battle::unit {

namespace {

std::vector<std::weak_ptr<npc_unit_t>>& watch_list()
{
    static std::vector<std::weak_ptr<npc_unit_t>> list;
    return list;
}

std::unordered_map<int32_t, std::weak_ptr<family_block_t>>& family_map()
{
    static std::unordered_map<int32_t, std::weak_ptr<family_block_t>> map;
    return map;
}

bool in_family_range(int32_t n)
{
    return (n >= 110 && n < 200) || (n >= 310 && n < 400);
}

} // namespace

npc_unit_t::npc_unit_t(const unit_init_t& init) : unit_t(init) {}

npc_unit_t::~npc_unit_t() = default;

std::vector<stratum::grid_no> npc_unit_t::memory_cells() const
{
    if (!ai)
        return {};
    return std::vector<stratum::grid_no>(ai->recent_exits.begin(), ai->recent_exits.end());
}

bool npc_unit_t::hide_test() const
{
    return ai_active && ai && ai->hidden;
}

int32_t npc_unit_t::decide(int32_t argument)
{
    return decide_slot(*this, argument != 0);
}

double npc_unit_t::decision_weight()
{
    return 0.0;
}

void register_step_watch(npc_unit_t& unit)
{
    // A negative state asks for registration; setting it to 1 keeps later decisions from listing
    // the unit twice.
    if (unit.watch_state >= 0)
        return;
    unit.watch_state = 1;
    auto self = std::dynamic_pointer_cast<npc_unit_t>(unit.shared_from_this());
    watch_list().push_back(self);
}

std::vector<std::shared_ptr<npc_unit_t>> step_watchers()
{
    // The result holds strong pointers, so the units stay alive while the caller goes through
    // them.
    std::vector<std::shared_ptr<npc_unit_t>> out;
    auto& list = watch_list();
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    for (const auto& w : list)
        if (auto unit = w.lock())
            out.push_back(std::move(unit));
    return out;
}

void reset_step_watch()
{
    watch_list().clear();
}

namespace {

int32_t run_outcome(npc_unit_t& unit, int32_t decided, bool step, void* context, void* orders)
{
    if (decided != 1 && decided != 2)
        return 0;
    logic::perform_outcome(unit, decided, context, orders);
    return decided == 1 ? -1 : 1;
}

} // namespace

int32_t run_decision(npc_unit_t& unit, void* context, int32_t argument, void* orders)
{
    if (!unit.ai_active)
        return 0;
    // Registration comes before the decision, so a unit that decides on nothing is still on the
    // list.
    register_step_watch(unit);
    return run_outcome(unit, unit.decide(argument), false, context, orders);
}

int32_t run_step_decision(npc_unit_t& unit, void* context, void* orders)
{
    if (!unit.ai_active)
        return 0;
    register_step_watch(unit);
    return run_outcome(unit, unit.decide(1), true, context, orders);
}

family_block_t* family_block(npc_unit_t& unit)
{
    const int32_t n = unit.data_id();
    if (!in_family_range(n))
        return nullptr;
    // Ids 127 and 327 both give 2 and share a block.
    const int32_t t = (n % 100) / 10;
    // The cached pointer counts only while the digit matches, as the unit's record id may have
    // changed.
    if (unit.family_block_ptr && unit.family_digit == t)
        return unit.family_block_ptr;
    std::weak_ptr<family_block_t>& slot = family_map()[t];
    std::shared_ptr<family_block_t> block = slot.lock();
    if (!block) {
        block = std::make_shared<family_block_t>();
        block->digit = t;
        // The map holds the block weakly; `unit.family` below keeps it alive.
        slot = block;
    }
    unit.family = block;
    unit.family_digit = t;
    unit.family_block_ptr = block.get();
    return block.get();
}

const family_entry_t* family_entry(family_block_t& block, int32_t n)
{
    if (!in_family_range(n) || (n % 100) / 10 != block.digit)
        return nullptr;
    // Id 327 gives index 7 and id 127 gives 17. With the digit checked above, each index belongs
    // to one id.
    const size_t index = size_t((n >= 110 && n < 200 ? 1 : 0) * 10 + n % 10);
    if (!block.built[index]) {
        block.built[index] = true;
        auto entry = std::make_unique<family_entry_t>();
        bool any = false;
        auto range = tables::btPassive.equal_range(n);
        for (const info::passiveinf_t* r = range.first; r != range.second; ++r) {
            if (r->kind != 3 && r->kind != 5)
                continue;
            auto& sets = r->kind == 3 ? entry->kind3 : entry->kind5;
            // A parameter goes into the set of each tier whose value reaches 1, so it can be in
            // several.
            for (int i = 0; i < 3; ++i)
                if (logic::passive_side_value(*r, i) >= 1.0f) {
                    sets[size_t(i)].insert(r->param);
                    any = true;
                }
        }
        if (any)
            block.entries[index] = std::move(entry);
    }
    return block.entries[index].get();
}

void reset_family_blocks()
{
    // Units that already hold a block keep using it; other units then get a new one.
    family_map().clear();
}

} // namespace tovel::battle::unit
