// The model shape: a unit's 3D model drawn at a screen point by the field renderer, turned to face
// the camera and scaled so that 64 logical pixels of screen height keep their size at any distance.
#include "battle_view/actor/shapes.h"

#include <windows.h>
#include <d3dx9.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/overlay_place.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "engine/core/rendered_camera.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/field_setting.h"
#include "graphics/field/material_extend.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace tovel::Interface {

namespace {

// Builds one drawable model per unit and keeps it placed under a point on the screen. The
// constructor loads the model, starts a motion and leaves it hidden, while the setters only store
// position, tilt, size and alpha. For each camera it is given, prepare turns those stored values
// into a world matrix and passes on only what changed. make_model_shape puts the shape in the 3D
// layer's render list, so a shape without a model is returned but not listed there.
constexpr float degrees = 3.14159265f / 180.0f;
constexpr DWORD load_flags = 0x110;

// Loads the model of a record's model name; null when there is no device, name or file.
CModel* load_shape_model(const actorinf_t& record)
{
    if (graphic::current_device() == nullptr)
        return nullptr;
    const wide_text_t name = make_actor_model_path(record);
    if (name.empty())
        return nullptr;
    const std::wstring path = CreateFileName(FolderTable::read, kReadMesh, name.c_str());
    if (path.empty())
        return nullptr;
    auto* map = new CFieldMap;
    std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
    CModel* loaded = map->Load(path.c_str(), extension.get(), nullptr, nullptr, 1, load_flags);
    // The reference taken here must come before the map is released, because the model was loaded
    // through that map. It passes to the caller, and the shape's destructor gives it back.
    if (loaded)
        loaded->AddRef();
    map->Release();
    return loaded;
}

// Plays the first of STAND, MOVE and STOP the model has; each miss is logged.
void start_standing(CModel* model)
{
    if (!model->mesh)
        return;
    D3DObject& mesh = *model->mesh;
    for (const char* motion : {"STAND", "MOVE", "STOP"}) {
        const int index = mesh.FindAnimation(motion);
        // A missing motion becomes E_FAIL, so it is logged by the same line as a motion that
        // exists but cannot be set.
        const HRESULT hr = index < 0 ? E_FAIL : mesh.SetAnimation(index, 0.0);
        if (SUCCEEDED(hr))
            return;
        debug_wprintf(L"%S: %S \"%s:%S\"", "D3DObject::SetAnimation", GetHResultText(hr),
                      mesh.name.empty() ? L"(no name)" : mesh.name.c_str(), motion);
    }
}

} // namespace

model_shape_t::model_shape_t(const actorinf_t& record, std::int32_t mode_, core::core_t* core) : mode(mode_)
{
    render::node_t::key = 1.0f;
    base = record.scale * 0.75f;
    // The mip level count is a global, so it is changed only for this load (3 levels with mipmaps
    // on, otherwise 1) and put back afterwards, whether or not a model was loaded.
    const UINT saved_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = D3D_MipMapSetting ? 3u : 1u;
    model = load_shape_model(record);
    if (model) {
        start_standing(model);
        // The model stays hidden until prepare has given it a world matrix; otherwise it could be
        // drawn at a place nobody chose.
        model->flags &= static_cast<std::uint8_t>(~MODEL_SHOWN);
    }
    D3D_TextureMipLevels = saved_levels;
    (void)core;
}

model_shape_t::~model_shape_t()
{
    if (model)
        model->Release();
}

void model_shape_t::set_position(float x_, float y_)
{
    x = x_;
    y = y_;
    const auto& area = host::record.game_area;
    const float top = float(area.top), bottom = float(area.bottom);
    // The tilt runs from -35 degrees at the top of the game area to -5 at the bottom, so a point
    // halfway down gets -20. An area of no height counts as the bottom, and points outside the
    // area are not clamped.
    const float fraction = top == bottom ? 1.0f : (y - top) / (bottom - top);
    tilt = (fraction * 30.0f - 35.0f) * degrees;
}

void model_shape_t::set_size(float s) { size = s; }

void model_shape_t::set_alpha(double alpha) { requested_alpha = std::int32_t(shape_alpha_byte(alpha)); }

void model_shape_t::prepare(const graphic::rendered_camera_t& camera)
{
    if (!model)
        return;
    graphic::world_transform_guard_t guard;
    bool moved = false;
    const D3DXMATRIX view(&camera.view.m[0][0]), projection(&camera.projection.m[0][0]);
    D3DXMATRIX inverse;
    D3DXVECTOR3 scale_part, translation_part;
    D3DXQUATERNION rotation_part;
    // The inverse of the view is the camera's own placement, and its rotation is what turns the
    // model to the camera. If either call fails, the last world matrix stays in use, but a new
    // alpha is still applied below.
    if (D3DXMatrixInverse(&inverse, nullptr, &view) &&
        SUCCEEDED(D3DXMatrixDecompose(&scale_part, &rotation_part, &translation_part, &inverse))) {
        D3DVIEWPORT9 viewport{camera.viewport.x,     camera.viewport.y,     camera.viewport.width,
                              camera.viewport.height, camera.viewport.min_z, camera.viewport.max_z};
        const float framing = mode == 1 ? 1.4f : 2.15f;
        const float g = float(screen_fit().scale);
        const D3DXVECTOR3 s0(x, y, 0.9f), s1(x, y - 64.0f * g, 0.9f);
        D3DXVECTOR3 p0, p1;
        D3DXVec3Unproject(&p0, &s0, &viewport, &projection, &view, nullptr);
        D3DXVec3Unproject(&p1, &s1, &viewport, &projection, &view, nullptr);
        const D3DXVECTOR3 d = p1 - p0;
        // The two points lie 64 * g pixels apart at one depth, so d is the world length of that
        // span. With g at 2 they are 128 pixels apart, and dividing by g gives the length of 64.
        const float s = size * base * D3DXVec3Length(&d) / g * framing;
        D3DXMATRIX scaling, turn, lean, rotation, place;
        D3DXMatrixScaling(&scaling, s, s, s);
        D3DXMatrixRotationY(&turn, 3.14159265f / 4.0f);
        D3DXMatrixRotationX(&lean, tilt);
        D3DXMatrixRotationQuaternion(&rotation, &rotation_part);
        D3DXMatrixTranslation(&place, p0.x, p0.y, p0.z);
        // The leftmost matrix acts first: scale, an eighth of a turn about Y, the lean, the
        // camera's rotation, then the move to p0. The lean has to precede the camera's rotation to
        // tilt the model about the camera's horizontal axis.
        const D3DXMATRIX next = scaling * turn * lean * rotation * place;
        if (std::memcmp(&next, world, sizeof world) != 0) {
            std::memcpy(world, &next, sizeof world);
            model->SetWorldMatrix(next);
            model->flags |= MODEL_SHOWN;
            moved = true;
        }
    }
    if (requested_alpha != applied_alpha) {
        applied_alpha = requested_alpha;
        // The alpha travels inside the context pointer itself, so the callback gets a number and
        // not an address to read from.
        if (model->mesh)
            model->mesh->ForEachMeshContainer(&SetAlphaCallback,
                                              reinterpret_cast<void*>(static_cast<intptr_t>(applied_alpha)));
        model->Advance(0.0, nullptr);
    } else if (moved) {
        model->Advance(0.0, nullptr);
    }
}

std::shared_ptr<model_shape_t> make_model_shape(core::core_t* core, const actorinf_t& record, std::int32_t mode)
{
    auto shape = std::make_shared<model_shape_t>(record, mode, core);
    if (core && shape->model && core->layer3d())
        core->layer3d()->implementation().render_nodes.push(std::shared_ptr<render::node_t>(shape));
    return shape;
}

} // namespace tovel::Interface
