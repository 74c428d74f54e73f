// Effect files: loading, the effect in use, and the reset steps of the effect set.
#include "graphics/effect.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "graphics/d3d_app.h"
#include "graphics/private/graphics_local.h"

using namespace gfx;

namespace {

std::unordered_set<D3DEffect*, AddressHash>& effect_set()
{
    static auto* set = new std::unordered_set<D3DEffect*, AddressHash>;  // never destroyed
    return *set;
}

D3DEffect* g_in_use = nullptr;

// The effect files the compiler refused on this device, by upper-case path, with its answer.
// The answer does not change while the device lives, so such a file is compiled (and its errors
// logged) once, not each time a field or scene asks for it again.
std::unordered_map<std::wstring, HRESULT, WideKeyHash>& refused_effects()
{
    static auto* refused = new std::unordered_map<std::wstring, HRESULT, WideKeyHash>;  // never destroyed
    return *refused;
}

// Whether a failed creation said something about the text or the device's shader support, not
// about a passing want of memory or a lost device, which a later try may not meet.
bool compiler_refused(HRESULT hr)
{
    return hr != E_OUTOFMEMORY && hr != D3DERR_OUTOFVIDEOMEMORY && hr != D3DERR_DEVICELOST &&
           hr != D3DERR_DEVICENOTRESET && hr != D3DERR_DEVICEHUNG && hr != D3DERR_DEVICEREMOVED &&
           hr != D3DERR_DRIVERINTERNALERROR;
}

void log_ended(const D3DEffect* e)
{
    if (DebugLogEnabled) debug_wprintf(L"%S: %s", "", e->name.empty() ? L"(no name)" : e->name.c_str());
}

} // namespace

namespace gfx {

void effects_lost_device()
{
    for (D3DEffect* e : effect_set())
        if (e->effect) e->effect->OnLostDevice();
}

void effects_reset_device()
{
    for (D3DEffect* e : effect_set())
        if (e->effect) e->effect->OnResetDevice();
}

void effects_release_all()
{
    while (!effect_set().empty()) {
        D3DEffect* e = *effect_set().begin();
        while (e->Release() > 0) {}
    }
    refused_effects().clear();
}

} // namespace gfx

HRESULT D3DEffect::Load(const wchar_t* file)
{
    effect.reset();
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device) return E_FAIL;
    uint32_t size = 0;
    void* bytes = file ? load_localized_file(file, &size) : nullptr;
    if (!bytes) return E_OUTOFMEMORY;
    ComRef<ID3DXBuffer> errors;
    HRESULT hr = D3DXCreateEffect(device, bytes, size, nullptr, nullptr,
                                  D3DXSHADER_SKIPVALIDATION | D3DXFX_NOT_CLONEABLE, nullptr, effect.put(),
                                  errors.put());
    LocalFree(bytes);
    if (FAILED(hr)) {
        if (errors && DebugLogEnabled && errors->GetBufferSize() > 0) {
            // The compiler's text is as long as its buffer, with or without a closing zero.
            const char* bytes = static_cast<const char*>(errors->GetBufferPointer());
            std::string text = bytes ? std::string(bytes, errors->GetBufferSize()) : std::string();
            text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) debug_output(CP_ACP, text.c_str(), true);
        }
        effect.reset();
        log_resource(hr, file, L"(NILL)");
        if (compiler_refused(hr)) {
            GraphicsLockGuard lock;
            refused_effects()[path_key(file)] = hr;
        }
        return hr;
    }
    path = file;
    if (name.empty()) name = file_name_part(path);
    return S_OK;
}

HRESULT D3DEffect::Begin()
{
    if (!effect) return E_FAIL;
    GraphicsLockGuard lock;
    if (g_in_use) {
        log_ended(g_in_use);
        g_in_use->End();
    }
    g_in_use = this;
    return effect->Begin(nullptr, 0);
}

HRESULT D3DEffect::End()
{
    GraphicsLockGuard lock;
    if (g_in_use == this) g_in_use = nullptr;
    return effect ? effect->End() : E_FAIL;
}

int32_t D3DEffect::Release()
{
    int32_t count = --refcount;
    if (count == 0) delete this;
    return count;
}

D3DEffect::~D3DEffect()
{
    GraphicsLockGuard lock;
    if (g_in_use == this) {
        log_ended(this);
        End();
    }
    effect.reset();
    effect_set().erase(this);
}

HRESULT D3D_CreateEffect(D3DEffect** out, const wchar_t* path)
{
    *out = nullptr;
    {
        GraphicsLockGuard lock;
        const auto refused = refused_effects().find(path_key(path));
        if (refused != refused_effects().end())
            return refused->second;
    }
    D3DEffect* e = new (std::nothrow) D3DEffect();
    if (!e) return E_OUTOFMEMORY;
    {
        GraphicsLockGuard lock;
        effect_set().insert(e);
    }
    HRESULT hr = e->Load(path);
    if (FAILED(hr)) {
        e->Release();
        return hr;
    }
    *out = e;
    return S_OK;
}

D3DEffect* D3D_FindEffect(const wchar_t* path)
{
    if (!path) return nullptr;
    GraphicsLockGuard lock;
    for (D3DEffect* e : effect_set())
        if (!e->path.empty() && lstrcmpiW(e->path.c_str(), path) == 0) return e;
    return nullptr;
}

D3DEffect* D3D_EffectInUse()
{
    GraphicsLockGuard lock;
    return g_in_use;
}

size_t D3D_EffectCount()
{
    GraphicsLockGuard lock;
    return effect_set().size();
}
