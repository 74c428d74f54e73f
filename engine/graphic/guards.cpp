// The device-state guards and their aggregates.
#include "engine/graphic/guards.h"

#include "engine/host/host.h"
#include "engine/graphic/device_link.h"
#include "graphics/field/field_switches.h"

namespace tovel::graphic {

namespace {
// Saves pieces of Direct3D 9 state when a guard is constructed and puts them back when it is
// destroyed, so that a drawing scope can change them in between. A guard reads the current value
// first and arms itself only if that read succeeds; unarmed, it writes nothing back. The larger
// guards push many small ones onto a guard_stack_t, which undoes them from the last to the first.
// The device is looked up afresh at both ends instead of being kept, so the small guards hold no
// reference to it.
IDirect3DDevice9* dev() { return current_device(); }
} // namespace

world_transform_guard_t::world_transform_guard_t()
{
    if (IDirect3DDevice9* d = dev()) {
        // Must come before the read, because GetTransform writes straight through the pointer that
        // saved_ holds.
        cow_matrix(saved_);
        armed_ = SUCCEEDED(d->GetTransform(D3DTS_WORLD, reinterpret_cast<D3DMATRIX*>(saved_.get())));
    }
}

world_transform_guard_t::~world_transform_guard_t()
{
    if (armed_)
        apply_world_transform(*saved_);
}

transform_guard_t::transform_guard_t(D3DTRANSFORMSTATETYPE state) : state_(state)
{
    if (IDirect3DDevice9* d = dev()) {
        cow_matrix(saved_);
        armed_ = SUCCEEDED(d->GetTransform(state_, reinterpret_cast<D3DMATRIX*>(saved_.get())));
    }
}

transform_guard_t::~transform_guard_t()
{
    if (!armed_)
        return;
    const auto& m = *reinterpret_cast<const D3DMATRIX*>(saved_.get());
    // The cache is told of the restored matrix before the device is looked up, so it gets the old
    // value even when there is no device left to set it on.
    cache_transform(state_, m);
    if (IDirect3DDevice9* d = dev())
        d->SetTransform(state_, &m);
}

viewport_guard_t::viewport_guard_t()
{
    if (IDirect3DDevice9* d = dev()) {
        cow_viewport(saved_);
        armed_ = SUCCEEDED(d->GetViewport(saved_.get()));
    }
}

viewport_guard_t::~viewport_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetViewport(saved_.get());
}

// With no value the state is only saved, for a scope that sets it later by its own means. With a
// value it is saved and then changed at once.
render_state_guard_t::render_state_guard_t(D3DRENDERSTATETYPE state, std::optional<DWORD> value) : state_(state)
{
    IDirect3DDevice9* d = dev();
    // A state that cannot be read is not changed either, since there would be nothing to restore
    // it from. The sampler, stage and vertex-format guards keep the same rule.
    if (!d || FAILED(d->GetRenderState(state_, &saved_)))
        return;
    armed_ = true;
    if (value)
        d->SetRenderState(state_, *value);
}

render_state_guard_t::~render_state_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetRenderState(state_, saved_);
}

sampler_state_guard_t::sampler_state_guard_t(DWORD sampler, D3DSAMPLERSTATETYPE type, std::optional<DWORD> value)
    : type_(type), sampler_(sampler)
{
    IDirect3DDevice9* d = dev();
    if (!d || FAILED(d->GetSamplerState(sampler_, type_, &saved_)))
        return;
    armed_ = true;
    if (value)
        d->SetSamplerState(sampler_, type_, *value);
}

sampler_state_guard_t::~sampler_state_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetSamplerState(sampler_, type_, saved_);
}

texture_stage_state_guard_t::texture_stage_state_guard_t(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                                         std::optional<DWORD> value)
    : type_(type), stage_(stage)
{
    IDirect3DDevice9* d = dev();
    if (!d || FAILED(d->GetTextureStageState(stage_, type_, &saved_)))
        return;
    armed_ = true;
    if (value)
        d->SetTextureStageState(stage_, type_, *value);
}

texture_stage_state_guard_t::~texture_stage_state_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetTextureStageState(stage_, type_, saved_);
}

fvf_guard_t::fvf_guard_t(std::optional<DWORD> value)
{
    IDirect3DDevice9* d = dev();
    if (!d || FAILED(d->GetFVF(&saved_)))
        return;
    armed_ = true;
    if (value)
        d->SetFVF(*value);
}

fvf_guard_t::~fvf_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetFVF(saved_);
}

// GetTexture adds a reference to the texture it returns, and the guard owns that reference until
// its destructor. This keeps the texture alive while the stage is empty, even if its other owners
// let go meanwhile.
texture_guard_t::texture_guard_t(DWORD stage) : stage_(stage)
{
    IDirect3DDevice9* d = dev();
    if (!d || FAILED(d->GetTexture(stage_, &saved_)))
        return;
    armed_ = true;
    d->SetTexture(stage_, nullptr);
}

texture_guard_t::~texture_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetTexture(stage_, saved_);
    // Outside the armed and device checks, so the reference is given back even when the device is
    // gone. It follows SetTexture, by which time the device holds a reference of its own.
    if (saved_)
        saved_->Release();
}

stream_source_guard_t::stream_source_guard_t()
{
    IDirect3DDevice9* d = dev();
    // Buffer, offset and stride are read together, as all three are needed to bind the stream
    // again. The buffer comes with a reference that the destructor releases.
    if (!d || FAILED(d->GetStreamSource(stream_, &saved_, &offset_, &stride_)))
        return;
    armed_ = true;
    d->SetStreamSource(stream_, nullptr, 0, 0);
}

stream_source_guard_t::~stream_source_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetStreamSource(stream_, saved_, offset_, stride_);
    if (saved_)
        saved_->Release();
}

index_buffer_guard_t::index_buffer_guard_t()
{
    IDirect3DDevice9* d = dev();
    if (!d || FAILED(d->GetIndices(&saved_)))
        return;
    armed_ = true;
    d->SetIndices(nullptr);
}

index_buffer_guard_t::~index_buffer_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetIndices(saved_);
    // Released even when the read failed but still handed a buffer out.
    if (saved_)
        saved_->Release();
}

light_guard_t::light_guard_t(DWORD index) : index_(index)
{
    IDirect3DDevice9* d = dev();
    if (!d)
        return;
    // The holder starts on the shared default light, which it does not own, hence the deleter that
    // does nothing. cow_light has to stand between this line and GetLight, which writes into
    // whatever light saved_ points at.
    saved_ = light_holder_t(const_cast<D3DLIGHT9*>(&default_light()), smart_ptr::no_deleter_t{});
    cow_light(saved_);
    armed_ = SUCCEEDED(d->GetLight(index_, saved_.get()));
}

light_guard_t::~light_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->SetLight(index_, saved_.get());
}

light_enable_guard_t::light_enable_guard_t(DWORD index) : index_(index)
{
    IDirect3DDevice9* d = dev();
    BOOL enabled = FALSE;
    if (!d || FAILED(d->GetLightEnable(index_, &enabled)))
        return;
    // Any nonzero BOOL counts as enabled and is stored as 1.
    enabled_ = enabled ? 1 : 0;
    armed_ = true;
}

light_enable_guard_t::~light_enable_guard_t()
{
    if (armed_)
        if (IDirect3DDevice9* d = dev())
            d->LightEnable(index_, enabled_ != 0);
}

blend_guard_t::blend_guard_t()
{
    default_raw_blend(saved_);
    if (dev())
        armed_ = capture_blend(saved_);
}

blend_guard_t::~blend_guard_t()
{
    if (!armed_)
        return;
    // Only the two blend factors and the operation are written back. Whether blending is enabled
    // is not covered here and needs a render-state guard.
    if (IDirect3DDevice9* d = dev()) {
        d->SetRenderState(D3DRS_SRCBLEND, static_cast<DWORD>(saved_->src));
        d->SetRenderState(D3DRS_DESTBLEND, static_cast<DWORD>(saved_->dest));
        d->SetRenderState(D3DRS_BLENDOP, static_cast<DWORD>(saved_->op));
    }
}

blend_ex_guard_t::blend_ex_guard_t()
{
    default_raw_blend_ex(saved_);
    if (dev())
        armed_ = capture_blend_ex(saved_);
}

blend_ex_guard_t::~blend_ex_guard_t()
{
    if (armed_)
        apply_blend_ex(*saved_);
}

guard_stack_t::~guard_stack_t()
{
    // A guard built inside room_ gets only its destructor call, because its memory is part of the
    // stack object; deleting it would corrupt the heap. The others were allocated one by one and
    // are deleted.
    auto undo = [](const entry_t& e) {
        if (e.in_room)
            e.guard->~scoped_guard_t();
        else
            delete e.guard;
    };
    // more_ is emptied before entries_, which gives last-to-first order as long as more_ holds
    // only guards pushed after those in entries_. The order matters when two guards cover the same
    // state: the earlier one holds the older value and must write last.
    for (auto it = more_.rbegin(); it != more_.rend(); ++it)
        undo(*it);
    // The count drops before the index is used: with three entries, 2, 1 and 0 are undone.
    while (count_ > 0)
        undo(entries_[--count_]);
}

void* guard_stack_t::room_for(std::size_t size, std::size_t align)
{
    // Only the offset is rounded below, not the address, so a stricter alignment could not be
    // promised here.
    if (align > alignof(std::max_align_t))
        return nullptr;
    // Rounds up to the next multiple of align: with used_ at 20 and align 8, start is 24, and a
    // size of 12 then leaves used_ at 36.
    const std::size_t start = (used_ + align - 1) / align * align;
    // start is tested first so that the unsigned kRoom - start cannot wrap. A refusal leaves used_
    // as it was, so a smaller guard may still fit afterwards.
    if (start > kRoom || size > kRoom - start)
        return nullptr;
    used_ = start + size;
    return room_ + start;
}

draw2d_state_guard_t::draw2d_state_guard_t()
{
    // XYZRHW vertices are already in screen space, so the world, view and projection transforms do
    // not touch them and no transform guard is needed.
    stack_.push<fvf_guard_t>(DWORD{D3DFVF_XYZRHW | D3DFVF_DIFFUSE});
    stack_.push<texture_guard_t>(0u);
    stack_.push<stream_source_guard_t>();
    stack_.push<index_buffer_guard_t>();
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, 0}, {D3DRS_SPECULARENABLE, 0},
        {D3DRS_FOGENABLE, 0}, {D3DRS_ZENABLE, 0}, {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_DEPTHBIAS, 0}, {D3DRS_SLOPESCALEDEPTHBIAS, 0},
        {D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHABLENDENABLE, 1},
    };
    static_assert(sizeof(states) / sizeof(states[0]) == 13, "thirteen render states");
    for (const auto& [state, value] : states)
        stack_.push<render_state_guard_t>(state, value);
    const DWORD filter = static_cast<DWORD>(filter_2d());
    const struct {
        D3DSAMPLERSTATETYPE type;
        DWORD s0, s1;
    } samplers[] = {
        {D3DSAMP_MINFILTER, filter, D3DTEXF_POINT}, {D3DSAMP_MAGFILTER, filter, D3DTEXF_POINT},
        {D3DSAMP_MIPFILTER, D3DTEXF_NONE, D3DTEXF_NONE}, {D3DSAMP_MIPMAPLODBIAS, 0, 0},
        {D3DSAMP_MAXMIPLEVEL, 0, 0}, {D3DSAMP_MAXANISOTROPY, 1, 1},
        {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP, D3DTADDRESS_WRAP},
        {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP}, {D3DSAMP_BORDERCOLOR, 0, 0},
    };
    static_assert(sizeof(samplers) / sizeof(samplers[0]) == 10, "ten sampler states");
    // Each row pushes two guards. ADDRESSU, for instance, sets sampler 0 to clamp and sampler 1 to
    // wrap.
    for (const auto& s : samplers) {
        stack_.push<sampler_state_guard_t>(0u, s.type, s.s0);
        stack_.push<sampler_state_guard_t>(1u, s.type, s.s1);
    }
    // The preset is applied only if the old blend was captured, as an unarmed guard could not
    // bring it back.
    if (stack_.push<blend_ex_guard_t>().armed())
        apply_blend_ex(*raw_blend_ex_preset(1));
}

draw3d_state_guard_t::draw3d_state_guard_t()
{
    stack_.push<texture_guard_t>(0u);
    stack_.push<stream_source_guard_t>();
    stack_.push<index_buffer_guard_t>();
    using opt = std::optional<DWORD>;
    // An empty value means saved but left as it is: ambient, specular and fog keep what the caller
    // set, and whatever the scope changes in them is still undone.
    const std::pair<D3DRENDERSTATETYPE, opt> states[] = {
        {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, std::nullopt},
        {D3DRS_SPECULARENABLE, std::nullopt}, {D3DRS_ZENABLE, 1}, {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_DEPTHBIAS, 0}, {D3DRS_SLOPESCALEDEPTHBIAS, 0},
        {D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_FOGENABLE, std::nullopt}, {D3DRS_FOGVERTEXMODE, std::nullopt},
        {D3DRS_FOGTABLEMODE, std::nullopt}, {D3DRS_FOGCOLOR, std::nullopt}, {D3DRS_RANGEFOGENABLE, std::nullopt},
        {D3DRS_FOGSTART, std::nullopt}, {D3DRS_FOGEND, std::nullopt},
    };
    static_assert(sizeof(states) / sizeof(states[0]) == 20, "twenty render states");
    for (const auto& [state, value] : states)
        stack_.push<render_state_guard_t>(state, value);
    const struct {
        D3DSAMPLERSTATETYPE type;
        opt s0, s1;
    } samplers[] = {
        {D3DSAMP_MINFILTER, std::nullopt, DWORD{D3DTEXF_POINT}}, {D3DSAMP_MAGFILTER, std::nullopt, DWORD{D3DTEXF_POINT}},
        {D3DSAMP_MIPFILTER, DWORD{D3DTEXF_NONE}, DWORD{D3DTEXF_NONE}}, {D3DSAMP_MIPMAPLODBIAS, DWORD{0}, DWORD{0}},
        {D3DSAMP_MAXMIPLEVEL, DWORD{0}, DWORD{0}}, {D3DSAMP_MAXANISOTROPY, std::nullopt, DWORD{1}},
    };
    static_assert(sizeof(samplers) / sizeof(samplers[0]) == 6, "six sampler states");
    for (const auto& s : samplers) {
        stack_.push<sampler_state_guard_t>(0u, s.type, s.s0);
        stack_.push<sampler_state_guard_t>(1u, s.type, s.s1);
    }
    stack_.push<blend_ex_guard_t>();
    // Light 0 takes two guards because GetLight does not report whether the light is enabled.
    // Neither changes anything on entry, and the enable flag is restored first.
    stack_.push<light_guard_t>(0u);
    stack_.push<light_enable_guard_t>(0u);
    // Undone by the saved sampler-0 MINFILTER, MAGFILTER and MAXANISOTROPY above.
    host::ApplyTextureFilter(host::record.texture_filter_kind[0], host::record.texture_filter_kind[1], 0);
}

auto_invert_texture01_t::auto_invert_texture01_t()
{
    // Stage 0 subtracts the texture colour from constant white and passes its alpha through; stage
    // 1 multiplies both by the diffuse colour; stage 2 ends the chain. A texture red of 0.25
    // becomes 0.75, and with a diffuse red of 0.5 the result is 0.375.
    const struct {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } members[] = {
        {0, D3DTSS_CONSTANT, 0xFFFFFFFF}, {0, D3DTSS_COLORARG1, D3DTA_CONSTANT}, {0, D3DTSS_COLOROP, D3DTOP_SUBTRACT},
        {0, D3DTSS_COLORARG2, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {1, D3DTSS_COLORARG1, D3DTA_CURRENT}, {1, D3DTSS_COLOROP, D3DTOP_MODULATE}, {1, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {1, D3DTSS_ALPHAARG1, D3DTA_CURRENT}, {1, D3DTSS_ALPHAOP, D3DTOP_MODULATE}, {1, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {2, D3DTSS_COLOROP, D3DTOP_DISABLE}, {2, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    };
    static_assert(sizeof(members) / sizeof(members[0]) == 14, "fourteen stage states");
    for (const auto& m : members)
        stack_.push<texture_stage_state_guard_t>(m.stage, m.type, m.value);
    // This switch is a program variable, not device state, so the stack cannot hold it. The value
    // found is saved instead of assuming 1, which lets these objects nest.
    saved_shader_switch_ = shaders_allowed;
    shaders_allowed = 0;
}

auto_invert_texture01_t::~auto_invert_texture01_t()
{
    // The switch goes back first; the stage states follow from the last to the first.
    shaders_allowed = saved_shader_switch_;
}

} // namespace tovel::graphic
