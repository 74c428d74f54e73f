// The in-game message box: a top-level menu with the lines of a text and a row of buttons chosen
// by the style bits of the Windows MessageBox (MB_OK, MB_YESNO ...); the chosen button's result
// code (IDOK, IDYES ...) goes to a callback. Y, N, A, R, I, H, T and C answer with their
// buttons, Space with the button under the cursor (pressed and released on the same row). A key
// that is already down when a box opens counts only after it was released.
//
// While the scripts' system flag 7 is set the real Windows message box is shown instead and its
// answer is delivered on the next frame the same way.
//
// Main thread only.
#pragma once

#include "menus/toplevel/toplevel.h"

#include <cstdint>
#include <functional>

// A style bit of this program's own: no cancel sound.
constexpr std::uint32_t kMessageBoxSilent = 0x10000000;

class messagebox_t : public toplevel_menu_ex {
public:
    using callback_t = std::function<void(std::int32_t result)>;

    // text and caption may be null.
    messagebox_t(std::uint8_t layer, const wchar_t* text, const wchar_t* caption, std::uint32_t style,
                 callback_t callback);
    ~messagebox_t() override;

    void on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT* cell, bool modifier) override;
    bool handle_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
    // Closes the box and hands the result to the callback (the layer stays open meanwhile).
    void finish(std::int32_t result);

    bool native() const { return native_ != 0; }
    std::int32_t native_result() const { return native_result_; }

private:
    callback_t callback_;
    std::int32_t native_result_ = 0;
    std::uint8_t ok_only_ = 0;
    std::uint8_t silent_ = 0;
    std::uint8_t native_ = 0;
    std::uint8_t cancel_allowed_ = 0;
    std::uint8_t cancel_is_no_ = 0;
    std::int32_t pressed_row_ = -1;
};

// The quit question (is_end_messagebox_open tells that it shows).
class end_messagebox_t : public messagebox_t {
public:
    using messagebox_t::messagebox_t;
};

// The key state the message boxes read (tests feed their own; null: the input device's table).
void SetMessageBoxKeySource(bool (*key_down)(int virtual_key));
