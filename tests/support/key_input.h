// One keyboard event through the system's input queue, as a player's key reaches the focused
// window: the virtual key with its scan code, down or up.
#pragma once

#include <windows.h>

namespace marovel::test {

inline void key_event(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

} // namespace marovel::test
