// A battle frame's cost, on a device (skipped without one): the demo battle (demo/battle/
// skirmish.json) with thirty units (its seven and enemies of its kinds on the nearest free cells
// around the player), drawn as the battle simulator's drawn runs draw it: the actors on the
// generated floor's field, the HUD set up, and the battle's main object reading each frame's
// (empty) input while it waits for the player's command. One frame an iteration: the main
// object's input, the core's advance pass, the toolkit's advance, the draw of the core and the
// widgets, and the present. The baseline replays one such frame's device calls, recorded through
// the recording wrapper, directly on the device with the same textures and buffers, and with the
// frame's writes into its buffers: the wrapper makes buffers of its own around the device's (the
// skinned figures' meshes, which D3DX makes through it, among them), so the recording holds each
// lock that writes with the bytes it wrote, and the replay locks the same buffer the same way and
// writes the same bytes, in the frame's order. A steady frame's two writes are the two skinned
// meshes' vertices (whole buffers of 6,912 bytes, locked without flags), which the game must send
// the driver every frame its figures move; before, the replay wrote nothing and drew from the
// buffers as the recorded frame had left them. They cost the replay little: some 4,700
// instructions a frame on its main thread, less than one count of the frame moves between runs.
// The frame is recorded first, in the program's first run of either side, and the real device then
// goes back in the wrapper's place (bench_recorded.h), so the game's side draws straight on the
// device, as the game draws (before, it drew through the wrapper, which forwarded every call and
// lock: some 490,000 instructions a frame of the wrapper's own on the main thread, which the game
// does not run).
//
// The split (benchmark arguments): /1 times the frame without its draw and present (the main
// object, the view, actors and HUD advancing), /2 the draw and present alone, so the frame's time
// can be read per side; /0 is the whole frame.
//
// Where the time goes beside the replay: the driver gets the same calls from both sides (the same
// OpenGL calls in the same order, some 21,600 a frame), so its rasterizer threads do the same
// work; the game's side adds its reads of the device's state (some 3,800 a frame, 3,016 of them
// render states: the layer draw's sight tests reading the fog, the field materials putting back
// their cull and z writes, the sprite bodies' state guards), the read-only locks of its two
// skinned meshes' source vertices before the first draw (the skinning reads them there; the
// replay writes the skinned vertices but has no skinning to read for), and its own work on the
// main thread (the main object, view, actors, HUD and the field's walk and the skinning: about
// 1 % of the frame's instructions). Every other call, the writing locks included, is the same
// on both sides, in the same order (Wine's `+d3d9` trace of a steady frame of each).
//
// What each side pays a frame on the program's main thread (Wine's command stream is off in the
// build's prefixes, so that thread makes the OpenGL calls too): the same system calls, some 1,450
// futex calls (the hand-offs to and from the driver's 15 rasterizer threads), two X requests and
// their replies; no Wine server round trip, no page fault, no heap growth or unmapping; the
// rasterizers' CPU the same on both sides. The main object, view, actors and HUD advancing (/1)
// cost some 0.07 ms. What is left is the main thread's own run time in the draw, some 10 % more
// than the replay's: some 4.3 million instructions more on that thread (1.05x; the game's own code
// 3.6 million of them, Wine's own modules 0.9 million), and the driver's same code missing
// the last-level cache more often beside the game's data (some 11,000 reads and 18,000 writes
// more a frame under callgrind's cache simulation); and how long it waits for the rasterizers,
// which the machine's load decides:
// the runs of both sides go between some 20 voluntary switches and 0.5 ms in the kernel a frame
// and some 250 switches and 5 ms together, as the load changes.
// Run in two programs at the same time, so that the machine's load falls on both alike, the two
// sides differ by the main thread's own work alone: its run time 1.01x to 1.04x the replay's (the ratio
// of its instructions), its waits for a core and its sleeps the same, and the rasterizers run the
// same scenes for the same time (1.00x and 1.02x on the wall), while both runs stay in the state of
// some 20 sleeps of the main thread a frame; a run in the state of some 160 to 260 (the game's
// side, 1.07x, in one pair read at a low load) pays more of its main thread and of the
// rasterizers' switches. The frame's wall is the rasterizers':
// each scene ends when the last of the fifteen has run, and under load they wait longer for a core
// than they run, so one side timed some minutes from the other reads what the load did between.
//
// The field models keep their sight answers for a placement and a view whose inputs stand the same
// to the bit, so a steady frame's sight tests make no matrix product (the game's own code on the
// main thread some 3.4 million instructions a frame, from 3.85 million), and the 3D layer's render
// nodes say themselves whether they draw in a render layer (a cast asked of every node for every
// layer went through the type names: some 340,000 instructions a frame).
//
// The skinned figures skin from their source vertices kept in the game's own memory (copied when a
// figure first skins, and again when its source mesh is replaced or written), so a steady frame
// no longer locks their two source meshes read-only: every lock it makes writes. And a field
// model's frames are combined again only when its mesh's frames changed or were last placed by
// another model sharing the mesh (the game's own code on the main thread 2.62 million
// instructions a frame, from 2.80 million counted the same way, the runner's longer run less its
// 1-iteration run).
//
// The field layer table is built again only after a change that can move it, each pass asks only
// the models that hold its blend kind (or have a draw hook), and a material's depth and cull
// states are set and put back only where the device holds another value (the same field code as
// the presentation frame's, counted there).
//
// The material draws take the field state once and hand its effect along, and a far-to-near draw
// keeps what its material draws found of the cull mode and depth writes, so the next one of its
// walk reads neither again (the same field code as the presentation frame's, counted there).
//
// The far-to-near collection takes the view (the camera, its planes, the projection, the viewport
// and the back buffer's size) once for each layer it collects and gives it to every model's sight
// test, as it gives the fog, and the sight answers compare the bytes of their inputs sixteen at a
// time, the differences of all their pairs tested once (the same field code as the presentation
// frame's, counted there; this frame was not counted again).
//
// The sprite figures' draws set a state only where the device holds another value, read a value
// they know (the walk's last sprite draw left it) no more, and a pass with nothing of a figure's
// blend groups to draw sets nothing (the same puppet code as the presentation frame's, counted
// there; this frame was not counted).
//
// A field model's world matrix is set only through SetWorldMatrix and its own matrix only by its
// load, each making the placement again at once, and each model keeps its containers' field data
// in the order its walks meet them (the same field code as the presentation frame's, counted
// there; this frame was not counted again).
//
// A field model keeps the combined matrices its placement gave a shared mesh's frames, so a mesh
// that several models place in turn is not combined again for a placement that stands the same
// (the same field and mesh code as the presentation frame's, counted there).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle/logic/range_floor.h"
#include "battle_view/system/main_object.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "bench/bench_battle_play.h"
#include "engine/core/core.h"
#include "input_audio/input/input_state.h"
#include "ui/menu2/widgets.h"
#include "tools/battlesim/play.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/scenario.h"

namespace {

using tovel::graphic::call_recording_t;

constexpr std::size_t kUnits = 30;

// The demo battle with its units made up to thirty, or empty with `broken` set.
std::string thirty_unit_text(std::string& broken)
{
    nlohmann::json root = nlohmann::json::parse(bench::skirmish_text(), nullptr, false);
    if (root.is_discarded() || !root.contains("units")) {
        broken = "no demo battle";
        return {};
    }
    // The floor's free cells, nearest the player's first.
    std::vector<std::pair<int32_t, int32_t>> cells;
    try {
        std::ostringstream log;
        broken = battlesim::probe(battlesim::read_scenario(root.dump()), log);
    } catch (const battlesim::scenario_error& e) {
        broken = e.what();
    }
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (broken.empty() && battle && battle->floor_view.cells) {
        const tovel::battle::logic::floor_cells_t& floor = *battle->floor_view.cells;
        std::set<std::pair<int32_t, int32_t>> taken;
        for (const auto& [serial, unit] : battle->units)
            if (unit)
                taken.insert({unit->x, unit->z});
        const auto player = battle->get_player();
        const int32_t px = player ? int32_t(player->x) : 0, py = player ? int32_t(player->z) : 0;
        for (int32_t y = 0; y < floor.height(); ++y)
            for (int32_t x = 0; x < floor.width(); ++x)
                if (floor.cell({x, y}).passable && !taken.count({x, y}))
                    cells.push_back({x, y});
        std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
            const auto distance = [&](const std::pair<int32_t, int32_t>& c) {
                return std::max(std::abs(c.first - px), std::abs(c.second - py));
            };
            return distance(a) < distance(b);
        });
    }
    bench::end_battle_run();
    if (!broken.empty())
        return {};
    nlohmann::json& units = root["units"];
    std::vector<nlohmann::json> enemies;
    for (const auto& u : units)
        if (u.value("side", "") == "enemy")
            enemies.push_back(u);
    if (enemies.empty() || units.size() + cells.size() < kUnits) {
        broken = "no room for thirty units";
        return {};
    }
    for (std::size_t i = 0; units.size() < kUnits; ++i) {
        nlohmann::json u = enemies[i % enemies.size()];
        const std::string label = "extra" + std::to_string(i);
        if (root["play"]["actors"].contains(u["label"].get<std::string>()))
            root["play"]["actors"][label] = root["play"]["actors"][u["label"].get<std::string>()];
        u["label"] = label;
        u["cell"] = {cells[i].first, cells[i].second};
        units.push_back(u);
    }
    // The battle waits for the player: no decisions, no script.
    root["decisions"] = nlohmann::json::array();
    root.erase("script");
    return root.dump();
}

// The battle's main object and the frame it runs, made once the actors stand.
struct frame_t {
    battlesim::presenter_t& presenter;
    std::weak_ptr<tovel::battle::main_t> main;
    tovel::input_info::input_inf_t::cursor_t cursor;
    double now = 0.0;

    explicit frame_t(battlesim::presenter_t& p) : presenter(p)
    {
        tovel::Interface::implement_t* view = presenter.facade().view;
        if (view && view->cockpit) {
            tovel::Interface::party_status_t current{90.0, 12, 80, 0}, maximum{120.0, 20, 100, 0};
            view->cockpit->setup_panels(1, 5, current, maximum, 1);
            view->cockpit->set_radar_mode(2);
        }
        tovel::battle::set_main_clock([this] { return now; });
        tovel::battle::system_t* battle = tovel::battle::running_system();
        if (!battle)
            return;
        battle->view_ref = &presenter.facade();
        battle->setup_token.reset();
        battle->run_token.reset();
        std::shared_ptr<tovel::battle::main_t> made = tovel::battle::main_t::make(*battle);
        battle->main_ref = made;
        main = made;
    }
    ~frame_t()
    {
        tovel::battle::set_main_clock(nullptr);
        if (tovel::battle::system_t* battle = tovel::battle::running_system())
            battle->view_ref = nullptr;
    }

    // The main object, the view, actors and HUD: everything of the frame but its draw.
    void advance()
    {
        // No key, button or pointer moves: the battle waits for the player's command.
        tovel::core::frame_record_t record;
        record.input_enabled = 1;
        record.accept_input = 1;
        record.time = 1.0 / 60.0;
        record.cursor = &cursor;
        if (auto m = main.lock())
            m->input(record);
        presenter.advance_core();
        menu2::CWidgets::GetInstance().Advance(1.0 / 60.0);
        now += 1.0 / 60.0;
    }
    void draw()
    {
        battlesim::draw_frame(presenter);
        bench::present_frame();
    }
};

// Plays the thirty-unit battle and runs `timed` on its frame once the actors stand. The problem,
// or empty.
template <class Timed> std::string with_battle_frame(Timed&& timed)
{
    std::string broken;
    const std::string text = thirty_unit_text(broken);
    if (!broken.empty())
        return broken;
    std::ostringstream log;
    bool ran = false;
    try {
        broken = battlesim::play_frames(
            battlesim::read_scenario(text), text, 0,
            [&](battlesim::presenter_t& presenter) {
                frame_t frame(presenter);
                if (frame.main.expired())
                    return;
                ran = true;
                // A second of frames first: the HUD's panels come in and the first draws load
                // what they show.
                for (int i = 0; i < 60; ++i) {
                    frame.advance();
                    frame.draw();
                }
                timed(frame);
            },
            nullptr, log);
    } catch (const battlesim::scenario_error& e) {
        broken = e.what();
    }
    bench::end_battle_run();
    if (broken.empty() && !ran)
        broken = "no main object";
    return broken;
}

// One whole frame of the waiting battle, recorded once, in the program's first run of a battle
// frame (either side's): until then the recording wrapper stands in the device's place, as it has
// from the device's making, so the recorded battle makes everything it draws with through it;
// then the real device goes back into the application's place (bench_recorded.h), and every
// battle played after it, the game's side's, draws straight on the device, as the game does.
const std::vector<call_recording_t>& recorded_frame(std::string& broken)
{
    static std::vector<call_recording_t> recorded;
    static std::string problem;
    if (recorded.empty() && problem.empty()) {
        tovel::graphic::device_recorder_t& recorder = *bench::battle_device().recorder;
        problem = with_battle_frame([&](frame_t& frame) {
            call_recording_t calls;
            recorder.start(calls, tovel::graphic::writes_t::recorded);
            frame.advance();
            frame.draw();
            recorder.stop();
            if (std::getenv("MAROVEL_BENCH_CALLS"))
                std::fprintf(stderr, "battle frame: %s\n", calls.summary().c_str());
            recorded.push_back(std::move(calls));
        });
        if (problem.empty() && recorded.empty())
            problem = "no frame recorded";
        bench::put_real_device_back(recorder);
    }
    broken = problem;
    return recorded;
}

void BM_BattleFrame(benchmark::State& state)
{
    if (bench::skipped_without_battle_device(state))
        return;
    // The recording first, so that this side's battle is made on the real device.
    std::string unrecorded;
    recorded_frame(unrecorded);
    const int64_t part = state.range(0);
    std::size_t units = 0;
    const std::string broken = with_battle_frame([&](frame_t& frame) {
        units = frame.presenter.facade().view->actors.size();
        for (auto _ : state) {
            if (part != 2)
                frame.advance();
            if (part != 1)
                frame.draw();
        }
    });
    if (!broken.empty()) {
        state.SkipWithError(("the battle did not play: " + broken).c_str());
        return;
    }
    state.counters["actors"] = double(units);
    state.counters["real_device"] = bench::drawn_on_real_device(*bench::battle_device().recorder);
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BattleFrame_Baseline(benchmark::State& state)
{
    if (bench::skipped_without_battle_device(state))
        return;
    std::string broken;
    const std::vector<call_recording_t>& recorded = recorded_frame(broken);
    if (!broken.empty()) {
        state.SkipWithError(("the battle did not play: " + broken).c_str());
        return;
    }
    // Five replays before the timing, as the game's side draws a second of frames before its own:
    // counted from a single run, the baseline's one timed iteration was the first replay after the
    // recording (1.18 billion instructions against 0.77 billion for the game's frame).
    for (int i = 0; i < 5; ++i)
        for (const call_recording_t& calls : recorded)
            calls.replay(bench::battle_device().recorder->real());
    bench::replay_frames(state, recorded);
}
BENCHMARK(BM_BattleFrame_Baseline)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
