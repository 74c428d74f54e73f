// The animation controller's own business: the key data of a set and the X-file reader that
// fills it. Only graphics/mesh/anim_*.cpp include this.
#pragma once

#include "graphics/mesh/anim_controller.h"

#include <string>
#include <vector>

struct MeshAnimVectorKey {
    double ticks;
    D3DXVECTOR3 value;
};

struct MeshAnimRotationKey {
    double ticks;
    D3DXQUATERNION value;
};

// The keys of one frame in one set, each list sorted by time.
struct MeshAnimChannel {
    std::string frame;
    std::vector<MeshAnimVectorKey> scale;
    std::vector<MeshAnimRotationKey> rotation;
    std::vector<MeshAnimVectorKey> translation;
    bool open = false;  // AnimationOptions: does not wrap around (plays once)
};

struct MeshAnimSet::Data {
    std::string name;
    double ticks_per_second = 4800.0;
    double period_ticks = 0.0;
    D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
    std::vector<MeshAnimChannel> channels;
};

// Which parts of a pose a channel keys; the rest stays as the caller filled it.
struct MeshAnimPose {
    D3DXVECTOR3 scale{1.0f, 1.0f, 1.0f};
    D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 translation{0.0f, 0.0f, 0.0f};
};
void SampleMeshAnimChannel(const MeshAnimChannel& channel, double ticks, MeshAnimPose* pose);

// Ticks per second when the file has no AnimTicksPerSecond object (the X-file default).
constexpr double kMeshAnimDefaultTicksPerSecond = 4800.0;

// Reads the animation sets of an X file (text or binary, 32- or 64-bit floats). On success the
// sets are in file order (empty when the file has none); on failure `error` says why.
bool ReadMeshAnimSets(const void* bytes, size_t size,
                      std::vector<std::shared_ptr<const MeshAnimSet::Data>>* sets,
                      std::string* error);
