// Grid menu: items, columns, construction and the operations on the grid as a whole.
#include "ui/menu2/menu2.h"

#include <algorithm>

#include "ui/ui_host.h"

namespace menu2 {

// --- items -----------------------------------------------------------------------------------

CMenu2Item::CMenu2Item(std::uint32_t f, std::wstring t, any::CAny v) : text(std::move(t)), flags(f), value(std::move(v))
{
}

// The mask drops bits that the shift carries into the neighbouring channel: 0xFF804020 gives
// 0xFF402010 for the third state.
CMenu2Item::CMenu2Item(std::uint32_t f, std::wstring t, std::uint32_t c, any::CAny v)
    : CMenu2Item(f, std::move(t), std::move(v))
{
    colours[0] = colours[1] = c;
    colours[2] = (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7Fu);
}

// The copy starts at revision 1 without a layout, so its text is measured afresh.
CMenu2Item::CMenu2Item(const CMenu2Item& o)
    : text(o.text), second_text(o.second_text), glow(o.glow), flags(o.flags), value(o.value)
{
    std::copy(std::begin(o.colours), std::end(o.colours), colours);
}

// Revision and layout travel together, so a layout that was current for the source is still
// current here.
CMenu2Item::CMenu2Item(CMenu2Item&& o) noexcept
    : text(std::move(o.text)), second_text(std::move(o.second_text)), glow(o.glow), flags(o.flags),
      value(std::move(o.value)), revision(o.revision), layout(std::move(o.layout))
{
    std::copy(std::begin(o.colours), std::end(o.colours), colours);
}

// Moving the revision on and dropping the layout keep measurements of the old text from being used
// for the new one. Assigning an item to itself changes neither.
CMenu2Item& CMenu2Item::operator=(const CMenu2Item& o)
{
    if (this == &o)
        return *this;
    text = o.text;
    second_text = o.second_text;
    std::copy(std::begin(o.colours), std::end(o.colours), colours);
    glow = o.glow;
    flags = o.flags;
    any::value_copy(value, o.value);
    ++revision;
    layout.reset();
    return *this;
}

CMenu2Item& CMenu2Item::operator=(CMenu2Item&& o) noexcept
{
    if (this == &o)
        return *this;
    text = std::move(o.text);
    second_text = std::move(o.second_text);
    std::copy(std::begin(o.colours), std::end(o.colours), colours);
    glow = o.glow;
    flags = o.flags;
    value = std::move(o.value);
    ++revision;
    layout = std::move(o.layout);
    // The source has lost its texts, so its revision must change too.
    ++o.revision;
    return *this;
}

CMenu2Item::~CMenu2Item() = default;

// Returns 0 when there is nothing to show. The anchor is centred across the cell and at most 16
// pixels below its top: a height of 20 gives 10, a height of 60 gives 16.
std::uint32_t CMenu2Item::CDefaultBalloon::operator()(CMenu2&, const SBalloonParam& p) const
{
    if (!p.item || p.item->second_text.empty())
        return 0;
    const float x = p.x + p.width * 0.5f;
    const float y = p.y + std::min(p.height * 0.5f, 16.0f);
    return CWidgets::GetInstance().RequestBalloon(p.item->second_text.c_str(), x, y, balloon_options_t{7, 0, true});
}

void CMenu2Item::CDefaultDraw::operator()(CMenu2&, const SDrawParam& p) const
{
    if (!p.item)
        return;
    // The state indexes an array of three colours, so a value of 5 is drawn as 2.
    const std::int32_t state = std::clamp(p.state, 0, 2);
    DrawCellText(p, p.style, p.item->colours[state], p.item->glow, nullptr, p.item->text.c_str(),
                 std::int32_t(p.item->text.size()));
}

// --- construction ----------------------------------------------------------------------------

namespace {

RECT full_screen()
{
    return RECT{0, 0, ui::host().screen_width, ui::host().screen_height};
}

} // namespace

// A new menu has one column, but the insertion column is still -1: appended items become row
// headers until SetInsertionColumn(0). The draw and balloon hooks start with the defaults, which
// an owner may replace.
CMenu2::CMenu2(float x, float y, float width, float height, SelectHookT select)
    : CWidget(x, y), pointer_shape_owner(this), width_(width), height_(height)
{
    CAdvancables::GetInstance().Register(this);
    // All bits set, so every update step is due at first use.
    state_flags = 0xFFFFFFFFu;
    columns_.emplace_back();
    // Each of the four rectangles in a set starts as the whole screen, which clips nothing on it.
    for (RECT* set : {body_clip, row_header_clip, column_header_clip})
        std::fill(set, set + 4, full_screen());
    SelectHook = std::move(select);
    DrawItemHook = CMenu2Item::CDefaultDraw{};
    BalloonHook = CMenu2Item::CDefaultBalloon{};

    frame = std::make_shared<CStandardFrameAppearance>(width, height);
    SetCursorAppearance(std::make_shared<CStandardCursorAppearance>(0.0f, 0.0f));
    static const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    bars[0].appearance = std::make_shared<CStandardScrollBarAppearance>(0, -2.0f, 0.0f, 0.0f, margins);
    bars[1].appearance = std::make_shared<CStandardScrollBarAppearance>(1, -2.0f, 0.0f, 0.0f, margins);
    for (int i = 0; i < 4; ++i) {
        auto button = std::make_shared<CStandardButtonAppearance>();
        // Buttons 0..3 are up, left, down, right: the directions of SetupArrowButton.
        SetupArrowButton(*button, i);
        arrows[i].appearance = std::move(button);
    }
}

// The hook runs first, while items, columns and appearances still exist. By then no shared owner
// is left, so self() gives null inside it.
CMenu2::~CMenu2()
{
    if (DestroyHook)
        DestroyHook(*this);
    Clear();
    for (Decoration& d : arrows)
        d.appearance.reset();
    for (Decoration& d : bars)
        d.appearance.reset();
    frame.reset();
    // The cursor appearance is shared and may outlive the menu, so its placement pointer is
    // cleared before the menu lets go of it.
    if (cursor_appearance)
        cursor_appearance->placement = nullptr;
    cursor_appearance.reset();
    font_.reset();
    press.reset();
    row_headers_.clear();
    columns_.clear();
    long_cancel.reset();
    balloon_request.Withdraw();
    CAdvancables::GetInstance().Unregister(this);
}

// Null unless a shared_ptr owns the menu, and also null during construction and destruction.
std::shared_ptr<CMenu2> CMenu2::self()
{
    return std::static_pointer_cast<CMenu2>(weak_from_this().lock());
}

// --- items and columns -----------------------------------------------------------------------

CMenu2Item* CMenu2::GetItem(GridT cell)
{
    if (cell.row < 0)
        return nullptr;
    if (cell.column == -1)
        return std::size_t(cell.row) < row_headers_.size() ? &row_headers_[std::size_t(cell.row)] : nullptr;
    if (cell.column < 0 || std::size_t(cell.column) >= columns_.size())
        return nullptr;
    std::deque<CMenu2Item>& rows = columns_[std::size_t(cell.column)].rows;
    return std::size_t(cell.row) < rows.size() ? &rows[std::size_t(cell.row)] : nullptr;
}

// Counts below 1 become 1. A count that would remove the insertion column is refused: with
// insertion column 2, n = 2 returns false and n = 3 is accepted. Shrinking destroys the items of
// the removed columns.
bool CMenu2::SetColumnCount(std::int32_t n)
{
    n = std::max(n, 1);
    if (insertion_column_ != -1 && insertion_column_ >= n)
        return false;
    if (std::size_t(n) != columns_.size()) {
        mark(STATE_ITEMS);
        columns_.resize(std::size_t(n));
    }
    return true;
}

bool CMenu2::SetColumnHeader(const CMenu2Item& item, std::int32_t column)
{
    if (column < 0 || std::size_t(column) >= columns_.size())
        return false;
    CMenu2Item& header = columns_[std::size_t(column)].header;
    // The caller may pass the header itself, obtained from GetColumnHeader and edited in place;
    // nothing is copied then, but the layout is still marked.
    if (&header != &item)
        header = item;
    mark(STATE_ITEMS);
    return true;
}

bool CMenu2::SetColumnHeader(CMenu2Item&& item, std::int32_t column)
{
    if (column < 0 || std::size_t(column) >= columns_.size())
        return false;
    CMenu2Item& header = columns_[std::size_t(column)].header;
    if (&header != &item)
        header = std::move(item);
    mark(STATE_ITEMS);
    return true;
}

CMenu2Item* CMenu2::GetColumnHeader(std::int32_t column)
{
    return column >= 0 && std::size_t(column) < columns_.size() ? &columns_[std::size_t(column)].header : nullptr;
}

// Empties rows and headers but keeps the number of columns and the insertion column.
void CMenu2::Clear()
{
    // The bits are STATE_FRAME, STATE_MOVED, STATE_ITEMS, STATE_VIEWPORT and STATE_CURSOR
    // together.
    mark(0x7010001u);
    balloon_request.Reset();
    for (Column& c : columns_) {
        c.rows.clear();
        c.header = CMenu2Item(0, L"", any::CAny());
    }
    row_headers_.clear();
}

// Row headers count as well: 3 headers beside columns of 5 and 2 rows give 5.
std::uint32_t CMenu2::GetMaxRowCount() const
{
    std::size_t most = row_headers_.size();
    for (const Column& c : columns_)
        most = std::max(most, c.rows.size());
    return std::uint32_t(most);
}

std::deque<CMenu2Item>& CMenu2::GetInsertionRows()
{
    if (insertion_column_ < 0 || std::size_t(insertion_column_) >= columns_.size())
        return row_headers_;
    return columns_[std::size_t(insertion_column_)].rows;
}

// Counts the insertion column only, not the whole grid. The cast only reuses the non-const lookup;
// nothing is changed.
std::int32_t CMenu2::GetItemCount() const
{
    return std::int32_t(const_cast<CMenu2*>(this)->GetInsertionRows().size());
}

// The reference points into the queue. Further appends leave it valid, since a deque's push_back
// does not move its elements; clearing the queue ends it.
CMenu2Item& CMenu2::AppendItem(CMenu2Item item)
{
    mark(0x7010001u);
    balloon_request.Withdraw();
    std::deque<CMenu2Item>& rows = GetInsertionRows();
    rows.push_back(std::move(item));
    return rows.back();
}

void CMenu2::ClearColumn()
{
    mark(0x7010001u);
    balloon_request.Reset();
    // Swapping with an empty queue also releases the storage, which clear() need not do.
    std::deque<CMenu2Item>().swap(GetInsertionRows());
}

// An index out of range is ignored and the previous column stays, so columns must be added with
// SetColumnCount before they can be chosen.
void CMenu2::SetInsertionColumn(std::int32_t column)
{
    if (column >= -1 && column < std::int32_t(columns_.size()))
        insertion_column_ = column;
}

void CMenu2::SetWrap(bool horizontal, bool vertical)
{
    if (horizontal != horizontal_wrap || vertical != vertical_wrap)
        mark(STATE_DECORATIONS);
    horizontal_wrap = horizontal;
    vertical_wrap = vertical;
}

void CMenu2::SetFixedCellSize(float w, float h)
{
    if (w != fixed_cell_w || h != fixed_cell_h)
        mark(STATE_ITEMS | STATE_FRAME);
    fixed_cell_w = w;
    fixed_cell_h = h;
}

void CMenu2::SetHeaderSize(float row_header_width, float column_header_height)
{
    if (row_header_width != row_header_w || column_header_height != column_header_h)
        mark(STATE_ITEMS | STATE_FRAME);
    row_header_w = row_header_width;
    column_header_h = column_header_height;
}

void CMenu2::SetPageSize(std::int32_t c, std::int32_t r)
{
    page_columns = c;
    page_rows = r;
}

// Marks only on a real change, so an owner may call this every frame without forcing a new layout.
void CMenu2::SetPosition(float x, float y)
{
    if (x != x_ || y != y_) {
        x_ = x;
        y_ = y;
        mark(STATE_MOVED | STATE_FRAME);
    }
}

void CMenu2::SetSize(float w, float h)
{
    if (w != width_ || h != height_) {
        width_ = w;
        height_ = h;
        mark(STATE_ITEMS | STATE_MOVED | STATE_FRAME);
    }
}

// The default style is made on first use. If that fails the result is empty, and the next call
// tries again.
const std::shared_ptr<font_style_t>& CMenu2::GetFont()
{
    if (!font_)
        font_ = CreateSharedFont(shared_font_request_t{20, 7, false, true, 0, 0});
    return font_;
}

void CMenu2::SetFont(std::shared_ptr<font_style_t> font)
{
    if (font != font_) {
        font_ = std::move(font);
        mark(STATE_ITEMS | STATE_FRAME);
    }
}

// If the font cannot be made the menu drops its style, and GetFont supplies the default at its
// next call.
void CMenu2::SetFont(std::int32_t pixel_height, std::int32_t role)
{
    SetFont(CreateSharedFont(shared_font_request_t{pixel_height, role, false, true, 0, 0}));
}

// Values of other kinds give 0, which a caller cannot tell from a stored row 0.
std::int32_t CMenu2::GetItemRow(const CMenu2Item& item)
{
    const any::kind_t k = item.value.kind();
    return k == any::KIND_INT || k == any::KIND_UINT ? item.value.as_int() : 0;
}

// A signed value stays signed; any other kind is replaced by an unsigned one, so -1 is then stored
// as 0xFFFFFFFF.
void CMenu2::SetItemRow(CMenu2Item& item, std::int32_t row)
{
    if (item.value.kind() == any::KIND_INT)
        item.value = any::CAny(row);
    else
        item.value = any::CAny(std::uint32_t(row));
}

} // namespace menu2
