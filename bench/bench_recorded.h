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
// an application or a device).
inline std::unique_ptr<tovel::graphic::device_recorder_t> install_recorder()
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device)
        return nullptr;
    auto recorder = std::make_unique<tovel::graphic::device_recorder_t>(app->device.get());
    // The application holds the wrapper from now on; the wrapper holds the real device.
    recorder->device()->AddRef();
    app->device = ComRef<IDirect3DDevice9Ex>(recorder->device());
    tovel::graphic::set_current_device(nullptr);
    return recorder;
}

// Replays recorded frames directly on the real device, one an iteration, in turn.
inline void replay_frames(benchmark::State& state, IDirect3DDevice9Ex* real,
                          const std::vector<tovel::graphic::call_recording_t>& frames)
{
    std::size_t next = 0, failed = 0, calls = 0;
    for (auto _ : state) {
        const tovel::graphic::call_recording_t& frame = frames[next];
        failed += frame.replay(real);
        calls += frame.calls();
        next = (next + 1) % frames.size();
    }
    state.counters["calls"] = benchmark::Counter(double(calls), benchmark::Counter::kAvgIterations);
    state.counters["failed"] = double(failed);
}

} // namespace bench
