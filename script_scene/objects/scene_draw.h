// The scene's picture layers and the scene draw: colour planes and image layers made by the
// scripts, and the per-frame draw of every script object in priority order over the background
// a process below the script draws.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// HRESULTs; the objects of the name are cleared first, nothing is made on failure.
long CreateColorLayer(const std::wstring& name, uint32_t colour, int32_t priority, int width, int height);
long CreateImageLayer(const std::wstring& source, int32_t priority, float repeat_x, float repeat_y, int kind,
                      const std::wstring& name);
void DrawScriptScene(double scale);
struct IDirect3DDevice9;
// Texture stage 0 multiplies the texture by the vertex colour, for colour and alpha.
void SetModulateStage(IDirect3DDevice9* device);
// The picture clear colour (0xFF000000 after a scene reset).
uint32_t& SceneClearColour();

class CLayer;
// A layer holding what is on screen (the back buffer) or a copy of the named layer's picture,
// scaled, centred on the picture; named "BG" and replacing every object when name is null.
// S_FALSE (1) and nothing made when the named source does not exist; a device failure returns its
// HRESULT with nothing made.
long CaptureLayer(const wchar_t* name, const wchar_t* source, float scale, int32_t priority);
// Copies the back buffer into the layer's texture again (stretched, linear filtering).
void RefreshCaptureLayer(CLayer* layer);
// The capture command's refresh: every interval seconds the named layer is captured again.
void StartCaptureRefresh(const std::wstring& layer, double interval);
// The draw's step: when an interval has passed, one refresh (several passed intervals count once);
// a layer that has gone ends the refresh.
void StepCaptureRefresh();
// The picture change of the standing pictures: the scene as it is now, as layer "FADE" above
// every object, fades out over the duration and removes itself. 1, or 0 when the capture failed.
int CrossFadeScene(double duration);

// The curtain bands over the letter-box bars: remaining seconds and whether they close.
struct Curtain {
    double remaining = 0;
    bool closing = false;
};
Curtain& GetCurtain();
// The script process's frame: the remaining time runs down (not below 0).
void StepCurtain(double dt);
// The scene reset: no capture refresh, no curtain.
void ResetSceneTimers();
