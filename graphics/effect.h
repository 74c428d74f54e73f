// D3DEffect: a D3DX effect loaded from a data file, registered so that the device reset can
// call OnLostDevice and OnResetDevice on it. At most one effect is in use at a time, the one
// between Begin and End; beginning another ends the first (and says so in the log).
//
// When an effect cannot be created (no compiler for its text, or a device without the shader
// model) D3D_CreateEffect returns the error and no effect: callers then draw without shaders.
// A file the compiler refused is not compiled again while the device lives: later creations of
// that path return the same error at once (a file that could not be read, or a want of memory,
// is tried again).
// The effect set and the effect in use are guarded by graphics_lock; effects are used on the
// main thread.
#pragma once
#include <windows.h>
#include <d3dx9effect.h>

#include <cstdint>
#include <string>

#include "foundation/platform/com_ref.h"

struct D3DEffect {
    int32_t refcount = 1;
    std::wstring path;
    std::wstring name;
    ComRef<ID3DXEffect> effect;

    HRESULT Load(const wchar_t* file);
    HRESULT Begin();
    HRESULT End();
    int32_t Release();

private:
    D3DEffect() = default;
    ~D3DEffect();
    friend HRESULT D3D_CreateEffect(D3DEffect** out, const wchar_t* path);
};

HRESULT D3D_CreateEffect(D3DEffect** out, const wchar_t* path);
D3DEffect* D3D_FindEffect(const wchar_t* path);
// The effect between Begin and End, or null.
D3DEffect* D3D_EffectInUse();
size_t D3D_EffectCount();
