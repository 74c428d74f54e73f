// The work object of a floor's scenery: while a 3D layer loads a field, the floor loader fills the
// loaded environment and adds one field model per scenery piece through it. Names are data file
// names of the field mesh folder ("mesh\map\..."); a piece's material text beside it is used when
// there is one.
//
// Lives for one call of the 3D layer's loader; main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/has_3d.h"

namespace tovel::core {

class field_work_t {
public:
    field_work_t(has_3d_t::implement_t::scene_t& scene, CFieldMap& map, std::vector<CModel*>& models)
        : scene(scene), map(map), models(models)
    {
    }

    // Parses "<name>" (an environment text) into the loaded environment; false when it is
    // missing or does not parse.
    bool load_environment(const std::string& name);
    // The renderer's default environment with the given camera values.
    void default_environment(float field_of_view, float distance, float pitch);
    bool piece_exists(const std::string& name) const;
    // Loads a piece at a translation; the model is kept in the models list.
    bool load_piece(const std::string& name, float x, float y, float z);

    has_3d_t::implement_t::scene_t& scene;
    CFieldMap& map;
    std::vector<CModel*>& models;
};

} // namespace tovel::core
