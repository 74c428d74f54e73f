// The scene picture commands: picture layers, sprites, standing pictures at stage positions and
// the motion items collected by _effect and attached to an object. They turn script arguments
// into calls of the script objects.
#include "script/process/scene.h"

#include "app/volume.h"
#include "engine/host/host.h"
#include "script/objects/motion.h"
#include "script/objects/scene_draw.h"
#include "script/objects/script_objects.h"
#include "script/system_flags.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

namespace {

// Target of an effect that names no object. The show commands set it even when creating the
// picture failed.
std::wstring g_last_object;
// Items wait here until a call with type 0 attaches them all to one object.
MotionProgram g_pending;
int32_t g_sprite_counter = 0;

// x and y are fractions of the game area. Each position has its own priority, and StandCommand
// relies on that to recognise who occupies a place.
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
static_assert(sizeof(kStage) / sizeof(kStage[0]) == 9, "stage positions 2 to 10");

double display_scale() { return tovel::host::record.display_scale; }
const tovel::host::int_rect_t& area() { return tovel::host::record.game_area; }

// Clamps before the cast, since converting an out-of-range double to int is undefined: -2.7 gives
// -2, 3e9 gives 2147483647, and NaN or infinity gives 0.
int32_t trunc_int(double v)
{
    return std::isfinite(v) ? int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : 0;
}

} // namespace

std::wstring& LastObjectName() { return g_last_object; }

void ResetSceneCommands()
{
    g_last_object.clear();
    g_pending.clear();
    g_sprite_counter = 0;
}

// Does two jobs: type 0 attaches the waiting items to an object, while other types convert their
// arguments to the units of the motion code and queue one item.
void AddEffectItem(int32_t type, int32_t a8, int32_t r8, int32_t g8, int32_t b8, const std::wstring& text,
                   int32_t easing, double a, double b, double duration)
{
    if (!SystemFlag(kAdvEffectEnable))
        duration = 0;
    if (type == 0) {
        const std::wstring name = text.empty() ? g_last_object : text;
        const int mode = a < 1.0 ? 0 : trunc_int(a);
        // The queue is emptied before the lookup, so items meant for a missing object are dropped
        // and do not leak into the next attachment.
        MotionProgram items = std::move(g_pending);
        g_pending.clear();
        ScriptObject* object = FindScriptObject(name);
        if (!object)
            return;
        int keep = 1;
        if (object->layer) {
            SetLayerMotion(object->layer, items, mode);
            keep = RunLayerMotion(object->layer, 0);
        } else if (object->sprite) {
            MergeMotionItems(object->sprite->motion, items, mode);
            // The scan covers the merged list, so a move item that was already on the sprite sets
            // the mark as well.
            for (const MotionItem& item : object->sprite->motion)
                if (item.type == kMotionMoveTo || item.type == kMotionMoveBy)
                    object->sprite->moved = 1;
            keep = RunSpriteMotion(object->sprite.get(), 0);
        }
        // The motion is run once straight after attaching, and a result of 0 removes the object at
        // once. An entry with neither layer nor sprite keeps the initial 1 and stays.
        if (keep == 0)
            ClearScriptObjects(object->name.c_str());
        return;
    }
    const double s = display_scale();
    MotionValue va{}, vb{};
    std::wstring item_text;
    switch (type) {
    case 1:
    case 3:
        // Distances are fractions of a 1280 x 720 picture: 0.5 across at a display scale of 1.5
        // gives 960 pixels.
        va.f = float(a * 1280 * s);
        vb.f = float(b * 720 * s);
        break;
    case 2:
        // A place on the screen, unlike the plain distance above, also needs the game area's
        // origin: with the area's left at 100, the same 0.5 gives 1060.
        va.f = float(a * 1280 * s + area().left);
        vb.f = float(b * 720 * s + area().top);
        break;
    case 4:
        // A fraction becomes a byte value, truncated: 0.5 gives 127.
        va.i = trunc_int(a * 255);
        break;
    case 5:
    case 14:
        va.f = float(a);
        vb.f = float(b);
        break;
    case 6:
        // Whole turns become degrees: 0.25 gives 90.
        va.f = float(a * 360);
        break;
    case 8:
        va.f = float(a * s);
        vb.f = float(b * s);
        break;
    case 9:
        va.i = trunc_int(a);
        vb.i = trunc_int(b);
        break;
    case 11:
        va.i = trunc_int(a);
        item_text = text;
        break;
    case 12:
    case 17:
    case 18:
        item_text = text;
        break;
    case 13:
        va.i = trunc_int(a);
        break;
    case 15:
        // The argument is a percentage of the current sound volume: a volume of 80 with 50 gives
        // 40.
        va.i = DuckVolume(GetEffectiveVolumes().sound) * trunc_int(a) / 100;
        item_text = text;
        break;
    case 16:
        // Packed as ARGB; the masks keep the low byte, so 256 becomes 0 and -1 becomes 255.
        va.u = uint32_t(a8 & 0xFF) << 24 | uint32_t(r8 & 0xFF) << 16 | uint32_t(g8 & 0xFF) << 8 | uint32_t(b8 & 0xFF);
        break;
    // An unlisted type is still queued, with both values zero and no text.
    default:
        break;
    }
    // 1000 stands for "not given" and becomes 0, as it does for the easing. A duration that is not
    // positive ends with its sign bit set: 0 is stored as -0.0 and -2 stays -2.
    const double d = duration == 1000.0 ? 0.0 : duration;
    MotionItem item(type, easing == 1000 ? 0 : easing, d > 0 ? d : -std::fabs(d), va, vb);
    item.text = item_text;
    g_pending.push_back(std::move(item));
    ReplayState& replay = GetReplayState();
    // While replaying, the length counts whatever its sign, so -2 adds 2 seconds.
    if (replay.replaying && !SystemFlag(kCancelLoadSkip))
        replay.step_time += std::fabs(d);
}

void ShowLayer(const std::wstring& file, const std::wstring& name_arg, int32_t alpha, int32_t red, int32_t green,
               int32_t blue, int32_t priority_arg, double x_factor, double y_factor)
{
    const std::wstring name = name_arg.empty() ? L"BG" : name_arg;
    // A negative priority picks the default: 0 for the unnamed background, 1 for a named layer.
    // Passing "BG" explicitly counts as named.
    const int32_t priority = priority_arg >= 0 ? priority_arg : (name_arg.empty() ? 0 : 1);
    if (file.empty()) {
        const uint32_t colour = uint32_t(alpha & 0xFF) << 24 | uint32_t(red & 0xFF) << 16 |
                                uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
        // The two factors are a size in unscaled pixels for a colour plane but repeat counts for
        // an image; a negative one takes the default.
        CreateColorLayer(name, colour, priority, x_factor >= 0 ? trunc_int(x_factor) : 1280,
                         y_factor >= 0 ? trunc_int(y_factor) : 720);
        g_last_object = name;
        return;
    }
    // A lone "#" means the layer "BG", a leading "..\" is cut off so the rest is used without the
    // "visual\" folder, and other names get that folder: "..\a\b" becomes "a\b", "b" becomes
    // "visual\b".
    std::wstring source;
    if (file[0] == L'#')
        source = file.size() == 1 ? L"#BG" : file;
    else if (file.rfind(L"..\\", 0) == 0)
        source = file.substr(3);
    else
        source = L"visual\\" + file;
    CreateImageLayer(source, priority, x_factor >= 0 ? float(x_factor) : 1.0f, y_factor >= 0 ? float(y_factor) : 1.0f,
                     0, name);
    g_last_object = name;
}

void ShowSprite(const std::wstring& file_arg, const std::wstring& name_arg, const std::string& animation, bool loop,
                double x, double y)
{
    std::wstring file = file_arg;
    for (wchar_t& c : file)
        c = wchar_t(std::towupper(c));
    std::wstring name = name_arg;
    if (name.empty()) {
        wchar_t buffer[16];
        // Unnamed sprites run from sp0000 to sp9999 and then start over, so the 10001st takes the
        // name sp0000 again.
        std::swprintf(buffer, 16, L"sp%04d", int(g_sprite_counter++ % 10000));
        name = buffer;
    }
    if (CSprite* sprite = CreateScriptSprite(name, file)) {
        const double s = display_scale();
        sprite->x = float(x * 1280 * s + area().left);
        sprite->y = float(y * 720 * s + area().top);
        if (!animation.empty())
            sprite->SetAnimation(animation.c_str(), loop ? 0x18 : 0x8, 0);
    }
    g_last_object = name;
}

// The standing pictures: a picture by name at a stage position; the same name at another position
// slides there, a new picture at a taken position replaces the one that stands there.
void StandCommand(const std::wstring& file, int32_t position, double duration, int32_t easing)
{
    if (file.empty() && position == 1) {
        const auto& objects = ScriptObjects();
        // Names are gathered first because clearing objects changes the list that would be walked.
        std::vector<std::wstring> standing;
        for (const ScriptObjectPtr& o : objects)
            if (o->kind == kObjectStanding)
                standing.push_back(o->name);
        for (const std::wstring& n : standing)
            ClearScriptObjects(n.c_str());
        return;
    }
    if (!SystemFlag(kAdvEffectEnable))
        duration = 0;
    if (position < 1 || position > 10)
        position = 3;
    // Position 1 means "wherever it stands": a picture already standing is left untouched, and one
    // not yet there goes to position 3.
    if (position == 1) {
        if (CLayer* existing = FindLayer(file); existing && FindLayerEntry(existing) &&
                                                FindLayerEntry(existing)->kind == kObjectStanding) {
            g_last_object = file;
            return;
        }
        position = 3;
    }
    // Position is 2 to 10 by now, so the index runs from 0 to 8.
    const StagePosition& stage = kStage[position - 2];
    const double s = display_scale();
    const auto& a = area();
    const float px = float(a.left + (a.right - a.left) * stage.x);
    const float py = float(a.top + (a.bottom - a.top) * stage.y);
    // Whatever stands at that place makes room.
    for (const ScriptObjectPtr& o : ScriptObjects()) {
        // A picture of the same name is passed over, since CreateImageLayer clears that name
        // itself. The loop must end after a removal, because the list it walks has changed.
        if (o->kind == kObjectStanding && o->priority == stage.priority && o->name != file) {
            const std::wstring old = o->name;
            ClearScriptObjects(old.c_str());
            break;
        }
    }
    if (FAILED(CreateImageLayer(L"stand\\" + file, stage.priority, 1.0f, 1.0f, 1, file))) {
        g_last_object = file;
        return;
    }
    if (CLayer* layer = FindLayer(file)) {
        // Replaces the placement CreateImageLayer chose. The scale joins stage and display: 0.8 at
        // a display scale of 1.5 gives 1.2.
        layer->position[0] = layer->base_x = px;
        layer->position[1] = layer->base_y = py;
        layer->scale[0] = layer->scale[1] = float(stage.scale * s);
        layer->position_scale = float(s);
        if (duration > 0) {
            MotionProgram fade;
            // The first item puts alpha at 0 without taking time, then the second raises it to 255
            // over the duration. With effects switched off the duration is 0 and no fade is
            // attached.
            fade.emplace_back(kMotionAlpha, 0, -0.0, MotionValue{.i = 0}, MotionValue{.i = 0});
            fade.emplace_back(kMotionAlpha, 0, duration, MotionValue{.i = 255}, MotionValue{.i = 0});
            (void)easing;
            SetLayerMotion(layer, fade, 0);
        }
    }
    g_last_object = file;
}
