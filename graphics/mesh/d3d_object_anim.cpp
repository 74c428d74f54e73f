// D3DObject animation: switching sets with a cross-fade on two tracks, advancing time in
// thirtieth-of-a-second steps, finding sets by name, and animation events (sounds and game
// events) as callback keys of the sets.
#include "graphics/mesh/d3d_object.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/mesh/anim_controller.h"
#include "graphics/mesh/mesh_local.h"
#include "graphics/sound_cues.h"

namespace {

constexpr double kStep = 1.0 / 30.0;

// One event in memory. data comes first: a callback key's data points at it, and the handler
// finds the event (and its sound) from that address.
struct AnimationEvent {
    MeshEventData data;
    // In the set's own ticks, the unit AssignKeys also uses for the end key. It goes into the key
    // unconverted.
    uint32_t time;
    // Null for an event that is not a sound, or when no hooks were installed or no file name could
    // be made at load. A non-null pointer stands for one reference held by this event, so copying
    // an event needs an add_ref.
    void* sound;  // through the sound-cue hooks
};
static_assert(offsetof(AnimationEvent, data) == 0, "callback data is the event's address");

struct AnimationEventList {
    // Cast to D3DXPLAYBACK_TYPE when keys are assigned; HandleCallback takes 1 as play once and
    // hold.
    uint32_t playback = 0;
    // Callback keys hold the addresses of these elements, so the vector must not grow or be
    // reordered once AssignKeys has run, unless the keys are assigned again.
    std::vector<AnimationEvent> events;
};

// Null becomes the empty string. FindAnimation lowers both the stored names and the name it looks
// for through here, so the two sides fold letters the same way.
std::string lower_case(const char* text)
{
    std::string lower = text != nullptr ? text : "";
    if (!lower.empty())
        CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    return lower;
}

// Clears each pointer after the release, so a second pass over the same list releases nothing
// twice. The events themselves stay.
void release_sounds(AnimationEventList& list)
{
    const SoundCueHooks* hooks = GetSoundCueHooks();
    for (auto& event : list.events) {
        if (event.sound != nullptr && hooks != nullptr && hooks->release != nullptr)
            hooks->release(event.sound);
        event.sound = nullptr;
    }
}

// Passes the controller's key callbacks on to the object. It holds a bare pointer without a
// reference; the object's Animation owns the handler, and a duplicate needs a handler of its own.
class ObjectCallbackHandler final : public ID3DXAnimationCallbackHandler {
public:
    explicit ObjectCallbackHandler(D3DObject* object) : object_(object) {}
    STDMETHOD(HandleCallback)(UINT track, LPVOID data) override { return object_->HandleCallback(track, data); }

private:
    D3DObject* object_;
};

} // namespace

// Made on demand by whichever comes first: a loaded controller, a recorded event list or an event
// callback. It can therefore exist without a controller, which is why HasAnimation tests both
// pointers.
struct D3DObject::Animation {
    std::unique_ptr<MeshAnimController> controller;
    // Filled by the first FindAnimation and emptied by AssignKeys, after which the next search
    // builds it again.
    std::unordered_map<std::string, int> names;  // lower-cased set name -> index
    // Keyed by the set name exactly as written, unlike the lower-cased names table. A map keeps
    // its entries in place when others are added, so the event addresses in the keys survive later
    // SetEvents calls. Whether this pointer is null also decides how HandleCallback judges the end
    // of an animation.
    std::unique_ptr<std::map<std::string, AnimationEventList>> events;
    std::unique_ptr<ObjectCallbackHandler> handler;
    EventCallback callback = nullptr;
    void* callback_user = nullptr;

    ~Animation()
    {
        if (events)
            for (auto& entry : *events)
                release_sounds(entry.second);
    }
};

bool D3DObject::HasAnimation() const
{
    return anim_ != nullptr && anim_->controller != nullptr;
}

MeshAnimController* D3DObject::controller() const
{
    return anim_ != nullptr ? anim_->controller.get() : nullptr;
}

int D3DObject::GetNumAnimations() const
{
    return HasAnimation() ? static_cast<int>(anim_->controller->GetNumAnimationSets()) : 0;
}

// Event lists from the user data are recorded even when no controller came out of the data. They
// only become keys in AssignEvent. A later call that yields a controller replaces the earlier one.
HRESULT D3DObject::LoadAnimation(const void* data, size_t size)
{
    HRESULT hr = S_OK;
    auto controller = LoadMeshAnimController(data, size, &hr, path.c_str());
    // Malformed animation rejects the file; a reader that cannot read it leaves the model still.
    if (FAILED(hr) && hr != E_NOTIMPL)
        return hr;
    if (controller != nullptr) {
        if (anim_ == nullptr)
            anim_ = new Animation;
        // An update without a controller let the pending advance go; the first controller brings
        // it back, so the next update advances it even by no time.
        if (anim_->controller == nullptr)
            flags |= kObjectAdvancePending;
        // The controller writes straight into the frames' own matrices, found by name under root
        // when the function is called, so the tree must be in place by then. A name with no frame
        // gives null.
        controller->BindOutputs([this](const char* frame) -> D3DXMATRIX* {
            auto* found = static_cast<D3DFrame*>(D3DXFrameFind(root, frame));
            return found != nullptr ? &found->TransformationMatrix : nullptr;
        });
        anim_->controller = std::move(controller);
    }
    for (const auto& list : user_data_.events)
        SetEvents(list.animation.c_str(), list);
    return S_OK;
}

void D3DObject::DestroyAnimation()
{
    delete anim_;
    anim_ = nullptr;
}

// Gives the copy its own controller, event map and handler, so that neither object reaches into
// the other. The copy must have no animation state yet, since its pointer is simply overwritten,
// and its frame tree must already be there for binding by name.
HRESULT D3DObject::DuplicateAnimation(D3DObject* copy) const
{
    if (anim_ == nullptr)
        return S_OK;
    copy->anim_ = new Animation;
    Animation& to = *copy->anim_;
    if (anim_->controller != nullptr) {
        to.controller = anim_->controller->Clone();
        if (to.controller == nullptr)
            return E_OUTOFMEMORY;
        to.controller->BindOutputs([copy](const char* frame) -> D3DXMATRIX* {
            auto* found = static_cast<D3DFrame*>(D3DXFrameFind(copy->root, frame));
            return found != nullptr ? &found->TransformationMatrix : nullptr;
        });
        // The copy starts with both tracks off, matching the cleared track_enabled below; it plays
        // nothing until SetAnimation is called on it.
        for (UINT track = 0; track < MeshAnimController::kTracks; ++track)
            to.controller->SetTrackEnable(track, FALSE);
    }
    copy->track_enabled[0] = copy->track_enabled[1] = 0;
    if (anim_->events) {
        // Copying the map duplicates the sound pointers without their references; the loop below
        // takes a reference for each one or drops the pointer.
        to.events = std::make_unique<std::map<std::string, AnimationEventList>>(*anim_->events);
        const SoundCueHooks* hooks = GetSoundCueHooks();
        for (auto& entry : *to.events)
            for (auto& event : entry.second.events) {
                if (event.sound == nullptr)
                    continue;
                // Without hooks to share it the copy plays silently rather than release twice.
                if (hooks != nullptr && hooks->add_ref != nullptr)
                    hooks->add_ref(event.sound);
                else
                    event.sound = nullptr;
            }
    }
    if (anim_->handler)
        to.handler = std::make_unique<ObjectCallbackHandler>(copy);
    to.callback = anim_->callback;
    to.callback_user = anim_->callback_user;
    // The cloned keys still point at this object's events: point them at the copy's own.
    if (to.controller != nullptr && (flags & kObjectEventsConverted))
        copy->AssignKeys();
    return S_OK;
}

// Can be called before any animation is loaded. A null callback turns the notifications off, but
// sounds still play.
void D3DObject::SetEventCallback(EventCallback callback, void* user)
{
    if (anim_ == nullptr)
        anim_ = new Animation;
    anim_->callback = callback;
    anim_->callback_user = user;
}

// Works as a chain in which the first failing call skips the rest. The object's own fields are
// written only after the whole chain succeeded, so a failed switch leaves the current animation,
// period and track numbers as they were.
HRESULT D3DObject::SetAnimation(int index, double blend)
{
    HRESULT hr = HasAnimation() ? S_OK : E_FAIL;
    MeshAnimController* c = controller();
    std::string set_name;
    bool have_name = false;
    double new_period = 0;
    const UINT old_track = static_cast<UINT>(current_track);
    // The two tracks take turns: with track 1 current, 1 ^ 1 gives 0 as the new one.
    const UINT new_track = old_track ^ 1u;
    if (SUCCEEDED(hr)) {
        const double now = c->GetTime();
        MeshAnimSet* set = index >= 0 ? c->GetAnimationSet(static_cast<UINT>(index)) : nullptr;
        hr = set != nullptr ? S_OK : D3DERR_INVALIDCALL;
        if (SUCCEEDED(hr)) {
            set_name = set->GetName() != nullptr ? set->GetName() : "";
            have_name = true;
            hr = c->SetTrackAnimationSet(new_track, static_cast<UINT>(index));
            new_period = set->GetPeriod();
        }
        if (SUCCEEDED(hr)) {
            // A first animation has nothing to fade from, so it cuts in. Otherwise a blend of 0.5
            // s into a set lasting 0.3 s is shortened to 0.3 s.
            blend = animation < 0 ? 0.0 : std::min(blend, new_period);
            // Keys left from an unfinished fade must go first. A fade from track 0 begun at 10.0
            // over 0.5 s has keyed track 0 to switch off at 10.5; a new switch at 10.2 reuses
            // track 0, and that old key would stop it in mid-play.
            hr = c->UnkeyAllTrackEvents(0);
            if (SUCCEEDED(hr))
                hr = c->UnkeyAllTrackEvents(1);
        }
        if (SUCCEEDED(hr) && blend <= 0) {
            hr = c->SetTrackEnable(old_track, FALSE);
            if (SUCCEEDED(hr)) hr = c->SetTrackSpeed(old_track, 0.0f);
            if (SUCCEEDED(hr)) hr = c->SetTrackWeight(old_track, 0.0f);
            if (SUCCEEDED(hr)) hr = c->SetTrackEnable(new_track, TRUE);
            if (SUCCEEDED(hr)) hr = c->SetTrackPosition(new_track, 0.0);
            if (SUCCEEDED(hr)) hr = c->SetTrackSpeed(new_track, 1.0f);
            if (SUCCEEDED(hr)) hr = c->SetTrackWeight(new_track, 1.0f);
        } else if (SUCCEEDED(hr)) {
            D3DXTRACK_DESC desc{};
            hr = c->GetTrackDesc(old_track, &desc);
            // A play-once animation that reached its end keeps its last pose while it fades.
            if (SUCCEEDED(hr) && PlayMode() == 1 && desc.Position >= period)
                hr = c->SetTrackPosition(old_track, std::max(0.0, std::nextafter(period, 0.0)));
            // A play-once animation that ended has had its track disabled by ResetAnimation; it
            // must be on again to take part in the fade.
            if (SUCCEEDED(hr) && !desc.Enable)
                hr = c->SetTrackEnable(old_track, TRUE);
            // The old track stands still while it fades, so the blend runs from a frozen pose into
            // the moving new animation.
            if (SUCCEEDED(hr)) hr = c->SetTrackSpeed(old_track, 0.0f);
            // The Key calls return an event handle, and 0 means failure. With now at 10.0 and a
            // blend of 0.2, the old track's weight falls to 0 by 10.2 and the track switches off
            // at that moment.
            if (SUCCEEDED(hr) && c->KeyTrackEnable(old_track, FALSE, now + blend) == 0) hr = E_FAIL;
            if (SUCCEEDED(hr) && c->KeyTrackWeight(old_track, 0.0f, now, blend, D3DXTRANSITION_LINEAR) == 0) hr = E_FAIL;
            if (SUCCEEDED(hr)) hr = c->SetTrackEnable(new_track, TRUE);
            if (SUCCEEDED(hr)) hr = c->SetTrackPosition(new_track, 0.0);
            if (SUCCEEDED(hr)) hr = c->SetTrackSpeed(new_track, 1.0f);
            if (SUCCEEDED(hr) && c->KeyTrackWeight(new_track, 1.0f, now, blend, D3DXTRANSITION_LINEAR) == 0) hr = E_FAIL;
        }
    }
    if (FAILED(hr)) {
        debug_wprintf(L"%S: %S \"%s:%d:%S\"", "D3DObject::SetAnimation", GetHResultText(hr),
                      name.empty() ? L"(no name)" : name.c_str(), index, have_name ? set_name.c_str() : "(no anime)");
        return hr;
    }
    animation = index;
    period = new_period;
    time = 0;
    // Cleared at once, although the controller keeps the old track enabled until the fade ends.
    // HandleCallback goes by this array, so a fading animation fires no more events.
    track_enabled[old_track] = 0;
    track_enabled[new_track] = 1;
    // Makes the next update advance the new set even when no time has passed.
    flags |= kObjectAdvancePending;
    current_track = static_cast<int>(new_track);
    return S_OK;
}

void D3DObject::AdvanceTime(double seconds)
{
    if (!HasAnimation())
        return;
    // The controller writes the frames' own matrices.
    flags |= kObjectFramesDirty;
    time += seconds;
    if (!anim_->handler)
        anim_->handler = std::make_unique<ObjectCallbackHandler>(this);
    // For 0.12 s this leaves 0.02, so three whole steps run and the rest follows in the last call
    // below.
    const double remainder = std::fmod(seconds, kStep);
    // The small bias keeps 0.05 s at one whole step and not none, despite rounding.
    const long steps = seconds > 0 ? static_cast<long>(std::floor((seconds - remainder) / kStep + 1e-6)) : 0;
    // A step can pass event keys and so run the user's callback, hence the check for a controller
    // before every step.
    for (long i = 0; i < steps && HasAnimation(); ++i)
        anim_->controller->AdvanceTime(kStep, anim_->handler.get());
    // Runs even with nothing left over, so a zero-length advance still reaches the controller. A
    // negative time is passed on as 0, though it does count in the time field.
    if (HasAnimation())
        anim_->controller->AdvanceTime(std::max(0.0, remainder), anim_->handler.get());
}

int D3DObject::FindAnimation(const char* set_name)
{
    if (!HasAnimation() || set_name == nullptr)
        return -1;
    if (anim_->names.empty()) {
        const UINT count = anim_->controller->GetNumAnimationSets();
        for (UINT i = 0; i < count; ++i) {
            MeshAnimSet* set = anim_->controller->GetAnimationSet(i);
            // When two names differ only in letter case, emplace keeps the first, so the lower
            // index wins.
            if (set != nullptr)
                anim_->names.emplace(lower_case(set->GetName()), static_cast<int>(i));
        }
    }
    auto it = anim_->names.find(lower_case(set_name));
    return it != anim_->names.end() ? it->second : -1;
}

// Only the track stops: animation and period keep their values, so GetAnimationPeriod(-1) still
// answers and the next SetAnimation can still fade from the held pose.
void D3DObject::ResetAnimation()
{
    if (!HasAnimation())
        return;
    const HRESULT hr = anim_->controller->SetTrackEnable(static_cast<UINT>(current_track), FALSE);
    track_enabled[current_track] = 0;
    if (FAILED(hr))
        log_mesh_failure("D3DObject::ResetAnimation", hr);
}

double D3DObject::GetAnimationPeriod(int index) const
{
    if (index < 0)
        return animation >= 0 ? period : -1.0;
    MeshAnimSet* set = HasAnimation() ? anim_->controller->GetAnimationSet(static_cast<UINT>(index)) : nullptr;
    return set != nullptr ? set->GetPeriod() : -1.0;
}

// Only records the list and loads its sounds; the sets get their keys from AssignKeys. The name
// must be spelled exactly as the set's, letter case included, for the list to be found there.
HRESULT D3DObject::SetEvents(const char* set_name, const XAnimationEvents& list)
{
    if (set_name == nullptr)
        return E_INVALIDARG;
    if (anim_ == nullptr)
        anim_ = new Animation;
    if (!anim_->events)
        anim_->events = std::make_unique<std::map<std::string, AnimationEventList>>();
    if (anim_->events->count(set_name) != 0)
        return S_OK;  // the first list of a name is kept
    AnimationEventList copy;
    copy.playback = list.playback;
    copy.events.reserve(list.events.size());
    for (const XAnimationEvent& e : list.events) {
        AnimationEvent event{{e.kind, e.value}, e.time, nullptr};
        const SoundCueHooks* hooks = GetSoundCueHooks();
        // Only kind 0 has a sound to load. Without hooks, or when the file name cannot be built,
        // the event is still kept, just silent.
        if (e.kind == 0 && hooks != nullptr) {
            wchar_t sound_name[16];
            // Value 7 gives se007 and 1234 gives se1234, as three digits are only the minimum. The
            // longest 32-bit value needs 13 characters with the terminator, which fits.
            swprintf(sound_name, 16, L"se%03u", e.value);
            wchar_t file[MAX_PATH];
            if (SUCCEEDED(CreateFileName(file, MAX_PATH, ReadFolderTable, kReadSound, sound_name)))
                event.sound = hooks->load(file, kMeshEventFlags);
        }
        copy.events.push_back(event);
    }
    anim_->events->emplace(set_name, std::move(copy));
    return S_OK;
}

// Needs a controller; both callers check for one. It must run again whenever the event map is
// replaced, because the keys store addresses inside it, as DuplicateAnimation does for a copy.
void D3DObject::AssignKeys()
{
    MeshAnimController* c = controller();
    const UINT count = c->GetNumAnimationSets();
    for (UINT i = 0; i < count; ++i) {
        MeshAnimSet* set = c->GetAnimationSet(i);
        if (set == nullptr)
            continue;
        const double ticks = set->GetSourceTicksPerSecond();
        // Key times are in ticks, not seconds. A set of 2 s at 4800 ticks a second has 9600 ticks,
        // and its end key lands at 9600 - 160 = 9440.
        const double period_ticks = ticks * set->GetPeriod();
        std::vector<D3DXKEY_CALLBACK> keys;
        D3DXPLAYBACK_TYPE playback = set->GetPlaybackType();
        if (anim_->events) {
            auto it = anim_->events->find(set->GetName() != nullptr ? set->GetName() : "");
            if (it != anim_->events->end()) {
                playback = static_cast<D3DXPLAYBACK_TYPE>(it->second.playback);
                for (auto& event : it->second.events)
                    keys.push_back({static_cast<float>(event.time), &event});
            }
        }
        // Null data marks the end key for HandleCallback. Every set gets one, with or without
        // events of its own.
        keys.push_back({static_cast<float>(period_ticks - ticks * kStep), nullptr});
        set->SetPlaybackType(playback);
        set->SetCallbackKeys(std::move(keys));
    }
    anim_->names.clear();
}

HRESULT D3DObject::AssignEvent()
{
    if (!HasAnimation()) {
        log_mesh_failure("D3DObject::AssignEvent", E_FAIL);
        return E_FAIL;
    }
    AssignKeys();
    // The converted flag tells DuplicateAnimation that the keys carry event addresses and must be
    // pointed at the copy's events.
    flags |= kObjectEventsConverted | kObjectAdvancePending;
    time = 0;
    anim_->controller->ResetTime();
    if (!anim_->handler)
        anim_->handler = std::make_unique<ObjectCallbackHandler>(this);
    return S_OK;
}

// Deals with the end key first, then plays sounds itself, and hands everything else to the user's
// callback. The end key also reaches the callback, with null data, after any hold has been set up.
HRESULT D3DObject::HandleCallback(UINT track, void* data)
{
    if (!HasAnimation() || track >= MeshAnimController::kTracks || track_enabled[track] == 0)
        return S_OK;
    MeshAnimController* c = anim_->controller.get();
    MeshAnimSet* set = c->GetTrackAnimationSet(track);
    const std::string set_name = set != nullptr && set->GetName() != nullptr ? set->GetName() : "";
    if (data == nullptr) {
        // The end key: play-once animations hold their last pose and stop. With an event map
        // only a set whose own list plays once holds; without one, the object's play mode says.
        bool hold = PlayMode() == 1;
        if (anim_->events) {
            auto it = anim_->events->find(set_name);
            hold = it != anim_->events->end() && it->second.playback == 1;
        }
        if (hold) {
            const UINT current = static_cast<UINT>(current_track);
            c->SetTrackEnable(current, TRUE);
            // Leaves the track at its very end before it is disabled. A later cross-fade in play
            // mode 1 recognises this position and moves it just below the period.
            c->SetTrackPosition(current, period);
            c->SetTrackSpeed(current, 1.0f);
            c->SetTrackWeight(current, 1.0f);
            ResetAnimation();
        }
    }
    if (static_cast<int>(track) != current_track)
        track_enabled[track] = 0;
    // Neither null nor the value 1 is the address of an event, so neither may be read as one.
    if (data != nullptr && data != reinterpret_cast<void*>(1)) {
        auto* event = static_cast<AnimationEvent*>(data);
        if (event->data.kind == 0) {
            const SoundCueHooks* hooks = GetSoundCueHooks();
            if (event->sound != nullptr && hooks != nullptr && hooks->play != nullptr)
                hooks->play(event->sound);
            // Sound events end here, whether or not a sound could be played; the user's callback
            // does not see them.
            return S_OK;
        }
    }
    if (anim_->callback != nullptr)
        anim_->callback(this, set_name.c_str(), static_cast<const MeshEventData*>(data), anim_->callback_user);
    return S_OK;
}
