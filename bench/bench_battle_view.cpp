// The actor commands' cost: 30 actors each running a move command every frame (the command made,
// pushed into the view's driver container, started on the actor, advanced with its puppet and
// finished) against the same puppet placements made directly on the same puppets. Headless:
// the puppets have empty bodies, so only the actor layer and the puppets' own advance are timed.
// A one-frame move asks the core for a boost as it ends; the core keeps one booster and stretches
// it, so the time goes to making, queueing and starting the commands and to the actors' own walk;
// the counters show the containers' sizes after the run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/actor/actor.h"
#include "battle/actor/creators.h"
#include "battle/floor/grid_types.h"
#include "battle/hud/view.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "puppet/puppet.h"

namespace {

using namespace tovel::Interface;

constexpr int kCount = 30;

struct field_t {
    tovel::core::has_3d_t layer;
    std::shared_ptr<tovel::core::core_t> core;
    std::unique_ptr<implement_t> view;
    actorinf_t record{};

    field_t()
    {
        tovel::stratum::set_floor_grid_size(40, 40);
        puppet_maker() = [](tovel::core::has_3d_t* layer3d, char kind, const wide_text_t& name, float scale, int,
                            bool unregistered) {
            return std::make_shared<tovel::puppet::puppet_t>(layer3d, kind, name, scale,
                                                             std::make_unique<tovel::puppet::empty_body_t>(), false,
                                                             unregistered);
        };
        record.id = 1;
        record.kind = 'S';
        record.number = 1;
        record.scale = 1.0f;
        record.width = record.height = std::nanf("");
        core = tovel::pre_shared::make<tovel::core::core_t>(&layer, nullptr);
        layer.attach(*core);
        view = std::make_unique<implement_t>(*core, &layer);
        // The first step of a core runs no time.
        step();
        for (int i = 0; i < kCount; ++i) {
            unit_actor_init_t init;
            init.unit = i + 1;
            init.info_id = 1;
            actor_placement_t placement;
            placement.view = view.get();
            placement.record = &record;
            placement.cell_x = i % 6;
            placement.cell_y = i / 6;
            placement.position = cell_to_world(placement.cell_x, placement.cell_y);
            placement.facing = 0.0f;
            view->actors[init.unit] = make_actor(init, placement);
        }
    }
    ~field_t()
    {
        view.reset();
        core.reset();
        puppet_maker() = nullptr;
    }

    // One frame of the core (its advance pass, boosters and the releases of the frame).
    void step() { core->step(nullptr, false, 1.0 / 60.0); }
};

void BM_ActorMoves(benchmark::State& state)
{
    field_t f;
    int frame = 0;
    for (auto _ : state) {
        const int column = 10 + frame % 2;
        for (int i = 0; i < kCount; ++i)
            f.view->drivers[0]->push(make_fly_command(f.view.get(), i + 1, column + i % 6, i / 6, 1.0 / 60.0));
        f.step();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["advancers"] = double(f.core->advance_nodes().entries().size());
    state.counters["owned"] = double(f.core->owned().size());
    state.counters["drivers"] = double(f.view->drivers[0]->implementation()->nodes.entries().size());
    state.counters["attached"] = double(f.view->actors[1]->puppet()->get()->body->attached_nodes->nodes.size());
}
BENCHMARK(BM_ActorMoves);

void BM_ActorMoves_Baseline(benchmark::State& state)
{
    field_t f;
    int frame = 0;
    for (auto _ : state) {
        const int column = 10 + frame % 2;
        for (int i = 0; i < kCount; ++i) {
            auto actor = f.view->actors[i + 1];
            tovel::puppet::implement_t& p = *actor->puppet()->get();
            const vec3 w = cell_to_world(column + i % 6, i / 6);
            p.base_position[0] = w.x;
            p.base_position[2] = w.z;
        }
        f.step();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ActorMoves_Baseline);

} // namespace

BENCHMARK_MAIN();
