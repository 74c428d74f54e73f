// floortool view: draws a built floor with the game's 3D layer in a window, or into a picture.
#pragma once

#include <string>

#include "foundation/platform/random.h"

namespace tovel::stratum {
class implement_t;
}

namespace floortool {

// data_folder: the folder the game's data paths are read from; field: the field's data path
// "folder\name" (its pieces and "<name>_env.txt" in the field mesh folder); shot: a PNG to write
// the first frame to (empty: an interactive window).
int view(tovel::stratum::implement_t& floor, const xorshift128_t& seed, const std::wstring& data_folder,
         const std::string& field, const std::wstring& shot);

} // namespace floortool
