// Stand-in for the keyboard-layout maps: asks the layout directly instead of keeping maps.
#include "input_audio/input/scan_code_standin.h"

#include "input_audio/input/input_state.h"

#include <windows.h>

void DIApplication::BuildKeyMaps() {}

int ScanCodeToVirtualKey(std::uint16_t makeCode, std::uint16_t flags)
{
    const UINT prefix = (flags & 2) ? 0xE000 : (flags & 4) ? 0xE100 : 0;
    const UINT vk = MapVirtualKeyExW((makeCode & 0xFF) | prefix, MAPVK_VSC_TO_VK_EX, GetKeyboardLayout(0));
    // The number pad's Return has no code of its own; the game gives it one.
    if (vk == VK_RETURN && (flags & 2))
        return 195;
    return int(vk);
}
