// What the game's model readers take from an X file, as text: the meshes and their material
// names, the base transform, the animation sets (ticks, period, the frames they key) and their
// events.
#pragma once

#include <string>

namespace meshtool {

// The description; a file the readers refuse gives the reason in the text and false.
bool describe_xfile(const std::string& bytes, std::string* out);

} // namespace meshtool
