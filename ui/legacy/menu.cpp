// List menus: construction, rows, layout, frame pictures and the activation.
#include "ui/legacy/menu.h"

#include <algorithm>
#include <cwchar>

#include "foundation/files/folders.h"
#include "input_audio/input/device_tables.h"
#include "ui/legacy/menu_local.h"
#include "ui/menu2/bokeh.h"
#include "ui/ui_host.h"

namespace ui::legacy {

menu_globals_t& globals()
{
    static menu_globals_t g;
    return g;
}

std::wstring frame_image_path(const wchar_t* path, int index)
{
    std::wstring p(path);
    size_t slash = p.find_last_of(L"\\/");
    size_t dot = p.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        dot = p.size();
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", index);
    return p.substr(0, dot) + number + p.substr(dot);
}

} // namespace ui::legacy

using ui::legacy::globals;

namespace {

void load_frame_set(const wchar_t* path, ui::texture_ref (&images)[5])
{
    for (int i = 0; i < 5; ++i) {
        images[i].reset();
        if (!path)
            continue;
        std::wstring file = ui::legacy::frame_image_path(path, i);
        if (ui::data_file_exists(file.c_str()))
            images[i] = ui::load_texture(file.c_str());
    }
}

std::int32_t wheel_rest() { return input::GetInputState().wheelHalfLess; }

} // namespace

CMenu::CMenu()
{
    auto& g = globals();
    wheel_accumulator = wheel_rest();
    g.list.push_back(this);
    // A menu that opens under a resting pointer keeps its row until the pointer moves.
    POINT pt{};
    if (ui::pointer_position(pt)) {
        g.pointer = pt;
        g.pointer_known = true;
    }
    if (!g.metrics_read) {
        g.metrics_read = true;
        LoadMainFrameFile(CreateFileName(ReadFolderTable, kReadData, L"mainFrame.dat"), g.metrics);
    }
}

CMenu::~CMenu()
{
    auto& g = globals();
    auto it = std::remove(g.list.begin(), g.list.end(), this);
    bool listed = it != g.list.end();
    g.list.erase(it, g.list.end());
    g.keyed.erase(std::remove(g.keyed.begin(), g.keyed.end(), this), g.keyed.end());
    if (listed) {
        CallCallback(MENUCB_DESTROY, 0);
        for (auto& f : frame)
            f.reset();
        fitted_fonts.clear();
        font.reset();
        items.clear();
        content_width = content_height = 0;
        Layout();
        if (g.active == this)
            ReleaseActive();
    }
    backdrop.reset();
}

CMenu* CMenu::Create(CMenu* menu, std::int32_t y, std::int32_t row_height, CMenuCallback callback,
                     std::intptr_t user, std::uint32_t flags)
{
    if (!menu)
        return nullptr;
    auto& g = globals();
    menu->y = y;
    menu->x = menu->width = menu->height = MENU_UNSET;
    menu->row_height = row_height;
    menu->callback = callback;
    menu->user = user;
    menu->flags = flags | MENU_POINTER_UPDATE;
    if (!(flags & (MENU_LOCKED | MENU_NO_GUARD | MENU_INERT)))
        g.input_guard = true;
    menu->Layout();
    if (menu->CallCallback(MENUCB_CREATED, 0)) {
        delete menu;
        return nullptr;
    }
    // The defaults are taken only as a whole set: a frame with a missing part would be lopsided.
    bool complete = std::all_of(g.default_frame.begin(), g.default_frame.end(), [](auto& t) { return bool(t); });
    if (complete)
        for (int i = 0; i < 5; ++i)
            menu->frame[i] = g.default_frame[size_t(i)];
    menu->SetFont(g.default_font);
    menu->Layout();
    return menu;
}

bool CMenu::ensure_font()
{
    if (!font)
        font = ui::make_font(font_desc);
    return bool(font);
}

std::int32_t CMenu::AddItem(const CMenuItem& item)
{
    auto row = std::make_unique<CMenuItem>(item);
    row->rect = RECT{};
    if (ensure_font()) {
        int lines = 1;
        SIZE size = font->measure(row->text.c_str(), &lines);
        lines = 1 + int(std::count(row->text.begin(), row->text.end(), L'\n'));
        row->rect = RECT{0, 0, size.cx, size.cy};
        if (size.cy != 0 && lines > 1) {
            row_height = std::int32_t((double(lines) + 0.8) * double(size.cy));
            line_count = std::max(line_count, lines);
        }
        row->rect.bottom = row_height;
        content_width = std::max(content_width, std::int32_t(size.cx));
    }
    content_height += row_height;
    items.push_back(std::move(row));
    fitted_fonts.emplace_back();
    Layout();
    return std::int32_t(items.size()) - 1;
}

void CMenu::SetFont(const D3DFontDesc& description)
{
    font_desc = description;
    font.reset();
    for (auto& f : fitted_fonts)
        f.reset();
    font = ui::make_font(font_desc);
}

std::int32_t CMenu::SetFrame(const wchar_t* path)
{
    load_frame_set(path, frame);
    Layout();
    return 1;
}

std::int32_t CMenu::SetDefaultFrame(const wchar_t* path)
{
    ui::texture_ref images[5];
    load_frame_set(path, images);
    auto& g = globals();
    for (int i = 0; i < 5; ++i)
        g.default_frame[size_t(i)] = images[i];
    return 1;
}

void CMenu::SetDefaultFont(const D3DFontDesc& description) { globals().default_font = description; }

CMenuItem* CMenu::GetItem(std::int32_t index)
{
    if (index < 0)
        index = selection;
    if (index < 0 || size_t(index) >= items.size())
        return nullptr;
    return items[size_t(index)].get();
}

std::int32_t CMenu::GetItemRect(RECT* rect, std::int32_t index) const
{
    if (index < 0)
        index = selection;
    if (index < 0 || size_t(index) >= items.size())
        return 0;
    int top = content_rect.top + row_height * index - scroll;
    RECT r{content_rect.left, top, content_rect.right, top + row_height};
    r.top = std::clamp(r.top, content_rect.top, content_rect.bottom);
    r.bottom = std::clamp(r.bottom, content_rect.top, content_rect.bottom);
    if (rect)
        *rect = r;
    return 1;
}

std::int32_t CMenu::CallCallback(std::int32_t code, std::intptr_t argument)
{
    return callback ? callback(this, code, argument, user) : 0;
}

void CMenu::Layout()
{
    const MainFrameMetrics& m = globals().metrics;
    const int side_w = ui::texture_width(frame[1]);
    const int edge_h = ui::texture_height(frame[2]);
    const int corner_w = ui::texture_width(frame[3]);
    const int corner_h = ui::texture_height(frame[3]);
    if (m.side_inset != 0) {
        left_inset = frame[1] ? m.side_inset : 0;
        right_inset = frame[3] ? m.side_inset : 0;
    } else {
        left_inset = side_w / 2;
        right_inset = frame[3] ? (left_inset ? left_inset : corner_w / 2) : 0;
    }
    if (m.vertical_inset != 0) {
        top_inset = frame[2] ? m.vertical_inset : 0;
        bottom_inset = frame[3] ? m.vertical_inset : 0;
    } else {
        top_inset = edge_h / 2;
        bottom_inset = frame[3] ? (top_inset ? top_inset : corner_h / 2) : 0;
    }
    const ui::host_t& h = ui::host();
    std::int32_t w = width == MENU_UNSET ? content_width : width;
    std::int32_t hgt = height == MENU_UNSET ? content_height : height;
    // Centring works on unsigned values: a menu wider than the screen lands far right and the
    // clamps below bring it back (in 64 bits, so the sums cannot wrap).
    std::int64_t left = x != MENU_UNSET ? x : std::int32_t((std::uint32_t(h.screen_width) - std::uint32_t(w)) / 2);
    std::int64_t top = y != MENU_UNSET ? y : std::int32_t((std::uint32_t(h.screen_height) - std::uint32_t(hgt)) / 2);
    if (left + w + left_inset > h.screen_width)
        left = std::int64_t(h.screen_width) - w - left_inset;
    if (left - left_inset < 0)
        left = left_inset;
    if (top + hgt + top_inset > h.screen_height)
        top = std::int64_t(h.screen_height) - hgt - top_inset;
    if (top - top_inset < 0)
        top = top_inset;
    const LONG l = LONG(left), t = LONG(top);
    content_rect = RECT{l, t, l + w, t + hgt};
    frame_rect = RECT{l - left_inset, t - top_inset, l + w + left_inset, t + hgt + top_inset};
}

bool CMenu::IsActive() const { return globals().active == this; }
CMenu* CMenu::GetActive() { return globals().active; }
const std::vector<CMenu*>& CMenu::List() { return globals().list; }

bool CMenu::Exists(const CMenu* menu)
{
    const auto& l = globals().list;
    return menu && std::find(l.begin(), l.end(), menu) != l.end();
}

bool CMenu::IsAllHidden()
{
    for (CMenu* m : globals().list)
        if (!(m->flags & MENU_HIDDEN))
            return false;
    return true;
}

void CMenu::ResetHover()
{
    auto& g = globals();
    g.hover_time = 0;
    g.balloon_countdown = ui::host().balloon_time;
    if (CBalloon* b = g.hover_balloon) {
        g.hover_balloon = nullptr;
        DeleteBalloon(b);
    }
}

void CMenu::SetActive()
{
    auto& g = globals();
    if (g.active == this)
        return;
    if (CMenu* old = g.active) {
        if (!old->CallCallback(MENUCB_LOSE_ACTIVE, reinterpret_cast<std::intptr_t>(this)) && Exists(old))
            old->CallCallback(MENUCB_SELECT, -1);
    }
    if (!Exists(this))
        return;
    g.active = this;
    if (!CallCallback(MENUCB_GAIN_ACTIVE, selection) && Exists(this))
        CallCallback(MENUCB_SELECT, selection);
    ResetHover();
    if (Exists(this)) {
        flags |= MENU_POINTER_UPDATE;
        wheel_accumulator = wheel_rest();
    }
}

void CMenu::ReleaseActive()
{
    auto& g = globals();
    CMenu* old = g.active;
    g.active = nullptr;
    if (old)
        old->wheel_accumulator = wheel_rest();
    for (auto it = g.list.rbegin(); it != g.list.rend(); ++it) {
        CMenu* m = *it;
        if (m != old && !m->items.empty() && !(m->flags & (MENU_LOCKED | MENU_HIDDEN | MENU_INERT))) {
            m->SetActive();
            break;
        }
    }
    ResetHover();
}

void CMenu::ResetAll()
{
    auto& g = globals();
    while (!g.list.empty())
        delete g.list.back();
    ResetHover();
    g = ui::legacy::menu_globals_t{};
}
