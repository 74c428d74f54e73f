// The ambient particle scene of scripted scenes: falling motes, fireflies, coloured flakes or thin
// falling streaks that live in a box around a camera of the scene's own. One effect object,
// CSceneMgr, runs it: it spawns its particles (plain billboards it owns, never handed to a
// billboard manager) at the rate of the scene type, advances them and draws them with its own
// camera and projection, putting the host's matrices back after its update and its draw.
//
// The scripts steer it through the scene script commands (effect_engine/bind_effect_scene.cpp):
// SceneInfo and SceneCamera are static records that keep their values across scene managers;
// g_sceneMgr is the one manager or null. The manager is registered in group 5 under the
// scenario's masks, so the script process advances and draws it; ReleaseAllEffects deletes it.
//
// Particles never carry non-finite values: a speed or size of 0 (or one that is not finite)
// spawns nothing, and the list holds at most kMaxSceneParticles (dead ones are rebuilt in place).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "effect_engine/effect.h"

class CBillboard;
struct D3DTexture;

struct SceneInfo {
    std::int32_t type = 5;  // 5 spawns nothing
    float speed = 0;
    float size = 0;
    double rate = 0;
    std::string texture;    // a name in the effect picture folder, as the script gave it
    float areaX = 0, areaTop = 0, areaZ = 0, areaBottom = 0;
};
SceneInfo& GetSceneInfo();

struct SceneCamera {
    float from[3] = {0, 0, 0};  // yaw, pitch, roll (radians)
    float to[3] = {0, 0, 0};
    double duration = 0;
    double elapsed = 0;
    float fov = 0;  // radians; 0 means 60 degrees
};
SceneCamera& GetSceneCamera();

constexpr std::uint32_t kSceneParticleAlive = 2;
constexpr std::size_t kMaxSceneParticles = 4096;

class CSceneMgr : public CEffect {
public:
    CSceneMgr();
    ~CSceneMgr() override;
    bool Update(double dt) override;
    bool Draw() override;

    // Loads the texture SceneInfo names, switches the scene on and, with prerun, runs the
    // type's count of 0.1 s steps at once.
    void Exec(bool prerun);
    void SpawnParticle();
    void ClearParticles();
    // Alive particles (for tests and reports).
    std::size_t AliveCount() const;

    D3DTexture* m_texture = nullptr;
    std::vector<CBillboard*> m_particles;  // null entries are free
    bool m_active = false;
    bool m_visible = false;

private:
    void DrawParticles();
    // The particles' step within an update.
    void Advance(double dt);
};

extern CSceneMgr* g_sceneMgr;

// Makes the manager when there is none, then runs its Exec.
void SceneExec(bool prerun);

// What the script commands set; angles in degrees, as the scripts give them.
void SceneSetInfo(int type, float speed, float size, double rate, const char* texture);
void SceneSetArea(float x, float top, float bottom);
void SceneSetCamera(double duration, float yaw, float pitch, float roll);
void SceneSetFov(float degrees);
void SceneRelease();

// The pre-run step count of a type (0 for types without one).
int ScenePrerunSteps(int type);
// The spawn interval of the type at the rate (the rate itself for other types).
double SceneSpawnInterval(int type, double rate);

// Deletes the manager and puts SceneInfo and SceneCamera back to their first-use values.
void ResetSceneManager();

struct lua_State;
// The scene script commands (_SceneSetInfo ... _SceneRelease) in a Lua state, and their
// registration as a domain of the binding package (once at start-up).
void OpenEffectSceneBindings(lua_State* state);
void InstallEffectSceneBindings();
