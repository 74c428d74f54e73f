// Model animation: reading a character's animation sets and playing a cross-fade of two of them
// over its bones, the work every animated model does each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/mesh/anim_controller.h"

namespace {

constexpr int kBones = 40;
constexpr int kKeys = 60;

// Two sets over kBones bones, each bone keyed in rotation, scale and translation kKeys times.
std::string character_file()
{
    // At 30 ticks a second, keys at ticks 0 to 59 span just under two seconds.
    std::string text = "xof 0303txt 0032\nAnimTicksPerSecond { 30; }\n";
    // Both sets get identical keys, 2 x 40 x 3 x 60 = 14,400 in all; only the set names differ.
    for (const char* set : {"Walk", "Run"}) {
        text += std::string("AnimationSet ") + set + " {\n";
        for (int b = 0; b < kBones; ++b) {
            text += " Animation { { Bone" + std::to_string(b) + " }\n";
            for (int type : {0, 1, 2}) {
                text += "  AnimationKey { " + std::to_string(type) + "; " + std::to_string(kKeys) + ";";
                for (int k = 0; k < kKeys; ++k) {
                    const float a = 0.05f * float(k + b);
                    text += " " + std::to_string(k) + (type == 0 ? ";4;" : ";3;");
                    // Rotation keys hold four values, w first; cos and sin of one angle keep the
                    // quaternion at unit length.
                    if (type == 0)
                        text += std::to_string(std::cos(a)) + ",0," + std::to_string(std::sin(a)) + ",0";
                    else
                        text += std::to_string(1.0f + a) + "," + std::to_string(a) + ",0";
                    // The last key of a list ends in a semicolon where the others have a comma.
                    text += k + 1 < kKeys ? ";;," : ";;;";
                }
                text += " }\n";
            }
            text += " }\n";
        }
        text += "}\n";
    }
    return text;
}

void BM_MeshAnimLoad(benchmark::State& state)
{
    const std::string file = character_file();
    for (auto _ : state) {
        // The controller dies at the end of each pass, so its release is timed along with the
        // parse.
        auto controller = LoadMeshAnimController(file.data(), file.size());
        benchmark::DoNotOptimize(controller.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_MeshAnimLoad);

void BM_MeshAnimCrossFadeStep(benchmark::State& state)
{
    const std::string file = character_file();
    auto controller = LoadMeshAnimController(file.data(), file.size());
    std::vector<D3DXMATRIX> bones(kBones);
    // Bone names map to matrices by their number: "Bone12" loses four characters and gives
    // &bones[12]. The vector has its full size before binding and is never resized, so these
    // addresses stay valid.
    controller->BindOutputs([&](const char* name) -> D3DXMATRIX* {
        return &bones[size_t(std::stoi(std::string(name).substr(4)))];
    });
    controller->SetTrackAnimationSet(1, 1);
    controller->SetTrackEnable(1, TRUE);
    controller->SetTrackWeight(1, 0.5f);
    controller->SetTrackWeight(0, 0.5f);
    for (auto _ : state) {
        // One thirtieth of a second is one tick, so each pass advances by one key interval.
        controller->AdvanceTime(1.0 / 30.0, nullptr);
        benchmark::DoNotOptimize(bones.data());
    }
}
BENCHMARK(BM_MeshAnimCrossFadeStep);

} // namespace

BENCHMARK_MAIN();
