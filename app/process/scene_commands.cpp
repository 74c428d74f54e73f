// The scene picture commands: picture layers, sprites, standing pictures at stage positions and
// the motion items collected by _effect and attached to an object. They turn script arguments
// into calls of the script objects.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "app/volume.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "menus/system_menus.h"
#include "script_scene/message/message_window.h"
#include "script_scene/objects/motion.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/system_flags.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

namespace {

// Places pictures given in fractions of a 1280 by 720 stage and gathers motion items until they
// are attached to an object. AddEffectItem appends to g_pending, and its type 0 call hands the
// gathered list to a layer or sprite. The commands that show a picture leave its name in
// g_last_object, which that type 0 call takes as target when no name is given. The order of the
// script's commands therefore decides which object a motion reaches.
std::wstring g_last_object;
MotionProgram g_pending;
// Numbers the sprites shown without a name, from sp0000 to sp9999; after that the names start
// again.
int32_t g_sprite_counter = 0;

double display_scale() { return tovel::host::record.display_scale; }
const tovel::host::int_rect_t& area() { return tovel::host::record.game_area; }

int32_t trunc_int(double v)
{
    // Converting a double outside the int range is undefined, so the value is limited first: -2.7
    // gives -2, 5e9 gives 2147483647, and infinity or NaN gives 0.
    return std::isfinite(v) ? int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : 0;
}

} // namespace

std::wstring& LastObjectName() { return g_last_object; }

// A leading "..\" leaves the picture folder: "..\map\a" becomes "map\a", while "a" becomes
// "visual\a".
std::wstring LayerPictureSource(const std::wstring& file)
{
    if (file.rfind(L"..\\", 0) == 0)
        return file.substr(3);
    return L"visual\\" + file;
}

void ResetSceneCommands()
{
    g_last_object.clear();
    g_pending.clear();
    g_sprite_counter = 0;
}

void AddEffectItem(int32_t type, int32_t a8, int32_t r8, int32_t g8, int32_t b8, const std::wstring& text,
                   int32_t easing, double a, double b, double duration)
{
    // With effects switched off the items are still added, but take no time.
    if (!SystemFlag(kAdvEffectEnable))
        duration = 0;
    if (type == 0) {
        const std::wstring name = text.empty() ? g_last_object : text;
        const int mode = a < 1.0 ? 0 : trunc_int(a);
        // The list is taken before the object is looked up, so items meant for a missing object
        // are dropped and do not reach the next one. The clear() gives the moved-from list a known
        // state.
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
            SetSpriteMotion(object->sprite.get(), items, mode);
            keep = RunSpriteMotion(object->sprite.get(), 0);
        }
        // A result of 0 from the first run removes the object, so it must not be used after this.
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
        // With a = 0.5 and a display scale of 1.5 this gives 960 pixels. Type 2 below also adds
        // the corner of the game area, so its values are screen positions.
        va.f = float(a * 1280 * s);
        vb.f = float(b * 720 * s);
        break;
    case 2:
        va.f = float(a * 1280 * s + area().left);
        vb.f = float(b * 720 * s + area().top);
        break;
    case 4:
        // Maps 0 to 1 onto 0 to 255, cut to a whole number: 0.5 gives 127.
        va.i = trunc_int(a * 255);
        break;
    case 5:
    case 14:
        va.f = float(a);
        vb.f = float(b);
        break;
    case 6:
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
        // The item's percentage is applied to the current sound volume: a volume of 80 and a = 50
        // give 40.
        va.i = DuckVolume(GetEffectiveVolumes().sound) * trunc_int(a) / 100;
        item_text = text;
        break;
    case 16:
        // Only the low eight bits of each channel count, so 256 becomes 0.
        va.u = uint32_t(a8 & 0xFF) << 24 | uint32_t(r8 & 0xFF) << 16 | uint32_t(g8 & 0xFF) << 8 | uint32_t(b8 & 0xFF);
        break;
    default:
        break;
    }
    // Exactly 1000 is turned into 0, for the easing as well. A negative duration keeps its sign in
    // the item, while the replay's step time grows by its size: -2 adds 2.
    const double d = duration == 1000.0 ? 0.0 : duration;
    MotionItem item(type, easing == 1000 ? 0 : easing, d > 0 ? d : -std::fabs(d), va, vb);
    item.text = item_text;
    g_pending.push_back(std::move(item));
    ReplayState& replay = GetReplayState();
    if (replay.replaying && !SystemFlag(kCancelLoadSkip))
        replay.step_time += std::fabs(d);
}

void ShowLayer(const std::wstring& file, const std::wstring& name_arg, int32_t alpha, int32_t red, int32_t green,
               int32_t blue, int32_t priority_arg, double x_factor, double y_factor)
{
    const std::wstring name = name_arg.empty() ? L"BG" : name_arg;
    // A priority of 0 or more is taken as given; otherwise an unnamed layer gets 0 and a named one
    // 1.
    const int32_t priority = priority_arg >= 0 ? priority_arg : (name_arg.empty() ? 0 : 1);
    if (file.empty()) {
        const uint32_t colour = uint32_t(alpha & 0xFF) << 24 | uint32_t(red & 0xFF) << 16 |
                                uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
        // For a plain colour the two factors are a size in pixels, for a picture below they are
        // scales. A negative value selects 1280 by 720 here and 1.0 there.
        CreateColorLayer(name, colour, priority, x_factor >= 0 ? trunc_int(x_factor) : 1280,
                         y_factor >= 0 ? trunc_int(y_factor) : 720);
        g_last_object = name;
        return;
    }
    std::wstring source;
    // A name with '#' is passed on without the picture folder and sets no flag; '#' alone means
    // "#BG".
    if (file[0] == L'#')
        source = file.size() == 1 ? L"#BG" : file;
    else
        source = LayerPictureSource(file);
    if (file[0] != L'#')
        SetMeFlag(file.c_str(), true);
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
    // Stored even when the sprite could not be created, so a following motion does not fall on the
    // object shown before it.
    g_last_object = name;
}

void ShowLive2DLayer(const std::wstring&, const std::wstring& name)
{
    if (SystemFlag(kDebugMsgFlag))
        debug_wprintf(L"エラー：Live2がリンクされていないため _l2d_layer は未実装です。");
    g_last_object = name.empty() ? L"BG" : name;
}

bool PlayMovie(const std::wstring&)
{
    SetMessageFace(nullptr);
    ClearScriptObjects(nullptr);
    return false;
}
