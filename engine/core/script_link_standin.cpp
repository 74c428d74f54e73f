// Stand-in until the reading modes exist: the script engine never fast-forwards.
#include "engine/core/script_link.h"

namespace tovel::core::script_link {

bool skip_switch() { return false; }

} // namespace tovel::core::script_link
