// A scene driven by a process: brasca::CGameMain is the base of such a scene, brasca::CGameProc
// the process (CProcess) that owns one, forwards the process's step, draw and window messages to
// it and, while it is the newest process, first draws the visible processes beneath it (the
// story under the effect test). The script functions reach the current process through one
// program-wide holder that the process clears when it dies. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/process/process.h"

namespace brasca {

class CGameMain {
public:
    explicit CGameMain(const char* sceneName) : name(sceneName) {}
    virtual ~CGameMain() = default;
    CGameMain(const CGameMain&) = delete;
    CGameMain& operator=(const CGameMain&) = delete;

    virtual void Begin() {}
    virtual void Step(double step) = 0;
    virtual void Draw() = 0;
    virtual int OnMessage(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) { return 1; }
    // Called before every forwarded call.
    virtual void Sync() {}
    virtual void OnActivate() {}
    virtual void OnIdle() {}

    std::string name;
    // The mouse camera's drag state.
    std::uint8_t camDrag = 0;
    int camDragX = 0, camDragY = 0;
    float pendingZoom = 0;
};

// Draws the visible processes beneath `self` by the background rule: the first visible process
// not named "Script" is the underlay; a process met after it is drawn, then the underlay, and the
// walk stops; otherwise the underlay alone, or else the first visible "Script". "SystemMenu" is
// never drawn. `self` is invisible while they draw.
void DrawProcessesBeneath(CProcess* self);

// The process that owns one scene of kind Game.
template <class Game>
class CGameProc : public CProcess {
public:
    // Appends itself to the process list under the scene's name, raises itself to the top and
    // enters itself in *holder.
    explicit CGameProc(CGameProc** holder) : CProcess("EffTest"), game(std::make_shared<Game>()), owner(holder)
    {
        if (owner)
            *owner = this;
        RaiseProcess(this);
    }
    ~CGameProc() override
    {
        if (owner && *owner == this)
            *owner = nullptr;
        game.reset();
    }
    int Update(double dt) override
    {
        if (game) {
            game->Sync();
            game->Step(dt);
        }
        return 1;
    }
    int Draw() override
    {
        CProcess* top = GetTopProcess();
        if (game && top && top->name() == game->name)
            DrawProcessesBeneath(this);
        if (game) {
            game->Sync();
            game->Draw();
        }
        return 1;
    }
    int MsgProc(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override
    {
        if (!game)
            return 1;
        game->Sync();
        // WM_ACTIVATE with the window becoming active.
        if (message == 6 && (wparam & 0xFFFF) != 0)
            game->OnActivate();
        return game->OnMessage(window, message, wparam, lparam);
    }
    void Idle() override
    {
        if (game)
            game->OnIdle();
    }

    std::shared_ptr<Game> game;
    CGameProc** owner;
};

} // namespace brasca
