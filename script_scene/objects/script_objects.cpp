/*
 * Keeps the list of layers and sprites and carries it through each frame. The create and add
 * functions append entries, the finders walk them in their current order, and clearing or an ended
 * motion drops them. The update pass first sorts the list, then runs motions over its own copy, so
 * which entry a finder meets first depends on the last sort and on what was appended since. The
 * hooks at the end are plain function pointers that do nothing until someone sets them.
 */
#include "script_scene/objects/script_objects.h"

#include "engine/host/host.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/random.h"
#include "graphics/effect.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/texture.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {

std::vector<ScriptObjectPtr> g_objects;
double g_previous_realtime = 0;
double g_draw_realtime = 0;
CaptureTimer g_capture;
uint32_t g_sprite_serial = 0;
void (*g_link_refresh)(CSprite*) = nullptr;
void (*g_apply_page)(CLayer*, int32_t) = nullptr;

// Compares whole names by the user's locale, unlike the ordinal prefix test below.
bool equal_name(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

bool name_starts_with(const std::wstring& name, const std::wstring& prefix)
{
    // Without this the comparison would read prefix.size() characters from a shorter name.
    if (name.size() < prefix.size())
        return false;
    return CompareStringOrdinal(name.c_str(), int(prefix.size()), prefix.c_str(), int(prefix.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether a comes before b.
bool draws_before(const ScriptObject& a, const ScriptObject& b)
{
    // With equal priority, a layer at x = 300 comes before one at x = 100. A sprite ties with
    // everything of its priority, so ties are not transitive and std::stable_sort's ordering
    // requirement would not be met.
    if (a.priority != b.priority)
        return a.priority < b.priority;
    return a.layer && b.layer && a.layer->position[0] > b.layer->position[0];
}

// A merge sort that keeps list order in every tie: the right half only goes first when its head
// strictly comes before the left head.
void merge_sort(std::vector<ScriptObjectPtr>& v, std::vector<ScriptObjectPtr>& scratch, size_t lo, size_t hi)
{
    if (hi - lo < 2)
        return;
    const size_t mid = lo + (hi - lo) / 2;
    merge_sort(v, scratch, lo, mid);
    merge_sort(v, scratch, mid, hi);
    size_t i = lo, j = mid, k = lo;
    while (i < mid && j < hi)
        scratch[k++] = draws_before(*v[j], *v[i]) ? v[j++] : v[i++];
    while (i < mid)
        scratch[k++] = v[i++];
    while (j < hi)
        scratch[k++] = v[j++];
    // scratch uses the same indices as v, so it must be as long as the whole list, not just this
    // range.
    for (size_t n = lo; n < hi; ++n)
        v[n] = std::move(scratch[n]);
}

bool on_whole_pixels(float v) { return v == std::floor(v); }

} // namespace

CLayer::~CLayer()
{
    // Cleared while every other member is still alive; implicit destruction would reach it only
    // after the members declared below it.
    motion.clear();
    if (staging)
        staging->Release();
    staging = nullptr;
}

// Runs when the last shared pointer goes, which for an entry removed during the update pass is
// after the walk. The sprite follows through its unique_ptr.
ScriptObject::~ScriptObject()
{
    if (layer)
        layer->Release();
    if (effect)
        effect->Release();
    if (rule)
        rule->Release();
}

const std::vector<ScriptObjectPtr>& ScriptObjects() { return g_objects; }

// No reference is added here, so the caller must not release its own afterwards. Names are not
// checked: a second entry of the same name simply joins the list.
ScriptObject* AddScriptLayer(const std::wstring& name, CLayer* layer, int32_t kind, int32_t priority)
{
    auto entry = std::make_shared<ScriptObject>();
    entry->kind = kind;
    entry->priority = priority;
    entry->name = name;
    entry->layer = layer;
    g_objects.push_back(entry);
    return entry.get();
}

ScriptObject* AddScriptSprite(const std::wstring& name, std::unique_ptr<CSprite> sprite, int32_t priority)
{
    auto entry = std::make_shared<ScriptObject>();
    entry->kind = kObjectSprite;
    entry->priority = priority;
    entry->name = name;
    // Written through the pointer before it is moved away, so sprite must not be null.
    sprite->object_name = name;
    entry->sprite = std::move(sprite);
    g_objects.push_back(entry);
    return entry.get();
}

// "BG" also matches an entry called "BG2" if that stands earlier in the list; the layer and sprite
// finders below need the full name.
ScriptObject* FindScriptObject(const std::wstring& prefix)
{
    for (const ScriptObjectPtr& e : g_objects)
        if (name_starts_with(e->name, prefix))
            return e.get();
    return nullptr;
}

CLayer* FindLayer(const std::wstring& name)
{
    for (const ScriptObjectPtr& e : g_objects)
        if (e->layer && equal_name(e->name, name))
            return e->layer;
    return nullptr;
}

CSprite* FindSprite(const std::wstring& name)
{
    for (const ScriptObjectPtr& e : g_objects)
        if (e->sprite && equal_name(e->name, name))
            return e->sprite.get();
    return nullptr;
}

ScriptObject* FindLayerEntry(const CLayer* layer)
{
    // The null test matters because sprite entries hold a null layer and would otherwise match a
    // null argument.
    for (const ScriptObjectPtr& e : g_objects)
        if (layer && e->layer == layer)
            return e.get();
    return nullptr;
}

void ClearScriptObjects(const wchar_t* name)
{
    if (!name) {
        g_objects.clear();
        return;
    }
    const std::wstring text = name;
    // "*BG" keeps the entries named "BG". A lone "*" leaves keep empty, so only entries without a
    // name stay.
    const bool all_but = !text.empty() && text[0] == L'*';
    const std::wstring keep = all_but ? text.substr(1) : std::wstring();
    // Moved out first: destroying an object may reach back into the list.
    std::vector<ScriptObjectPtr> removed;
    // The stable form leaves the surviving entries in their present order, which later ties in the
    // sort rely on.
    auto it = std::stable_partition(g_objects.begin(), g_objects.end(), [&](const ScriptObjectPtr& e) {
        const bool remove = equal_name(e->name, text) || (all_but && !equal_name(e->name, keep));
        return !remove;
    });
    removed.assign(std::make_move_iterator(it), std::make_move_iterator(g_objects.end()));
    g_objects.erase(it, g_objects.end());
}

void SortScriptObjects()
{
    std::vector<ScriptObjectPtr> scratch(g_objects.size());
    merge_sort(g_objects, scratch, 0, g_objects.size());
}

// now must come from the clock the update pass reads, since the pass subtracts it. Without this
// call the first real-time step would span all the time since the previous value.
void SetRealtimeSceneClocks(double now)
{
    g_previous_realtime = now;
    g_draw_realtime = now;
}

void UpdateScriptObjects(double dt)
{
    // In real-time mode the caller's dt is discarded: a previous reading of 10.0 and a new one of
    // 10.25 give 0.25. The previous reading moves on only while the flag is set.
    if (SystemFlagOn(kEnableRealtimeScene)) {
        const double now = GetClockSeconds();
        dt = now - g_previous_realtime;
        g_previous_realtime = now;
    }
    SortScriptObjects();
    // A snapshot: a runner may reach scripts that add or clear objects.
    const std::vector<ScriptObjectPtr> snapshot = g_objects;
    for (const ScriptObjectPtr& entry : snapshot) {
        // An earlier runner may have cleared this entry; the snapshot keeps it alive, but it must
        // no longer run.
        if (std::find(g_objects.begin(), g_objects.end(), entry) == g_objects.end())
            continue;
        int keep = 1;
        if (entry->layer)
            keep = RunLayerMotion(entry->layer, dt);
        else if (entry->sprite)
            keep = RunSpriteMotion(entry->sprite.get(), dt);
        else
            continue;
        if (keep == 0) {
            // Searched again because the runner may have changed the list, which invalidates
            // earlier iterators.
            auto it = std::find(g_objects.begin(), g_objects.end(), entry);
            if (it != g_objects.end())
                g_objects.erase(it);
        }
    }
    if (g_capture.duration > 0)
        g_capture.elapsed += dt;
}

CaptureTimer& GetCaptureTimer() { return g_capture; }

CSprite* CreateScriptSprite(const std::wstring& name, const std::wstring& source)
{
    auto sprite = std::make_unique<CSprite>();
    // Happens before the source is looked up, so the old objects are gone even when creation
    // fails, and "#A" cannot be copied into a sprite that is itself named "A".
    ClearScriptObjects(name.c_str());
    if (!source.empty() && source[0] == L'#') {
        CSprite* from = FindSprite(source.substr(1));
        if (!from || !from->data)
            return nullptr;
        // The copy shares the source's data instead of loading it again, so the count must rise
        // with the second holder.
        ++from->data->refcount;
        sprite->data = from->data;
        sprite->sound_count = from->sound_count;
        sprite->texture_filter = from->texture_filter;
        sprite->x = from->x;
        sprite->y = from->y;
        sprite->depth = from->depth;
        sprite->rotation = from->rotation;
        sprite->scale_x = from->scale_x;
        sprite->scale_y = from->scale_y;
        sprite->colour = from->colour;
        sprite->blend_mode = from->blend_mode;
        sprite->flags = from->flags;
        if (!from->animation.empty())
            sprite->SetAnimation(from->animation.c_str(), from->flags, from->total_time);
        sprite->serial = ++g_sprite_serial;
    } else if (!sprite->Load(source.c_str(), 0)) {
        return nullptr;
    }
    const float scale = float(tovel::host::record.display_scale);
    // Applies to both paths and replaces the scale just copied from a source sprite.
    sprite->scale_x = sprite->scale_y = scale;
    sprite->base_x = sprite->x;
    sprite->base_y = sprite->y;
    // Point filtering is kept for unrotated, unscaled sprites on whole pixels: x = 12 qualifies, x
    // = 12.5 gets linear filtering. The filter copied above is overwritten either way.
    const bool plain = sprite->rotation == 0 && scale == 1.0f && on_whole_pixels(sprite->x) && on_whole_pixels(sprite->y);
    sprite->texture_filter = plain ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    sprite->owner_drawn = true;
    sprite->shown = true;
    // Taken before the move empties the unique_ptr; the list entry owns the sprite, so the pointer
    // is good only while that entry lives.
    CSprite* result = sprite.get();
    AddScriptSprite(name, std::move(sprite), 110);
    return result;
}

void SetLinkHoverRefresh(void (*refresh)(CSprite*)) { g_link_refresh = refresh; }

void NotifyLinkSpriteMoved(CSprite* sprite)
{
    if (g_link_refresh)
        g_link_refresh(sprite);
}

void SetLayerPageHandler(void (*apply_page)(CLayer*, int32_t)) { g_apply_page = apply_page; }

void StartLayerAnimation(CLayer* layer, const std::string& name)
{
    // The state is reset before the lookup, so an unknown name still replaces the current
    // animation.
    layer->current_animation = name;
    layer->animation_clock = 0;
    layer->current_page = -1;
    auto found = layer->animations.find(name);
    if (found == layer->animations.end())
        return;
    for (AnimationStep& step : found->second)
        if (step.type == 1)
            step.duration = step.wait_max > step.wait_min ? rand_range_float(float(step.wait_min), float(step.wait_max))
                                                          : step.wait_min;
}

void ApplyLayerPage(CLayer* layer, int32_t page)
{
    if (g_apply_page)
        g_apply_page(layer, page);
}
