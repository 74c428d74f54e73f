// Stand-in until the script engine keeps its reading modes: there is no automatic or skip mode to
// switch off yet. Replace it with a call into the reading modes (MsgAutoMode = 0, ToggleSkipMode
// when MsgSkipMode is on) once they exist.
#include "input_audio/script_queue/reading_modes_link.h"

namespace tovel::core::script_queue {

void reading_modes_off() {}

} // namespace tovel::core::script_queue
