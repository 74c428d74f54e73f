// A Direct3D 9 device that needs no display: it keeps the render states, sampler states,
// texture, vertex format, streams, indices, scissor rectangle and viewport it is given, writes
// every Set call into a journal, and answers every other call with D3DERR_INVALIDCALL. States it
// is told to refuse fail their Get, so guards that cannot read a state can be tested.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ui_test {

// Every method of the interface, answering "not here".
class device_stub_t : public IDirect3DDevice9 {
public:
    // Each interface id is refused, IUnknown included, so code that asks the device for a newer
    // interface takes its fallback path. The out pointer is cleared as COM requires on failure,
    // and a null out is tolerated.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    // No references are counted: AddRef and Release both answer 1 and Release deletes nothing. The
    // device therefore lives exactly as long as the object that the test declares, on the stack or
    // as a member, and it must outlast the code that holds a pointer to it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // D3DERR_INVALIDCALL is a failing HRESULT, so a caller that tests with FAILED or SUCCEEDED
    // goes down its error path here as well as in the other stubs below that return it.
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override { return D3DERR_INVALIDCALL; }
    // Methods whose return type is not an HRESULT have no way to report failure, so they return
    // zero or do nothing.
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override { return 0; }
    HRESULT STDMETHODCALLTYPE EvictManagedResources() override { return D3DERR_INVALIDCALL; }
    // Unlike QueryInterface, the failing stubs leave their output arguments untouched. A caller
    // that ignores the result reads whatever its own variable held before the call.
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D9** ppD3D9) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetDisplayMode(UINT iSwapChain, D3DDISPLAYMODE* pMode) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS *pParameters) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) override { return D3DERR_INVALIDCALL; }
    void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override {}
    WINBOOL STDMETHODCALLTYPE ShowCursor(WINBOOL bShow) override { return 0; }
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters, IDirect3DSwapChain9** pSwapChain) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetSwapChain(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) override { return D3DERR_INVALIDCALL; }
    UINT STDMETHODCALLTYPE GetNumberOfSwapChains() override { return 0; }
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE Present(const RECT *src_rect, const RECT *dst_rect, HWND dst_window_override, const RGNDATA *dirty_region) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetRasterStatus(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetDialogBoxMode(WINBOOL bEnableDialogs) override { return D3DERR_INVALIDCALL; }
    void STDMETHODCALLTYPE SetGammaRamp(UINT swapchain_idx, DWORD flags, const D3DGAMMARAMP *ramp) override {}
    void STDMETHODCALLTYPE GetGammaRamp(UINT iSwapChain, D3DGAMMARAMP* pRamp) override {}
    // The creation calls for textures, buffers and surfaces fail without writing a pointer, so no
    // real resource ever comes out of this device. A test that needs a texture or buffer pointer
    // has to bring its own.
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool, IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, WINBOOL Discard, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const POINT *dst_point) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* pSourceTexture, IDirect3DBaseTexture9* pDestinationTexture) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetFrontBufferData(UINT iSwapChain, IDirect3DSurface9* pDestSurface) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9 *src_surface, const RECT *src_rect, IDirect3DSurface9 *dst_surface, const RECT *dst_rect, D3DTEXTUREFILTERTYPE filter) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR color) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool, IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override { return D3DERR_INVALIDCALL; }
    // Render targets and depth surfaces are neither kept nor journaled, and the recording device
    // below does not override these four methods. Code that swaps targets sees both its Get and
    // its Set fail.
    HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE BeginScene() override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE EndScene() override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9 *material) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* pMaterial) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9 *light) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT9*) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, WINBOOL Enable) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, WINBOOL* pEnable) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float *plane) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override { return D3DERR_INVALIDCALL; }
    // State blocks cannot be created or recorded. Code that wants to save and restore device state
    // has to do it value by value, through the Get and Set pairs that recording_device_t answers.
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE EndStateBlock(IDirect3DStateBlock9** ppSB) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS9 *clip_status) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS9* pClipStatus) override { return D3DERR_INVALIDCALL; }
    // Texture stage states differ from sampler states: recording_device_t keeps the latter but
    // inherits these two failing methods, so a stage state can be neither read back nor found in
    // the journal.
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette_idx, const PALETTEENTRY *entries) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT *PaletteNumber) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetSoftwareVertexProcessing(WINBOOL bSoftware) override { return D3DERR_INVALIDCALL; }
    WINBOOL STDMETHODCALLTYPE GetSoftwareVertexProcessing() override { return 0; }
    HRESULT STDMETHODCALLTYPE SetNPatchMode(float nSegments) override { return D3DERR_INVALIDCALL; }
    float STDMETHODCALLTYPE GetNPatchMode() override { return 0; }
    // The four draw calls fail and leave no journal entry, also on recording_device_t, which
    // inherits them. A test can check the states set around a draw, but not the draw itself.
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT BaseVertexIndex, UINT MinVertexIndex, UINT NumVertices, UINT startIndex, UINT primCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT primitive_count, const void *data, UINT stride) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitive_type, UINT min_vertex_idx, UINT vertex_count, UINT primitive_count, const void *index_data, D3DFORMAT index_format, const void *data, UINT stride) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount, IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl, DWORD Flags) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9 *elements, IDirect3DVertexDeclaration9 **declaration) override { return D3DERR_INVALIDCALL; }
    // A vertex layout given as a declaration is refused; the format that the recording device
    // remembers is the FVF code.
    HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD *byte_code, IDirect3DVertexShader9 **shader) override { return D3DERR_INVALIDCALL; }
    // Shader bindings and their constants are refused for both stages, so a guard that saves the
    // current shader gets a failure and an unwritten pointer.
    HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* pShader) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetVertexShader(IDirect3DVertexShader9** ppShader) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT reg_idx, const float *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT reg_idx, const int *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetStreamSourceFreq(UINT StreamNumber, UINT Divider) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetStreamSourceFreq(UINT StreamNumber, UINT* Divider) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD *byte_code, IDirect3DPixelShader9 **shader) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* pShader) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPixelShader(IDirect3DPixelShader9** ppShader) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT reg_idx, const float *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT reg_idx, const int *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT reg_idx, const WINBOOL *data, UINT count) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstantB(UINT StartRegister, WINBOOL* pConstantData, UINT BoolCount) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float *segment_count, const D3DRECTPATCH_INFO *patch_info) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float *segment_count, const D3DTRIPATCH_INFO *patch_info) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE CreateQuery(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) override { return D3DERR_INVALIDCALL; }
};

// Supplies the interface methods that the stub base leaves undeclared, which makes this the class
// that can be instantiated. A Get returns what the last Set stored, so a test can prime some
// state, run the code under test and compare the fields for the end result or the journal for the
// order of calls. The fields are public: writing one directly sets up a starting state without
// adding a journal entry.
class recording_device_t : public device_stub_t {
public:
    // One recorded call. What key and value hold depends on the kind in what: for a render state
    // they are its number and the new value, for a viewport its X and width. Arguments that do not
    // fit are dropped, so the fields of the device are the place to check them.
    struct call_t {
        std::string what; // "rs", "ss", "tex", "fvf", "stream", "indices", "scissor", "viewport", "clear"
        // Stays 0 for calls that have no index or state number to report, such as "fvf" and
        // "indices".
        DWORD key = 0;
        DWORD value = 0;
        // Compares all three members, which also lets two whole journals be compared with the ==
        // of std::vector.
        bool operator==(const call_t& o) const { return what == o.what && key == o.key && value == o.value; }
    };

    // Keyed by the numeric D3DRENDERSTATETYPE. An entry appears on the first Set, and also on the
    // first successful Get, which inserts a 0.
    std::map<DWORD, DWORD> render;
    // Keyed by sampler index first and D3DSAMPLERSTATETYPE second, so the same state on two
    // samplers is held apart.
    std::map<std::pair<DWORD, DWORD>, DWORD> sampler;
    // One slot shared by all stages. The pointer is borrowed: the device takes no reference, so
    // the test keeps the object alive while it is bound.
    IDirect3DBaseTexture9* texture = nullptr;
    DWORD fvf = 0;
    // A single binding stands for all stream numbers, with its offset and stride beside it; the
    // buffer pointer is borrowed as well.
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT stream_offset = 0, stream_stride = 0;
    IDirect3DIndexBuffer9* indices = nullptr;
    // Scissor rectangle and viewport both start as the full 1280 x 720 area, and the viewport has
    // the depth range 0 to 1. A test can thus tell a restored rectangle from one that was left
    // narrowed.
    RECT scissor{0, 0, 1280, 720};
    D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
    // Reported through GetDeviceCaps. Setting it to 0 makes the device look like one without
    // scissor support.
    DWORD raster_caps = D3DPRASTERCAPS_SCISSORTEST;
    // Numbers of render states whose Get is to fail. Setting such a state still succeeds, is
    // stored and is journaled, so a test can look for writes that a guard makes even though it
    // could not read the old value.
    std::set<DWORD> unreadable_render;
    // Holds the calls in the order they arrived and is not cleared by any method here. A test that
    // wants just the calls of one step clears it before that step.
    std::vector<call_t> journal;

    // All capabilities except RasterCaps are zero. Code that reads another limit, for instance
    // MaxTextureWidth, gets 0 and not a plausible size.
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override
    {
        *caps = D3DCAPS9{};
        caps->RasterCaps = raster_caps;
        return D3D_OK;
    }
    // A state that was not set before reads as 0 with success, not as the Direct3D default:
    // D3DRS_SRCBLEND gives 0 here, where a fresh device gives D3DBLEND_ONE. Tests that depend on a
    // starting value must store it first.
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override
    {
        // Checked before anything is written, so on refusal the caller's variable keeps its old
        // content and no entry is added to render.
        if (unreadable_render.count(DWORD(s)))
            return D3DERR_INVALIDCALL;
        *v = render[DWORD(s)];
        return D3D_OK;
    }
    // The refusal list is not consulted. Setting the same value twice makes two journal entries,
    // so redundant calls show up there although render looks the same.
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override
    {
        render[DWORD(s)] = v;
        journal.push_back({"rs", DWORD(s), v});
        return D3D_OK;
    }
    // Sampler states have no refusal list: this read succeeds and yields 0 for a pair that was not
    // set.
    HRESULT STDMETHODCALLTYPE GetSamplerState(DWORD i, D3DSAMPLERSTATETYPE t, DWORD* v) override
    {
        *v = sampler[{i, DWORD(t)}];
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD i, D3DSAMPLERSTATETYPE t, DWORD v) override
    {
        sampler[{i, DWORD(t)}] = v;
        // Sampler and state number are packed into one key. D3DSAMP_MAGFILTER, which is 5, on
        // sampler 1 gives 1 * 1000 + 5 = 1005; the state numbers are far below 1000, so two pairs
        // do not collide.
        journal.push_back({"ss", i * 1000 + DWORD(t), v});
        return D3D_OK;
    }
    // The stage is ignored, so a texture set on stage 1 is also what stage 0 reports. The pointer
    // goes out without an AddRef, which matters for test objects that count their references.
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD, IDirect3DBaseTexture9** t) override
    {
        *t = texture;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture9* t) override
    {
        texture = t;
        // The journal keeps the stage and the low 32 bits of the pointer. In a 64-bit build that
        // is a shortened value, so compare the texture field when the exact object matters.
        // Unbinding with null gives the value 0.
        journal.push_back({"tex", stage, DWORD(reinterpret_cast<std::uintptr_t>(t))});
        return D3D_OK;
    }
    // Gives 0 until a format is set, and succeeds all the same.
    HRESULT STDMETHODCALLTYPE GetFVF(DWORD* v) override
    {
        *v = fvf;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFVF(DWORD v) override
    {
        fvf = v;
        journal.push_back({"fvf", 0, v});
        return D3D_OK;
    }
    // The stream number is ignored and the one stored binding is returned. All three output
    // pointers are written without a check, so a caller has to pass all of them, and the buffer is
    // handed out without an AddRef.
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT, IDirect3DVertexBuffer9** b, UINT* offset, UINT* stride) override
    {
        *b = stream;
        *offset = stream_offset;
        *stride = stream_stride;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT n, IDirect3DVertexBuffer9* b, UINT offset, UINT stride) override
    {
        stream = b;
        stream_offset = offset;
        stream_stride = stride;
        // Stream number and stride go into the journal: a buffer bound to stream 0 with stride 24
        // gives {"stream", 0, 24}. The buffer and the offset are found in the fields alone.
        journal.push_back({"stream", n, stride});
        return D3D_OK;
    }
    // Null with success means that no index buffer is bound; as with the vertex stream, no
    // reference is added.
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer9** b) override
    {
        *b = indices;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* b) override
    {
        indices = b;
        // The entry shows when a buffer was bound but not which one, so binding and unbinding look
        // alike here; the indices field tells them apart.
        journal.push_back({"indices", 0, 0});
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetScissorRect(RECT* r) override
    {
        *r = scissor;
        return D3D_OK;
    }
    // Reads through r unconditionally, so a null rectangle is not accepted. The rectangle is
    // copied and need not outlive the call.
    HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* r) override
    {
        scissor = *r;
        // Left and right edges stand for the rectangle, and top and bottom are in scissor. The
        // edges are signed, so a left edge of -1 is journaled as 0xFFFFFFFF.
        journal.push_back({"scissor", DWORD(r->left), DWORD(r->right)});
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT9* v) override
    {
        *v = viewport;
        return D3D_OK;
    }
    // Stores a copy without checking it against any target size. The journal gets X and Width, so
    // two viewports that differ only in Y or Height have equal entries.
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* v) override
    {
        viewport = *v;
        journal.push_back({"viewport", v->X, v->Width});
        return D3D_OK;
    }
    // Changes none of the stored state. The flags are journaled, so a test can tell a colour clear
    // from a depth clear, while the rectangles, colour, depth and stencil value are dropped.
    HRESULT STDMETHODCALLTYPE Clear(DWORD, const D3DRECT*, DWORD flags, D3DCOLOR, float, DWORD) override
    {
        journal.push_back({"clear", flags, 0});
        return D3D_OK;
    }
};

} // namespace ui_test
