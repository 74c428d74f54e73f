// The actor commands' cost: 30 actors each running a move command every frame (the command made,
// pushed into the view's driver container, started on the actor, advanced with its puppet and
// finished) against the same puppet placements made directly on the same puppets. Headless:
// the puppets have empty bodies, so only the actor layer and the puppets' own advance are timed.
// A one-frame move asks the core for a boost as it ends; the core keeps one booster and stretches
// it, so the time goes to making, queueing and starting the commands and to the actors' own walk;
// the counters show the containers' sizes after the run. Both sides step the core, and under Wine
// most of a frame is the core's one read of the system pointer (several server round trips); a
// boosted frame's extra passes reuse that reading instead of asking again (2.1x before they did).
// Three quarters of the commands' instructions were run-time type casts that miss (a command
// attached, finished or described is cast to the drivers' and the core's node kinds, and a cast
// that misses compares class names as text here); the drivers and the commands now remember each
// class's casts. Then 40 % of a frame was the platform's heap: each move made three blocks (the
// command with its counts, its motion token, its entry in the driver's list), some 650
// instructions each to make and free; they now come from the small-block classes
// (engine/node/block_pool.h), a few dozen. A frame ran some 91,000 instructions, 4.7 times the
// baseline's (tools/bench.sh --callgrind): about 2,000 a move (starting, stepping, boosting and
// finishing it) and the booster's passes. A one-frame move must ask for its boost, and a live
// booster makes the core's frame two sub-steps of the puppets, an extra pass and an input poll
// before each further pass (14,000 instructions of the 91,000); the baseline, which made none,
// now asks the core for the same boost once a frame, so both sides' frames run the same passes.
// A frame now runs some 83,600 instructions against the baseline's 30,300 (2.76x): a move at an
// even pace and its boost time make no library call (the power, the next double down), the
// polls' repeat stamps go eight buttons at a time, the actor table's recent pair moves down
// instead of copying, and a finished node knows from its attach whether it is among the
// drivers (no cast). Then 73,000 against 30,400 (2.40x): a move counts itself on its actor
// instead of making a shared token and a weak entry for it, an attached node's kinds come from one
// look at its class (four before), and the small blocks are taken and given back inline. What is
// left is spread over the command's life, 1,400 instructions a move: made (its block and its list
// entry), attached (its kinds, the actor's lookup), stepped within its puppet, boosted, finished
// and let go. Then 70,300 against 30,400 (2.31x): a finish locks its container once and drops its
// own entry at once, a move's end reads its started actor without locking it, a step holds no
// extra count of its node (its walk holds it), the attach hands the node's count on to its last
// entry, and a live booster is stretched without a lock. Then 66,600 against 30,400 (2.19x): a
// command's maker fills the node's driven part and its parts of the core's node kinds from its own
// class (its attach looks at no class), a command made without a tester's trace writes no
// arguments out of line, and a finish asks its container's emptiness inline while the first
// entry lives. Then 60,700 against 30,400 (2.00x): a started horizontal move steps its actor
// without locking it and finishes without a hold of its own (its walk holds it), a live booster
// is stretched inline, a move joins its puppet's list with its weak count (no lock) and leaves the
// list in the step it ends, and the actor table's answer from a unit's place and a body's placing
// make no call of their own.
//
// The decorations' cost, on a device (skipped without one): 30 actors, each with a footer (frame,
// gauge and number) and a condition icon, moved every frame, so the footers and icons are placed
// again and drawn by the core's draw container in the 3D layer's overlay pass, against the same
// four widgets per actor moved and drawn directly in the same pass over the same actors.
//
// The HUD's cost, on a device: a four-member party (the player and three valets with the DP
// panel), MP, satiety, floor, a wide caption, a scope and darkness, advanced and drawn each frame
// with the HP rolling, against the same frames' device calls recorded through the recording
// wrapper and replayed straight on the device, beside the step of the same actors' field. Most of
// a frame's instructions are the software rasterizer's, and the scope's grid darkens the whole
// screen; the old baseline, the panels' kinds of widgets alone without the scope and the MP,
// satiety, floor and DP panels, ran 3.5 times fewer instructions than the HUD's frame.
//
// The radar's cost, on a device: sixty actors on the radar in every kind (so the pinging kinds
// ring once a second), the icon and ring batch built and drawn each frame under the radar's device
// states, against one indexed draw of the same quads with the same texture issued directly.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/actor/actor.h"
#include "battle_view/actor/creators.h"
#include "battle_view/actor/footer.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/view.h"
#include "bench/bench_device.h"
#include "bench/bench_recorded.h"
#include "data/file_loading.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/node/containers.h"
#include "graphics/texture.h"
#include "engine/graphic/file_texture.h"
#include "graphics/image_cache.h"
#include "puppet/puppet.h"
#include "ui/widget/font_text.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"
#include "ui/widget/primitives.h"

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
        // The boost the moves' ends ask for, once: the core's booster then runs the same
        // sub-steps and passes a frame as under the game's moves.
        f.core->boost_advance(0.2);
        f.step();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ActorMoves_Baseline);

// The device and the demo data of the decoration benchmarks, made once.
struct device_t {
    std::string why;
    std::unique_ptr<tovel::graphic::device_recorder_t> recorder;
    device_t()
    {
        why = bench::open_device(L"marovel_actor_bench", 1280, 720, true);
        if (!why.empty())
            return;
        // Everything draws through the recording wrapper, which only forwards while nothing
        // records; the HUD's baseline records the HUD's frames through it.
        recorder = bench::install_recorder();
        tovel::graphic::set_current_device(D3D_GetDevice());
        SetImageCacheEnabled(false);
        bench::use_demo_data();
        tovel::data::set_data_folder(bench::demo_folder() + L"data");
        SetCurrentDirectoryW(bench::demo_folder().c_str());
    }
};

device_t& device()
{
    static device_t device;
    return device;
}

const std::string& device_problem() { return device().why; }

// One frame as the battle core draws it: the 3D layer's passes, the overlay range of the draw
// container (where the decorations sort) and then `direct` in the same 2D state.
template <class Direct> void draw_frame(field_t& f, Direct&& direct)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    f.layer.draw(
        [&] {
            tovel::draw::context_t context = tovel::draw::make_context();
            f.core->draw_nodes().prepare_all(context);
        },
        [&](tovel::core::has_3d_t::LAYER which) {
            std::int32_t low, high;
            tovel::core::layer_order_range(which, low, high);
            tovel::graphic::draw2d_state_guard_t guard;
            tovel::draw::context_t context = tovel::draw::make_context();
            f.core->draw_nodes().draw_range(context, low, high);
            if (which == tovel::core::has_3d_t::LAYER_OVERLAY)
                direct(context);
        });
    device->EndScene();
    device->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
}

// Every actor one field unit to the side and back, every other frame.
void sway(field_t& f, int frame)
{
    const float dx = (frame & 1) ? 1.0f : 0.0f;
    for (int i = 0; i < kCount; ++i) {
        auto& actor = f.view->actors[i + 1];
        const vec3 w = cell_to_world(i % 6, i / 6);
        actor->set_position({w.x + dx, w.y, w.z});
    }
}

bool skipped_without_device(benchmark::State& state)
{
    if (device_problem().empty())
        return false;
    state.SkipWithError(("decoration benchmark skipped: " + device_problem()).c_str());
    return true;
}

// Three frames to warm up, then one frame an iteration.
template <class Frame> void time_frames(benchmark::State& state, Frame&& frame)
{
    for (int i = 0; i < 3; ++i)
        frame();
    for (auto _ : state)
        frame();
    state.SetItemsProcessed(state.iterations() * kCount);
}

void look_at_the_actors(field_t& f)
{
    auto& env = f.layer.implementation().scene.env;
    const vec3 middle = cell_to_world(2, 2);
    env.camera.x = middle.x;
    env.camera.z = middle.z;
    env.camera.distance = 60.0f;
}

void BM_ActorFooters(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    field_t f;
    look_at_the_actors(f);
    for (int i = 0; i < kCount; ++i) {
        auto& actor = f.view->actors[i + 1];
        actor->marker.kind = 8;
        actor->set_footer_number(0, 10.0 + i, 50.0);
        actor->set_conditions({1019}, {});
    }
    push_footer_text_hold(f.core);
    int frame = 0;
    time_frames(state, [&] {
        sway(f, frame++);
        f.step();
        draw_frame(f, [](tovel::draw::context_t&) {});
    });
}
BENCHMARK(BM_ActorFooters)->Unit(benchmark::kMicrosecond);

// The same frame, icon, gauge and number widgets, moved and drawn directly.
void BM_ActorFooters_Baseline(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    field_t f;
    look_at_the_actors(f);
    struct widgets_t {
        std::shared_ptr<tovel::widget::image_box_t> frame, icon;
        std::shared_ptr<tovel::widget::image_gauge_t> bar;
        std::shared_ptr<tovel::widget::font_text_t> number;
    };
    std::vector<widgets_t> widgets(kCount);
    for (int i = 0; i < kCount; ++i) {
        auto& w = widgets[std::size_t(i)];
        w.frame = std::make_shared<tovel::widget::image_box_t>(1215, tovel::widget::vector2_t{}, 1.0f, 1.0);
        w.bar = std::make_shared<tovel::widget::image_gauge_t>(1225, tovel::widget::dir_right,
                                                                tovel::widget::vector2_t{}, 1.0f, 1.0);
        w.bar->set_range(0.0, 100.0);
        w.bar->set_value(double(20 + i));
        w.number = std::make_shared<tovel::widget::font_text_t>(12u, tovel::widget::vector2_t{}, 0xFFFFFFFFu, 1.0);
        w.number->set_align(0, -1);
        w.number->set_text(make_shared_wstring(std::to_wstring(10 + i).c_str()));
        w.icon = std::make_shared<tovel::widget::image_box_t>(1019, tovel::widget::vector2_t{}, 1.0f, 1.0);
    }
    int frame = 0;
    time_frames(state, [&] {
        const float dx = (frame & 1) ? 12.0f : 0.0f;
        sway(f, frame++);
        f.step();
        draw_frame(f, [&](tovel::draw::context_t& context) {
            for (int i = 0; i < kCount; ++i) {
                auto& w = widgets[std::size_t(i)];
                const float x = 200.0f + float(i % 6) * 150.0f + dx, y = 150.0f + float(i / 6) * 100.0f;
                w.frame->set_position(x, y + 10.0f);
                w.bar->set_position(x, y + 10.0f);
                w.number->set_position(x, y);
                w.icon->set_position(x + 50.0f, y - 30.0f);
                for (tovel::draw::node_t* node : {static_cast<tovel::draw::node_t*>(w.frame.get()),
                                                  static_cast<tovel::draw::node_t*>(w.bar.get()),
                                                  static_cast<tovel::draw::node_t*>(w.number.get()),
                                                  static_cast<tovel::draw::node_t*>(w.icon.get())}) {
                    node->prepare(context);
                    node->draw(context);
                }
            }
        });
    });
}
BENCHMARK(BM_ActorFooters_Baseline)->Unit(benchmark::kMicrosecond);

// The benchmark's HUD: a four-member party with the DP panel, a wide caption, the scope and
// darkness. The owner keeps the caption and the scope up.
void set_up_hud(field_t& f, hud_t& hud, const std::shared_ptr<int>& owner)
{
    hud.dp_maximum = 300;
    hud.setup_panels(2, 12, {80, 3, 40, 0}, {120, 8, 100, 0}, 4);
    for (std::int32_t c = 1; c <= 3; ++c)
        hud.add_valet(c, 10 + c, true, 30.0 * c, 100.0);
    hud.set_dp(150, true);
    hud.show_caption(tovel::shared_wstring(L"Storm"), tovel::shared_wstring(L"of blades"), owner, true);
    hud.show_scope(1, owner, true);
    hud.set_dark(0.5f, 1);
    hud.dark_field.layer = &f.layer.implementation();
}

// One frame of the HUD: the player's HP rolls between two values every 64 frames, the core
// advances and the frame is drawn.
void hud_frame(field_t& f, hud_t& hud, int frame)
{
    hud.pc->set_hp((frame & 64) ? 20.0 : 110.0, 120.0, false);
    f.step();
    draw_frame(f, [](tovel::draw::context_t&) {});
}

// The frames the baseline replays: a whole turn of the HP's roll.
constexpr int kHudRecordedFrames = 128;

void BM_HudPanels(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    field_t f;
    hud_t hud(f.core.get());
    auto owner = std::make_shared<int>(0);
    set_up_hud(f, hud, owner);
    int frame = 0;
    time_frames(state, [&] { hud_frame(f, hud, frame++); });
}
BENCHMARK(BM_HudPanels)->Unit(benchmark::kMicrosecond);

// The HUD's own frames after the same warm-up, their device calls recorded through the wrapper
// (each kept without the calls that set a state to what it already held) and replayed in turn
// straight on the device, beside the step of a field of the same actors without the HUD. So the
// baseline draws every pixel the HUD draws (the scope's grid covers the whole screen).
void BM_HudPanels_Baseline(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    tovel::graphic::device_recorder_t& recorder = *device().recorder;
    std::vector<tovel::graphic::call_recording_t> frames;
    {
        field_t f;
        hud_t hud(f.core.get());
        auto owner = std::make_shared<int>(0);
        set_up_hud(f, hud, owner);
        int frame = 0;
        for (int i = 0; i < 3; ++i)
            hud_frame(f, hud, frame++);
        for (int i = 0; i < kHudRecordedFrames; ++i) {
            tovel::graphic::call_recording_t calls;
            recorder.start(calls);
            hud_frame(f, hud, frame++);
            recorder.stop();
            frames.push_back(calls.without_repeated_states());
        }
    }
    field_t f;
    std::size_t next = 0, failed = 0;
    time_frames(state, [&] {
        f.step();
        failed += frames[next].replay(recorder.real());
        next = (next + 1) % frames.size();
    });
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_HudPanels_Baseline)->Unit(benchmark::kMicrosecond);

// Sixty actors on the radar: the field's thirty and thirty more, kinds 1 to 13 in turn, spread
// over the floor.
struct radar_field_t {
    field_t f;
    std::vector<std::shared_ptr<actor_t>> extra;
    radar_t::placement_t at{900.0f, 420.0f, 5.0f, false};

    radar_field_t()
    {
        for (int i = 0; i < kCount; ++i) {
            unit_actor_init_t init;
            init.unit = kCount + i + 1;
            init.info_id = 1;
            actor_placement_t placement;
            placement.view = f.view.get();
            placement.record = &f.record;
            placement.cell_x = 20 + i % 6;
            placement.cell_y = 20 + i / 6;
            placement.position = cell_to_world(placement.cell_x, placement.cell_y);
            f.view->actors[init.unit] = make_actor(init, placement);
        }
        int n = 0;
        for (auto& [unit, actor] : f.view->actors) {
            actor->marker.kind = 1 + n++ % 13;
            actor->marker.shown = true;
        }
        ++f.view->actors_changed;
        f.view->cockpit->set_radar_mode(2);
    }
    radar_t& radar() { return *f.view->cockpit->radar; }
};

void BM_Radar(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    radar_field_t r;
    radar_t& radar = r.radar();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    // The icon sheet loads before the timing, as the first frame of a battle loads it.
    radar.icons->load();
    tovel::advancer::state_t frame;
    frame.running = 1;
    frame.time = frame.advance_time = 1.0 / 60.0;
    auto step = [&] {
        radar.advance(frame);
        radar.build_batch(r.at);
    };
    for (int i = 0; i < 3; ++i)
        step();
    for (auto _ : state) {
        device->BeginScene();
        {
            tovel::graphic::draw2d_state_guard_t guard;
            step();
            radar.draw_batch();
        }
        device->EndScene();
    }
    state.counters["quads"] = double(radar.indices.size() / 6);
    state.SetItemsProcessed(state.iterations() * 2 * kCount);
}
BENCHMARK(BM_Radar)->Unit(benchmark::kMicrosecond);

void BM_Radar_Baseline(benchmark::State& state)
{
    if (skipped_without_device(state))
        return;
    radar_field_t r;
    radar_t& radar = r.radar();
    // The same quads: the icons and the rings of a second's pings.
    radar.icons->load();
    tovel::advancer::state_t frame;
    frame.running = 1;
    frame.time = frame.advance_time = 0.5;
    for (int i = 0; i < 4; ++i) {
        radar.advance(frame);
        radar.build_batch(r.at);
    }
    const auto vertices = radar.vertices;
    const auto indices = radar.indices;
    IDirect3DTexture9* texture = radar.icons->texture ? radar.icons->texture->texture2d() : nullptr;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    for (auto _ : state) {
        device->BeginScene();
        {
            tovel::graphic::draw2d_state_guard_t guard;
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            device->SetTexture(0, texture);
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, UINT(vertices.size()), UINT(indices.size() / 3),
                                           indices.data(), D3DFMT_INDEX16, vertices.data(), sizeof(radar_t::vertex_t));
            device->SetTexture(0, nullptr);
        }
        device->EndScene();
    }
    state.counters["quads"] = double(indices.size() / 6);
    state.SetItemsProcessed(state.iterations() * 2 * kCount);
}
BENCHMARK(BM_Radar_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
