// The debug overlay every core has: hidden until the player types "debugdraw" while holding the
// Applications key; then pages of diagnostic text show in a half-transparent box at the bottom
// left of the game area. Any part of the game adds lines by registering a text supplier (the 3D
// layer supplies its camera lines; game code uses debug_t::raw_push). Typing a page's key letter
// followed by "visible" switches that page on and off.
//
// Lifetime: the core makes the overlay and keeps its handle; suppliers stay registered while
// their owners keep them alive. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/node/containers.h"
#include "engine/node/nodes.h"

struct D3DFont;

namespace tovel::debugdraw {

// A source of text lines: line index -> text, or null when there is no such line.
class supplier_t {
public:
    virtual ~supplier_t() = default;
    virtual const wchar_t* supply_text(int line) = 0;
};

// One page of the overlay.
class node_t {
public:
    virtual ~node_t() = default;
    virtual void on_show() {}
    virtual void on_hide() {}
    bool active = false;
    bool enabled = true;
};

// The text page (key letter 't').
class text_draw_t : public node_t, public draw::node_t, public std::enable_shared_from_this<text_draw_t> {
public:
    struct area_t {
        float left, top, right, bottom;
    };
    text_draw_t(draw::container_t* container, const area_t& area);
    ~text_draw_t() override;

    void on_show() override;
    void on_hide() override;
    void draw(draw::context_t& context) override;

    // Drops expired suppliers (keeping the order of the others) and appends this one.
    void add_supplier(const std::weak_ptr<supplier_t>& supplier);
    // The lines of every live supplier, in order (empty lines left out).
    std::vector<std::wstring> gather_lines();

    struct vertex_t {
        float x, y, z, rhw;
        std::uint32_t colour;
    };
    static_assert(sizeof(vertex_t) == 20, "pre-transformed vertex");

    draw::container_t* container = nullptr;
    std::int32_t text_height = 0;
    std::vector<std::weak_ptr<supplier_t>> suppliers;
    std::vector<std::wstring> lines;
    D3DFont* font = nullptr;
    vertex_t box[4];
    area_t area;
};

// The overlay: an inputter node reading the typed commands.
class implement_t : public inputter::node_t {
public:
    implement_t(draw::container_t* container, const text_draw_t::area_t& area);
    bool input(inputter::state_t& record) override;

    std::shared_ptr<text_draw_t> text_page;
    std::map<char, std::weak_ptr<debugdraw::node_t>> pages;
    bool visible = false;
};

// The handle a core keeps.
class debug_t {
public:
    debug_t(draw::container_t* container, const text_draw_t::area_t& area);
    // Registers a supplier of one line filled by the function; the registration lasts while the
    // caller keeps the token. An empty function registers nothing.
    std::shared_ptr<void> raw_push(std::function<void(std::wstring&)> fill);
    // True only while the overlay key is held and the text page is shown.
    bool text_page_shown() const;
    void add_supplier(const std::weak_ptr<supplier_t>& supplier);

    std::shared_ptr<implement_t> implementation;
};

// Plays the overlay's sounds ("se001" shown, "se002" hidden); tests install a recorder.
using sound_hook_t = std::function<void(const wchar_t* name)>;
void set_sound_hook(sound_hook_t hook);
// The overlay key (VK_APPS) test; tests install their own.
using key_hook_t = std::function<bool()>;
void set_key_hook(key_hook_t hook);

} // namespace tovel::debugdraw
