// Dressing a floor for display: its environment text (lights, fog, camera) and the 3D scenery
// pieces on its cells (floor, walls shaped by their neighbours, corridors, a band of filler around
// the floor and water under it). All files belong to one field named by a data path
// "folder\name"; the pieces are "folder\name_NNx" (number, variant letter), the corridor pieces
// "folder\name_bgNNx" and the water "folder\name_waterNNx".
//
// The environment parser and the field models belong to the field renderer: the floor reaches
// them through a `scenery_loader_t` that the battle system hands in (the field work). The same
// seed always dresses a floor the same way.
#pragma once

#include <string>

#include "battle/floor/grid_types.h"

namespace tovel::stratum {

class scenery_loader_t {
public:
    virtual ~scenery_loader_t() = default;
    // Parses an environment text (a data file name of the scenery folder) into the field work's
    // environment record; false when it is missing or does not parse.
    virtual bool load_environment(const std::string& name) = 0;
    // Resets the environment record to the renderer's defaults with the given camera values.
    virtual void default_environment(float field_of_view, float distance, float pitch) = 0;
    // Whether a data file of the scenery folder exists (any language variant).
    virtual bool piece_exists(const std::string& name) = 0;
    // Loads a field model (with its companion text when there is one) at a translation and adds
    // it to the field work; false when it cannot be loaded.
    virtual bool load_piece(const std::string& name, const world_point_t& at) = 0;
};

// Piece numbers of the walls and floors.
enum : int {
    piece_floor = 5,
    piece_filler = 14,
};

} // namespace tovel::stratum
