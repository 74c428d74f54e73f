// The work object of a floor's scenery.
#include "engine/core/field_work.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "graphics/field/field_map.h"
#include "graphics/field/field_model.h"
#include "graphics/field/material_extend.h"

namespace tovel::core {

namespace {

std::wstring mesh_path(const std::string& name)
{
    // An empty result stands for a name that gave no path; the callers test for it before they
    // touch a file.
    const wchar_t* path = create_file_name_narrow(kReadMapMesh, name.c_str());
    return path != nullptr ? std::wstring(path) : std::wstring();
}

// The side of a square block of the floor whose placements of a piece are merged: eight cells.
constexpr float kMergeBlock = 40.0f;

} // namespace

// The pieces placed so far, by name: the first placement's model and where the others stand.
struct field_work_t::held_t {
    // path and extension are kept because finish() loads the piece again from them. first is the
    // model already in the models list, and later holds the translations that have no model yet.
    struct piece_t {
        std::wstring path;
        std::unique_ptr<CXFileExtend> extension;
        CModel* first = nullptr;
        std::array<float, 3> first_at{};
        std::vector<std::array<float, 3>> later;
    };
    std::vector<piece_t> pieces;
    // Holds indices into pieces, not pointers, since the vector may move its elements when it
    // grows.
    std::map<std::string, std::size_t> by_name;
};

field_work_t::field_work_t(has_3d_t::implement_t::scene_t& scene, CFieldMap& map, std::vector<CModel*>& models)
    : scene(scene), map(map), models(models), held_(std::make_unique<held_t>())
{
}

field_work_t::~field_work_t()
{
    // Does nothing more if finish() was already called, because that leaves the held pieces empty.
    finish();
}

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
    // A repeated name is only noted and reports success at once; whether its model loads again
    // shows in finish(). A name that failed is not recorded, so its next placement tries the load
    // anew.
    if (auto it = held_->by_name.find(name); it != held_->by_name.end()) {
        held_->pieces[it->second].later.push_back({x, y, z});
        return true;
    }
    const std::wstring path = mesh_path(name);
    if (path.empty())
        return false;
    std::unique_ptr<CXFileExtend> extension(LoadMaterialExtensionFor(path.c_str()));
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, x, y, z);
    CModel* model = map.Load(path.c_str(), extension.get(), &scene.env_loaded, &world, 0, 0);
    if (model == nullptr)
        return false;
    // This reference belongs to the entry in the models list; whoever removes the entry has to
    // release it.
    model->AddRef();
    models.push_back(model);
    // The size before the push is the index that the new piece is about to get, so these two lines
    // must stay in this order.
    held_->by_name.emplace(name, held_->pieces.size());
    held_->pieces.push_back({path, std::move(extension), model, {x, y, z}, {}});
    return true;
}

// Turns the held placements into models, piece by piece. A piece that may be merged gets one model
// per block; if any block fails, the finished blocks are dropped and each later placement is
// loaded on its own. The first model stays in the list in that case.
void field_work_t::finish()
{
    for (held_t::piece_t& piece : held_->pieces) {
        if (piece.later.empty())
            continue;
        auto translation = [](const std::array<float, 3>& at) {
            D3DXMATRIX world;
            D3DXMatrixTranslation(&world, at[0], at[1], at[2]);
            return world;
        };
        if (CanMergePlacements(*piece.first)) {
            // Merged by blocks of the floor, so that what lies beyond the view or the fog is
            // still left out a block at a time.
            std::map<std::pair<long, long>, std::vector<D3DXMATRIX>> blocks;
            // Rounds down, so negative positions get blocks of their own: x 39 lies in block 0, x
            // 85 in block 2 and x -5 in block -1. Height is not considered, so placements above
            // each other share a block.
            auto block_of = [](const std::array<float, 3>& at) {
                return std::pair<long, long>{std::lround(std::floor(at[0] / kMergeBlock)),
                                             std::lround(std::floor(at[2] / kMergeBlock))};
            };
            const auto first_block = block_of(piece.first_at);
            // The first placement already has a model, but it joins its block here because the
            // merged model is going to replace that one.
            blocks[first_block].push_back(translation(piece.first_at));
            for (const auto& at : piece.later)
                blocks[block_of(at)].push_back(translation(at));
            std::vector<CModel*> merged;
            for (const auto& [block, worlds] : blocks) {
                CModel* model = map.LoadMerged(*piece.first, piece.path.c_str(), piece.extension.get(),
                                               &scene.env_loaded, worlds);
                if (model == nullptr)
                    break;
                model->AddRef();
                merged.push_back(model);
            }
            // All or nothing: a partial set would leave placements without a model. Placements at
            // x 0, 35 and 45 with the same z make two blocks, so two merged models are needed.
            if (merged.size() == blocks.size()) {
                // The block holding the first placement takes its place in the list.
                const auto first_index = std::distance(blocks.begin(), blocks.find(first_block));
                std::replace(models.begin(), models.end(), piece.first, merged[std::size_t(first_index)]);
                // Gives up the list's reference to the replaced model. It comes after the merging,
                // which still reads that model.
                piece.first->Release();
                for (std::size_t i = 0; i < merged.size(); ++i)
                    if (i != std::size_t(first_index))
                        models.push_back(merged[i]);
                piece.later.clear();
                continue;
            }
            // Releases the blocks that did load, since the loop below places their contents one by
            // one.
            for (CModel* model : merged)
                model->Release();
        }
        for (const auto& at : piece.later) {
            const D3DXMATRIX world = translation(at);
            CModel* model = map.Load(piece.path.c_str(), piece.extension.get(), &scene.env_loaded, &world, 0, 0);
            if (model == nullptr) {
                debug_wprintf(L"field: \"%s\" did not load again for a later cell", piece.path.c_str());
                // The same file has just failed, so the piece's remaining placements are given up
                // as well.
                break;
            }
            model->AddRef();
            models.push_back(model);
        }
        piece.later.clear();
    }
    // Frees the material extensions and makes a second call harmless. A name placed after this
    // counts as a first placement again.
    held_->pieces.clear();
    held_->by_name.clear();
}

} // namespace tovel::core
