// The debug overlay: typed commands, the text page and its suppliers.
#include "engine/debugdraw/debug_draw.h"

#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <cctype>

#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "graphics/font.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"
#include "input_audio/sound/sound_play.h"
#include "locale/fonts/font_desc.h"

namespace tovel::debugdraw {

namespace {

// The hook is built on first use, so it can be set before any other code here has run.
sound_hook_t& sound_hook()
{
    static sound_hook_t hook;
    return hook;
}

key_hook_t& key_hook()
{
    static key_hook_t hook;
    return hook;
}

void play(const wchar_t* name)
{
    if (sound_hook())
        sound_hook()(name);
    else
        tovel::sound::play(name, 1.0f, 0.0f);
}

bool overlay_key_held()
{
    if (key_hook())
        return key_hook()();
    // DirectInput marks a held key with the high bit of its state byte.
    return (input::di_application().keys[VK_APPS] & 0x80) != 0;
}

// Whether the typed text ends with the word, ignoring letter case.
bool ends_with(const std::string& typed, const std::string& word)
{
    // Without this check the start of the comparison would lie before the beginning of the typed
    // text.
    if (typed.size() < word.size())
        return false;
    return std::equal(word.begin(), word.end(), typed.end() - static_cast<std::ptrdiff_t>(word.size()),
                      [](char a, char b) {
                          // The cast matters because std::tolower is undefined for negative
                          // values, which a plain char can hold.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

void set_active(debugdraw::node_t& page, bool on)
{
    // The callbacks run only on a real change, so repeated calls cannot push the page into the
    // container twice.
    if (page.active == on)
        return;
    page.active = on;
    if (on)
        page.on_show();
    else
        page.on_hide();
}

// The supplier a raw push makes: one line from the caller's function.
class raw_supplier_t : public supplier_t {
public:
    explicit raw_supplier_t(std::function<void(std::wstring&)> fill) : fill_(std::move(fill)) {}
    const wchar_t* supply_text(int line) override
    {
        if (line != 0)
            return nullptr;
        text_.clear();
        fill_(text_);
        // The pointer stays good only until the next call refills the text, so the reader has to
        // copy it at once, as gather_lines does.
        return text_.c_str();
    }

private:
    std::function<void(std::wstring&)> fill_;
    std::wstring text_;
};

} // namespace

void set_sound_hook(sound_hook_t hook)
{
    sound_hook() = std::move(hook);
}

void set_key_hook(key_hook_t hook)
{
    key_hook() = std::move(hook);
}

// ---- text page ----

text_draw_t::text_draw_t(draw::container_t* owner, const area_t& game_area) : container(owner), area(game_area)
{
    order = 0;
    sub_order = 0.0f;
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines the box up
    // with the pixel edges. The top corners set here are placeholders that draw moves to fit the
    // text.
    const float l = area.left - 0.5f, t = area.top - 0.5f, r = area.right - 0.5f, b = area.bottom - 0.5f;
    box[0] = {l, t, 0.0f, 1.0f, 0x80000000u};
    box[1] = {r, t, 0.0f, 1.0f, 0x80000000u};
    box[2] = {r, b, 0.0f, 1.0f, 0x80000000u};
    box[3] = {l, b, 0.0f, 1.0f, 0x80000000u};
}

text_draw_t::~text_draw_t()
{
    if (font != nullptr)
        font->Release();
}

void text_draw_t::on_show()
{
    // shared_from_this needs a page already owned by a shared_ptr, so the page cannot show itself
    // from its own constructor; the overlay activates it afterwards.
    if (container != nullptr)
        container->push(shared_from_this());
}

void text_draw_t::on_hide()
{
    // The container holds the page weakly: it forgets it at its next walk once we leave it.
    if (container != nullptr)
        container->remove(this);
    text_height = 0;
    lines.clear();
    if (font != nullptr) {
        font->Release();
        font = nullptr;
    }
}

void text_draw_t::add_supplier(const std::weak_ptr<supplier_t>& supplier)
{
    std::erase_if(suppliers, [](const std::weak_ptr<supplier_t>& s) { return s.expired(); });
    suppliers.push_back(supplier);
}

std::vector<std::wstring> text_draw_t::gather_lines()
{
    std::vector<std::wstring> out;
    // The walk uses a copy of the list because a supplier may register another one while it is
    // being asked, which would change the vector under the loop.
    for (const auto& weak : std::vector<std::weak_ptr<supplier_t>>(suppliers)) {
        auto supplier = weak.lock();
        if (!supplier)
            continue;
        // Only a null ends this loop, so every supplier must return null past its last line. An
        // empty line is skipped but does not stop the reading.
        for (int i = 0;; ++i) {
            const wchar_t* line = supplier->supply_text(i);
            if (line == nullptr)
                break;
            if (line[0] != L'\0')
                out.emplace_back(line);
        }
    }
    return out;
}

void text_draw_t::draw(draw::context_t&)
{
    if (suppliers.empty())
        return;
    lines = gather_lines();
    const std::size_t n = lines.size();
    if (n == 0)
        return;
    IDirect3DDevice9* device = graphic::current_device();
    if (device == nullptr)
        return;
    // Each line takes 14 units and the box gets 1.5 more: with the bottom at 600 and three lines
    // the top is 600 - 42 - 1.5 = 556.5. Only the two upper corners move.
    const float top = area.bottom - 14.0f * static_cast<float>(n) - 1.5f;
    box[0].y = top;
    box[1].y = top;
    graphic::texture_guard_t texture;
    graphic::fvf_guard_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, box, sizeof(vertex_t));
    // The font is made at the first draw that has text and released when the page hides. If making
    // it fails, the box shows without text and the next draw tries again.
    if (font == nullptr) {
        const D3DFontDesc* language = BuildLanguageFontDesc();
        if (language != nullptr) {
            D3DFontDesc description = *language;
            description.logfont.lfHeight = 13;
            description.scale = 1.0f;
            D3DFont* made = nullptr;
            if (SUCCEEDED(D3D_CreateFont(&made, description, 0)) && made != nullptr) {
                made->colour = 0xFF00FF00;
                font = made;
            }
        }
    }
    if (font == nullptr)
        return;
    // Lines are stacked upwards, so the first gathered line is the lowest. With the bottom at 600
    // three lines go to 586, 572 and 558; y ends at 544 and the height below comes to 42.
    float y = area.bottom - 14.0f;
    for (const std::wstring& line : lines) {
        font->DrawText(area.left + 1.0f, y, line.c_str());
        y -= 14.0f;
    }
    text_height = std::max(0, static_cast<int>(area.bottom - (y + 14.0f)));
}

// ---- overlay ----

implement_t::implement_t(draw::container_t* container, const text_draw_t::area_t& area)
{
    // As a signed value this is -2147483647, one above the lowest a 32-bit integer can hold.
    priority = static_cast<std::int32_t>(0x80000001u);
    text_page = std::make_shared<text_draw_t>(container, area);
    std::erase_if(pages, [](const auto& entry) { return entry.second.expired(); });
    set_active(*text_page, visible && text_page->enabled);
    // The map holds the page weakly; text_page is what keeps it alive.
    pages['t'] = text_page;
}

bool implement_t::input(inputter::state_t& record)
{
    if (!record.window_active || !overlay_key_held())
        return false;
    std::string& typed = tovel::data::typed_characters();
    if (ends_with(typed, "debugdraw")) {
        // Clearing the text keeps the same word from toggling the overlay again on the next input
        // step.
        typed.clear();
        visible = !visible;
        // A page switched off by its own command stays off when the overlay returns, because its
        // enabled flag is kept apart from the overlay's visibility.
        for (auto& [key, weak] : pages)
            if (auto page = weak.lock())
                set_active(*page, visible && page->enabled);
        play(visible ? L"se001" : L"se002");
        return true;
    }
    if (visible && ends_with(typed, "visible")) {
        for (auto& [key, weak] : pages) {
            auto page = weak.lock();
            if (!page)
                continue;
            // The page's key letter must come right before the word, so "tvisible" toggles the
            // text page.
            if (!ends_with(typed, std::string(1, key) + "visible"))
                continue;
            typed.clear();
            page->enabled = !page->enabled;
            play(page->enabled ? L"se001" : L"se002");
            set_active(*page, visible && page->enabled);
            return true;
        }
        // No page matched, so the word is dropped rather than tested again at every step.
        typed.clear();
    }
    return false;
}

// ---- handle ----

debug_t::debug_t(draw::container_t* container, const text_draw_t::area_t& area)
    : implementation(std::make_shared<implement_t>(container, area))
{
}

std::shared_ptr<void> debug_t::raw_push(std::function<void(std::wstring&)> fill)
{
    // The caller still gets a token that is not null, though nothing stands behind it.
    if (!fill)
        return std::make_shared<int>(0);
    // The page keeps only a weak reference, so the returned token is the supplier's sole owner and
    // dropping it ends the registration.
    auto supplier = std::make_shared<raw_supplier_t>(std::move(fill));
    add_supplier(supplier);
    return supplier;
}

void debug_t::add_supplier(const std::weak_ptr<supplier_t>& supplier)
{
    implementation->text_page->add_supplier(supplier);
}

bool debug_t::text_page_shown() const
{
    if (!overlay_key_held())
        return false;
    auto it = implementation->pages.find('t');
    if (it == implementation->pages.end())
        return false;
    auto page = it->second.lock();
    return page && page->active;
}

} // namespace tovel::debugdraw
