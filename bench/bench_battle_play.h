// The drawn battle of the frame benchmarks: the bench device (bench_device.h) with the recording
// wrapper (engine/graphic/device_recording.h) put in the graphics application's place before
// anything is made on it, so that every drawer, D3DX's objects included, draws through it, with
// buffers of its own around the device's, so that a recording can hold what is written into them;
// the demo data; and the demo battle's scenario read from the build's demo folder. Each program
// records the frames its baseline replays first, in its first run of either side, and then puts
// the real device back in the application's place (bench_recorded.h): nothing made through the
// wrapper outlives the recorded battle, so every battle after it, the game's side's, is made and
// drawn straight on the device, as the game draws; the baseline replays the recorded calls on the
// real device.
#pragma once

#include <benchmark/benchmark.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/system/running_battle.h"
#include "battle/logic/rules_state.h"
#include "bench/bench_device.h"
#include "bench/bench_recorded.h"
#include "data/file_loading.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/device_recording.h"
#include "graphics/d3d_app.h"
#include "graphics/image_cache.h"

namespace bench {

struct battle_device_t {
    std::string why;
    std::unique_ptr<tovel::graphic::device_recorder_t> recorder;

    battle_device_t()
    {
        why = open_device(L"marovel_battle_bench", 1280, 720, true);
        if (!why.empty())
            return;
        recorder = install_recorder(tovel::graphic::buffers_t::wrapped);
        // Pictures are read from their files, as the battle simulator's drawn runs read them.
        SetImageCacheEnabled(false);
        use_demo_data();
        tovel::data::set_data_folder(demo_folder() + L"data");
        SetCurrentDirectoryW(demo_folder().c_str());
        tovel::battle::install_battle_data_hooks();
    }
};

inline battle_device_t& battle_device()
{
    static battle_device_t device;
    return device;
}

// True (and the benchmark marked skipped) without a display or a device.
inline bool skipped_without_battle_device(benchmark::State& state)
{
    const std::string& why = battle_device().why;
    if (why.empty())
        return false;
    state.SkipWithError(("battle frame benchmark skipped: " + why).c_str());
    return true;
}

// The text of the demo battle's scenario (empty when it cannot be read).
inline std::string skirmish_text()
{
    std::string path = "Z:" MAROVEL_DEMO_BATTLE "/skirmish.json";
    for (char& c : path)
        if (c == '/')
            c = '\\';
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Ends the battle a run left, as the simulator does after each run.
inline void end_battle_run()
{
    tovel::battle::end_battle();
    tovel::battle::logic::reset_rules_state();
}

// The presented frame, as the game's shell presents it.
inline void present_frame() { D3D_GetDevice()->PresentEx(nullptr, nullptr, nullptr, nullptr, 0); }

// Replays recorded frames of the battle directly on the real device, one an iteration, in turn
// (the first `untimed` of them outside the timing, as bench_recorded.h's replay does).
inline void replay_frames(benchmark::State& state, const std::vector<tovel::graphic::call_recording_t>& frames,
                          std::size_t untimed = 0)
{
    replay_frames(state, battle_device().recorder->real(), frames, untimed);
}

} // namespace bench
