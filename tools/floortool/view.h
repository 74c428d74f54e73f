// floortool view: draws a built floor with the game's 3D layer in a window, or into a picture.
#pragma once

#include <string>

#include "foundation/platform/random.h"

namespace tovel::stratum {
class implement_t;
}

namespace floortool {

struct view_options_t {
    // The field's data path "folder\name" (its pieces and "<name>_env.txt" in the mesh folder).
    std::string field = "demo\\field";
    // A PNG to write the first frame to (empty: an interactive window).
    std::wstring shot;
    bool shaders = true;
    bool stencil = true;
    // Where the round shadow lies (x, z on the ground); without it, under the camera target.
    bool shadow_at = false;
    float shadow[2] = {0, 0};
};

// data_folder: the folder the game's data paths are read from.
int view(tovel::stratum::implement_t& floor, const xorshift128_t& seed, const std::wstring& data_folder,
         const view_options_t& options);

} // namespace floortool
