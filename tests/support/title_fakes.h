// The title screen driven by a test: its system calls replaced (no key held, the pointer where the
// test puts it, pointer moves kept, posted messages dropped) and a left click on the item of a
// value as the title's window messages have it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/process/process.h"
#include "menus/title/title_process.h"
#include "menus/title/title_state.h"

namespace marovel::test {

inline POINT& title_pointer()
{
    static POINT pointer{0, 0};
    return pointer;
}

inline void install_title_fakes()
{
    tovel::title::TitleSystem system;
    system.async_key_state = [](int) -> SHORT { return 0; };
    system.pointer = [](POINT& p) {
        p = title_pointer();
        return true;
    };
    system.move_pointer = [](POINT p) { title_pointer() = p; };
    system.post = [](UINT, WPARAM, LPARAM) {};
    tovel::title::SetTitleSystem(system);
}

// The title item of a value, null when there is none.
inline const tovel::title::TitleItem* title_item_of(int32_t value)
{
    if (const tovel::title::TitleStateData* t = tovel::title::TitleState())
        for (const auto& item : t->items)
            if (item->value == value)
                return item.get();
    return nullptr;
}

// Pointer onto the item, then the button down and up to the newest process (the title); false
// when there is no such item or the title is not on top.
inline bool click_title_item(int32_t value)
{
    const tovel::title::TitleItem* item = title_item_of(value);
    if (!item || !IsTopProcess("Title"))
        return false;
    title_pointer() = {(item->hit.left + item->hit.right) / 2, (item->hit.top + item->hit.bottom) / 2};
    GetTopProcess()->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    GetTopProcess()->MsgProc(nullptr, WM_LBUTTONUP, 0, 0);
    return true;
}

}  // namespace marovel::test
