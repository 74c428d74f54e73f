// The animation controller's first cut: the interface stands, reading and playing follow.
#include "graphics/mesh/anim_controller.h"

struct MeshAnimSet::Data {
    std::string name;
    double ticks_per_second = 4800.0;
    double period = 0.0;
};

MeshAnimSet::MeshAnimSet(std::shared_ptr<const Data> data)
    : data_(std::move(data)), playback_(D3DXPLAY_LOOP) {}
const char* MeshAnimSet::GetName() const { return data_->name.c_str(); }
double MeshAnimSet::GetSourceTicksPerSecond() const { return data_->ticks_per_second; }
double MeshAnimSet::GetPeriod() const { return data_->period; }
double MeshAnimSet::GetPeriodicPosition(double) const { return 0.0; }
UINT MeshAnimSet::GetNumAnimations() const { return 0; }
const char* MeshAnimSet::GetAnimationName(UINT) const { return nullptr; }
bool MeshAnimSet::GetSRT(double, UINT, D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) const
{
    return false;
}
void MeshAnimSet::SetCallbackKeys(std::vector<D3DXKEY_CALLBACK> keys) { callbacks_ = std::move(keys); }

struct MeshAnimController::Impl {
    std::vector<std::unique_ptr<MeshAnimSet>> sets;
    double time = 0.0;
};

MeshAnimController::MeshAnimController(std::vector<std::unique_ptr<MeshAnimSet>> sets)
    : impl_(new Impl{std::move(sets)}) {}
MeshAnimController::~MeshAnimController() = default;
std::unique_ptr<MeshAnimController> MeshAnimController::Clone() const { return nullptr; }
UINT MeshAnimController::GetNumOutputs() const { return 0; }
const char* MeshAnimController::GetOutputName(UINT) const { return nullptr; }
UINT MeshAnimController::BindOutputs(const std::function<D3DXMATRIX*(const char*)>&) { return 0; }
bool MeshAnimController::BindOutput(const char*, D3DXMATRIX*) { return false; }
UINT MeshAnimController::GetNumAnimationSets() const { return UINT(impl_->sets.size()); }
MeshAnimSet* MeshAnimController::GetAnimationSet(UINT) const { return nullptr; }
int MeshAnimController::GetAnimationSetIndex(const char*) const { return -1; }
HRESULT MeshAnimController::SetTrackAnimationSet(UINT, UINT) { return E_NOTIMPL; }
MeshAnimSet* MeshAnimController::GetTrackAnimationSet(UINT) const { return nullptr; }
int MeshAnimController::GetTrackAnimationSetIndex(UINT) const { return -1; }
HRESULT MeshAnimController::SetTrackEnable(UINT, BOOL) { return E_NOTIMPL; }
HRESULT MeshAnimController::SetTrackSpeed(UINT, float) { return E_NOTIMPL; }
HRESULT MeshAnimController::SetTrackWeight(UINT, float) { return E_NOTIMPL; }
HRESULT MeshAnimController::SetTrackPosition(UINT, double) { return E_NOTIMPL; }
HRESULT MeshAnimController::GetTrackDesc(UINT, D3DXTRACK_DESC*) const { return E_NOTIMPL; }
D3DXEVENTHANDLE MeshAnimController::KeyTrackSpeed(UINT, float, double, double, D3DXTRANSITION_TYPE) { return 0; }
D3DXEVENTHANDLE MeshAnimController::KeyTrackWeight(UINT, float, double, double, D3DXTRANSITION_TYPE) { return 0; }
D3DXEVENTHANDLE MeshAnimController::KeyTrackPosition(UINT, double, double) { return 0; }
D3DXEVENTHANDLE MeshAnimController::KeyTrackEnable(UINT, BOOL, double) { return 0; }
HRESULT MeshAnimController::UnkeyEvent(D3DXEVENTHANDLE) { return E_NOTIMPL; }
HRESULT MeshAnimController::UnkeyAllTrackEvents(UINT) { return E_NOTIMPL; }
UINT MeshAnimController::GetNumPendingTrackEvents(UINT) const { return 0; }
double MeshAnimController::GetTime() const { return impl_->time; }
HRESULT MeshAnimController::ResetTime() { return E_NOTIMPL; }
HRESULT MeshAnimController::AdvanceTime(double, ID3DXAnimationCallbackHandler*) { return E_NOTIMPL; }

std::unique_ptr<MeshAnimController> LoadMeshAnimController(const void*, size_t, HRESULT* result,
                                                           const wchar_t*)
{
    if (result)
        *result = E_NOTIMPL;
    return nullptr;
}
