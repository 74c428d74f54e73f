// Recorded device calls in the drawing benchmarks: the recording wrapper
// (engine/graphic/device_recording.h) put in the graphics application's place while the frames a
// baseline replays are recorded, the real device put back once they are, and the replay of
// recorded frames that a baseline times. The wrapper goes in before anything the recorded frames
// draw with is made, so that every drawer draws through it; it only forwards while nothing
// records. Main thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/graphic/device_link.h"
#include "engine/graphic/device_recording.h"
#include "graphics/d3d_app.h"

namespace bench {

// A wrapper around the application's device, not yet in its place (null without an application
// or a device); with buffers of its own around the real ones when asked, so that a recording can
// take what is written into them.
inline std::unique_ptr<tovel::graphic::device_recorder_t>
make_recorder(tovel::graphic::buffers_t buffers = tovel::graphic::buffers_t::real)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device)
        return nullptr;
    return std::make_unique<tovel::graphic::device_recorder_t>(app->device.get(), buffers);
}

// Lets `change` (the recorder's stand-in or step aside) change the device the application holds,
// and the engine's drawers find the one it holds after; what `change` answers.
inline bool change_application_device(tovel::graphic::device_recorder_t& recorder,
                                      bool (tovel::graphic::device_recorder_t::*change)(ComRef<IDirect3DDevice9Ex>&))
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !(recorder.*change)(app->device))
        return false;
    tovel::graphic::set_current_device(nullptr);
    return true;
}

// Puts `recorder`'s wrapper in the application's place: what is made and drawn from now on goes
// through it. What was made before on the real device goes on drawing on it, behind the wrapper's
// back, so a recording sees only what is made after this. True when the application draws
// through the wrapper.
inline bool put_wrapper_in(tovel::graphic::device_recorder_t& recorder)
{
    return change_application_device(recorder, &tovel::graphic::device_recorder_t::stand_in);
}

// The wrapper around the application's device, which draws through it from now on (null without
// an application or a device).
inline std::unique_ptr<tovel::graphic::device_recorder_t>
install_recorder(tovel::graphic::buffers_t buffers = tovel::graphic::buffers_t::real)
{
    std::unique_ptr<tovel::graphic::device_recorder_t> recorder = make_recorder(buffers);
    if (recorder)
        put_wrapper_in(*recorder);
    return recorder;
}

// Puts the real device back in the application's place once the recordings a program replays are
// made, so that the game's frames after them draw straight on the device, as the game does, and
// pay no forward through the wrapper. True when the application now draws on the real device.
// Nothing changes (false) while a buffer of the wrapper's own is still alive
// (device_recorder_t::step_aside); what was made through the wrapper and is kept still draws
// through it, which forwards those calls, and the recorder outlives them all.
inline bool put_real_device_back(tovel::graphic::device_recorder_t& recorder)
{
    return change_application_device(recorder, &tovel::graphic::device_recorder_t::step_aside);
}

// Whether the application draws straight on `recorder`'s real device (1) or through its wrapper (0),
// for a benchmark's counters.
inline double drawn_on_real_device(const tovel::graphic::device_recorder_t& recorder)
{
    D3DApplication* app = D3D_GetApplication();
    return app && app->device.get() == recorder.real() ? 1.0 : 0.0;
}

// Replays recorded frames directly on the real device, one an iteration, in turn. The first
// `untimed` frames (fewer than all) are replayed before the timing and again, with the timing
// stopped, each time the replay comes round to them: only the frames after them are timed.
inline void replay_frames(benchmark::State& state, IDirect3DDevice9Ex* real,
                          const std::vector<tovel::graphic::call_recording_t>& frames, std::size_t untimed = 0)
{
    std::size_t failed = 0, calls = 0;
    auto lead_in = [&] {
        for (std::size_t i = 0; i < untimed; ++i)
            failed += frames[i].replay(real);
    };
    lead_in();
    std::size_t next = untimed;
    for (auto _ : state) {
        const tovel::graphic::call_recording_t& frame = frames[next];
        failed += frame.replay(real);
        calls += frame.calls();
        if (++next == frames.size()) {
            next = untimed;
            if (untimed > 0) {
                state.PauseTiming();
                lead_in();
                state.ResumeTiming();
            }
        }
    }
    state.counters["calls"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.counters["failed"] = double(failed);
}

} // namespace bench
