// Recorded device calls in the drawing benchmarks: the recording wrapper
// (engine/graphic/device_recording.h) put in the graphics application's place, and the replay of
// recorded frames that a baseline times. Install the wrapper right after the device is made,
// before anything is made on it, so that every drawer draws through it; the wrapper only forwards
// while nothing records. Main thread only.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/graphic/device_link.h"
#include "engine/graphic/device_recording.h"
#include "graphics/d3d_app.h"

namespace bench {

// The wrapper around the application's device, which draws through it from now on (null without
// an application or a device); with buffers of its own around the real ones when asked, so that
// a recording can take what is written into them.
inline std::unique_ptr<tovel::graphic::device_recorder_t>
install_recorder(tovel::graphic::buffers_t buffers = tovel::graphic::buffers_t::real)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device)
        return nullptr;
    auto recorder = std::make_unique<tovel::graphic::device_recorder_t>(app->device.get(), buffers);
    // The application holds the wrapper from now on; the wrapper holds the real device.
    recorder->device()->AddRef();
    app->device = ComRef<IDirect3DDevice9Ex>(recorder->device());
    tovel::graphic::set_current_device(nullptr);
    return recorder;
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
