// The field renderer's cost: one full field frame (targets, passes by blend kind and layer,
// visibility tests, the per-material draw routines) of a demo floor patch, against the same
// DrawSubset calls issued straight on the device with each model's world matrix and material.
// Under Wine on llvmpipe the frame's CPU work is small (the scene pass alone, BM_FieldScenePass,
// costs about what the direct calls cost, and preparing the targets is a fraction of a
// microsecond once made): timed inside, RenderFrame spends under 2 ms of the frame. The rest of the
// full frame's wall time is spent on the device's side until Present returns; which of the pass
// order's states makes Wine's device that slow is not found yet.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_field.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"

namespace {

constexpr UINT kWidth = 1280, kHeight = 720;

struct patch_t {
    std::string error;
    CFieldMap* map = nullptr;
    std::vector<CModel*> models;
    SFieldSetting settings;
};

// A 9 x 9 patch of floor pieces with a ring of walls, loaded once.
patch_t& patch()
{
    static patch_t p = [] {
        patch_t made;
        made.error = bench::open_device(L"bench_field", kWidth, kHeight, true);
        if (!made.error.empty())
            return made;
        bench::use_demo_data();
        LoadFieldSetting(made.settings, create_file_name_narrow(kReadMapMesh, "demo\\field_env.txt"));
        made.settings.glareRays = 0; // the same work in both: no glare composite
        made.map = new CFieldMap();
        for (int z = -4; z <= 4; ++z)
            for (int x = -4; x <= 4; ++x) {
                const bool wall = x == -4 || x == 4 || z == -4 || z == 4;
                const wchar_t* path =
                    create_file_name_narrow(kReadMapMesh, wall ? "demo\\field_01a" : "demo\\field_05a");
                D3DXMATRIX world;
                D3DXMatrixTranslation(&world, float(x) * 5.0f, 0.0f, float(z) * 5.0f);
                CModel* model = made.map->Load(path, nullptr, &made.settings, &world, 0, 0);
                if (model == nullptr) {
                    made.error = "the demo field pieces are missing";
                    return made;
                }
                model->AddRef();
                made.models.push_back(model);
            }
        return made;
    }();
    return p;
}

void camera(const SFieldSetting& settings)
{
    bench::apply_field_camera(settings, kWidth, kHeight);
}

void BM_FieldFrame(benchmark::State& state)
{
    patch_t& p = patch();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    const RECT rect{0, 0, LONG(kWidth), LONG(kHeight)};
    for (auto _ : state) {
        device->BeginScene();
        camera(p.settings);
        CFieldMap::RenderFrame(nullptr, &p.settings, &rect, p.map);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMicrosecond);

void BM_FieldFrame_Baseline(benchmark::State& state)
{
    patch_t& p = patch();
    if (!p.error.empty()) {
        state.SkipWithError(p.error.c_str());
        return;
    }
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    for (auto _ : state) {
        device->BeginScene();
        camera(p.settings);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (CModel* model : p.models) {
            model->UpdateFrames();
            model->mesh->ForEachMeshContainer(
                [](D3DObject*, D3DFrame* frame, D3DMesh* c, void*) {
                    D3DMesh::SetWorldTransform(c, frame);
                    for (DWORD i = 0; i < c->NumMaterials; ++i) {
                        D3D_GetDevice()->SetMaterial(&c->pMaterials[i].MatD3D);
                        SetFieldTexture(0, c, int(i));
                        c->MeshData.pMesh->DrawSubset(i);
                    }
                    return 1;
                },
                nullptr);
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_FieldFrame_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {
void BM_FieldPrepareTargets(benchmark::State& state)
{
    patch_t& p = patch();
    for (auto _ : state)
        CFieldMap::PrepareTargets(p.settings);
}
BENCHMARK(BM_FieldPrepareTargets)->Unit(benchmark::kMicrosecond);
void BM_FieldScenePass(benchmark::State& state)
{
    patch_t& p = patch();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    for (auto _ : state) {
        device->BeginScene();
        camera(p.settings);
        CFieldMap::RenderScene(p.map);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_FieldScenePass)->Unit(benchmark::kMicrosecond);
void BM_FieldVisibilityTests(benchmark::State& state)
{
    patch_t& p = patch();
    int n = 0;
    for (auto _ : state)
        for (CModel* m : p.models)
            n += m->IsVisible();
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_FieldVisibilityTests)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_MAIN();
