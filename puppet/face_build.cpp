/*
 * Loads the pictures of a face table, finds the named material's slot in the model's meshes and
 * returns a face_t tied to that slot by its callbacks. Texture ownership runs on reference counts:
 * load_picture hands one to its caller, finished entries own one for each stored texture, and swap
 * takes another for the mesh slot it writes. The face gives its own counts back through
 * hold_texture.
 */
#include "puppet/face_build.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "foundation/strings/string_cast.h"
#include "graphics/field/field_model.h"
#include "graphics/mesh/d3d_object.h"
#include "graphics/texture.h"

namespace tovel::puppet {

namespace {

// One face picture from the model's folder ("<folder>\<name>", ".png" when it has no extension);
// null when it does not load. The texture comes with one count for the caller.
D3DTexture* load_picture(const wstring_t& folder, const wstring_t& name)
{
    if (name.empty() || graphic::current_device() == nullptr)
        return nullptr;
    wchar_t path[MAX_PATH];
    const int written = folder.empty() ? std::swprintf(path, MAX_PATH, L"%ls", name.c_str())
                                       : std::swprintf(path, MAX_PATH, L"%ls\\%ls", folder.c_str(), name.c_str());
    // A name that does not fit counts as missing.
    if (written < 0 || written >= MAX_PATH - 5)
        return nullptr;
    if (*PathFindExtensionW(path) == 0)
        PathAddExtensionW(path, L".png");
    const wchar_t* full = CreateFileName(FolderTable::read, kReadMesh, path);
    if (full == nullptr)
        return nullptr;
    const std::wstring resolved = full;
    // The mip level setting is global, so it is put back right after the load, whether or not that
    // succeeded.
    const UINT saved_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = D3D_MipMapSetting ? 3u : 1u;
    D3DTexture* texture = nullptr;
    const HRESULT hr = D3D_LoadTexture(&texture, resolved.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    D3D_TextureMipLevels = saved_levels;
    return SUCCEEDED(hr) ? texture : nullptr;
}

void hold_texture(void* texture, int delta)
{
    auto* t = static_cast<D3DTexture*>(texture);
    if (!t)
        return;
    if (delta > 0)
        t->AddRef();
    else
        t->Release();
}

} // namespace

std::unique_ptr<face_t> make_face(const wstring_t& folder, const faces_t* faces, CModel* model,
                                  const std::shared_ptr<const face_t::fallback_table_t>& fallbacks)
{
    if (!faces || !model || !model->mesh)
        return nullptr;
    D3DObject* object = model->mesh;
    MaterialSearch search;
    search.name.assign(reinterpret_cast<const char*>(faces->text.c_str()), std::size_t(faces->text.length()));
    object->ForEachMeshContainer(&CollectMeshesWithMaterial, &search);
    if (search.index < 0 || search.containers.empty())
        return nullptr;
    const auto slot = static_cast<std::size_t>(search.index);
    auto face = std::make_unique<face_t>();
    face->hold = &hold_texture;
    // The face holds its own reference on the mesh object, because swap goes on writing to the
    // containers found in it; the deleter releases it.
    object->AddRef();
    face->object = std::shared_ptr<void>(object, [](void* o) { static_cast<D3DObject*>(o)->Release(); });
    std::vector<D3DMesh*> containers = search.containers;
    face->swap = [containers, slot](void* texture) {
        for (D3DMesh* c : containers) {
            if (c->textures.size() <= slot)
                continue;
            if (c->textures[slot])
                c->textures[slot]->Release();
            c->textures[slot] = static_cast<D3DTexture*>(texture);
            if (texture)
                static_cast<D3DTexture*>(texture)->AddRef();
        }
    };
    // The first container with a texture in the slot supplies the material's own picture, which
    // the face counts separately because swap releases the slot's count.
    for (D3DMesh* c : containers) {
        if (c->textures.size() > slot && c->textures[slot]) {
            face->initial_texture = c->textures[slot];
            c->textures[slot]->AddRef();
            break;
        }
    }
    face->applied_texture = face->initial_texture;
    for (const face_entry_t& entry : faces->entries) {
        face_t::entry_t made;
        if (entry.is_text) {
            made.texture = load_picture(folder, entry.text);
        } else if (entry.face) {
            std::vector<D3DTexture*> pictures;
            for (const auto& name : entry.face->textures)
                pictures.push_back(load_picture(folder, name));
            std::vector<face_t::frame_t> frames;
            void* previous = face->initial_texture;
            for (const face_frame_t& f : entry.face->frames) {
                // Written as a negated test so that a NaN time is dropped along with zero and
                // negative ones.
                if (!(f.seconds > 0.0))
                    continue;
                // A missing picture or an index out of range repeats the previous picture, or the
                // material's own at the start. Frames of A for 0.1 s, a missing one for 0.2 s and
                // B for 0.3 s become A for 0.3 s, then B for 0.3 s.
                void* t = previous;
                if (f.index >= 0 && static_cast<std::size_t>(f.index) < pictures.size() && pictures[f.index])
                    t = pictures[f.index];
                // Consecutive frames of one picture are one frame.
                if (!frames.empty() && frames.back().texture == t) {
                    frames.back().seconds += f.seconds;
                } else {
                    if (t)
                        hold_texture(t, +1);
                    frames.push_back({f.seconds, t});
                }
                previous = t;
            }
            // Stored frames have their own counts by now, so the loading counts are dropped, and
            // with them the pictures no frame used.
            for (D3DTexture* p : pictures)
                if (p)
                    p->Release();
            // A single frame needs no timer and becomes a still picture; its count passes to the
            // entry.
            if (frames.size() == 1) {
                made.texture = frames[0].texture;
            } else if (frames.size() > 1) {
                made.is_sequence = true;
                made.frames = std::move(frames);
            }
        }
        // Added even when nothing loaded, because face ids are positions in this list; select_face
        // answers -1 for an entry without a picture.
        face->entries.push_back(std::move(made));
    }
    face->fallbacks = fallbacks;
    if (!(face->base_face.id == 5 && !face->base_face.forced)) {
        // Selection waits until the entries are complete, since it may keep a pointer into them.
        face->base_face = {5, false};
        face->reselect_face();
    }
    return face;
}

} // namespace tovel::puppet
