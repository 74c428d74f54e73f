// The ambient particle scene: its records, the manager's update and draw, and the particles.
#include "effect_engine/scene_mgr.h"

#include <d3dx9math.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "effect_engine/billboard.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_host_link.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/resources.h"
#include "foundation/files/file_load.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/random.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

// Runs one ambient particle scene from two process-wide records, the scene info and the camera,
// which the setters fill and which outlive the manager. SceneExec makes the manager on demand,
// loads the picture and can run the scene ahead; after that Update spawns and ages particles and
// Draw batches them into quads. Both work under the scene's own camera and put the host's view
// back before they return. Particles that end stay in the list as slots for later spawns. Call
// SceneSetInfo before SceneExec, which is where the picture's name is read, and SceneSetArea after
// SceneSetInfo, which resets the area for the known types.
CSceneMgr* g_sceneMgr = nullptr;

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kDefaultFov = 60.0f * kDegree;
constexpr double kPrerunStep = 0.1;
// Indexed by scene type. At 0.1 a step, types 0 and 2 run 15 time units ahead, type 1 runs 5 and
// the streaks of types 3 and 4 run 1.
constexpr int kPrerunSteps[5] = {150, 50, 150, 10, 10};
static_assert(sizeof(kPrerunSteps) / sizeof(kPrerunSteps[0]) == 5);

// Causes the scene reports once each until the next reset.
enum SceneWarning : unsigned { kWarnSpeed = 1, kWarnSize = 2, kWarnArea = 4, kWarnFull = 8, kWarnTexture = 16 };
// One bit per SceneWarning, which is why those values are powers of two. ResetSceneManager clears
// them.
unsigned g_warned = 0;

void warn_once(unsigned cause, const char* text)
{
    if (g_warned & cause)
        return;
    g_warned |= cause;
    debug_printf("scene: %s\n", text);
}

// Zero is refused because both values end up as divisors: speed in the lifetimes, and size through
// the particle width in the sway.
bool usable(float value) { return std::isfinite(value) && value != 0.0f; }

// The host's matrices and camera, kept while the scene draws with its own.
struct HostView {
    bool kept = false;
    EffectViewCamera fallback;  // without the application: the effects' own camera record
    D3DXMATRIX world{}, view{}, projection{};
    D3DXVECTOR3 eye{}, at{}, up{};
    float fov = 0, aspect = 0, zNear = 0, zFar = 0;

    // Call before anything of the scene's view is set, since it reads whatever is current. The
    // fallback camera is kept even when there is no application, and Restore then puts back that
    // alone.
    void Keep()
    {
        D3DApplication* app = D3D_GetApplication();
        kept = true;
        fallback = CurrentEffectCamera();
        if (!app)
            return;
        world = app->world;
        view = app->view;
        projection = app->projection;
        eye = app->eye;
        at = app->at;
        up = app->up;
        fov = app->fov;
        aspect = app->aspect;
        zNear = app->z_near;
        zFar = app->z_far;
    }
    void Restore() const
    {
        D3DApplication* app = D3D_GetApplication();
        // Without an earlier Keep the members are only zeros, so nothing is written back.
        if (!kept)
            return;
        if (!app) {
            SetEffectFallbackCamera(fallback);
            return;
        }
        D3D_SetTransform(D3DTS_WORLD, world);
        D3D_SetTransform(D3DTS_VIEW, view);
        D3D_SetTransform(D3DTS_PROJECTION, projection);
        app->eye = eye;
        app->at = at;
        app->up = up;
        app->fov = fov;
        app->aspect = aspect;
        app->z_near = zNear;
        app->z_far = zFar;
        app->view = view;
        app->projection = projection;
    }
};

void ApplySceneCamera()
{
    const SceneCamera& camera = GetSceneCamera();
    D3DXQUATERNION from, to, q;
    // The angles are stored as yaw, pitch, roll, the order this D3DX call takes and SceneSetCamera
    // writes.
    D3DXQuaternionRotationYawPitchRoll(&from, camera.from[0], camera.from[1], camera.from[2]);
    D3DXQuaternionRotationYawPitchRoll(&to, camera.to[0], camera.to[1], camera.to[2]);
    // A duration of 0 means the camera is already at its target, and this avoids dividing by it.
    // Otherwise Update holds elapsed at or below duration, so 1 of 4 gives t = 0.25 and t does not
    // pass 1.
    const float t = camera.duration != 0 ? static_cast<float>(camera.elapsed / camera.duration) : 1.0f;
    D3DXQuaternionSlerp(&q, &from, &to, t);
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, &q);
    // The columns of r are used, not its rows: a left-handed look-at from the origin with these
    // two vectors gives r itself as the view matrix. The camera only turns and never leaves the
    // origin, so the particle box surrounds it.
    const D3DXVECTOR3 eye(0, 0, 0), target(r._13, r._23, r._33), up(r._12, r._22, r._32);
    if (D3D_GetApplication())
        D3D_SetLookAt(eye, target, up);
    else
        SetEffectViewLookAt(eye, target, up);
}

// The scene's camera, projection and effect frame; kept is filled with what the host had.
void BeginSceneView(HostView& kept)
{
    // Keep has to come first, as the next calls overwrite what it saves, and BeginEffectFrame
    // last, so that the effect frame starts with the scene's camera and projection in place.
    kept.Keep();
    ApplySceneCamera();
    // A field of view of 0 means none was set and gives 60 degrees.
    const float fov = GetSceneCamera().fov != 0.0f ? GetSceneCamera().fov : kDefaultFov;
    D3D_SetPerspective(fov, 1280.0f / 720.0f, 1.0f, 2000.0f);
    BeginEffectFrame();
}

void EndSceneView(const HostView& kept)
{
    kept.Restore();
    // The effect frame is begun again so that effects after the scene work with the host's view.
    BeginEffectFrame();
}

float unit() { return rand_range_float(g_effectUnitRange); }

// The start and end of a falling particle of the given height, and its speed factor.
void falling_path(const SceneInfo& info, float height, float start[3], float end[3], float& f)
{
    // With unit() between 0 and 1, this spreads particles evenly from -areaX to areaX; the areas
    // are half widths around the origin.
    const float x = (2.0f * unit() - 1.0f) * info.areaX;
    const float z = (2.0f * unit() - 1.0f) * info.areaZ;
    start[0] = end[0] = x;
    start[1] = info.areaTop;
    start[2] = end[2] = z;
    // The path ends one unit more than the particle's height below the box, so the particle has
    // left it before it ends. A bottom of -50 and a height of 3 give -54.
    end[1] = info.areaBottom - (height + 1.0f);
    // Each particle gets 80 to 100 percent of the scene's speed, so they do not fall in step.
    f = (0.2f * unit() + 0.8f) * info.speed;
}

BillboardParams particle_params(const float position[3], float width, float height, std::uint32_t colour)
{
    const float size[2] = {width, height};
    const float uv[4] = {0, 0, 1, 1};
    BillboardParams params;
    MakeBillboardParams(&params, position, size, colour, uv, 0.0f);
    return params;
}

std::uint32_t alpha_colour(std::uint32_t base, std::uint32_t spread, std::uint32_t rgb)
{
    // The spread itself is never reached: 128 and 127 give alphas from 128 to 254. It must not be
    // 0, and base plus spread must stay within 256 or the alpha wraps round.
    return ((base + xorshift128_next() % spread) << 24) | rgb;
}

// Types 0 and 2: motes and flakes that sway down through the box.
void falling_particle(CBillboard* into, const SceneInfo& info, bool tall)
{
    const float s = info.size, v = info.speed;
    // Flakes are 0.2 to 0.4 of the size wide and 1.3 to 1.7 times as tall as wide; motes are
    // square, 0.1 to 0.2 of the size.
    const float w = tall ? (0.2f * unit() + 0.2f) * s : (0.1f * unit() + 0.1f) * s;
    const float height = tall ? (0.4f * unit() + 1.3f) * w : w;
    const std::uint32_t colour =
        tall ? alpha_colour(128, 127, 0x00C86428u) : alpha_colour(102, 102, 0x00FFFFFFu);
    float start[3], end[3], f;
    falling_path(info, height, start, end, f);
    // The time shrinks as the speed grows, and the absolute value allows a negative speed or a top
    // below the bottom. A box 100 high at speed 1 gives motes 25 to 31.25 time units.
    const double lifetime = std::fabs((info.areaTop - info.areaBottom) / f) * (tall ? 0.1 : 0.25);
    const BillboardParams params = particle_params(start, w, height, colour);
    // Builds in storage the caller owns; an earlier particle there must have been destroyed
    // already, as SpawnParticle does.
    CBillboard* particle = new (into) CBillboard(&params, 5, lifetime);
    // Dividing f by v takes the scene's speed out again and leaves only the particle's own factor
    // of 0.8 to 1. The second value grows as the width shrinks: for motes at size 1, a width of
    // 0.1 gives 1.25 and 0.2 gives 0.625. The last is a random angle within a full turn.
    const float sway[3] = {(3.14159265f / 3.0f * unit() + 3.14159265f / 6.0f) * f / v,
                           s * s / ((tall ? 6.0f : 8.0f) * w), 6.2831853f * unit()};
    particle->m_tweens[kTweenPosition].Set(TweenLerpSway, EaseLinear, end, 3, sway, 3);
}

void MakeFallingParticle(CBillboard* into, const SceneInfo& info) { falling_particle(into, info, false); }
void MakeTallFallingParticle(CBillboard* into, const SceneInfo& info) { falling_particle(into, info, true); }

// Type 1: fireflies that drift on a curve and fade in and out.
void MakeFireflyParticle(CBillboard* into, const SceneInfo& info)
{
    const float s = info.size, v = info.speed;
    const float w = (0.3f * unit() + 0.3f) * s;
    const std::uint32_t colour = alpha_colour(160, 95, 0x00FFFFFFu);
    // Fireflies start anywhere in the box, not at its top, since they do not fall through it.
    const float start[3] = {(2.0f * unit() - 1.0f) * info.areaX,
                            info.areaBottom + unit() * (info.areaTop - info.areaBottom),
                            (2.0f * unit() - 1.0f) * info.areaZ};
    const float f = (0.2f * unit() + 0.8f) * v;
    // At speed 1 this gives 2 to 5 time units: 2 / 1 at the shortest and 4 / 0.8 at the longest.
    const double lifetime = (2.0 * Random01() + 2.0) / f;
    const BillboardParams params = particle_params(start, w, w, colour);
    CBillboard* particle = new (into) CBillboard(&params, 5, lifetime);
    float velocity[3], acceleration[3];
    RandomDirection(velocity);
    // Velocity and acceleration get separate random directions, which bends the path. Their
    // strengths are 0.7 to 1.3 and 1.0 to 1.6 times the scene's speed.
    const float vs = v * (0.6f * unit() + 0.7f);
    RandomDirection(acceleration);
    const float as = v * (0.6f * unit() + 1.0f);
    for (int i = 0; i < 3; ++i) {
        velocity[i] *= vs;
        acceleration[i] *= as;
    }
    particle->m_tweens[kTweenPosition].Set(TweenBallistic, EaseLinear, velocity, 3, acceleration, 3);
    const float rise = 0.3f, fall = 0.7f;
    particle->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
}

// Types 3 and 4: thin streaks falling straight.
void MakeStreakParticle(CBillboard* into, const SceneInfo& info)
{
    const float s = info.size;
    const float w = (0.025f * unit() + 0.025f) * s;
    // The height is 40 to 80 widths, so a streak is between 1 and 4 times the scene's size long.
    const float height = (40.0f * unit() + 40.0f) * w;
    const std::uint32_t colour = alpha_colour(102, 102, info.type == 3 ? 0x006464C8u : 0x0064C832u);
    float start[3], end[3], f;
    falling_path(info, height, start, end, f);
    // The factor of 0.01 makes streaks cross a box 100 high in 1 to 1.25 time units at speed 1,
    // against 25 or more for motes.
    const double lifetime = std::fabs((info.areaTop - info.areaBottom) / f) * 0.01;
    const BillboardParams params = particle_params(start, w, height, colour);
    CBillboard* particle = new (into) CBillboard(&params, 5, lifetime);
    particle->m_tweens[kTweenPosition].Set(TweenLerpVec3, EaseLinear, end, 3);
}

// Tests the finished particle, because finite settings can still overflow on the way: a minute
// speed, for one, can give an infinite lifetime or path value.
bool finite_particle(const CBillboard& p)
{
    if (!std::isfinite(p.m_lifetime))
        return false;
    for (float value : p.m_params.position)
        if (!std::isfinite(value))
            return false;
    for (const TweenSlot& slot : p.m_tweens)
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(slot.p1[i]) || !std::isfinite(slot.p2[i]))
                return false;
    return std::isfinite(p.m_params.size[0]) && std::isfinite(p.m_params.size[1]);
}

} // namespace

// The record lives in the function, so scripts can fill it before a manager exists, and references
// to it stay valid across ResetSceneManager, which assigns new values in place.
SceneInfo& GetSceneInfo()
{
    static SceneInfo info;
    return info;
}

SceneCamera& GetSceneCamera()
{
    static SceneCamera camera;
    return camera;
}

int ScenePrerunSteps(int type) { return type >= 0 && type < 5 ? kPrerunSteps[type] : 0; }

// For the known types a higher rate means more particles: at rate 1, 10 fireflies, 20 motes or
// flakes, or 200 streaks per time unit. A rate of 0 gives an infinite interval, hence none. Other
// types return the rate as it is, but SpawnParticle makes nothing for them.
double SceneSpawnInterval(int type, double rate)
{
    switch (type) {
    case 1: return 0.1 / rate;
    case 3:
    case 4: return 0.005 / rate;
    case 0:
    case 2: return 0.05 / rate;
    default: return rate;
    }
}

CSceneMgr::CSceneMgr()
    : CEffect(5, g_effectMask2Spawn ? kEffectMaskActor : kEffectMaskScript, static_cast<std::int32_t>(kEffectMaskScript),
              0.0, 1)
{
    // SceneExec creates the manager without keeping the pointer and relies on this line to publish
    // it.
    g_sceneMgr = this;
}

CSceneMgr::~CSceneMgr()
{
    ClearParticles();
    ReleaseEffectTexture(m_texture);
    // Another manager may have taken the pointer since; only the one it still names clears it.
    if (g_sceneMgr == this)
        g_sceneMgr = nullptr;
}

void CSceneMgr::ClearParticles()
{
    for (CBillboard*& particle : m_particles) {
        delete particle;
        particle = nullptr;
    }
    m_particles.clear();
}

std::size_t CSceneMgr::AliveCount() const
{
    std::size_t alive = 0;
    for (const CBillboard* particle : m_particles)
        alive += particle && (particle->m_flags & kSceneParticleAlive) ? 1 : 0;
    return alive;
}

// May be called again on a running scene: the picture is replaced, while the particles already
// there stay.
void CSceneMgr::Exec(bool prerun)
{
    // Released up front so that an empty or refused name leaves no picture from the previous call.
    ReleaseEffectTexture(m_texture);
    const std::string& name = GetSceneInfo().texture;
    if (!name.empty()) {
        const std::wstring wide = ToWideString(CP_UTF8, name.c_str(), -1);
        // A script names a picture of the effect folder; a full path is not followed.
        if (wide.empty() || wide[0] == L'\\' || wide[0] == L'/' || (wide.size() > 1 && wide[1] == L':'))
            warn_once(kWarnTexture, "a texture name that is a full path is not loaded");
        else
            LoadEffectTexture(m_texture, wide.c_str());
    }
    // Has to precede the steps below, as Update does nothing while the manager is inactive.
    m_active = m_visible = true;
    if (!prerun)
        return;
    // The steps move the camera along as well, so a camera move shorter than this stretch is over
    // when Exec returns.
    const int steps = ScenePrerunSteps(GetSceneInfo().type);
    for (int i = 0; i < steps; ++i)
        Update(kPrerunStep);
}

bool CSceneMgr::Update(double dt)
{
    if (!m_active || dt == 0)
        return true;
    SceneCamera& camera = GetSceneCamera();
    camera.elapsed = std::min(camera.elapsed + dt, camera.duration);
    HostView kept;
    BeginSceneView(kept);
    const double interval = SceneSpawnInterval(GetSceneInfo().type, GetSceneInfo().rate);
    if (interval != 0) {
        // Counts the multiples of the interval passed during dt, which needs m_elapsed to include
        // dt already. With an interval of 0.05, going from 0.04 to 0.06 gives 1 - 0 = 1, and going
        // on to 0.08 gives 1 - 1 = 0. No remainder has to be stored between frames.
        const double n = std::floor(m_elapsed / interval) - std::floor((m_elapsed - dt) / interval);
        if (std::isfinite(n) && n > 0) {
            // Capping while still a double keeps the conversion to int in range and bounds the
            // loop after a long pause or with a very high rate.
            const double capped = std::min(n, static_cast<double>(kMaxSceneParticles));
            for (int i = 0; i < static_cast<int>(capped); ++i)
                SpawnParticle();
        }
    }
    // Runs after spawning, so new particles are aged by the full step too.
    Advance(dt);
    EndSceneView(kept);
    return true;
}

void CSceneMgr::Advance(double dt)
{
    for (CBillboard* particle : m_particles) {
        if (!particle || !(particle->m_flags & kSceneParticleAlive))
            continue;
        // The particle's clock is moved on before its Update. One that ends only loses its flag;
        // the object stays built until SpawnParticle reuses it or ClearParticles deletes it.
        particle->m_elapsed += dt;
        if (!particle->Update(dt))
            particle->m_flags &= ~kSceneParticleAlive;
    }
}

void CSceneMgr::SpawnParticle()
{
    const SceneInfo& info = GetSceneInfo();
    // All settings are checked before a slot is chosen, so a refused spawn leaves the list
    // untouched.
    if (info.type < 0 || info.type > 4)
        return;
    if (!usable(info.speed)) {
        warn_once(kWarnSpeed, "a speed of 0 spawns no particles");
        return;
    }
    if (!usable(info.size)) {
        warn_once(kWarnSize, "a size of 0 spawns no particles");
        return;
    }
    if (!std::isfinite(info.areaX) || !std::isfinite(info.areaZ) || !std::isfinite(info.areaTop) ||
        !std::isfinite(info.areaBottom)) {
        warn_once(kWarnArea, "an area that is not finite spawns no particles");
        return;
    }
    CBillboard* slot = nullptr;
    for (CBillboard* particle : m_particles)
        if (particle && !(particle->m_flags & kSceneParticleAlive)) {
            slot = particle;
            break;
        }
    bool fresh = false;
    if (!slot) {
        std::size_t used = 0;
        for (const CBillboard* particle : m_particles)
            used += particle ? 1 : 0;
        if (used >= kMaxSceneParticles) {
            warn_once(kWarnFull, "the particle list is full");
            return;
        }
        // Only raw memory is taken here, as the makers construct into it. CBillboard's own
        // operator new is named because ClearParticles later frees the particle with a plain
        // delete.
        slot = static_cast<CBillboard*>(CBillboard::operator new(sizeof(CBillboard)));
        fresh = true;
    } else {
        // The list still points at this storage, so from here one of the makers must build a new
        // particle in it before the function returns.
        slot->~CBillboard();
    }
    switch (info.type) {
    case 0: MakeFallingParticle(slot, info); break;
    case 1: MakeFireflyParticle(slot, info); break;
    case 2: MakeTallFallingParticle(slot, info); break;
    // Only types 3 and 4 get here, since other values returned at the top.
    default: MakeStreakParticle(slot, info); break;
    }
    // A particle that fails the test stays in the list without the flag: it is not moved or drawn,
    // and its slot is free for the next spawn.
    if (finite_particle(*slot))
        slot->m_flags |= kSceneParticleAlive;
    if (!fresh)
        return;
    // A reused slot is in the list already; only new storage needs an entry, and an empty one is
    // filled before the list grows.
    for (CBillboard*& entry : m_particles)
        if (!entry) {
            entry = slot;
            return;
        }
    m_particles.push_back(slot);
}

bool CSceneMgr::Draw()
{
    if (!m_visible)
        return true;
    HostView kept;
    BeginSceneView(kept);
    if (IDirect3DDevice9* device = EffectDevice()) {
        device->SetFVF(kBillboardFVF);
        // Without a picture the stage is cleared, so the particles do not pick up the texture of
        // whatever was drawn before.
        IDirect3DBaseTexture9* texture = m_texture ? m_texture->texture.get() : nullptr;
        const HRESULT hr = device->SetTexture(0, texture);
        if (FAILED(hr))
            debug_printf("%s: %s\n", "D3D_SetTexture", GetHResultText(hr));
        DrawParticles();
    }
    // Also reached when there is no device, because the host's view was replaced in either case.
    EndSceneView(kept);
    return true;
}

void CSceneMgr::DrawParticles()
{
    constexpr int kQuads = 256;
    // The indices are the same for every batch and are made once: quad 1, for example, gets 4, 5,
    // 6, 6, 5, 7. The highest is 1023, well within 16 bits. Both this and the vertex buffer are
    // static, so only one call may run at a time.
    static std::uint16_t indices[kQuads * 6];
    static bool filled = false;
    if (!filled) {
        for (int i = 0; i < kQuads; ++i) {
            const std::uint16_t base = static_cast<std::uint16_t>(4 * i);
            const std::uint16_t quad[6] = {base, std::uint16_t(base + 1), std::uint16_t(base + 2),
                                           std::uint16_t(base + 2), std::uint16_t(base + 1), std::uint16_t(base + 3)};
            for (int k = 0; k < 6; ++k)
                indices[6 * i + k] = quad[k];
        }
        filled = true;
    }
    static BillboardVertex vertices[kQuads * 4];
    IDirect3DDevice9* device = EffectDevice();
    const auto flush = [&](unsigned count) {
        // Every four vertices make two triangles, hence count / 2. The device is done with the
        // arrays when the call returns, so they can be refilled at once.
        if (count)
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count, count / 2, indices, D3DFMT_INDEX16,
                                           vertices, sizeof(BillboardVertex));
    };
    unsigned count = 0;
    for (CBillboard* particle : m_particles) {
        if (!particle || !(particle->m_flags & kSceneParticleAlive))
            continue;
        count += static_cast<unsigned>(particle->BuildVertices(vertices + count));
        // At 1024 vertices the buffer is full and has to be drawn before the next particle writes
        // past its end. The indices expect quads to start at multiples of four.
        if (count > 1023) {
            flush(count);
            count = 0;
        }
    }
    flush(count);
}

void SceneExec(bool prerun)
{
    if (!g_sceneMgr)
        new CSceneMgr();
    g_sceneMgr->Exec(prerun);
}

void SceneSetInfo(int type, float speed, float size, double rate, const char* texture)
{
    SceneInfo& info = GetSceneInfo();
    info.type = type;
    info.speed = speed;
    info.size = size;
    info.rate = rate;
    // Choosing a known type also sets its default box, lower for fireflies (20 up and down instead
    // of 50). An unknown type keeps the old box.
    if (type >= 0 && type <= 4) {
        info.areaX = info.areaZ = 50.0f;
        info.areaTop = type == 1 ? 20.0f : 50.0f;
        info.areaBottom = type == 1 ? -20.0f : -50.0f;
    }
    // A missing or empty name, or one that starts with '*', selects the type's default picture. A
    // new name takes effect at the next Exec, the other settings from the next update.
    if (!texture || !*texture || texture[0] == '*')
        info.texture = type == 1 ? "firefly" : "ball_02";
    else
        info.texture = texture;
}

void SceneSetArea(float x, float top, float bottom)
{
    SceneInfo& info = GetSceneInfo();
    // One value serves both directions, so the box always has a square base.
    info.areaX = info.areaZ = x;
    info.areaTop = top;
    info.areaBottom = bottom;
}

void SceneSetCamera(double duration, float yaw, float pitch, float roll)
{
    SceneCamera& camera = GetSceneCamera();
    const float to[3] = {yaw * kDegree, pitch * kDegree, roll * kDegree};
    for (int i = 0; i < 3; ++i) {
        // A timed move starts from the previous target, not from where the camera is at that
        // moment: after a move to 90 degrees, a new one to 30 starts at 90 even if the first was
        // only half done. A duration of 0 jumps straight to the new angles. The old target must be
        // read before the next line replaces it.
        camera.from[i] = duration == 0 ? to[i] : camera.to[i];
        camera.to[i] = to[i];
    }
    camera.duration = duration;
    camera.elapsed = 0;
}

// Passing 0 brings back the default field of view, see BeginSceneView.
void SceneSetFov(float degrees) { GetSceneCamera().fov = degrees * kDegree; }

// The destructor clears the pointer, so a second call deletes null and does nothing. Scene info
// and camera are kept for the next SceneExec.
void SceneRelease() { delete g_sceneMgr; }

void ResetSceneManager()
{
    delete g_sceneMgr;
    GetSceneInfo() = SceneInfo{};
    GetSceneCamera() = SceneCamera{};
    g_warned = 0;
}
