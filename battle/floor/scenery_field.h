// The scenery loader over a 3D layer's field work: what the battle system hands to
// load_floor_env so that a floor's environment and pieces go into the field renderer.
#pragma once

#include "battle/floor/scenery.h"
#include "engine/core/field_work.h"

namespace tovel::stratum {

class field_scenery_loader_t : public scenery_loader_t {
public:
    explicit field_scenery_loader_t(core::field_work_t& work) : work_(work) {}
    bool load_environment(const std::string& name) override { return work_.load_environment(name); }
    void default_environment(float field_of_view, float distance, float pitch) override
    {
        work_.default_environment(field_of_view, distance, pitch);
    }
    bool piece_exists(const std::string& name) override { return work_.piece_exists(name); }
    bool load_piece(const std::string& name, const world_point_t& at) override
    {
        return work_.load_piece(name, at.x, at.y, at.z);
    }

private:
    core::field_work_t& work_;
};

} // namespace tovel::stratum
