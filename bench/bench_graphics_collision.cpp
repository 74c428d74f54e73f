// Walking on a collision mesh: a body walking 1,000 steps over the demo yard's collision file
// (floods from the body's face for the floor, walls and corners of each step), against the same
// walk that finds the floor of each step by testing every floor face of the mesh and knows no
// walls. The ratio is what the slides along the outline and the corner holds cost over a plain
// floor lookup; the floods keep a step to the faces around the body, so the walk does not grow
// with the size of the mesh the way the baseline does.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "bench/bench_device.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/field/collision.h"

namespace {

struct Yard {
    std::string error;
    CollisionMesh* mesh = nullptr;
};

Yard& yard()
{
    static Yard y = [] {
        Yard made;
        made.error = bench::open_device(L"bench_collision", 64, 64, false);
        if (!made.error.empty())
            return made;
        bench::use_demo_data();
        if (FAILED(Collision_Load(CreateFileName(ReadFolderTable, kReadMesh, L"efftestwayB"), &made.mesh)))
            made.error = "the demo collision file did not load";
        return made;
    }();
    return y;
}

// Step i of the walk: a slow turn, so the body runs into walls, corners and the ramp.
D3DXVECTOR3 step_of(int i)
{
    const float angle = float(i) * 0.013f;
    return D3DXVECTOR3(std::cos(angle) * 0.3f, 0, std::sin(angle) * 0.3f);
}

constexpr int kSteps = 1000;

void BM_CollisionWalk(benchmark::State& state)
{
    Yard& y = yard();
    if (!y.error.empty()) {
        state.SkipWithError(y.error.c_str());
        return;
    }
    for (auto _ : state) {
        CollisionQuery body;
        body.radius = 0.5f;
        body.height = 4.0f;
        CollisionPlace(y.mesh, body, D3DXVECTOR3(0, 0, 0));
        for (int i = 0; i < kSteps; ++i)
            MoveStep(y.mesh, body, step_of(i));
        benchmark::DoNotOptimize(body.position);
    }
}
BENCHMARK(BM_CollisionWalk)->Unit(benchmark::kMicrosecond);

void BM_CollisionWalk_Baseline(benchmark::State& state)
{
    Yard& y = yard();
    if (!y.error.empty()) {
        state.SkipWithError(y.error.c_str());
        return;
    }
    const D3DXVECTOR3 up(0, 1, 0);
    for (auto _ : state) {
        D3DXVECTOR3 at(0, 0, 0);
        for (int i = 0; i < kSteps; ++i) {
            const D3DXVECTOR3 target = at + step_of(i);
            const int face = FindFloorAt(*y.mesh, target);
            if (face >= 0) {
                const D3DXVECTOR3 top = target + up;
                D3DXPlaneIntersectLine(&at, &y.mesh->facePlane[face], &target, &top);
            }
        }
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_CollisionWalk_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
