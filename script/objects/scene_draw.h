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
