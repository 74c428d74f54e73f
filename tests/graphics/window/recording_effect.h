// A stand-in for a field effect where the system cannot compile effect texts: a recording
// ID3DXEffect that knows the field techniques by name and keeps what the renderer sets, put into
// a registered D3DEffect (made from an empty binary effect) under the path the renderer asks for.
#pragma once

#include <windows.h>
#include <d3dx9effect.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "graphics/effect.h"

namespace graphics_test {

// Handles here are plain C strings: a technique handle points into known, and a parameter handle
// is the parameter's name, which serves as the key of the maps. A renderer's usual run is to look
// up a technique, set it, call Begin, set parameters, go through one pass and call End; the
// recorder follows this with its lists and two balance counters, and draws nothing itself. The
// order of calls is not enforced, so a test has to judge it from the counters or from on_call.
class RecordingEffect final : public ID3DXEffect {
public:
    explicit RecordingEffect(std::vector<std::string> techniques) : known(std::move(techniques)) {}

    // Must not change while a technique handle is in use, since GetTechniqueByName hands out
    // pointers into these strings.
    std::vector<std::string> known;          // technique names it answers to
    // Repeats are kept: setting the same technique twice gives two entries.
    std::vector<std::string> chosen;         // techniques set, in order
    // Plain pointers without a reference: fit for comparing, but not for use once the texture may
    // have been released.
    std::map<std::string, IDirect3DBaseTexture9*> textures; // last texture of each parameter
    std::map<std::string, BOOL> bools;
    std::map<std::string, float> floats;
    // Back at 0 when each Begin has had its End; above 0 an effect is still open, below 0 there
    // was an End too many.
    int open = 0;                            // Begin minus End
    int passes = 0;                          // BeginPass minus EndPass
    // Called at "BeginPass", "CommitChanges" and "End" with the call's name: what a pass, a commit
    // of its changes or the end's putting back of what the beginning found may set on the device.
    std::function<void(const char* call)> on_call;

    // Offers no interface at all, not even IUnknown, and clears the result so that the caller is
    // not left with a stale pointer.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    D3DXHANDLE STDMETHODCALLTYPE GetTechniqueByName(const char* name) override
    {
        // Goes through the strings by reference: a pointer into a copy would dangle as soon as the
        // loop moved on. A name not in known gives null, which is how a test makes a technique
        // appear absent.
        for (const std::string& k : known)
            if (k == name)
                return k.c_str();
        return nullptr;
    }
    HRESULT STDMETHODCALLTYPE SetTechnique(D3DXHANDLE technique) override
    {
        // Copies the text behind the handle, so the handle must not be null; the result of a
        // failed lookup cannot be passed on. The name is not compared with known.
        chosen.emplace_back(technique);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Begin(UINT* count_out, DWORD) override
    {
        // Reports a single pass, so a caller looping over the passes goes round once. The count
        // may be left out by passing null.
        if (count_out != nullptr)
            *count_out = 1;
        ++open;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginPass(UINT) override
    {
        // Counted before the callback runs, so the callback already sees the pass as open. The
        // pass index is ignored.
        ++passes;
        // Calling an empty std::function throws, so the callback is tested first; a test that
        // needs none can leave it unset.
        if (on_call)
            on_call("BeginPass");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndPass() override
    {
        // Makes no call to on_call, unlike BeginPass; the end of a pass shows only in the counter.
        --passes;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE End() override
    {
        // Lowered before the callback, which therefore sees the effect as closed already: after
        // one Begin, open reads 0 there.
        --open;
        if (on_call)
            on_call("End");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CommitChanges() override
    {
        // A commit is not counted, so without a callback it leaves no trace.
        if (on_call)
            on_call("CommitChanges");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        // The handle is read as text and copied into the key, so callers must pass the parameter's
        // name. Setting null stores an entry holding null, which differs from a parameter that was
        // never set, as that has no entry.
        textures[parameter] = texture;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetBool(D3DXHANDLE parameter, WINBOOL b) override
    {
        // A later value replaces the earlier one: TRUE and then FALSE for one name leaves a single
        // entry holding FALSE.
        bools[parameter] = b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFloat(D3DXHANDLE parameter, FLOAT f) override
    {
        floats[parameter] = f;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override
    {
        *device = nullptr;
        return E_NOTIMPL;
    }
    // Everything else the renderer does not read back.
    HRESULT STDMETHODCALLTYPE GetDesc(D3DXEFFECT_DESC* desc) override { return E_NOTIMPL; }
    // The stubs from here on leave their output arguments untouched, so a caller has to look at
    // the result before reading them.
    HRESULT STDMETHODCALLTYPE GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFunctionDesc(D3DXHANDLE shader, D3DXFUNCTION_DESC* desc) override { return E_NOTIMPL; }
    D3DXHANDLE STDMETHODCALLTYPE GetParameter(D3DXHANDLE parameter, UINT index) override { return nullptr; }
    // Lookups of parameters give null, so code that fetches handles first and then sets values
    // through them records nothing useful; names have to be passed directly as handles.
    D3DXHANDLE STDMETHODCALLTYPE GetParameterByName(D3DXHANDLE parameter, const char *name) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetParameterBySemantic(D3DXHANDLE parameter, const char *semantic) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetParameterElement(D3DXHANDLE parameter, UINT index) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetTechnique(UINT index) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetPass(D3DXHANDLE technique, UINT index) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetPassByName(D3DXHANDLE technique, const char *name) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetFunction(UINT index) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetFunctionByName(const char *name) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetAnnotation(D3DXHANDLE object, UINT index) override { return nullptr; }
    D3DXHANDLE STDMETHODCALLTYPE GetAnnotationByName(D3DXHANDLE object, const char *name) override { return nullptr; }
    HRESULT STDMETHODCALLTYPE SetValue(D3DXHANDLE parameter, const void *data, UINT bytes) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetValue(D3DXHANDLE parameter, void *data, UINT bytes) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBool(D3DXHANDLE parameter, WINBOOL* b) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBoolArray(D3DXHANDLE parameter, const WINBOOL *b, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBoolArray(D3DXHANDLE parameter, WINBOOL* b, UINT count) override { return E_NOTIMPL; }
    // Integers, vectors, matrices, strings and arrays are refused and not recorded. A test that
    // needs to see one of them must first give its setter a body and a place to store the value,
    // as SetFloat has.
    HRESULT STDMETHODCALLTYPE SetInt(D3DXHANDLE parameter, INT n) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInt(D3DXHANDLE parameter, INT* n) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIntArray(D3DXHANDLE parameter, const INT *n, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIntArray(D3DXHANDLE parameter, INT* n, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFloat(D3DXHANDLE parameter, FLOAT* f) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFloatArray(D3DXHANDLE parameter, const FLOAT *f, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFloatArray(D3DXHANDLE parameter, FLOAT* f, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVector(D3DXHANDLE parameter, const D3DXVECTOR4 *vector) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4 *vector, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vector, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX *matrix) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX *matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrixPointerArray(D3DXHANDLE parameter, const D3DXMATRIX **matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixPointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX *matrix) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX *matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixTransposeArray(D3DXHANDLE parameter, D3DXMATRIX* matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMatrixTransposePointerArray(D3DXHANDLE parameter, const D3DXMATRIX **matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMatrixTransposePointerArray(D3DXHANDLE parameter, D3DXMATRIX** matrix, UINT count) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetString(D3DXHANDLE parameter, const char *string) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetString(D3DXHANDLE parameter, const char **string) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTexture(D3DXHANDLE parameter, struct IDirect3DBaseTexture9 **texture) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPixelShader(D3DXHANDLE parameter, struct IDirect3DPixelShader9 **shader) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetVertexShader(D3DXHANDLE parameter, struct IDirect3DVertexShader9 **shader) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetArrayRange(D3DXHANDLE parameter, UINT start, UINT end) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPool(ID3DXEffectPool **pool) override { return E_NOTIMPL; }
    D3DXHANDLE STDMETHODCALLTYPE GetCurrentTechnique() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE ValidateTechnique(D3DXHANDLE technique) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next_technique) override { return E_NOTIMPL; }
    // Answers that no parameter is used, whatever the technique, so code that skips unused
    // parameters would skip them all.
    WINBOOL STDMETHODCALLTYPE IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override { return FALSE; }
    // The recorder holds no device resources, so there is nothing to let go or rebuild around a
    // reset; the result is still a failure code, which a caller that checks it will see.
    HRESULT STDMETHODCALLTYPE OnLostDevice() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnResetDevice() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetStateManager(ID3DXEffectStateManager *manager) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStateManager(ID3DXEffectStateManager **manager) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginParameterBlock() override { return E_NOTIMPL; }
    D3DXHANDLE STDMETHODCALLTYPE EndParameterBlock() override { return nullptr; }
    HRESULT STDMETHODCALLTYPE ApplyParameterBlock(D3DXHANDLE parameter_block) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteParameterBlock(D3DXHANDLE parameter_block) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneEffect(struct IDirect3DDevice9 *device, struct ID3DXEffect **effect) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRawValue(D3DXHANDLE parameter, const void *data, UINT byte_offset, UINT bytes) override { return E_NOTIMPL; }

private:
    // Private, so the recorder can be neither a local variable nor deleted from outside: it has to
    // come from new and end through Release.
    virtual ~RecordingEffect() = default;
    // Starts at 1 for whoever created it, so a single Release without any AddRef destroys the
    // object.
    ULONG count = 1;
};

// A registered effect under path whose D3DX effect is the recorder (one reference for the
// caller; null when even an empty binary effect cannot be made). scratch: a folder to write the
// empty effect into.
// Writes a binary effect with no parameters, techniques or objects: every device loads it.
inline void WriteEmptyEffect(const std::wstring& file)
{
    const DWORD empty[] = {0xFEFF0901, 0, 0, 0, 0, 1, 0, 0, 0};
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the caller loads it. Binary mode keeps the bytes unchanged.
    std::ofstream(std::filesystem::path(file), std::ios::binary)
        .write(reinterpret_cast<const char*>(empty), sizeof empty);
}

// Takes over the caller's reference to recorder: it is released on failure and handed to the
// effect, with no AddRef here, on success. A test that wants to read the recorder after the effect
// is gone should add a reference of its own first.
inline D3DEffect* MakeRecordedEffect(const std::wstring& scratch, const std::wstring& path, RecordingEffect* recorder)
{
    // The name is fixed, so a second call with the same scratch folder writes the same bytes over
    // the same file.
    const std::wstring file = scratch + L"\\empty.fxo";
    WriteEmptyEffect(file);
    D3DEffect* effect = nullptr;
    if (FAILED(D3D_CreateEffect(&effect, file.c_str())) || effect == nullptr) {
        recorder->Release();
        return nullptr;
    }
    // The effect loaded from the empty file only served to get a registered D3DEffect; the
    // recorder now takes its place.
    effect->effect.reset(recorder);
    // Replaced after loading, because creation was given the scratch file's path and not the one
    // the effect is to be found under.
    effect->path = path;
    return effect;
}

} // namespace graphics_test
