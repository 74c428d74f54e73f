// Animation sets: mapping a track position into the set's period and sampling its keys (linear
// for scale and translation, spherical for rotation, holding the first and last keys outside
// their range).
#include "graphics/mesh/anim_local.h"

#include <algorithm>
#include <cmath>

namespace {

// Finds the keys on either side of `ticks` and the blend factor between them. upper_bound yields
// the first key strictly later, so a time equal to a key's selects that key with f = 0, and the
// two keys used in the division can't share a time. With keys at 0, 10, 10 and 20, tick 10 lands
// on the second key at 10, and tick 15 gives f = 0.5.
template <class Key>
bool bracket(const std::vector<Key>& keys, double ticks, const Key** a, const Key** b, float* f)
{
    if (keys.empty())
        return false;
    const auto after = std::upper_bound(keys.begin(), keys.end(), ticks,
                                        [](double t, const Key& k) { return t < k.ticks; });
    if (after == keys.begin()) {
        *a = *b = &keys.front();
        *f = 0.0f;
    } else if (after == keys.end()) {
        *a = *b = &keys.back();
        *f = 0.0f;
    } else {
        *a = &*(after - 1);
        *b = &*after;
        *f = float((ticks - (*a)->ticks) / ((*b)->ticks - (*a)->ticks));
    }
    return true;
}

// Leaves `out` untouched when there are no keys; SampleMeshAnimChannel relies on this to keep the
// caller's values.
bool sample(const std::vector<MeshAnimVectorKey>& keys, double ticks, D3DXVECTOR3* out)
{
    const MeshAnimVectorKey *a, *b;
    float f;
    if (!bracket(keys, ticks, &a, &b, &f))
        return false;
    D3DXVec3Lerp(out, &a->value, &b->value, f);
    return true;
}

bool sample(const std::vector<MeshAnimRotationKey>& keys, double ticks, D3DXQUATERNION* out)
{
    const MeshAnimRotationKey *a, *b;
    float f;
    if (!bracket(keys, ticks, &a, &b, &f))
        return false;
    D3DXQuaternionSlerp(out, &a->value, &b->value, f);
    return true;
}

} // namespace

void SampleMeshAnimChannel(const MeshAnimChannel& channel, double ticks, MeshAnimPose* pose)
{
    sample(channel.scale, ticks, &pose->scale);
    sample(channel.rotation, ticks, &pose->rotation);
    sample(channel.translation, ticks, &pose->translation);
}

// playback_ reads through data_, not the moved-from parameter, which works because data_ is
// declared first. `data` must not be null.
MeshAnimSet::MeshAnimSet(std::shared_ptr<const Data> data)
    : data_(std::move(data)), playback_(data_->playback)
{
}

const char* MeshAnimSet::GetName() const { return data_->name.c_str(); }

double MeshAnimSet::GetSourceTicksPerSecond() const { return data_->ticks_per_second; }

double MeshAnimSet::GetPeriod() const { return data_->period_ticks / data_->ticks_per_second; }

double MeshAnimSet::GetPeriodicPosition(double position) const
{
    const double period = GetPeriod();
    // A set whose only keys are at time 0 has no period, and fmod by 0 would give NaN.
    if (!(period > 0.0) || !std::isfinite(position))
        return 0.0;
    switch (playback_) {
    case D3DXPLAY_ONCE:
        return std::clamp(position, 0.0, period);
    // Runs forward, then back: with a period of 2 s, position 3 maps to 1 and position 5 also maps
    // to 1.
    case D3DXPLAY_PINGPONG: {
        double p = std::fmod(position, 2.0 * period);
        if (p < 0.0)
            p += 2.0 * period;
        return p > period ? 2.0 * period - p : p;
    }
    // Position 2 of a 2 s loop is already 0 again, the first pose. fmod keeps the sign, so -0.5
    // needs the correction to become 1.5.
    default: {
        double p = std::fmod(position, period);
        if (p < 0.0)
            p += period;
        return p;
    }
    }
}

UINT MeshAnimSet::GetNumAnimations() const { return UINT(data_->channels.size()); }

const char* MeshAnimSet::GetAnimationName(UINT animation) const
{
    return animation < data_->channels.size() ? data_->channels[animation].frame.c_str() : nullptr;
}

bool MeshAnimSet::GetSRT(double periodic_position, UINT animation, D3DXVECTOR3* scale,
                         D3DXQUATERNION* rotation, D3DXVECTOR3* translation) const
{
    if (animation >= data_->channels.size())
        return false;
    MeshAnimPose pose;
    // The position is not wrapped here; callers pass it through GetPeriodicPosition first. At 4800
    // ticks per second, 0.5 s samples tick 2400.
    SampleMeshAnimChannel(data_->channels[animation], periodic_position * data_->ticks_per_second,
                          &pose);
    if (scale)
        *scale = pose.scale;
    if (rotation)
        *rotation = pose.rotation;
    if (translation)
        *translation = pose.translation;
    return true;
}

void MeshAnimSet::SetCallbackKeys(std::vector<D3DXKEY_CALLBACK> keys)
{
    // The stable sort keeps keys with equal times in the order they were given.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const D3DXKEY_CALLBACK& a, const D3DXKEY_CALLBACK& b) { return a.Time < b.Time; });
    callbacks_ = std::move(keys);
}
