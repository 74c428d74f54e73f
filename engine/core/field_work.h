// The work object of a floor's scenery: while a 3D layer loads a field, the floor loader fills the
// loaded environment and adds one field model per scenery piece through it. Names are data file
// names of the field mesh folder ("mesh\map\..."); a piece's material text beside it is used when
// there is one.
//
// A piece placed on many cells loads its model at its first placement; the later ones are held
// until the work ends, and then drawn merged, one model a block of eight by eight cells, where the
// piece allows it (it stands still and none of its materials depends on where its model stands),
// else loaded one model each. A floor of a thousand cells so draws a material with a few calls,
// not a call a cell.
//
// Lives for one call of the 3D layer's loader; main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/has_3d.h"

namespace tovel::core {

class field_work_t {
public:
    field_work_t(has_3d_t::implement_t::scene_t& scene, CFieldMap& map, std::vector<CModel*>& models);
    // Places the pieces held back.
    ~field_work_t();
    field_work_t(const field_work_t&) = delete;
    field_work_t& operator=(const field_work_t&) = delete;

    // Parses "<name>" (an environment text) into the loaded environment; false when it is
    // missing or does not parse.
    bool load_environment(const std::string& name);
    // The renderer's default environment with the given camera values.
    void default_environment(float field_of_view, float distance, float pitch);
    bool piece_exists(const std::string& name) const;
    // Places a piece at a translation: false when its model does not load. The models go to the
    // models list (the later placements of a piece when the work ends).
    bool load_piece(const std::string& name, float x, float y, float z);
    // Places the pieces held back now (the destructor does it otherwise).
    void finish();

    has_3d_t::implement_t::scene_t& scene;
    CFieldMap& map;
    std::vector<CModel*>& models;

private:
    struct held_t;
    std::unique_ptr<held_t> held_;
};

} // namespace tovel::core
