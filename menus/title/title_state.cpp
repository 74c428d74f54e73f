// The title state: items, indices and the mouse.
#include "menus/title/title_state.h"

#include "foundation/files/file_load.h"
#include "menus/title/title_names.h"
#include "script/script_engine.h"

namespace tovel::title {

namespace {

TitlePictures* g_pictures = nullptr;
TitleScreenMap g_map;
std::unique_ptr<TitleStateData> g_title;
// The valued item last under the pointer, for the sound of coming onto one.
int32_t g_last_valued = -1;
uint64_t g_items_revision = 0;

int name_state(const void*, int32_t index) { return TitleNameSeenState(index); }

bool contains(const IntRect& r, int32_t x, int32_t y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Makes the hover an item; a change restarts the hover time (and closes the balloon).
bool set_hovered(TitleStateData& t, int32_t item)
{
    if (t.hovered == item)
        return false;
    t.hovered = item;
    t.hover_time = 0;
    return true;
}

std::unique_ptr<TitleItem> make_item(const DefinitionRecord& record, const Cell& cell, bool& failed)
{
    auto item = std::make_unique<TitleItem>();
    item->id = record.item_id;
    item->layer = record.layer;
    item->flags = record.flags;
    for (int look = 0; look < 3; ++look) {
        item->pictures[look] = record.pictures[look];
        item->source[look] = cell.source[look];
        if (record.pictures[look].empty() || record.pictures[look][0] == '*')
            continue;
        int width = 0, height = 0;
        int handle = g_pictures ? g_pictures->Load(record.pictures[look], width, height) : -1;
        if (handle < 0) {
            failed = true;
            return nullptr;
        }
        item->textures[look] = handle;
        item->source[look] = WrapSource(cell.source[look], width, height);
    }
    item->rect.left = float(cell.rect.left) * g_map.scale + g_map.offset_x;
    item->rect.top = float(cell.rect.top) * g_map.scale + g_map.offset_y;
    item->rect.right = float(cell.rect.right) * g_map.scale + g_map.offset_x;
    item->rect.bottom = float(cell.rect.bottom) * g_map.scale + g_map.offset_y;
    item->hit = {int32_t(item->rect.left), int32_t(item->rect.top), int32_t(item->rect.right),
                 int32_t(item->rect.bottom)};
    item->script = record.script == "*" ? std::wstring(L"title") : ToWideString(CP_UTF8, record.script.c_str(), -1);
    item->label = record.label;
    item->value = cell.value;
    item->second_value = cell.second_value;
    item->balloon_index = cell.balloon_index;
    item->name_index = cell.name_index;
    return item;
}

}  // namespace

TitleItem::~TitleItem()
{
    for (int& handle : textures) {
        if (handle >= 0 && g_pictures)
            g_pictures->Release(handle);
        handle = -1;
    }
}

void SetTitlePictures(TitlePictures* pictures) { g_pictures = pictures; }
TitlePictures* GetTitlePictures() { return g_pictures; }
void SetTitleScreenMap(const TitleScreenMap& map) { g_map = map; }
const TitleScreenMap& GetTitleScreenMap() { return g_map; }

TitleStateData* TitleState() { return g_title.get(); }

TitleStateData& InitTitleState()
{
    g_title = std::make_unique<TitleStateData>();
    g_title->items_revision = ++g_items_revision;
    g_last_valued = -1;
    return *g_title;
}

void DestroyTitleState()
{
    g_title.reset();
    g_last_valued = -1;
}

bool AddTitleItemsFromData(const uint8_t* definitions, size_t definitions_size, const uint8_t* animations,
                           size_t animations_size)
{
    if (!g_title || !definitions || definitions_size == 0)
        return false;
    std::vector<DefinitionRecord> records = ParseDefinitionRecords(definitions, definitions_size);
    std::vector<AnimationRecord> motion = ParseAnimationRecords(animations, animations ? animations_size : 0);
    int32_t page = CurrentTitlePage();
    for (const DefinitionRecord& record : records) {
        if (!PageAdmits(record.page_filter, page))
            continue;
        for (const Cell& cell : WalkCells(record, page, name_state, nullptr)) {
            bool failed = false;
            std::unique_ptr<TitleItem> item = make_item(record, cell, failed);
            if (failed)
                return false;
            for (const AnimationRecord& a : motion)
                if (a.item_id == item->id)
                    item->animations.push_back(a);
            g_title->items.push_back(std::move(item));
            g_title->items_revision = ++g_items_revision;
        }
    }
    return true;
}

void BeginAddTitleItems()
{
    if (g_title)
        g_title->kept = g_title->items.size();
}

void ForgetTitleIndices()
{
    if (!g_title)
        return;
    TitleStateData& t = *g_title;
    t.hovered = t.pressed = t.drawn_pressed = t.to_activate = t.last_activated = -1;
}

void EndAddTitleItems()
{
    if (!g_title)
        return;
    TitleStateData& t = *g_title;
    size_t kept = std::min(t.kept, t.items.size());
    t.items.erase(t.items.begin(), t.items.begin() + std::ptrdiff_t(kept));
    t.items_revision = ++g_items_revision;
    t.kept = 0;
    std::vector<CCursor::Item> entries;
    for (const auto& item : t.items)
        entries.push_back({item->hit, item->value});
    t.cursor.Rebuild(entries);
    ForgetTitleIndices();
    g_last_valued = -1;
}

int32_t TitleItemAt(int32_t x, int32_t y, bool with_value)
{
    if (!g_title)
        return -1;
    const auto& items = g_title->items;
    for (size_t i = items.size(); i-- > 0;) {
        if (with_value && items[i]->value == -1)
            continue;
        if (contains(items[i]->hit, x, y))
            return int32_t(i);
    }
    return -1;
}

TitleMouseResult TitleMouseMove(int32_t x, int32_t y)
{
    TitleMouseResult result;
    if (!g_title)
        return result;
    TitleStateData& t = *g_title;
    int32_t hover;
    if (t.pressed < 0)
        hover = TitleItemAt(x, y, false);
    else
        hover = contains(t.items[size_t(t.pressed)]->hit, x, y) ? t.pressed : -1;
    result.hover_changed = set_hovered(t, hover);
    int32_t valued = TitleItemAt(x, y, true);
    result.cursor_shape = valued >= 0 ? 2 : 1;
    if (valued >= 0 && valued != g_last_valued)
        result.sound = "se004";
    g_last_valued = valued;
    return result;
}

TitleMouseResult TitleLeftDown(int32_t x, int32_t y)
{
    TitleMouseResult result;
    if (!g_title || g_title->left_down)
        return result;
    TitleStateData& t = *g_title;
    t.left_down = true;
    int32_t under = TitleItemAt(x, y, false);
    if (under >= 0)
        result.hover_changed = set_hovered(t, under);
    t.pressed = under;
    return result;
}

TitleMouseResult TitleLeftUp(int32_t x, int32_t y)
{
    TitleMouseResult result;
    if (!g_title)
        return result;
    TitleStateData& t = *g_title;
    t.left_down = false;
    int32_t item = TitleItemAt(x, y, true);
    if (item < 0) {
        t.pressed = -1;
        result.hover_changed = set_hovered(t, TitleItemAt(x, y, false));
    } else if (item != t.pressed) {
        result.hover_changed = set_hovered(t, item);
        t.pressed = -1;
    } else {
        result.hover_changed = set_hovered(t, item);
        t.drawn_pressed = item;
        t.to_activate = item;
        t.pressed = -1;
        Script::SetVar("Result", t.items[size_t(item)]->value);
        result.sound = "se001";
    }
    return result;
}

TitleMouseResult TitleRightDown(int32_t x, int32_t y)
{
    TitleMouseResult result;
    if (!g_title || g_title->right_down)
        return result;
    TitleStateData& t = *g_title;
    t.right_down = true;
    const auto& items = t.items;
    for (size_t i = items.size(); i-- > 0;) {
        if (items[i]->second_value == -1 || !contains(items[i]->hit, x, y))
            continue;
        t.to_activate = int32_t(i);
        Script::SetVar("Result", items[i]->second_value);
        result.sound = "se002";
        break;
    }
    return result;
}

void TitleRightUp()
{
    if (g_title)
        g_title->right_down = false;
}

void AdvanceTitle(double step)
{
    if (!g_title)
        return;
    g_title->hover_time += step;
    for (auto& item : g_title->items)
        AdvanceAnimations(item->animations, float(step));
}

}  // namespace tovel::title
