// Speech balloons: creation, placement and the global list.
#include "ui/legacy/balloon.h"

#include <algorithm>
#include <regex>

#include "foundation/files/folders.h"
#include "locale/fonts/font_desc.h"
#include "ui/ui_host.h"

namespace {

// A static inside a function is built on first use, so a balloon created during static
// initialisation still finds a list.
std::vector<CBalloon*>& balloon_list()
{
    static std::vector<CBalloon*> list;
    return list;
}

} // namespace

std::wstring RegexReplaceText(const std::wstring& text, const std::wregex& expression, const wchar_t* replacement)
{
    return std::regex_replace(text, expression, replacement);
}

// For example, "a\r\nb/c" gives three lines, or two with BALLOON_LINE_BREAKS_ONLY, where the slash
// stays in the text. The two expressions are compiled once and kept.
std::wstring NormalizeBalloonText(const wchar_t* text, std::uint32_t flags)
{
    if (!text || !*text)
        return std::wstring();
    static const std::wregex with_slash(L"\r\n|[\n/]", std::regex::ECMAScript);
    static const std::wregex breaks_only(L"\r\n|\n", std::regex::ECMAScript);
    return RegexReplaceText(text, (flags & BALLOON_LINE_BREAKS_ONLY) ? breaks_only : with_slash, L"\n");
}

D3DFontDesc DefaultBalloonFontDesc()
{
    D3DFontDesc d{};
    if (const D3DFontDesc* set = GetMenuFontDesc())
        d = set[0];
    d.logfont.lfHeight = ui::host().menu_font_size;
    d.logfont.lfWeight = 700;
    return d;
}

const std::vector<CBalloon*>& BalloonList() { return balloon_list(); }

CBalloon::CBalloon() { balloon_list().push_back(this); }

// The callback comes last: by then the texts and pictures are released and the balloon has left
// the list, so a handler can use `user` but finds no content.
CBalloon::~CBalloon()
{
    icon.reset();
    image.reset();
    font.reset();
    title.clear();
    body.clear();
    auto& l = balloon_list();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    if (callback)
        callback(this, BALLOONCB_DELETED, 0, user);
}

void DeleteBalloon(CBalloon* balloon) { delete balloon; }

int CBalloon::cell_width() const { return ui::texture_width(image) / 4; }
int CBalloon::cell_height() const { return ui::texture_height(image) / 4; }

// The icon, has_title and no_tail must be set beforehand, as the size and place depend on them.
// The callback is cleared at the end, so an owner sets its own afterwards.
std::int32_t CBalloon::InitText(std::int32_t ax, std::int32_t ay, const wchar_t* text, const D3DFontDesc* font_desc,
                                std::uint32_t balloon_flags)
{
    image = ui::load_texture(CreateFileName(ReadFolderTable, kReadBitmap, L"balloon"));
    if (!image)
        return 0;
    const D3DFontDesc desc = font_desc ? *font_desc : DefaultBalloonFontDesc();
    font = ui::make_font(desc);
    if (text && *text)
        body = NormalizeBalloonText(text, balloon_flags);
    anchor_x = ax;
    anchor_y = ay;
    flags = balloon_flags;
    const int cw = cell_width(), ch = cell_height();
    int lines = 1;
    SIZE size{0, 0};
    if (font && !body.empty())
        size = font->measure(body.c_str(), &lines);
    // The measured count can only raise the number of lines above what the breaks in the body
    // require; an empty body still counts as one.
    lines = std::max(lines, 1 + int(std::count(body.begin(), body.end(), L'\n')));
    const int fh = font ? font->height() : 0;
    line_height = fh * 120 / 100;
    // The spacing after the last line is left off. With a font height of 20, line_height is 24 and
    // two lines take 48 - 4 = 44 pixels, or 68 with a title.
    int text_height = lines * line_height - fh * 20 / 100;
    if (has_title)
        text_height += line_height;
    // One cell of border on each side, plus four cells for the icon, matching the text origin and
    // icon size in Draw.
    rect = RECT{0, 0, size.cx + cw * (icon ? 6 : 2), text_height + 2 * ch};
    Place();
    time = 0;
    callback = nullptr;
    return 1;
}

// Keeps only the size of the old rectangle, so it can be called again after the anchor changes.
void CBalloon::Place()
{
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    rect = RECT{0, 0, W, H};
    if (flags & BALLOON_CENTRED) {
        OffsetRect(&rect, anchor_x - W / 2, anchor_y - H / 2);
        return;
    }
    const int ch = cell_height();
    // With H 76, cells of 16, line_height 24 and a tail, an anchor at y 300 puts the box at 208 to
    // 284, one cell above it. An anchor at 50 has no room above, so the box starts at 74.
    const bool below = anchor_y < H;
    const int dy = (below ? line_height + ch : -H) + (no_tail ? ch : -ch) + anchor_y;
    OffsetRect(&rect, anchor_x - W / 2, dy);
}

CBalloon* CreateTextBalloon(std::int32_t ax, std::int32_t ay, const wchar_t* text, const D3DFontDesc* font_desc,
                            std::uint32_t flags)
{
    auto* b = new CBalloon();
    if (!b->InitText(ax, ay, text, font_desc, flags)) {
        delete b;
        return nullptr;
    }
    return b;
}

CBalloon* CreateSizedBalloon(std::int32_t ax, std::int32_t ay, std::int32_t inner_width, std::int32_t inner_height,
                             CBalloonCallback callback, std::intptr_t user, std::uint32_t flags)
{
    auto* b = new CBalloon();
    b->image = ui::load_texture(CreateFileName(ReadFolderTable, kReadBitmap, L"balloon"));
    if (!b->image) {
        delete b;
        return nullptr;
    }
    b->anchor_x = ax;
    b->anchor_y = ay;
    b->flags = flags;
    b->line_height = 1;
    const int cw = b->cell_width(), ch = b->cell_height();
    b->rect = RECT{0, 0, inner_width + 2 * cw, inner_height + ch * ((flags & BALLOON_CENTRED) ? 2 : 3)};
    b->Place();
    b->time = 0;
    b->callback = callback;
    b->user = user;
    // The callback is already stored, so a refusal here is followed by BALLOONCB_DELETED from the
    // destructor. A failed picture load above sends neither code.
    if (callback && callback(b, BALLOONCB_CREATED, 0, user)) {
        delete b;
        return nullptr;
    }
    return b;
}

// DrawAllBalloons passes over marked balloons, so without this step a balloon would be drawn once
// and then no more.
void ClearBalloonDrawnMarks()
{
    for (CBalloon* b : balloon_list())
        b->flags &= ~BALLOON_DRAWN;
}
