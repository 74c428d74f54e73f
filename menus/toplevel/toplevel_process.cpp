// The process "SystemMenu": the frozen backdrop, the older on-screen objects put to sleep and
// brought back, the hook walk and the drawing of the blurred still.
#include "menus/toplevel/toplevel.h"
#include "menus/system_menus.h"

#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "graphics/d3d_app.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "graphics/texture_generation.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/menu2.h"
#include "ui/menu2/widgets.h"

#include <windows.h>

#include <d3d9.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kMenuSuspendBits = 0x2 | 0x8000;

std::uint32_t dimmed(std::uint32_t c) { return ((c >> 1) & 0x7F7F7F) | (c & 0xFF000000); }

double screen_scale()
{
    const auto& size = tovel::host::record.screen_size;
    return std::min(size.width / 1280.0, size.height / 720.0);
}

// The last picture the frame step finished, at half the back buffer's size. A discarding swap chain
// leaves nothing defined in the back buffer once a frame is presented (under Wine it reads black),
// and a layer opens between frames or in the step before anything is drawn: the frame step keeps
// each finished picture (KeepFrameForToplevelBackdrop) and the layer's still is made from it.
// Dropped on a device reset and when the device changes.
struct kept_frame_t {
    ComRef<IDirect3DTexture9> texture;
    bool handler_added = false;

    void drop() { texture.reset(); }
    static void on_reset(int, int, void* data) { static_cast<kept_frame_t*>(data)->drop(); }
    // The kept picture's surface when it was made on this device.
    ComRef<IDirect3DSurface9> surface(IDirect3DDevice9Ex* device) const
    {
        ComRef<IDirect3DSurface9> level;
        ComRef<IDirect3DDevice9> owner;
        if (texture && SUCCEEDED(texture->GetDevice(owner.put())) && owner.get() == device)
            texture->GetSurfaceLevel(0, level.put());
        return level;
    }
};

// Never destroyed: a texture let go among the program's last destructors would reach a device
// already torn down; the game lets it go before the device (DropKeptToplevelBackdropFrame).
kept_frame_t& kept_frame()
{
    static auto* kept = new kept_frame_t;
    return *kept;
}

// The still of the layer closed last, kept for the next layer to draw its own still into: a layer
// opened again makes no render target of its own. It is of the textures' generation it was made
// in; once an application release has freed every plane, it is forgotten unreleased.
struct spare_backdrop_t {
    D3DPlane* plane = nullptr;
    uint32_t generation = 0;

    void drop()
    {
        if (plane && generation == D3D_TextureGeneration())
            plane->Release();
        plane = nullptr;
    }
    // The kept plane when its texture is a `width` x `height` render target of `format` on
    // `device`; any other is let go.
    D3DPlane* take(IDirect3DDevice9Ex* device, UINT width, UINT height, D3DFORMAT format)
    {
        if (plane && generation != D3D_TextureGeneration())
            plane = nullptr;
        D3DPlane* found = plane;
        plane = nullptr;
        if (!found)
            return nullptr;
        IDirect3DTexture9* texture = found->texture ? found->texture->texture2d() : nullptr;
        ComRef<IDirect3DDevice9> owner;
        D3DSURFACE_DESC desc{};
        if (texture && SUCCEEDED(texture->GetDevice(owner.put())) && owner.get() == device &&
            SUCCEEDED(texture->GetLevelDesc(0, &desc)) && desc.Width == width && desc.Height == height &&
            desc.Format == format)
            return found;
        found->Release();
        return nullptr;
    }
    void keep(D3DPlane* closed)
    {
        drop();
        plane = closed;
        generation = D3D_TextureGeneration();
    }
};

spare_backdrop_t& spare_backdrop()
{
    static auto* spare = new spare_backdrop_t;
    return *spare;
}

} // namespace

void KeepFrameForToplevelBackdrop()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    kept_frame_t& kept = kept_frame();
    if (!kept.handler_added) {
        D3D_AddResetHandler(&kept_frame_t::on_reset, &kept);
        kept.handler_added = true;
    }
    ComRef<IDirect3DSurface9> back;
    D3DSURFACE_DESC desc{};
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())) || FAILED(back->GetDesc(&desc)))
        return;
    const UINT w = std::max<UINT>(1, desc.Width / 2), h = std::max<UINT>(1, desc.Height / 2);
    ComRef<IDirect3DSurface9> target = kept.surface(device);
    D3DSURFACE_DESC kept_desc{};
    if (!target || FAILED(target->GetDesc(&kept_desc)) || kept_desc.Width != w || kept_desc.Height != h ||
        kept_desc.Format != desc.Format) {
        target.reset();
        kept.drop();
        if (FAILED(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, desc.Format, D3DPOOL_DEFAULT,
                                         kept.texture.put(), nullptr)))
            return;
        target = kept.surface(device);
    }
    if (!target || FAILED(device->StretchRect(back.get(), nullptr, target.get(), nullptr, D3DTEXF_LINEAR)))
        kept.drop();
}

void DropKeptToplevelBackdropFrame()
{
    kept_frame().drop();
    spare_backdrop().drop();
}

toplevel_t::toplevel_t() : CProcess("SystemMenu")
{
    shared_owned = true;
    capture_backdrop();
    suspend_scene();
    resync_toplevel_input();
}

toplevel_t::~toplevel_t()
{
    restore_scene();
    if (backdrop_) {
        // The still's render target serves the next layer opened.
        if (backdrop_->refcount == 1)
            spare_backdrop().keep(backdrop_);
        else
            backdrop_->Release();
        backdrop_ = nullptr;
    }
    resync_toplevel_input();
    if (settings_changed_) {
        if (HWND window = D3D_GetMainWindow())
            PostMessageW(window, kToplevelSettingsMessage, 0, 0);
    }
}

void toplevel_t::capture_backdrop()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    ComRef<IDirect3DSurface9> back;
    D3DSURFACE_DESC desc{};
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put())) || FAILED(back->GetDesc(&desc)))
        return;
    const UINT w = std::max<UINT>(1, desc.Width / 2), h = std::max<UINT>(1, desc.Height / 2);
    // The picture the frame step kept last; the back buffer itself only where no frame was kept
    // (a layer opened over a picture drawn but not yet presented).
    ComRef<IDirect3DSurface9> source = kept_frame().surface(device);
    D3DSURFACE_DESC source_desc{};
    if (!source || FAILED(source->GetDesc(&source_desc)) || source_desc.Format != desc.Format)
        source = back;
    D3DPlane* plane = spare_backdrop().take(device, w, h, desc.Format);
    if (!plane) {
        plane = new D3DPlane();
        if (FAILED(plane->CreateTexture(w, h, D3DUSAGE_RENDERTARGET, desc.Format, true))) {
            plane->Release();
            return;
        }
    }
    ComRef<IDirect3DSurface9> target;
    bool ok = plane->texture && plane->texture->texture2d() &&
              SUCCEEDED(plane->texture->texture2d()->GetSurfaceLevel(0, target.put())) &&
              SUCCEEDED(device->StretchRect(source.get(), nullptr, target.get(), nullptr, D3DTEXF_LINEAR));
    if (!ok) {
        plane->Release();
        return;
    }
    plane->name = L"System menu BG";
    plane->colour = 0xFFFFFFFF;
    plane->position[0] = -0.5f;
    plane->position[1] = -0.5f;
    plane->scale[0] = float(desc.Width) / float(w);
    plane->scale[1] = float(desc.Height) / float(h);
    plane->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR;
    backdrop_ = plane;
}

void toplevel_t::suspend_scene()
{
    active_menu_ = CMenu::GetActive();
    for (CMenu* menu : CMenu::List()) {
        if (!menu || menus_.count(menu))
            continue;
        menu_state_t& state = menus_[menu];
        state.suspended = true;
        state.bits = menu->flags & kMenuSuspendBits;
        menu->flags |= kMenuSuspendBits;
        for (const auto& item : menu->items) {
            state.colours[item.get()] = item->colour;
            item->colour = dimmed(item->colour);
        }
    }
    {
        menu2::widgets_lock_t hold;
        barrier_ = std::make_shared<menu2::CMenu2>(0.0f, 0.0f, 0.0f, 0.0f);
        barrier_->show_frame = false;
        barrier_->show_cursor = false;
        auto& registry = menu2::CWidgets::GetInstance();
        registry.BringToFront(barrier_.get());
        registry.minimum_z = barrier_->GetZ();
    }
    for (CBalloon* balloon : BalloonList()) {
        if (!balloon)
            continue;
        balloons_[balloon] = (balloon->flags & BALLOON_HIDDEN) == 0;
        balloon->flags |= BALLOON_HIDDEN;
    }
    for (ISprite* sprite : ISprite_List()) {
        if (!sprite)
            continue;
        sprites_[sprite] = {sprite->shown, (sprite->flags & SPRITE_PLAYING) != 0};
        sprite->shown = false;
        sprite->flags &= ~SPRITE_PLAYING;
    }
}

void toplevel_t::restore_scene()
{
    const auto& live = ISprite_List();
    for (const auto& [sprite, state] : sprites_) {
        if (std::find(live.begin(), live.end(), sprite) == live.end())
            continue;
        sprite->shown = state.shown;
        if (state.bit8)
            sprite->flags |= SPRITE_PLAYING;
        else
            sprite->flags &= ~SPRITE_PLAYING;
    }
    sprites_.clear();
    const auto& balloons = BalloonList();
    for (const auto& [balloon, was_visible] : balloons_) {
        if (std::find(balloons.begin(), balloons.end(), balloon) == balloons.end())
            continue;
        if (was_visible)
            balloon->flags &= ~BALLOON_HIDDEN;
    }
    balloons_.clear();
    if (barrier_) {
        menu2::widgets_lock_t hold;
        menu2::CWidgets::GetInstance().minimum_z = 0;
        barrier_.reset();
    }
    for (auto& [menu, state] : menus_) {
        if (!CMenu::Exists(menu) || !state.suspended)
            continue;
        menu->flags = (menu->flags & ~kMenuSuspendBits) | state.bits;
        for (const auto& item : menu->items) {
            auto found = state.colours.find(item.get());
            if (found != state.colours.end())
                item->colour = found->second;
        }
    }
    menus_.clear();
    if (active_menu_ && CMenu::Exists(active_menu_)) {
        active_menu_->SetActive();
        CMenu::ResetHover();
    }
    active_menu_ = nullptr;
}

std::int32_t toplevel_t::add_hook(hook_t function)
{
    if (!function)
        return 0;
    const std::int32_t key = --next_key_;
    hooks_[key] = std::move(function);
    return key;
}

void toplevel_t::remove_hook(std::int32_t key) { hooks_.erase(key); }

bool toplevel_t::dispatch(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    std::shared_ptr<toplevel_t> keep = weak_from_this().lock();
    // Ascending keys are newest first. A hook may add or remove hooks (its own included): the
    // walk goes on from the next key after the one just called.
    auto it = hooks_.begin();
    while (it != hooks_.end()) {
        const std::int32_t key = it->first;
        hook_t function = it->second;
        if (!function(window, message, wparam, lparam))
            return false;
        it = hooks_.upper_bound(key);
    }
    return true;
}

int toplevel_t::Update(double elapsed)
{
    std::shared_ptr<toplevel_t> keep = weak_from_this().lock();
    double seconds = elapsed;
    const bool through = dispatch(D3D_GetMainWindow(), kToplevelStepMessage, 0, reinterpret_cast<std::intptr_t>(&seconds));
    // The last menu closed during the step: the process goes with this call, and the list below
    // it changes, so nothing else is stepped this time.
    if (keep && keep.use_count() == 1)
        return 0;
    return through ? 1 : 0;
}

int toplevel_t::MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    std::shared_ptr<toplevel_t> keep = weak_from_this().lock();
    if (message == kToplevelSettingsMessage)
        settings_changed_ = true;
    return dispatch(window, message, wparam, lparam) ? 1 : 0;
}

int toplevel_t::Draw()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return 1;
    using tovel::graphic::render_state_guard_t;
    using tovel::graphic::sampler_state_guard_t;
    using tovel::graphic::texture_stage_state_guard_t;
    // Every state is put back on return, in reverse order.
    std::vector<std::unique_ptr<tovel::graphic::scoped_guard_t>> guards;
    const std::pair<D3DRENDERSTATETYPE, DWORD> render_states[] = {
        {D3DRS_LIGHTING, 0},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_STENCILENABLE, 0},
        {D3DRS_ZENABLE, 1},
        {D3DRS_ZWRITEENABLE, 0},
        {D3DRS_ZFUNC, D3DCMP_ALWAYS},
        {D3DRS_SEPARATEALPHABLENDENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    };
    for (const auto& [state, value] : render_states)
        guards.push_back(std::make_unique<render_state_guard_t>(state, value));
    const std::pair<D3DSAMPLERSTATETYPE, DWORD> sampler_states[] = {
        {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
        {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
        {D3DSAMP_MINFILTER, D3DTEXF_POINT},
        {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    };
    for (const auto& [state, value] : sampler_states)
        guards.push_back(std::make_unique<sampler_state_guard_t>(0, state, value));
    const std::pair<D3DTEXTURESTAGESTATETYPE, DWORD> stage_states[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_TEXCOORDINDEX, 0},
        {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    };
    for (const auto& [state, value] : stage_states)
        guards.push_back(std::make_unique<texture_stage_state_guard_t>(0, state, value));
    // The vector's own order of destruction is front to back: put them back newest first.
    struct reverse_release_t {
        std::vector<std::unique_ptr<tovel::graphic::scoped_guard_t>>& list;
        ~reverse_release_t()
        {
            while (!list.empty())
                list.pop_back();
        }
    } release{guards};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    if (!backdrop_)
        return 1;
    sampler_state_guard_t linear_min(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    sampler_state_guard_t linear_mag(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const float r = float(screen_scale() * 1.25 * 1.5);
    const float x = backdrop_->position[0], y = backdrop_->position[1];
    const float offsets[5][2] = {{0.5f, 0.5f}, {0.5f, 0.5f + r}, {0.5f, 0.5f - r}, {0.5f + r, 0.5f}, {0.5f - r, 0.5f}};
    backdrop_->colour = 0x20FFFFFF;
    for (const auto& offset : offsets) {
        backdrop_->position[0] = x + offset[0];
        backdrop_->position[1] = y + offset[1];
        backdrop_->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR;
        backdrop_->Draw(false);
    }
    backdrop_->colour = 0xFFFFFFFF;
    backdrop_->position[0] = x;
    backdrop_->position[1] = y;
    backdrop_->flags |= D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR;
    return 1;
}
