// The puppet layer's cost: 30 model puppets advanced (sub-stepped at 60 a second, with their
// passive motions and turning), prepared (requests, projection, camera pull, placement) and drawn
// through the field renderer each frame, against the same CModel advances, world matrices and
// field frame issued directly.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <d3dx9.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_field.h"
#include "engine/core/rendered_camera.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "puppet/model_body.h"
#include "puppet/puppet.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;
// The grid in place() turns this count into five rows of six, and the loops that use it index
// direct by it, so a scene without an error holds exactly this many models.
constexpr int kCount = 30;
const wchar_t* const kModel = L"map\\demo\\field_01a";

// One scene serves both benchmarks. Entry i of puppets and entry i of direct load the same model
// for the same spot, so a side has to hide the other's set before it is timed, or both would be
// drawn. A non-empty error means the lists may be incomplete and must not be used.
struct scene_t {
    std::string error;
    SFieldSetting settings;
    CFieldMap* map = nullptr;
    std::vector<std::unique_ptr<tovel::puppet::puppet_t>> puppets;
    std::vector<std::shared_ptr<double>> hidden; // opacity 0 while the baseline runs
    std::vector<CModel*> direct;
};

// Six columns and rows counted by whole division, 6 units apart: i = 0 gives (-18, -12), i = 8
// gives (-6, -6) and i = 29 gives (12, 12).
void place(int i, float& x, float& z)
{
    x = float(i % 6 - 3) * 6.0f;
    z = float(i / 6 - 2) * 6.0f;
}

// Made once and kept to the end of the program: the models must not be released after the device.
scene_t& scene()
{
    // The static is set once, so a failed setup is not tried again: later callers get the same
    // scene with its error.
    static scene_t& s = *[] {
        auto* owned = new scene_t;
        scene_t& made = *owned;
        made.error = bench::open_device(L"bench_puppet", kWidth, kHeight, true);
        if (!made.error.empty())
            return owned;
        bench::use_demo_data();
        LoadFieldSetting(made.settings, create_file_name_narrow(kReadMapMesh, "demo\\field_env.txt"));
        // Set after the load, which could otherwise overwrite it.
        made.settings.glareRays = 0;
        made.map = new CFieldMap();
        for (int i = 0; i < kCount; ++i) {
            auto p = std::make_unique<tovel::puppet::puppet_t>(nullptr, 'M', make_shared_wstring(kModel), 0.5f, 0,
                                                               true);
            // Only x and z are written; the height stays as the puppet was constructed.
            place(i, p->raw->base_position[0], p->raw->base_position[2]);
            p->raw->body->facing = float(i) * 0.3f;
            made.puppets.push_back(std::move(p));
            CModel* model = tovel::puppet::load_puppet_model(make_shared_wstring(kModel), false, 0x110);
            if (model == nullptr) {
                made.error = "the demo field pieces are missing";
                return owned;
            }
            made.direct.push_back(model);
        }
        return owned;
    }();
    return s;
}

// The capture has to follow the camera setup, because prepare_with reads the captured camera.
void camera(const SFieldSetting& settings)
{
    bench::apply_field_camera(settings, kWidth, kHeight);
    tovel::graphic::capture_rendered_camera();
}

// The models callback runs after the camera is captured and before the field is rendered, so
// puppets prepare with this frame's view and the field draws what was just placed. The present is
// part of the measured time.
void frame(scene_t& s, const std::function<void()>& models)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
    device->BeginScene();
    camera(s.settings);
    models();
    CFieldMap::RenderFrame(nullptr, &s.settings, &rect, s.map);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void BM_PuppetModels(benchmark::State& state)
{
    scene_t& s = scene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    s.hidden.clear();
    // A baseline run leaves these models shown, so they are hidden again here.
    for (CModel* m : s.direct)
        m->flags &= static_cast<std::uint8_t>(~MODEL_SHOWN);
    const tovel::core::render_context_t main_pass{nullptr, 1, 0, 1, 0};
    const auto puppets = [&] {
        for (auto& p : s.puppets) {
            p->raw->advance_by(1.0 / 60.0, true);
            p->raw->prepare_with(&tovel::graphic::rendered_camera(), &main_pass);
            p->raw->draw_pass(main_pass);
        }
    };
    // The first frames make the field renderer's targets and shaders and write the meshes' vertex
    // alpha once: not part of the per-frame cost.
    for (int i = 0; i < 3; ++i)
        frame(s, puppets);
    for (auto _ : state)
        frame(s, puppets);
}
BENCHMARK(BM_PuppetModels)->Unit(benchmark::kMicrosecond);

void BM_PuppetModels_Baseline(benchmark::State& state)
{
    scene_t& s = scene();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const tovel::core::render_context_t main_pass{nullptr, 1, 0, 1, 0};
    // The timed loop never touches the puppets, so their zero opacity is prepared and drawn once
    // here. The handles stay in hidden to keep it in force.
    for (auto& p : s.puppets) {
        s.hidden.push_back(p->raw->push_opacity(0.0));
        p->raw->prepare_with(&tovel::graphic::rendered_camera(), &main_pass);
        p->raw->draw_pass(main_pass);
    }
    frame(s, [] {});
    for (auto _ : state) {
        frame(s, [&] {
            for (int i = 0; i < kCount; ++i) {
                CModel* m = s.direct[std::size_t(i)];
                // The flag is up only for the advance that moves time on, by the same 1/60 second
                // the puppets get.
                m->flags |= MODEL_ANIMATED;
                m->Advance(1.0 / 60.0, nullptr);
                m->flags &= static_cast<std::uint8_t>(~MODEL_ANIMATED);
                float x = 0, z = 0;
                place(i, x, z);
                D3DXMATRIX w, r;
                // Scale, then turn, then move: with the translation last, the offset is not
                // halved, so model 8 stands at x = -6 and not -3. The yaw is the puppet's facing
                // plus a half turn.
                D3DXMatrixScaling(&w, 0.5f, 0.5f, 0.5f);
                D3DXMatrixRotationYawPitchRoll(&r, float(i) * 0.3f + 3.14159265f, 0.0f, 0.0f);
                D3DXMatrixMultiply(&w, &w, &r);
                D3DXMatrixTranslation(&r, x, 0.0f, z);
                D3DXMatrixMultiply(&w, &w, &r);
                m->SetWorldMatrix(w);
                // Zero time passes here: this advance follows SetWorldMatrix to take up the new
                // placement without moving the animation on.
                m->Advance(0.0, nullptr);
                m->flags |= MODEL_SHOWN;
            }
        });
    }
    // Dropping the handles ends the zero opacity, so a later puppet run is visible.
    s.hidden.clear();
}
BENCHMARK(BM_PuppetModels_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
