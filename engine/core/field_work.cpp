// The work object of a floor's scenery.
#include "engine/core/field_work.h"

#include <memory>

#include "foundation/files/folders.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"

namespace tovel::core {

namespace {

std::wstring mesh_path(const std::string& name)
{
    const wchar_t* path = create_file_name_narrow(kReadMapMesh, name.c_str());
    return path != nullptr ? std::wstring(path) : std::wstring();
}

} // namespace

bool field_work_t::load_environment(const std::string& name)
{
    const std::wstring path = mesh_path(name);
    return !path.empty() && LoadFieldSetting(scene.env_loaded, path.c_str());
}

void field_work_t::default_environment(float field_of_view, float distance, float pitch)
{
    InitFieldSetting(scene.env_loaded);
    scene.env_loaded.perspective.fov = field_of_view;
    scene.env_loaded.camera.distance = distance;
    scene.env_loaded.camera.pitch = pitch;
}

bool field_work_t::piece_exists(const std::string& name) const
{
    const std::wstring path = mesh_path(name);
    return !path.empty() && FileExistsResolved(path.c_str());
}

bool field_work_t::load_piece(const std::string& name, float x, float y, float z)
{
    const std::wstring path = mesh_path(name);
    if (path.empty())
        return false;
    std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, x, y, z);
    CModel* model = map.Load(path.c_str(), extension.get(), &scene.env_loaded, &world, 0, 0);
    if (model == nullptr)
        return false;
    model->AddRef();
    models.push_back(model);
    return true;
}

} // namespace tovel::core
