// A presentation frame's cost, on a device (skipped without one): the frames of the demo battle's
// first turn (demo/battle/skirmish.json, played as `battlesim play --turns 1` plays it) through the
// real presenter, its actors on the generated floor's field and the HUD set up, one frame an
// iteration: the core's advance pass, whatever the turn's rules run between the frames, the draw
// of the core and the toolkit's widgets, and the present. The turn's first frames are drawn
// before the timing on each side (the driver compiles the shaders of the first frames it draws),
// and the turn starts again, untimed up to the same frame, when it is over. The baseline replays
// each of the same frames' device calls, recorded once through the recording wrapper, directly on
// the device with the same textures and buffers, its lead-in frames outside the timing too, and
// with each frame's writes into its buffers: the wrapper makes buffers of its own around the
// device's (the skinned figures' meshes, which D3DX makes through it, among them), so the
// recording holds each lock that writes with its bytes, and the replay locks the same buffer the
// same way and writes the same bytes in the frame's order (two skinned meshes' vertices a steady
// frame, 6,912 bytes each, which the game must send the driver every frame its figures move; 19
// writes in the turn's first frame; before, the replay wrote none). They cost the replay's main
// thread some 8,600 instructions a frame more in Wine's and the program's modules and 15,000 in
// the driver, less than one count of the frame moves between runs. Every call of a frame but the
// game's reads of the device's state and the read-only locks of the skinned meshes' source
// vertices (two a steady frame: the skinning reads them there) is the same on both sides, in the
// same order (Wine's `+d3d9` trace of each side's timed frames).
// What the game's side adds to the replayed calls is its own main-thread work (the core's advance,
// the turn's rules, the draw walk, the figures' skinning arithmetic) and its reads of the device's
// state (some 235 render-state reads a frame: the scene pass's own, the device-state guards' and
// the sprite bodies', each field walk's first of the fog); the draws and
// states are the same. The field models keep their sight answers for a placement and a view
// whose inputs stand the same to the bit, so a steady frame's sight tests make no matrix product
// (the game's own code on the main thread some 2.7 million instructions a frame, 3.2 million when
// each test worked itself out). The field layer table is built again only after a change that can
// move it (each advance rebuilt it for all 356 loaded models), each pass asks only the models that
// hold its blend kind (or have a draw hook), and a material's depth and cull states are set and put
// back only where the device holds another value (265 fewer state sets a frame, which the replay
// loses too): the game's own code on the main thread some 11 % less. Its turns are played straight
// on the device, as the game draws: the turn the baseline replays is recorded first, and the real
// device then goes back in the wrapper's place (before, the game's side drew through the wrapper,
// which forwarded every call: 375,585 instructions a frame of the wrapper's own on the main thread,
// which the game does not run). Each turn is a new battle: a figure's trail picture is made with
// the figure, before frame 0, where the knight's first swing loaded it in the turn's
// first timed frame (a file looked up through four folders, decoded through WIC's registry walk:
// some 100 Wine server requests each 20 timed frames). The baseline's main thread pays what the
// game's does not: some 20 heap grows and trims a frame (glibc's `brk`) and 700 to 850 page faults.
// The skinned figures now skin from their source vertices kept in the game's own memory (copied
// when a figure first skins, and again when its source mesh is replaced or written), so a steady
// frame makes no read-only lock: it locks only the two drawn meshes it writes. And a field
// model's frames are combined again only when its mesh's frames changed or were last placed by
// another model sharing the mesh: the game's own code on the main thread 2.28 million
// instructions a frame, from 2.47 million counted the same way (the runner's 10-iteration run
// less its 1-iteration run, over nine).
// The field's material draws take the field state once and hand its effect along to what asked
// for it again (2,333 asks of the state a frame, 852 after), and drop a normal map only where they
// hold one; a far-to-near draw keeps what its plain material draws found of the cull mode and depth
// writes, so the next one of the same walk takes them from that record instead of reading them (a
// draw hook, another draw routine, or an effect's pass begun, committed or ended empties it): the
// material states' reads 591 a frame to 7, with the same state sets and draws, and the material
// draws' own code 286,705 instructions a frame to 266,333 (counted as above).
//
// Run in two programs at the same time, so that the machine's load falls on both alike, the game's
// side read 1.10x on the wall in one such pair and 1.03x in another: of the first's 4.7 ms a frame,
// its main thread's own run time is some 0.7 ms (1.03x the replay's, the ratio of its
// instructions); the rest is the main thread's and the rasterizers' longer waits for a core, for
// the same scenes (the same voluntary switches a frame), spread over the turn's frames (0.99x to
// 1.14x frame by frame in the second pair, the turn's first timed frame the highest).
//
// The far-to-near collection takes the view (the camera, its planes, the projection, the viewport
// and the back buffer's size) once for each layer it collects and gives it to every model's sight
// test, as it gives the fog, and the sight answers compare the bytes of their inputs sixteen at a
// time, the differences of all their pairs tested once: the sight test, the placement's compare
// and the field data asks 307,169 instructions a frame, from 481,160 (counted the same
// way), the main thread 235,181 fewer.
//
// The sprite figures' draws keep the states they meet along a walk of the render nodes: a state is
// set only where the device holds another value and put back only where the draw changed it, a
// value the draw knows (it set it or read it, or the walk's last sprite draw left it, nothing drawn
// between) is not read again, and a pass with no part of its blend groups in the figure's frame
// sets and draws nothing: the figures' render-state guards 130 a frame to none, their
// `GetRenderState` 235 to 36 (the frame's 1,357 to 1,158), the frame's `SetRenderState` 2,197 to
// 2,012 (which the replay loses too) and its sampler reads and sets 50 fewer each, with the same
// draws and clears and the same states at each (Wine's `+d3d9` trace of each side's frames); the
// game's own code on the main thread 1,608,737 instructions a frame to 1,597,295 and Wine's
// modules 37,571,154 to 37,530,284 (counted as above).
//
// A field model's world matrix is set only through SetWorldMatrix and its own matrix only by its
// load, each making the placement (own times world) again at once, so the sight tests and frame
// updates no longer compare both matrices at each ask; and each model keeps its containers' field
// data in the order its walks meet them while the field's table of them is unchanged: the field
// model's own functions 466,629 instructions a frame, from 580,184 (counted the same way).
//
// A field model keeps the combined matrices its placement gave its mesh's frames, and a mesh that
// several models share takes them back for a model whose placement stands the same to the bit
// while the frames stand as they were combined (every frame's own matrix times its parent's was
// made again at each model's placement of the mesh): the frame products 807 a frame to 281, and
// with the skinning queue read without a function's static guard, the game's own code on the main
// thread 1,545,838 instructions a frame, from 1,608,758 (counted the same way).
//
// A field model's advance walks its mesh's frame tree only when the tree holds a skin to queue or
// a subset's advance hook to call: none of the 354 models the field's loop advances has either
// (the two skinned figures are advanced by their puppets), so their advances 88,674 instructions a
// frame to 59,994, and the game's own code on the main thread 1,463,985, from 1,492,634 (counted
// the same way). An advance with nothing to walk still places its mesh's root and updates its
// transform (some 90 and 57 instructions).
//
// A walk over the field's models (a layer draw, a far-to-near draw) holds the fog its sight tests
// and material draws met from model to model while only the field's own work runs between them,
// and a far-to-near draw the diffuse colour source its material draws put back: `GetRenderState`
// 1,149 a frame to 235 (the fog's 892 to 38), every other call the same (Wine's `+d3d9` trace);
// the main thread 78,239,526 instructions a frame to 78,213,074, Wine's modules 57,634 fewer and
// the game's own code 25,485 more for the walks' upkeep (counted as above).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "bench/bench_battle_play.h"
#include "tools/battlesim/play.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/scenario.h"

namespace {

using tovel::graphic::call_recording_t;

// The HUD as a battle sets it up: the player's, MP, TP and floor panels, and the corner radar.
void set_up_hud(battlesim::presenter_t& presenter)
{
    tovel::Interface::implement_t* view = presenter.facade().view;
    if (!view || !view->cockpit)
        return;
    tovel::Interface::party_status_t current{90.0, 12, 80, 0}, maximum{120.0, 20, 100, 0};
    view->cockpit->setup_panels(1, 5, current, maximum, 1);
    view->cockpit->set_radar_mode(2);
}

// The turn's frames after the actors stand that each side draws before its timing, every turn:
// the first frames a device draws wait on the driver's shader compiles (the turn's first frame
// counted 858 million instructions), and a run of the benchmark that played the turn from its
// start timed them, so a count of one run was no steady frame.
constexpr std::int32_t kUntimedFrames = 5;
// The frames of the turn the pair draws: the timed ones are those after the untimed ones. The
// rest of the turn plays undrawn (under callgrind a drawn frame takes some twenty seconds, and
// the whole turn drawn on each run of the runner took half an hour).
constexpr std::int32_t kDrawnFrames = kUntimedFrames + 20;

// Plays the first turn, handing each drawn frame after frame 0 (the actors standing) to `frame`
// once it is presented, up to frame kDrawnFrames or until `frame` answers false: the rest of the
// turn plays undrawn. `ready` runs before frame 0 and `stood` after it. The run's problem, or
// empty.
template <class Ready, class Stood, class Frame>
std::string play_turn(const std::string& text, Ready&& ready, Stood&& stood, Frame&& frame)
{
    std::ostringstream log;
    std::string broken;
    try {
        const battlesim::scenario_t scenario = battlesim::read_scenario(text);
        battlesim::presenter_t* shown = nullptr;
        broken = battlesim::play_frames(
            scenario, text, 1,
            [&](battlesim::presenter_t& presenter) {
                shown = &presenter;
                ready(presenter);
            },
            [&](int32_t number) {
                bench::present_frame();
                if (number == 0)
                    stood();
                else if (!frame(number) || number >= kDrawnFrames)
                    shown->draws = false;
            },
            log);
    } catch (const battlesim::scenario_error& e) {
        broken = std::string("the scenario: ") + e.what();
    }
    bench::end_battle_run();
    return broken;
}

const std::vector<call_recording_t>& recorded_turn(std::string& broken);

void BM_PresentationFrame(benchmark::State& state)
{
    if (bench::skipped_without_battle_device(state))
        return;
    // The recording first, so that this side's turns are played on the real device.
    std::string unrecorded;
    recorded_turn(unrecorded);
    const std::string text = bench::skirmish_text();
    // Iterations start and end at presented frames: one iteration is the work from one frame's
    // present to the next one's, from the present of frame kUntimedFrames to that of frame
    // kDrawnFrames. Between them, over the rest of the turn and the next turn's first frames,
    // the clock stops.
    bool started = false, done = false, paused = false;
    std::int64_t turns = 0;
    while (!done) {
        if (started && !paused) {
            state.PauseTiming();
            paused = true;
        }
        const std::string broken = play_turn(
            text, set_up_hud, [] {},
            [&](int32_t number) {
                if (done || number < kUntimedFrames)
                    return !done;
                if (number > kUntimedFrames) {
                    done = !state.KeepRunning();
                } else if (!started) {
                    started = true;
                    done = !state.KeepRunning();
                } else {
                    state.ResumeTiming();
                    paused = false;
                }
                // The iteration the last drawn frame starts is timed from the next turn's
                // frame kUntimedFrames on.
                if (!done && number >= kDrawnFrames) {
                    state.PauseTiming();
                    paused = true;
                }
                return !done;
            });
        ++turns;
        if (!broken.empty()) {
            if (paused)
                state.ResumeTiming();
            state.SkipWithError(("the turn did not play: " + broken).c_str());
            return;
        }
        if (!started) {
            state.SkipWithError("the turn drew too few frames");
            return;
        }
    }
    state.counters["turns"] = double(turns);
    state.counters["real_device"] = bench::drawn_on_real_device(*bench::battle_device().recorder);
}
BENCHMARK(BM_PresentationFrame)->Unit(benchmark::kMillisecond);

// The turn's drawn frames, each one's device calls from the present before it to its own present,
// recorded once, in the program's first run of either side: until then the recording wrapper
// stands in the device's place, as it has from the device's making, so the recorded turn makes
// everything it draws with through it; then the real device goes back into the application's
// place (bench_recorded.h), and every turn played after it, the game's side's, draws straight on
// the device, as the game does.
const std::vector<call_recording_t>& recorded_turn(std::string& broken)
{
    static std::vector<call_recording_t> frames;
    static std::string problem;
    if (frames.empty() && problem.empty()) {
        tovel::graphic::device_recorder_t& recorder = *bench::battle_device().recorder;
        call_recording_t next;
        // Each frame with its writes into the wrapper's buffers.
        auto record = [&] { recorder.start(next, tovel::graphic::writes_t::recorded); };
        problem = play_turn(
            bench::skirmish_text(), set_up_hud, record,
            [&](int32_t number) {
                frames.push_back(std::move(next));
                next = call_recording_t();
                if (number < kDrawnFrames)
                    record();
                else
                    recorder.stop();
                return true;
            });
        recorder.stop();
        if (problem.empty() && frames.empty())
            problem = "no frame drawn";
        bench::put_real_device_back(recorder);
    }
    broken = problem;
    return frames;
}

void BM_PresentationFrame_Baseline(benchmark::State& state)
{
    if (bench::skipped_without_battle_device(state))
        return;
    std::string broken;
    const std::vector<call_recording_t>& frames = recorded_turn(broken);
    if (!broken.empty()) {
        state.SkipWithError(("the turn did not play: " + broken).c_str());
        return;
    }
    if (std::getenv("MAROVEL_BENCH_CALLS"))
        for (std::size_t i = 0; i < frames.size(); i += 10)
            std::fprintf(stderr, "frame %zu: %s\n", i + 1, frames[i].summary().c_str());
    if (frames.size() <= std::size_t(kUntimedFrames)) {
        state.SkipWithError("the turn drew too few frames");
        return;
    }
    bench::replay_frames(state, frames, std::size_t(kUntimedFrames));
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_PresentationFrame_Baseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
