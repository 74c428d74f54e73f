// The keyframe animation controller of 3D models. A model's X file may carry animation sets
// (AnimationSet objects whose Animation children key the scale, rotation and translation of one
// frame each); this controller reads them from the file's bytes (text or binary X files) and
// plays them on two tracks with the timing model of D3DX's animation controller, so that the
// model object drives it with the same calls:
//
// - A global time moves forward by AdvanceTime. Each track plays one animation set at its own
//   position (seconds) and speed; its weight mixes it with the other track.
// - Track events (KeyTrackSpeed, KeyTrackWeight, KeyTrackPosition, KeyTrackEnable) are keyed at
//   global times: a weight key ramps the weight from its value at the start to the new value over
//   the duration, which is how two sets cross-fade.
// - Callback keys of a set (SetCallbackKeys, times in the set's source ticks) are reported to the
//   handler of AdvanceTime when an enabled track's position passes them, after the frame
//   matrices of that step have been written.
// - Outputs are bound to frame transformation matrices by frame name (BindOutputs); AdvanceTime
//   overwrites every bound matrix that an enabled track animates. Parts of the pose that a set
//   does not key (a frame with rotation keys only, say) keep the values the matrix had when it
//   was bound.
//
// Lifetimes: the controller never owns the bound matrices; whoever owns the frames rebinds a
// clone to its own frames. Callback data pointers belong to whoever set the keys. A handler may
// change tracks, events and keys from inside a callback, and may even destroy the controller
// (AdvanceTime then returns at once without touching it). Main thread only.
#pragma once

#include <windows.h>
#include <d3dx9.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One animation set: its keys (shared by clones, never changed after loading) and its playback
// type and callback keys (the controller's own, replaced by the model's event setup).
class MeshAnimSet {
public:
    struct Data;
    explicit MeshAnimSet(std::shared_ptr<const Data> data);

    const char* GetName() const;
    double GetSourceTicksPerSecond() const;
    // Seconds; the time of the set's last key.
    double GetPeriod() const;
    D3DXPLAYBACK_TYPE GetPlaybackType() const { return playback_; }
    void SetPlaybackType(D3DXPLAYBACK_TYPE type) { playback_ = type; }
    // A track position mapped into [0, period] by the playback type.
    double GetPeriodicPosition(double position) const;

    // Frames it keys (names as in the file) and the pose of one of them at a periodic position
    // in seconds. Components without keys come back as 1, identity or 0. False for a bad index.
    UINT GetNumAnimations() const;
    const char* GetAnimationName(UINT animation) const;
    bool GetSRT(double periodic_position, UINT animation, D3DXVECTOR3* scale,
                D3DXQUATERNION* rotation, D3DXVECTOR3* translation) const;

    // Callback keys, times in source ticks; kept sorted by time.
    void SetCallbackKeys(std::vector<D3DXKEY_CALLBACK> keys);
    const std::vector<D3DXKEY_CALLBACK>& GetCallbackKeys() const { return callbacks_; }

    const Data& data() const { return *data_; }

private:
    std::shared_ptr<const Data> data_;
    D3DXPLAYBACK_TYPE playback_;
    std::vector<D3DXKEY_CALLBACK> callbacks_;
};

class MeshAnimController {
public:
    static constexpr UINT kTracks = 2;

    explicit MeshAnimController(std::vector<std::unique_ptr<MeshAnimSet>> sets);
    ~MeshAnimController();
    MeshAnimController(const MeshAnimController&) = delete;
    MeshAnimController& operator=(const MeshAnimController&) = delete;

    // A copy with the same sets (playback types and callback keys included), tracks, events and
    // time, bound to nothing.
    std::unique_ptr<MeshAnimController> Clone() const;

    // Outputs: one per distinct frame name keyed by any set.
    UINT GetNumOutputs() const;
    const char* GetOutputName(UINT output) const;
    // Binds every output whose frame `find` knows (null = leave unbound) and takes the matrix's
    // current pose as the rest pose. Returns how many outputs are bound.
    UINT BindOutputs(const std::function<D3DXMATRIX*(const char* frame_name)>& find);
    // One output by frame name; false when no set keys that frame.
    bool BindOutput(const char* frame_name, D3DXMATRIX* matrix);

    UINT GetNumAnimationSets() const;
    MeshAnimSet* GetAnimationSet(UINT index) const;  // null when out of range
    int GetAnimationSetIndex(const char* exact_name) const;  // -1 when none

    // Tracks; every call fails with D3DERR_INVALIDCALL for a track or set out of range.
    HRESULT SetTrackAnimationSet(UINT track, UINT set_index);
    MeshAnimSet* GetTrackAnimationSet(UINT track) const;  // null without a set
    int GetTrackAnimationSetIndex(UINT track) const;  // -1 without a set
    HRESULT SetTrackEnable(UINT track, BOOL enable);
    HRESULT SetTrackSpeed(UINT track, float speed);
    HRESULT SetTrackWeight(UINT track, float weight);
    HRESULT SetTrackPosition(UINT track, double position);
    HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) const;

    // Track events at global times. Each returns a handle, 0 when the track is out of range.
    D3DXEVENTHANDLE KeyTrackSpeed(UINT track, float speed, double start, double duration,
                                  D3DXTRANSITION_TYPE transition);
    D3DXEVENTHANDLE KeyTrackWeight(UINT track, float weight, double start, double duration,
                                   D3DXTRANSITION_TYPE transition);
    D3DXEVENTHANDLE KeyTrackPosition(UINT track, double position, double start);
    D3DXEVENTHANDLE KeyTrackEnable(UINT track, BOOL enable, double start);
    HRESULT UnkeyEvent(D3DXEVENTHANDLE event);
    HRESULT UnkeyAllTrackEvents(UINT track);
    UINT GetNumPendingTrackEvents(UINT track) const;

    double GetTime() const;
    // Global time back to 0; pending events keep their distance from now.
    HRESULT ResetTime();
    // Moves the global time and the enabled tracks on by `seconds` (not negative), writes the
    // bound matrices, then reports the callback keys passed, in time order, to `handler` (may be
    // null).
    HRESULT AdvanceTime(double seconds, ID3DXAnimationCallbackHandler* handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads the animation sets of an X file in memory. Null with *result S_OK when the file has none;
// null with an error (logged, naming `name_for_log`) when the file or its animation data is
// malformed. Sets that a file lists twice under one name are both kept, in file order.
std::unique_ptr<MeshAnimController> LoadMeshAnimController(const void* x_file_bytes, size_t size,
                                                           HRESULT* result = nullptr,
                                                           const wchar_t* name_for_log = nullptr);
