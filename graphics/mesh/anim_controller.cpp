// The animation controller: tracks, track events, mixing into the bound frame matrices and the
// callback keys passed on the way.
#include "graphics/mesh/anim_local.h"

#include "foundation/log/debug_log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Callback keys a single advance may report; more means a tiny period against a long step, and
// the rest are dropped rather than spinning.
constexpr size_t kMaxCallbacksPerAdvance = 4096;

// A frame driven by name. The matrix belongs to whoever bound it and must outlive the binding. The
// rest pose is taken from the matrix at binding and fills in whatever a channel does not set.
struct Output {
    std::string name;
    D3DXMATRIX* matrix = nullptr;
    MeshAnimPose rest;
};

// A change keyed for a moment of controller time, not of track position. The value holds the
// target speed, weight or position, or 0 and 1 for enable, according to the type.
struct TrackEvent {
    D3DXEVENTHANDLE handle;
    D3DXEVENT_TYPE type;
    double start;
    double duration;
    D3DXTRANSITION_TYPE transition;
    double value;
    bool started = false;
    // Taken from the track when the event first runs, not when it is keyed, so a ramp begins at
    // whatever value the track has by then.
    double from = 0.0;
};

// Playback state of one track. The set is an index into Impl::sets, or -1 for none. The position
// is in seconds and is not wrapped here; the set folds it into its period when it is sampled.
struct Track {
    int set = -1;
    BOOL enable = FALSE;
    float speed = 1.0f;
    float weight = 1.0f;
    double position = 0.0;
    // Set when the position was placed rather than reached: keys exactly at it still fire.
    bool placed = true;
    // Changes whenever the set or the position is replaced; reports gathered before are stale.
    unsigned generation = 0;
    std::vector<TrackEvent> events;
};

// A callback found during an advance but not yet reported. The generation is the track's at that
// moment, so that AdvanceTime can tell whether a handler has since moved the track.
struct PendingCallback {
    double position;
    UINT track;
    size_t order;
    unsigned generation;
    void* data;
};

// Builds scale, then rotation, then translation for row vectors: each of the first three rows is a
// rotated axis times its own scale, and the fourth row is the translation.
void compose(const MeshAnimPose& pose, D3DXMATRIX* out)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &pose.rotation);
    for (int c = 0; c < 3; ++c) {
        out->m[0][c] = rotation.m[0][c] * pose.scale.x;
        out->m[1][c] = rotation.m[1][c] * pose.scale.y;
        out->m[2][c] = rotation.m[2][c] * pose.scale.z;
    }
    out->_14 = out->_24 = out->_34 = 0.0f;
    out->_41 = pose.translation.x;
    out->_42 = pose.translation.y;
    out->_43 = pose.translation.z;
    out->_44 = 1.0f;
}

MeshAnimPose decompose(const D3DXMATRIX& m)
{
    MeshAnimPose pose;
    // A matrix that cannot be decomposed, such as one with a zero scale, still gives its
    // translation, with the default scale and rotation.
    if (FAILED(D3DXMatrixDecompose(&pose.scale, &pose.rotation, &pose.translation, &m))) {
        pose = MeshAnimPose();
        pose.translation = D3DXVECTOR3(m._41, m._42, m._43);
    }
    return pose;
}

// Occurrences of a key at `at` + k × `cycle` (k ≥ 0) within (from, to], or [from, to] when
// `inclusive`; a cycle of 0 means the key happens once.
template <class Fn>
void occurrences(double at, double cycle, double from, double to, bool inclusive, Fn&& fn)
{
    // Leaving out the start keeps a key from firing twice across steps: with steps 0 to 1 and 1 to
    // 2, a key at 1 fires in the first only.
    auto inside = [&](double t) { return (inclusive ? t >= from : t > from) && t <= to; };
    if (!(cycle > 0.0)) {
        if (inside(at))
            fn(at);
        return;
    }
    // Jumps close to the start of the range instead of counting up from zero. For a key at 0.5
    // with cycle 2 and the range 5 to 7, k starts at 2: 4.5 is too early, 6.5 fires and 8.5 ends
    // the loop.
    double k = std::max(0.0, std::floor((from - at) / cycle));
    // The bound on rounds ends the loop even when the cycle is tiny against the range.
    for (int guard = 0; guard < 1 << 16; ++guard, k += 1.0) {
        const double t = at + k * cycle;
        if (t > to)
            break;
        if (inside(t))
            fn(t);
    }
}

} // namespace

// The controller's whole state. Sets, outputs and links refer to each other by index, so link()
// has to run again if the sets are ever replaced, and outputs must not be reordered without it.
struct MeshAnimController::Impl {
    std::vector<std::unique_ptr<MeshAnimSet>> sets;
    std::vector<Output> outputs;
    // For each set, for each of its channels, the output it drives (-1: a channel without a frame).
    std::vector<std::vector<int>> links;
    Track tracks[kTracks];
    double time = 0.0;
    D3DXEVENTHANDLE next_event = 1;
    // Expires with the controller, so that an advance notices a handler that destroyed it.
    std::shared_ptr<char> life = std::make_shared<char>();
    bool advancing = false;
    // Scratch of write_outputs, kept to spare an allocation per step.
    struct Mix {
        MeshAnimPose pose;
        float weight = 0.0f;
    };
    std::vector<Mix> mix;

    // Gives each distinct frame name one output, shared by the channels of all sets that name it.
    // That sharing lets write_outputs blend tracks playing different sets on the same frame.
    void link()
    {
        links.clear();
        for (const auto& set : sets) {
            std::vector<int> channel_outputs;
            for (const MeshAnimChannel& channel : set->data().channels) {
                int found = -1;
                if (!channel.frame.empty()) {
                    for (size_t o = 0; o < outputs.size() && found < 0; ++o)
                        if (outputs[o].name == channel.frame)
                            found = int(o);
                    if (found < 0) {
                        outputs.push_back({channel.frame});
                        found = int(outputs.size() - 1);
                    }
                }
                channel_outputs.push_back(found);
            }
            links.push_back(std::move(channel_outputs));
        }
    }

    D3DXEVENTHANDLE key(UINT track, TrackEvent event)
    {
        if (track >= kTracks)
            return 0;
        event.handle = next_event++;
        // Zero is the failure result of the Key functions, so the counter skips it when it wraps.
        if (next_event == 0)
            next_event = 1;
        std::vector<TrackEvent>& events = tracks[track].events;
        // Kept in start order; equal starts stay in the order they were keyed.
        const auto at = std::upper_bound(events.begin(), events.end(), event.start,
                                         [](double s, const TrackEvent& e) { return s < e.start; });
        events.insert(at, event);
        return event.handle;
    }

    // Applies the events due by the current time. The list is in start order, so the first event
    // still to come ends the walk. Finished events are erased, while a running ramp stays and is
    // applied again on the next advance.
    void run_events(Track& track)
    {
        auto& events = track.events;
        for (size_t i = 0; i < events.size();) {
            TrackEvent& e = events[i];
            if (e.start > time)
                break;
            bool done = true;
            switch (e.type) {
            case D3DXEVENT_TRACKSPEED:
            case D3DXEVENT_TRACKWEIGHT: {
                float& target = e.type == D3DXEVENT_TRACKSPEED ? track.speed : track.weight;
                if (!e.started) {
                    e.started = true;
                    e.from = target;
                }
                // Fraction of the ramp passed, with a zero duration jumping straight to the end.
                // Start 2, duration 4 and time 3 give 0.25: from 1 to 3 that is 1.5 linearly, or
                // 1.3125 with easing, where 0.25 becomes 0.15625.
                double f = e.duration > 0.0 ? std::min(1.0, (time - e.start) / e.duration) : 1.0;
                done = f >= 1.0;
                if (e.transition == D3DXTRANSITION_EASEINEASEOUT)
                    f = f * f * (3.0 - 2.0 * f);
                target = float(e.from + (e.value - e.from) * f);
                break;
            }
            case D3DXEVENT_TRACKPOSITION:
                track.position = e.value;
                track.placed = true;
                ++track.generation;
                break;
            case D3DXEVENT_TRACKENABLE:
                track.enable = e.value != 0.0;
                break;
            default:
                break;
            }
            if (done)
                events.erase(events.begin() + ptrdiff_t(i));
            else
                ++i;
        }
    }

    // Samples the enabled tracks and blends them per output, then writes the matrices. An output
    // that no track reaches keeps the matrix it had.
    void write_outputs()
    {
        mix.assign(outputs.size(), Mix());
        for (const Track& track : tracks) {
            // Written as a negated comparison so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!track.enable || track.set < 0 || !(track.weight > 0.0f))
                continue;
            const MeshAnimSet& set = *sets[size_t(track.set)];
            // Channel keys are timed in the source's ticks, so the folded position in seconds is
            // converted before sampling.
            const double ticks = set.GetPeriodicPosition(track.position) * set.GetSourceTicksPerSecond();
            const auto& channels = set.data().channels;
            const std::vector<int>& to = links[size_t(track.set)];
            for (size_t c = 0; c < channels.size(); ++c) {
                if (to[c] < 0 || outputs[size_t(to[c])].matrix == nullptr)
                    continue;
                Output& out = outputs[size_t(to[c])];
                MeshAnimPose pose = out.rest;
                SampleMeshAnimChannel(channels[c], ticks, &pose);
                Mix& m = mix[size_t(to[c])];
                if (m.weight == 0.0f) {
                    m.pose = pose;
                    m.weight = track.weight;
                    continue;
                }
                // Weighted mean, so that two tracks fading against each other keep a whole pose.
                const float total = m.weight + track.weight;
                // Share of the new track in the running mean. Weights 1, 1 and 2 give f = 1/2 and
                // then 2/4, so the tracks end with 1/4, 1/4 and 1/2. Slerp has no such exact mean,
                // so with three or more tracks the rotation can depend on track order.
                const float f = track.weight / total;
                D3DXVec3Lerp(&m.pose.scale, &m.pose.scale, &pose.scale, f);
                D3DXVec3Lerp(&m.pose.translation, &m.pose.translation, &pose.translation, f);
                D3DXQuaternionSlerp(&m.pose.rotation, &m.pose.rotation, &pose.rotation, f);
                m.weight = total;
            }
        }
        for (size_t o = 0; o < outputs.size(); ++o)
            if (mix[o].weight > 0.0f)
                compose(mix[o].pose, outputs[o].matrix);
    }

    // Collects the callback keys that a track passes between two positions. It only reads the
    // track, so AdvanceTime must call it before clearing the placed flag, which decides whether a
    // key exactly at the start counts.
    void gather(UINT t, double from, double to, std::vector<PendingCallback>* out)
    {
        const Track& track = tracks[t];
        // A track moving backwards reports no keys, and neither does one with a NaN position.
        if (track.set < 0 || !(to >= from))
            return;
        const MeshAnimSet& set = *sets[size_t(track.set)];
        const auto& keys = set.GetCallbackKeys();
        if (keys.empty())
            return;
        const double tps = set.GetSourceTicksPerSecond();
        const double period = set.GetPeriod();
        const bool inclusive = track.placed;
        for (size_t k = 0; k < keys.size(); ++k) {
            const double at = double(keys[k].Time) / tps;
            auto add = [&](double position) {
                if (out->size() < kMaxCallbacksPerAdvance)
                    out->push_back({position, t, out->size(), track.generation, keys[k].pCallbackData});
            };
            switch (set.GetPlaybackType()) {
            case D3DXPLAY_ONCE:
                if (at <= period)
                    occurrences(at, 0.0, from, to, inclusive, add);
                break;
            // A full there-and-back takes two periods. With period 2, a key at 0.5 fires at 0.5
            // and 4.5 on the way out, and at 3.5 and 7.5 on the way back.
            case D3DXPLAY_PINGPONG:
                occurrences(at, 2.0 * period, from, to, inclusive, add);
                // Keys at either turning point are passed once per cycle; their mirrored times
                // would coincide with the ones above and fire twice.
                if (at < period && at > 0.0)
                    occurrences(2.0 * period - at, 2.0 * period, from, to, inclusive, add);
                break;
            default:
                occurrences(at, period, from, to, inclusive, add);
                break;
            }
        }
    }
};

MeshAnimController::MeshAnimController(std::vector<std::unique_ptr<MeshAnimSet>> sets)
    : impl_(new Impl)
{
    impl_->sets = std::move(sets);
    impl_->link();
    // As a freshly loaded D3DX controller: the first set plays on the first track.
    if (!impl_->sets.empty()) {
        impl_->tracks[0].set = 0;
        impl_->tracks[0].enable = TRUE;
    }
}

MeshAnimController::~MeshAnimController() = default;

// Copies the sets, tracks, pending events and time, but not the bindings: the copy writes no
// matrices until its own outputs are bound.
std::unique_ptr<MeshAnimController> MeshAnimController::Clone() const
{
    std::vector<std::unique_ptr<MeshAnimSet>> sets;
    for (const auto& set : impl_->sets)
        sets.push_back(std::make_unique<MeshAnimSet>(*set));
    auto copy = std::make_unique<MeshAnimController>(std::move(sets));
    // Done after construction, because the constructor puts the first set on track 0 and this has
    // to replace it.
    for (UINT t = 0; t < kTracks; ++t)
        copy->impl_->tracks[t] = impl_->tracks[t];
    copy->impl_->time = impl_->time;
    // Copied events keep their handles, so the counter must carry on from the same place for new
    // handles to differ from them.
    copy->impl_->next_event = impl_->next_event;
    return copy;
}

UINT MeshAnimController::GetNumOutputs() const { return UINT(impl_->outputs.size()); }

const char* MeshAnimController::GetOutputName(UINT output) const
{
    return output < impl_->outputs.size() ? impl_->outputs[output].name.c_str() : nullptr;
}

// Asks find for each output's matrix and returns how many were found. A null answer unbinds that
// output. The matrices should hold the rest pose at this point, since their current contents are
// recorded as such.
UINT MeshAnimController::BindOutputs(const std::function<D3DXMATRIX*(const char*)>& find)
{
    UINT bound = 0;
    for (Output& out : impl_->outputs) {
        out.matrix = find(out.name.c_str());
        if (out.matrix) {
            out.rest = decompose(*out.matrix);
            ++bound;
        }
    }
    return bound;
}

// A null matrix unbinds the output and still returns true; false means that no output has this
// name. The first match is enough, as link() gives a name only one output.
bool MeshAnimController::BindOutput(const char* frame_name, D3DXMATRIX* matrix)
{
    if (frame_name == nullptr)
        return false;
    for (Output& out : impl_->outputs) {
        if (out.name == frame_name) {
            out.matrix = matrix;
            if (matrix)
                out.rest = decompose(*matrix);
            return true;
        }
    }
    return false;
}

UINT MeshAnimController::GetNumAnimationSets() const { return UINT(impl_->sets.size()); }

MeshAnimSet* MeshAnimController::GetAnimationSet(UINT index) const
{
    return index < impl_->sets.size() ? impl_->sets[index].get() : nullptr;
}

int MeshAnimController::GetAnimationSetIndex(const char* exact_name) const
{
    if (exact_name == nullptr)
        return -1;
    for (size_t i = 0; i < impl_->sets.size(); ++i)
        if (std::strcmp(impl_->sets[i]->GetName(), exact_name) == 0)
            return int(i);
    return -1;
}

// Only the set changes: position, speed, weight and enable stay. The new generation drops
// callbacks of the old set that are still waiting in a running advance.
HRESULT MeshAnimController::SetTrackAnimationSet(UINT track, UINT set_index)
{
    if (track >= kTracks || set_index >= impl_->sets.size())
        return D3DERR_INVALIDCALL;
    Track& t = impl_->tracks[track];
    t.set = int(set_index);
    t.placed = true;
    ++t.generation;
    return D3D_OK;
}

MeshAnimSet* MeshAnimController::GetTrackAnimationSet(UINT track) const
{
    const int index = GetTrackAnimationSetIndex(track);
    return index < 0 ? nullptr : impl_->sets[size_t(index)].get();
}

int MeshAnimController::GetTrackAnimationSetIndex(UINT track) const
{
    return track < kTracks ? impl_->tracks[track].set : -1;
}

HRESULT MeshAnimController::SetTrackEnable(UINT track, BOOL enable)
{
    if (track >= kTracks)
        return D3DERR_INVALIDCALL;
    impl_->tracks[track].enable = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT MeshAnimController::SetTrackSpeed(UINT track, float speed)
{
    if (track >= kTracks || !std::isfinite(speed))
        return D3DERR_INVALIDCALL;
    // Negative speeds are accepted and play the track backwards, during which gather reports no
    // callbacks.
    impl_->tracks[track].speed = speed;
    return D3D_OK;
}

HRESULT MeshAnimController::SetTrackWeight(UINT track, float weight)
{
    if (track >= kTracks || !std::isfinite(weight))
        return D3DERR_INVALIDCALL;
    impl_->tracks[track].weight = weight;
    return D3D_OK;
}

HRESULT MeshAnimController::SetTrackPosition(UINT track, double position)
{
    if (track >= kTracks || !std::isfinite(position))
        return D3DERR_INVALIDCALL;
    Track& t = impl_->tracks[track];
    t.position = position;
    t.placed = true;
    ++t.generation;
    return D3D_OK;
}

HRESULT MeshAnimController::GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) const
{
    if (track >= kTracks || desc == nullptr)
        return D3DERR_INVALIDCALL;
    const Track& t = impl_->tracks[track];
    desc->Priority = D3DXPRIORITY_LOW;
    desc->Weight = t.weight;
    desc->Speed = t.speed;
    desc->Position = t.position;
    desc->Enable = t.enable;
    return D3D_OK;
}

D3DXEVENTHANDLE MeshAnimController::KeyTrackSpeed(UINT track, float speed, double start,
                                                  double duration, D3DXTRANSITION_TYPE transition)
{
    // The negated comparison on the duration also rejects NaN. A start already in the past is
    // accepted and takes effect at the next advance.
    if (!std::isfinite(speed) || !std::isfinite(start) || !(duration >= 0.0))
        return 0;
    return impl_->key(track, {0, D3DXEVENT_TRACKSPEED, start, duration, transition, speed});
}

D3DXEVENTHANDLE MeshAnimController::KeyTrackWeight(UINT track, float weight, double start,
                                                   double duration, D3DXTRANSITION_TYPE transition)
{
    if (!std::isfinite(weight) || !std::isfinite(start) || !(duration >= 0.0))
        return 0;
    return impl_->key(track, {0, D3DXEVENT_TRACKWEIGHT, start, duration, transition, weight});
}

D3DXEVENTHANDLE MeshAnimController::KeyTrackPosition(UINT track, double position, double start)
{
    if (!std::isfinite(position) || !std::isfinite(start))
        return 0;
    return impl_->key(track, {0, D3DXEVENT_TRACKPOSITION, start, 0.0, D3DXTRANSITION_LINEAR, position});
}

D3DXEVENTHANDLE MeshAnimController::KeyTrackEnable(UINT track, BOOL enable, double start)
{
    if (!std::isfinite(start))
        return 0;
    return impl_->key(track, {0, D3DXEVENT_TRACKENABLE, start, 0.0, D3DXTRANSITION_LINEAR,
                              enable ? 1.0 : 0.0});
}

// Handles are unique across the tracks, so no track number is needed. An event that has finished
// is already erased and gives D3DERR_INVALIDCALL.
HRESULT MeshAnimController::UnkeyEvent(D3DXEVENTHANDLE event)
{
    for (Track& t : impl_->tracks) {
        for (auto it = t.events.begin(); it != t.events.end(); ++it) {
            if (it->handle == event) {
                t.events.erase(it);
                return D3D_OK;
            }
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT MeshAnimController::UnkeyAllTrackEvents(UINT track)
{
    if (track >= kTracks)
        return D3DERR_INVALIDCALL;
    impl_->tracks[track].events.clear();
    return D3D_OK;
}

UINT MeshAnimController::GetNumPendingTrackEvents(UINT track) const
{
    return track < kTracks ? UINT(impl_->tracks[track].events.size()) : 0;
}

double MeshAnimController::GetTime() const { return impl_->time; }

// Sets the clock to zero and moves the pending events with it: at time 10, an event due at 12
// becomes due at 2. A ramp in progress keeps its fraction, and track positions are not touched.
HRESULT MeshAnimController::ResetTime()
{
    for (Track& t : impl_->tracks)
        for (TrackEvent& e : t.events)
            e.start -= impl_->time;
    impl_->time = 0.0;
    return D3D_OK;
}

// Runs due events, moves the enabled tracks, writes the matrices and then reports the callbacks.
// Zero seconds is allowed: it refreshes the matrices and fires keys exactly at a freshly placed
// position. A call from inside a handler is refused.
HRESULT MeshAnimController::AdvanceTime(double seconds, ID3DXAnimationCallbackHandler* handler)
{
    if (!(seconds >= 0.0) || !std::isfinite(seconds) || impl_->advancing)
        return D3DERR_INVALIDCALL;
    Impl& s = *impl_;
    s.time += seconds;
    std::vector<PendingCallback> pending;
    for (UINT t = 0; t < kTracks; ++t) {
        Track& track = s.tracks[t];
        // Runs for disabled tracks too, or a keyed enable could never switch one on. It also comes
        // before the position is read, so that a keyed position or speed counts in this step.
        s.run_events(track);
        if (!track.enable)
            continue;
        const double from = track.position;
        track.position += seconds * double(track.speed);
        s.gather(t, from, track.position, &pending);
        track.placed = false;
    }
    // Written before any callback, so handlers see the matrices of the new time.
    s.write_outputs();
    if (pending.empty() || handler == nullptr)
        return D3D_OK;

    // Orders by position within the track, then by track number; the stable sort leaves equal keys
    // in the order they were gathered.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const PendingCallback& a, const PendingCallback& b) {
                         return a.position != b.position ? a.position < b.position : a.track < b.track;
                     });
    // Cleared on every way out unless the handler destroyed the controller.
    struct Reentry {
        Impl& s;
        std::weak_ptr<char> alive;
        ~Reentry()
        {
            if (!alive.expired())
                s.advancing = false;
        }
    } reentry{s, s.life};
    s.advancing = true;
    for (const PendingCallback& p : pending) {
        // A handler may have given this track another set or position, in which case its remaining
        // reports no longer apply. Other tracks still get theirs.
        if (s.tracks[p.track].generation != p.generation)
            continue;
        handler->HandleCallback(p.track, p.data);
        // After a handler has destroyed the controller nothing in s may be touched. The pending
        // list and the weak pointer are locals, so they remain usable.
        if (reentry.alive.expired())
            return D3D_OK;
    }
    return D3D_OK;
}

// Null has two meanings, told apart by the result: D3DXFERR_PARSEERROR when reading failed, and
// S_OK when the file was read but holds no animation. Callers that treat null as an error should
// check it.
std::unique_ptr<MeshAnimController> LoadMeshAnimController(const void* x_file_bytes, size_t size,
                                                           HRESULT* result,
                                                           const wchar_t* name_for_log)
{
    std::vector<std::shared_ptr<const MeshAnimSet::Data>> data;
    std::string error;
    if (!ReadMeshAnimSets(x_file_bytes, size, &data, &error)) {
        debug_wprintf(L"%S: %S \"%s\"", "LoadMeshAnimController", error.c_str(),
                      name_for_log ? name_for_log : L"(NILL)");
        if (result)
            *result = D3DXFERR_PARSEERROR;
        return nullptr;
    }
    if (result)
        *result = S_OK;
    if (data.empty())
        return nullptr;
    std::vector<std::unique_ptr<MeshAnimSet>> sets;
    for (auto& d : data)
        sets.push_back(std::make_unique<MeshAnimSet>(std::move(d)));
    return std::make_unique<MeshAnimController>(std::move(sets));
}
