// Headless fixtures of the menu toolkit: pictures of known sizes without a device, a font whose
// glyphs are all the same width, a pointer, a clock and the input tables the tests set by hand.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/files/folders.h"
#include "graphics/texture.h"
#include "input_audio/input/device_tables.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu.h"
#include "ui/legacy/menu_resources.h"
#include "ui/menu2/widgets.h"
#include "ui/ui_host.h"

namespace ui_test {

// Glyphs of char_width pixels; every measure answers one line's height, as the game's fonts do
// for the row layout.
class fixed_font_t final : public ui::menu_font_t {
public:
    explicit fixed_font_t(const D3DFontDesc& d) { description_ = d; }
    SIZE measure(const wchar_t* text, int* lines) override
    {
        // Width is the longest line times char_width: "ab\nabcd" gives longest 4 and n 2, so the
        // size is 40 x 20 with 2 lines. Null and empty text both give width 0 and one line.
        int longest = 0, current = 0, n = 1;
        for (const wchar_t* p = text; p && *p; ++p) {
            if (*p == L'\n') {
                ++n;
                current = 0;
            } else {
                longest = std::max(longest, ++current);
            }
        }
        if (lines)
            *lines = n;
        // The height stays at one line_height whatever n is. A caller that wants the height of a
        // whole block has to multiply by the line count.
        return SIZE{longest * char_width, line_height};
    }
    int height() const override { return line_height; }
    int line_pitch() const override { return line_height; }
    // Keeps the text but drops position and colours. The list is shared by all fixed fonts, so it
    // shows the order of draws across fonts.
    void draw(float, float, const wchar_t* text, D3DCOLOR, D3DCOLOR) override { drawn.push_back(text); }

    // SetUp leaves these two sizes alone, so a test that changes one must put it back.
    static inline int char_width = 10;
    static inline int line_height = 20;
    static inline std::vector<std::wstring> drawn;
};

// The resource hooks are plain functions and the host callbacks capture nothing, so they reach the
// test's values through these statics.
struct world_t {
    static inline std::map<std::wstring, SIZE> pictures; // file name (lower case) -> size
    static inline POINT pointer{-10000, -10000};
    static inline bool pointer_inside = false;
    static inline double clock = 100.0;
    static inline bool pad = false;
    static inline bool input = true;
    static inline std::vector<int> cursor_shapes;
    static inline POINT glide{-1, -1};
    static inline int fonts_made = 0;
};

// Makes the key used in world_t::pictures: "UI\\Balloon.dds" becomes "balloon". The folder is cut
// first, so a dot in a folder name does no harm. Just the last extension goes: "a.b.png" becomes
// "a.b". A null path gives an empty key.
inline std::wstring file_part(const wchar_t* path)
{
    std::wstring p(path ? path : L"");
    size_t slash = p.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? p : p.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);
    for (auto& c : name)
        c = wchar_t(towlower(c));
    return name;
}

inline ui::texture_ref fake_load(const wchar_t* path)
{
    auto it = world_t::pictures.find(file_part(path));
    if (it == world_t::pictures.end())
        return nullptr;
    // Image, texture and source sizes are all set alike, so texture coordinates come out as plain
    // fractions of the picture's size.
    auto* t = new D3DTexture();
    t->image_width = t->tex_width = t->source_width = UINT(it->second.cx);
    t->image_height = t->tex_height = t->source_height = UINT(it->second.cy);
    return ui::adopt_texture(t);
}

// Uses the same key as fake_load, so a picture that exists here also loads.
inline bool fake_exists(const wchar_t* path) { return world_t::pictures.count(file_part(path)) != 0; }

// Makes a new font at each call, so any sharing a test sees comes from the code that calls the
// hook.
inline ui::font_ref fake_font(const D3DFontDesc& d)
{
    ++world_t::fonts_made;
    return std::make_shared<fixed_font_t>(d);
}

// Each test starts from a clean toolkit: no menus, no balloons, default settings, released
// input, the pointer outside the window.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static local is initialised once per process, so the folders are registered by the
        // first test and not again.
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        CMenu::ResetAll();
        ui::reset_host();
        // Assigning the whole map also drops the pictures an earlier test added.
        world_t::pictures = {{L"balloon", SIZE{64, 64}}};
        world_t::pointer = POINT{-10000, -10000};
        world_t::pointer_inside = false;
        world_t::clock = 100.0;
        world_t::pad = false;
        world_t::input = true;
        world_t::cursor_shapes.clear();
        world_t::glide = POINT{-1, -1};
        world_t::fonts_made = 0;
        fixed_font_t::drawn.clear();
        ui::set_resource_hooks({fake_load, fake_exists, fake_font});
        auto& h = ui::host();
        h.pointer_position = [](POINT& out) {
            out = world_t::pointer;
            return world_t::pointer_inside;
        };
        h.set_cursor_type = [](int shape) { world_t::cursor_shapes.push_back(shape); };
        h.requested_cursor_type = [] { return world_t::cursor_shapes.empty() ? 0 : world_t::cursor_shapes.back(); };
        h.set_glide_target = [](int x, int y) { world_t::glide = POINT{x, y}; };
        h.clock = [] { return world_t::clock; };
        h.input_present = [] { return world_t::input; };
        h.pad_present = [] { return world_t::pad; };
        input::ResetInputState();
        menu2::CWidgets::GetInstance().ResetForTests();
    }
    void TearDown() override
    {
        // Menus and widgets are reset while the fake hooks and host callbacks are still in place;
        // those go afterwards.
        CMenu::ResetAll();
        menu2::CWidgets::GetInstance().ResetForTests();
        ui::set_resource_hooks({});
        ui::reset_host();
        input::ResetInputState();
    }

    input::InputState& in() { return input::GetInputState(); }
    // A new poll: the previous tables become the current ones, then the given keys are down.
    void poll(std::initializer_list<int> keys = {})
    {
        auto& s = in();
        // The copy must come before the clearing. A held key has to be listed at each poll:
        // poll({k}) then poll() reads as a release.
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.prevKeys));
        std::fill(std::begin(s.keys), std::end(s.keys), std::uint8_t(0));
        for (int k : keys)
            s.keys[k] = 0x80;
        s.mousePrev = s.mouseNow;
        // Wheel movement belongs to one poll, while the rest of the mouse state carries over until
        // the test changes it.
        s.mouseNow.wheel = 0;
        s.padPrev = s.pad;
    }
    // Also marks the pointer as inside the window; to move it out again a test clears
    // pointer_inside itself.
    void set_pointer(int x, int y)
    {
        world_t::pointer = POINT{x, y};
        world_t::pointer_inside = true;
    }
};

} // namespace ui_test
