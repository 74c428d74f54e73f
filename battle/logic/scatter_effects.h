// Scatter effects: several objects of one kind thrown from the acting unit onto free floor
// cells, the nearer cells first. take_bomb_t (kind 45) throws bomb units, scatter_foot_t (kind
// 93) traps (kind 1014 only shows the throw where a trap of its kind already lies). The
// placement runs once per action before the targets (scatter_any_t::compute) and calls the six
// steps the two classes fill in.
//
// The draws come from a copy of the dungeon run's reinforcement stream, which itself moves one
// step per scatter. Objects live for one action; the bombs and traps stay on the floor, and the
// throws and discard sub-orders hold the tokens until the presentation has played them. Game
// thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/random.h"
#include "battle/logic/reinforcements.h"

namespace tovel::battle::logic {

using scatter_buckets_t = std::map<int32_t, std::vector<stratum::grid_point_t>>;

class scatter_any_t : public base_call_t, public action_t, public has_global_before_compute_t {
public:
    using action_t::action_t;
    bool compute(snapshot_list_t& targets) override;

    struct placed_t {
        stratum::grid_point_t cell;
        stratum::grid_rect_t blocked;
        bool placed = false;
    };
    virtual void begin_objects(int32_t n) = 0;
    virtual placed_t place_object(const info::unitinf_t& record, stratum::grid_point_t landing) = 0;
    virtual void finish_objects() = 0;
    virtual cell_search_t find_landing(const info::unitinf_t& record, stratum::grid_point_t cell, int32_t start);
    virtual void adjust_buckets(scatter_buckets_t& buckets, xorshift32_t& engine);
    virtual std::vector<stratum::grid_point_t> blocked_cells(scatter_buckets_t& buckets) = 0;

protected:
    // The order's throw list, made from the user's rectangle on first use.
    act::action_t::throw_list_t& throws();
};

class take_bomb_t : public scatter_any_t {
public:
    using scatter_any_t::scatter_any_t;
    void begin_objects(int32_t n) override;
    placed_t place_object(const info::unitinf_t& record, stratum::grid_point_t landing) override;
    void finish_objects() override;
    std::vector<stratum::grid_point_t> blocked_cells(scatter_buckets_t& buckets) override;

    std::vector<std::shared_ptr<unit::unit_t>> objects;
    std::shared_ptr<int32_t> token;
};

class scatter_foot_t : public scatter_any_t {
public:
    scatter_foot_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared, action_context_t& data,
                   const info::skillinf_t* effect, const info::skillinf_t* lead_effect);
    void begin_objects(int32_t n) override;
    placed_t place_object(const info::unitinf_t& record, stratum::grid_point_t landing) override;
    void finish_objects() override;
    cell_search_t find_landing(const info::unitinf_t& record, stratum::grid_point_t cell, int32_t start) override;
    void adjust_buckets(scatter_buckets_t& buckets, xorshift32_t& engine) override;
    std::vector<stratum::grid_point_t> blocked_cells(scatter_buckets_t& buckets) override;

    struct placement_t {
        std::shared_ptr<unit::object_t> trap;
        std::shared_ptr<int32_t> token;
    };
    std::vector<placement_t> placements;
    std::shared_ptr<int32_t> token;
    int32_t throw_mode = 0;
    bool foot_only = false;
    std::vector<stratum::grid_point_t> foot_cells;
    std::shared_ptr<act::action_t::throw_look_t> throw_look;

private:
    bool on_foot_cell(stratum::grid_point_t cell) const;
    void push_throw(stratum::grid_point_t cell, const stratum::grid_rect_t& area,
                    const std::shared_ptr<int32_t>& own_token);
};

// The deciders' tests: 2 when more objects of the kind than the record's limit are present.
int32_t ai_test_take_bomb(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record);
int32_t ai_test_scatter_foot(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record);

} // namespace tovel::battle::logic
