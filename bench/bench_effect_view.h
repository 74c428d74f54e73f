// The device and view the effect benchmarks draw with: a 1280 x 720 device with a depth buffer,
// a camera above and behind the origin looking slightly down, 45 degrees, and, when asked, a
// recording wrapper around the device with buffers of its own (bench_recorded.h), which a
// recording puts in the device's place for itself alone; and the skip of a benchmark when there
// is no device. Each benchmark program keeps one view for all its
// runs.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_device.h"
#include "bench/bench_recorded.h"
#include "graphics/d3d_app.h"

namespace bench {

struct EffectView {
    bool ok = false;
    std::string why;  // why there is no device, when there is none
    std::shared_ptr<tovel::graphic::device_recorder_t> recorder;  // when the view records
};

constexpr UINT kEffectViewWidth = 1280, kEffectViewHeight = 720;

inline EffectView open_effect_view(const wchar_t* class_name, bool recorded = false)
{
    EffectView view;
    view.why = open_device(class_name, kEffectViewWidth, kEffectViewHeight, true);
    if (!view.why.empty())
        return view;
    // The recording view's wrapper makes buffers of its own, so a recording of the effects' frames
    // can hold what their meshes write into their buffers. Outside a recording the effects draw
    // straight on the device, as in the game.
    if (recorded)
        view.recorder = make_recorder(tovel::graphic::buffers_t::wrapped);
    D3D_SetViewport({0, 0, kEffectViewWidth, kEffectViewHeight, 0.0f, 1.0f});
    D3D_SetLookAt(D3DXVECTOR3(0, 6, -18), D3DXVECTOR3(0, 1, 4), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(0.7853982f, float(kEffectViewWidth) / float(kEffectViewHeight), 0.5f, 500.0f);
    view.ok = true;
    return view;
}

// False, with the benchmark skipped and the reason given ("<what> skipped: <why>"), when the
// view has no device.
inline bool effect_view_ready(benchmark::State& state, const EffectView& view, const char* what)
{
    if (!view.ok)
        state.SkipWithError((std::string(what) + " skipped: " + view.why).c_str());
    return view.ok;
}

} // namespace bench
