// Scoped device-state guards. Each guard reads one device state, optionally sets a new value,
// and puts the read value back when it goes out of scope. A guard is armed only when its read
// succeeded: a state that could not be read is neither changed nor restored. The aggregates
// (2D, 3D, inverted texture) restore their members in the reverse order of construction.
// No guard reports an error. Main thread only; without a device every guard stays disarmed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <memory>
#include <optional>
#include <vector>

#include <d3d9.h>

#include "engine/graphic/blend.h"
#include "engine/graphic/shared_values.h"

namespace tovel::graphic {

// Common base so the aggregates can keep their members in one stack.
class scoped_guard_t {
public:
    scoped_guard_t() = default;
    scoped_guard_t(const scoped_guard_t&) = delete;
    scoped_guard_t& operator=(const scoped_guard_t&) = delete;
    virtual ~scoped_guard_t() = default;
    bool armed() const { return armed_; }

protected:
    bool armed_ = false;
};

class world_transform_guard_t : public scoped_guard_t {
public:
    world_transform_guard_t();
    ~world_transform_guard_t() override;

private:
    matrix_holder_t saved_;
};

// View or projection.
class transform_guard_t : public scoped_guard_t {
public:
    explicit transform_guard_t(D3DTRANSFORMSTATETYPE state);
    ~transform_guard_t() override;

private:
    D3DTRANSFORMSTATETYPE state_;
    matrix_holder_t saved_;
};

class viewport_guard_t : public scoped_guard_t {
public:
    viewport_guard_t();
    ~viewport_guard_t() override;

private:
    viewport_holder_t saved_;
};

class render_state_guard_t : public scoped_guard_t {
public:
    // Without a value the state is only saved and restored.
    explicit render_state_guard_t(D3DRENDERSTATETYPE state, std::optional<DWORD> value = std::nullopt);
    ~render_state_guard_t() override;

private:
    D3DRENDERSTATETYPE state_;
    DWORD saved_ = 0;
};

class sampler_state_guard_t : public scoped_guard_t {
public:
    sampler_state_guard_t(DWORD sampler, D3DSAMPLERSTATETYPE type, std::optional<DWORD> value = std::nullopt);
    ~sampler_state_guard_t() override;

private:
    D3DSAMPLERSTATETYPE type_;
    DWORD sampler_;
    DWORD saved_ = 0;
};

class texture_stage_state_guard_t : public scoped_guard_t {
public:
    texture_stage_state_guard_t(DWORD stage, D3DTEXTURESTAGESTATETYPE type, std::optional<DWORD> value = std::nullopt);
    ~texture_stage_state_guard_t() override;

private:
    D3DTEXTURESTAGESTATETYPE type_;
    DWORD stage_;
    DWORD saved_ = 0;
};

class fvf_guard_t : public scoped_guard_t {
public:
    explicit fvf_guard_t(std::optional<DWORD> value = std::nullopt);
    ~fvf_guard_t() override;

private:
    DWORD saved_ = 0;
};

// Takes the texture off a stage for the scope.
class texture_guard_t : public scoped_guard_t {
public:
    explicit texture_guard_t(DWORD stage = 0);
    ~texture_guard_t() override;

private:
    DWORD stage_;
    IDirect3DBaseTexture9* saved_ = nullptr;
};

// Takes stream 0 off for the scope.
class stream_source_guard_t : public scoped_guard_t {
public:
    stream_source_guard_t();
    ~stream_source_guard_t() override;

private:
    UINT stream_ = 0;
    IDirect3DVertexBuffer9* saved_ = nullptr;
    UINT offset_ = 0, stride_ = 0;
};

class index_buffer_guard_t : public scoped_guard_t {
public:
    index_buffer_guard_t();
    ~index_buffer_guard_t() override;

private:
    IDirect3DIndexBuffer9* saved_ = nullptr;
};

class light_guard_t : public scoped_guard_t {
public:
    explicit light_guard_t(DWORD index = 0);
    ~light_guard_t() override;

private:
    DWORD index_;
    light_holder_t saved_;
};

class light_enable_guard_t : public scoped_guard_t {
public:
    explicit light_enable_guard_t(DWORD index = 0);
    ~light_enable_guard_t() override;

private:
    DWORD index_;
    std::uint8_t enabled_ = 0;
};

class blend_guard_t : public scoped_guard_t {
public:
    blend_guard_t();
    ~blend_guard_t() override;
    const blend_holder_t& saved() const { return saved_; }

private:
    blend_holder_t saved_;
};

class blend_ex_guard_t : public scoped_guard_t {
public:
    blend_ex_guard_t();
    ~blend_ex_guard_t() override;
    const blend_ex_holder_t& saved() const { return saved_; }

private:
    blend_ex_holder_t saved_;
};

// Guards made in order and restored from the last to the first. The guards are made in the
// stack's own room while it has room (a frame's 2D and 3D state blocks hold some forty guards
// each, and a heap block apiece was a cost of every frame); past it, each on the heap.
class guard_stack_t {
public:
    guard_stack_t() = default;
    guard_stack_t(const guard_stack_t&) = delete;
    guard_stack_t& operator=(const guard_stack_t&) = delete;
    ~guard_stack_t();
    template <class G, class... A> G& push(A&&... args)
    {
        static_assert(std::is_base_of_v<scoped_guard_t, G>, "a guard");
        // The entry's place is made first, so a guard once made is always undone.
        if (count_ == kEntries && more_.size() == more_.capacity())
            more_.reserve(more_.empty() ? kEntries : more_.size() * 2);
        void* place = room_for(sizeof(G), alignof(G));
        G* guard = place != nullptr ? new (place) G(std::forward<A>(args)...) : new G(std::forward<A>(args)...);
        const entry_t entry{guard, place != nullptr};
        if (count_ < kEntries)
            entries_[count_++] = entry;
        else
            more_.push_back(entry);
        return *guard;
    }

private:
    struct entry_t {
        scoped_guard_t* guard;
        bool in_room;
    };
    static constexpr std::size_t kRoom = 2048;
    static constexpr std::size_t kEntries = 48;
    // A place of `size` bytes aligned to `align` in the room, or null when it has none left.
    void* room_for(std::size_t size, std::size_t align);

    alignas(std::max_align_t) unsigned char room_[kRoom];
    std::size_t used_ = 0;
    entry_t entries_[kEntries];
    std::size_t count_ = 0;
    std::vector<entry_t> more_;
};

// Device states for 2D drawing: pre-transformed coloured vertices, no texture or streams,
// alpha test and blending on, the 2D filter on sampler 0, blend preset 1.
class draw2d_state_guard_t {
public:
    draw2d_state_guard_t();

private:
    guard_stack_t stack_;
};

// Device states for 3D drawing; fog, ambient and filter states the field renderer sets itself
// are only saved. The user's texture filter is applied to sampler 0.
class draw3d_state_guard_t {
public:
    draw3d_state_guard_t();

private:
    guard_stack_t stack_;
};

// Draws a texture with inverted colour modulated by the vertex colour; no shader path is taken
// while it lives.
class auto_invert_texture01_t {
public:
    auto_invert_texture01_t();
    ~auto_invert_texture01_t();

private:
    guard_stack_t stack_;
    std::int32_t saved_shader_switch_;
};

} // namespace tovel::graphic
