// A recording wrapper of the Direct3D 9 device, for measuring what the game's own layers cost
// over the draws they make. The wrapper is a whole IDirect3DDevice9Ex that forwards every call to
// the real device; while a recording is attached it also writes down the calls that draw: render,
// sampler and texture-stage states, textures, vertex formats and declarations, streams, indices,
// transforms, viewport, scissor, material, lights, clip planes, shaders and their constants,
// render targets, clears, scenes, draws and presents. A recording replays those calls directly on
// a device, with the same textures, buffers, shaders and surfaces (it holds a reference to each
// until it is cleared) and copies of every block the calls pointed at (matrices, user-pointer
// vertices and indices, constants, rectangles).
//
// What a recording cannot see: what is written into a texture between draws, or into a buffer
// unless the wrapper wraps buffers and the recording takes their writes (otherwise the replay
// draws from each buffer as it stands when replayed), and calls made on the real device behind
// the wrapper's back (objects made before the wrapper was installed keep the real device).
// Install the wrapper before the drawers make their resources.
//
// A wrapper that wraps buffers hands out a buffer of its own for each vertex and index buffer made
// through it, which forwards every call to the real one; a recording that takes writes then holds
// each lock of such a buffer as one call with the bytes the lock wrote (copied at the unlock), and
// its replay locks the real buffer the same way and writes the same bytes.
//
// Main thread only, as the device itself. Bench and tool code: the game never records.
#pragma once

#include <d3d9.h>

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/platform/com_ref.h"

namespace tovel::graphic {

class call_recording_t {
public:
    call_recording_t();
    ~call_recording_t();
    call_recording_t(call_recording_t&&) noexcept;
    call_recording_t& operator=(call_recording_t&&) noexcept;
    call_recording_t(const call_recording_t&) = delete;
    call_recording_t& operator=(const call_recording_t&) = delete;

    // Calls recorded, and of them the draws (DrawPrimitive and its three kin, Clear, ColorFill
    // and StretchRect).
    std::size_t calls() const;
    std::size_t draws() const;
    // The calls by kind ("draw_up=12 render_state=40 ..."), for reports.
    std::string summary() const;
    // Issues every recorded call on `device` in order; the number of calls that failed.
    std::size_t replay(IDirect3DDevice9* device) const;
    // A copy without the calls that set a state to what the recording itself set it to last: the
    // same render, sampler or stage state, texture, vertex format or declaration, stream, indices,
    // transform or shader, with the same value and nothing in between that changed it. The first
    // call of each state is always kept, as the device may hold anything when a replay begins.
    // Replayed, it draws what the recording draws with only the state changes its draws need.
    call_recording_t without_repeated_states() const;
    // Forgets the calls and lets go of every object they held.
    void clear();

    struct parts_t;

private:
    friend class device_recorder_t;
    std::unique_ptr<parts_t> parts_;
};

// Whether the wrapper makes buffers of its own around the real ones (so that their writes can be
// recorded), and whether a recording takes those writes.
enum class buffers_t { real, wrapped };
enum class writes_t { left_out, recorded };

// Owns one wrapper around a real device.
class device_recorder_t {
public:
    // Takes a reference of `real`, which outlives nothing but the wrapper.
    explicit device_recorder_t(IDirect3DDevice9Ex* real, buffers_t buffers = buffers_t::real);
    ~device_recorder_t();
    device_recorder_t(const device_recorder_t&) = delete;
    device_recorder_t& operator=(const device_recorder_t&) = delete;

    // The wrapper (this object holds one reference; AddRef it to keep it longer).
    IDirect3DDevice9Ex* device() const;
    IDirect3DDevice9Ex* real() const;
    // Appends the calls that draw to `into` until stop(), and the writes into the wrapper's buffers
    // when asked; a second start moves to the new one.
    void start(call_recording_t& into, writes_t writes = writes_t::left_out);
    void stop();
    // Puts the wrapper in `holder`'s place when `holder` holds the real device: what is made and
    // drawn through `holder` from then on goes through the wrapper. True when `holder` holds the
    // wrapper.
    bool stand_in(ComRef<IDirect3DDevice9Ex>& holder);
    // Puts the real device back in `holder`'s place when `holder` holds the wrapper and no buffer
    // of the wrapper's own is alive (whoever held one could hand it to the real device, which takes
    // only buffers of its own), and stops any recording. True when `holder` holds the real device.
    // What was made through the wrapper and lives on (a D3DX object keeps the device it was made
    // on) draws through the wrapper still, which forwards it.
    bool step_aside(ComRef<IDirect3DDevice9Ex>& holder);

private:
    class wrapper_t;
    wrapper_t* wrapper_;
};

} // namespace tovel::graphic
