// The camp's display panels beside the menus: the status, money and balloon viewers and the
// captions panel. A panel is a draw node the camp system holds (the facility makes it) and draws
// with the camp's nodes; its widgets (a frame box and one font text a line) are made again from
// its lines when they change, and released with it. Every panel also reports its lines as plain
// text, which headless drivers (camptool, tests) print instead of drawing.
//
// Lifetime: the camp system owns its panels; holders handed out by a panel (show tokens,
// previews, cards) only keep their own display alive and never the panel. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node/containers.h"
#include "ui/widget/base.h"

namespace tovel::camp {

class system_t;

// One line of a panel: its text (may hold the font's colour codes) and colour.
struct viewer_line_t {
    std::wstring text;
    std::uint32_t colour = 0xFFFFFFFFu;
};

// The left edge of the status and money panels on the right of the screen.
constexpr float status_panel_left = 842.0f;

class base_viewer_t : public draw::node_t {
public:
    base_viewer_t(system_t& system, widget::rect_t place, std::int32_t order);
    ~base_viewer_t() override;

    void prepare(draw::context_t& context) override;
    void draw(draw::context_t& context) override;

    // What the panel shows now (empty while hidden).
    virtual std::vector<viewer_line_t> lines() const = 0;
    // Whether the panel is up (a hidden panel draws nothing).
    virtual bool is_shown() const { return true; }
    // A short name for drivers.
    virtual std::wstring name() const = 0;

    system_t* system;
    widget::rect_t place;

protected:
    // Makes the frame and the texts again.
    virtual void make_widgets(const std::vector<viewer_line_t>& shown);

    draw::container_t widgets_;
    std::vector<std::shared_ptr<draw::node_t>> line_widgets_;
    std::vector<viewer_line_t> drawn_;
    bool drawn_shown_ = false;
    bool made_ = false;
};

// Pushes the panel into the system's draw container (the system keeps the shared owner).
void show_viewer(system_t& system, const std::shared_ptr<base_viewer_t>& viewer);

} // namespace tovel::camp
