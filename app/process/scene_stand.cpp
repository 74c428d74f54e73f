// Standing pictures and rule transitions. A standing picture is a layer named after its file that
// stands at one of the stage positions; the same name at another position slides there, a name
// that differs from a standing "s_" picture only in its variant (a final digit, a suffix after a
// non-letter) replaces that picture in place, and a new picture at a taken position replaces what
// stands there. A transition gives an object the rule picture and softness its draw wipes with.
#include "app/process/scene.h"

#include "app/graphics_switches.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "graphics/effect.h"
#include "graphics/texture.h"
#include "script_scene/objects/motion.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iterator>

namespace {

struct StagePosition {
    float x, y, scale;
    int32_t priority;
};
// Index = the position argument of _stand (2 .. 10).
constexpr StagePosition kStage[] = {
    {0.5f, 0.56f, 1.0f, 120}, {0.5f, 0.45f, 0.8f, 110}, {0.25f, 0.45f, 0.8f, 108},
    {0.75f, 0.45f, 0.8f, 109}, {0.5f, 0.5f, 0.6f, 100}, {0.2f, 0.5f, 0.6f, 98},
    {0.8f, 0.5f, 0.6f, 99},    {0.2f, 0.45f, 0.8f, 106}, {0.8f, 0.45f, 0.8f, 107},
};
static_assert(std::size(kStage) == 9, "stage positions 2 to 10");

struct StagePlace {
    float x = 0, y = 0, scale = 1;
    // The position's own scale, before the display scale: what a sliding picture's scale item
    // aims at (the layer's runner multiplies it by the display scale it was placed at).
    float stage_scale = 1;
    int32_t priority = 0;
};

StagePlace stage_place(int32_t position)
{
    const StagePosition& stage = kStage[std::clamp(position, 2, 10) - 2];
    const auto& area = tovel::host::record.game_area;
    StagePlace place;
    place.x = float(area.left + (area.right - area.left) * stage.x);
    place.y = float(area.top + (area.bottom - area.top) * stage.y);
    place.scale = float(stage.scale * tovel::host::record.display_scale);
    place.stage_scale = stage.scale;
    place.priority = stage.priority;
    return place;
}

bool is_standing_name(const std::wstring& name)
{
    return name.size() >= 2 && (name[0] == L's' || name[0] == L'S') && name[1] == L'_';
}

size_t shared_prefix(const std::wstring& a, const std::wstring& b)
{
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k])
        ++k;
    return k;
}

MotionItem alpha_item(int32_t alpha, double duration)
{
    return MotionItem(kMotionAlpha, 0, duration, MotionValue{.i = alpha}, MotionValue{.i = 0});
}

// The picture keeps its image and moves to another stage position over u seconds.
void slide_to(ScriptObject& entry, int32_t position, double u, int32_t easing)
{
    CLayer* layer = entry.layer;
    RunLayerMotion(layer, -1.0);
    const StagePlace place = stage_place(position);
    MotionProgram program;
    program.emplace_back(kMotionMoveTo, easing, -u, MotionValue{.f = place.x}, MotionValue{.f = place.y});
    program.emplace_back(kMotionScale, easing, u, MotionValue{.f = place.stage_scale},
                         MotionValue{.f = place.stage_scale});
    for (auto it = layer->motion.rbegin(); it != layer->motion.rend(); ++it) {
        if (it->type == kMotionAlpha) {
            program.push_back(alpha_item(it->a.i, std::min(u, 0.3)));
            break;
        }
    }
    SetLayerMotion(layer, program, 0);
    layer->stage_position = position;
    layer->position_scale = float(tovel::host::record.display_scale);
    entry.priority = place.priority;
}

// A picture that faces the other way when the named one is missing: "r" on the right half of the
// display, "l" on the left.
std::wstring standing_source(const std::wstring& file, float x)
{
    const std::wstring source = L"stand\\" + file;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, source.c_str());
    if (path && FileExistsResolved(path))
        return source;
    const auto& area = tovel::host::record.game_area;
    return source + (x >= float(area.right - area.left) / 2 ? L"r" : L"l");
}

void remove_standing_pictures()
{
    std::vector<std::wstring> standing;
    for (const ScriptObjectPtr& o : ScriptObjects())
        if (o->kind == kObjectStanding)
            standing.push_back(o->name);
    for (const std::wstring& n : standing)
        ClearScriptObjects(n.c_str());
}

} // namespace

CLayer* ShowStandingPicture(const std::wstring& file, int32_t position, double u, int32_t easing,
                            const std::wstring& name)
{
    if (!SystemFlag(kAdvEffectEnable))
        u = 0;
    if (position < 1 || position > 10)
        position = 3;
    // Entries are held while they are looked at: clearing one may reach back into the list.
    ScriptObjectPtr replace;
    if (!name.empty()) {
        const std::vector<ScriptObjectPtr> objects = ScriptObjects();
        for (const ScriptObjectPtr& o : objects) {
            if (!o->layer || !is_standing_name(o->name))
                continue;
            const size_t k = shared_prefix(name, o->name);
            if (k == name.size()) {
                // The same picture (or a name it begins with).
                if (position != 1 && o->layer->stage_position != position)
                    slide_to(*o, position, u, easing);
                return o->layer;
            }
            const bool letter_follows = std::iswalpha(name[k]) != 0;
            const bool digit_before = k > 0 && std::iswdigit(name[k - 1]) != 0;
            if (position == 1 && (!letter_follows || digit_before)) {
                replace = o;
                break;
            }
        }
    }
    if (!replace) {
        if (position == 1)
            position = 3;
        for (const ScriptObjectPtr& o : ScriptObjects()) {
            if (o->layer && o->kind == kObjectStanding && o->layer->stage_position == position) {
                replace = o;
                break;
            }
        }
    }

    StagePlace place;
    int32_t stage_position = position;
    if (replace && position == 1) {
        place.x = replace->layer->position[0];
        place.y = replace->layer->position[1];
        place.scale = replace->layer->scale[0];
        place.priority = replace->priority;
        stage_position = replace->layer->stage_position;
    } else {
        place = stage_place(position);
    }

    MotionProgram fade_in;
    if (replace && !replace->name.empty()) {
        if (!name.empty()) {
            CrossFadeScene(u);
            ClearScriptObjects(replace->name.c_str());
        } else if (u > 0) {
            MotionProgram fade_out;
            fade_out.push_back(alpha_item(0, u));
            fade_out.emplace_back(kMotionEnd, 0.0f, 0.0);
            SetLayerMotion(replace->layer, fade_out, 0);
        } else {
            ClearScriptObjects(replace->name.c_str());
        }
    } else if (u > 0) {
        fade_in.push_back(alpha_item(0, -0.0));
        fade_in.push_back(alpha_item(255, u));
    }
    if (name.empty())
        return nullptr;

    if (FAILED(CreateImageLayer(standing_source(file, place.x), place.priority, 1.0f, 1.0f, kObjectStanding, name)))
        return nullptr;
    CLayer* layer = FindLayer(name);
    if (!layer)
        return nullptr;
    layer->flags |= D3DPLANE_DIRTY_POSITION;
    layer->position[0] = layer->base_x = place.x;
    layer->position[1] = layer->base_y = place.y;
    layer->position[2] = 0;
    layer->scale[0] = layer->scale[1] = place.scale;
    layer->stage_position = stage_position;
    layer->position_scale = float(tovel::host::record.display_scale);
    if (!fade_in.empty())
        SetLayerMotion(layer, fade_in, 0);
    return layer;
}

void StandCommand(const std::wstring& file, int32_t position, double duration, int32_t easing)
{
    if (file.empty() && position == 1) {
        CrossFadeScene(duration);
        remove_standing_pictures();
        return;
    }
    ShowStandingPicture(file, position, duration, easing, file);
    LastObjectName() = file;
}

void SetTransition(const std::wstring& object_name, const std::wstring& rule, double smooth)
{
    ScriptObject* object = FindScriptObject(object_name);
    if (!object)
        return;
    if (rule.empty() || smooth <= 0 || !IsPixelShaderEnabled()) {
        if (object->effect)
            object->effect->Release();
        object->effect = nullptr;
        object->technique = nullptr;
    } else if (!object->effect) {
        const wchar_t* path = CreateFileName(ReadFolderTable, kReadShader, L"transition");
        D3DEffect* effect = path ? D3D_FindEffect(path) : nullptr;
        if (effect)
            ++effect->refcount;
        else if (path && FAILED(D3D_CreateEffect(&effect, path)))
            effect = nullptr;
        object->effect = effect;
        object->technique = effect ? "universal" : nullptr;
    }
    if (object->rule)
        object->rule->Release();
    object->rule = nullptr;
    if (!rule.empty()) {
        const std::wstring source = L"trans\\" + rule;
        const wchar_t* path = CreateFileName(ReadFolderTable, kReadBitmap, source.c_str());
        D3DTexture* texture = nullptr;
        if (path && SUCCEEDED(D3D_LoadTexture(&texture, path, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED)) && texture) {
            object->rule = texture;
            if (object->layer)
                object->layer->rule_coordinates = 1;
        }
    }
    object->smooth = float(smooth);
}
