// Script functions of the scene: choices, picture commands, music and sounds, waits, save points
// and the seek's stop. Every argument is checked; texts cross as UTF-8.
#include "app/process/scene.h"

#include "engine/host/host.h"
#include "script/bind/binding_package.h"
#include "script/host/host_services_local.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script_scene/message/page_waits.h"

#include <lua.hpp>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using A = ScriptArg;

// The longest step _skip gives the objects' motions.
constexpr double kSettleSeconds = 60.0;

// Keeps the length Lua reports, so zero bytes inside a text survive. A number is accepted too, and
// lua_tolstring then turns the stack value itself into a string. Nil or a missing argument gives
// an empty string.
std::string text_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

std::wstring wide_arg(lua_State* L, int index) { return script_host::utf8_to_wide(text_arg(L, index)); }

// Cuts towards zero and clamps to the range of int before the cast, which would otherwise be
// undefined for large values: 2.9 gives 2, -2.9 gives -2, and 1e12 gives 2147483647. Nil, a
// missing argument, NaN and infinity give the fallback.
int int_arg(lua_State* L, int index, int fallback = 0)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const lua_Number v = lua_tonumber(L, index);
    return std::isfinite(v) ? int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : fallback;
}

// Infinity and NaN count as missing, so the scene functions get finite numbers from here.
double number_arg(lua_State* L, int index, double fallback = 0)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const lua_Number v = lua_tonumber(L, index);
    return std::isfinite(v) ? v : fallback;
}

bool bool_arg(lua_State* L, int index, bool fallback = false)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    // Lua itself treats the number 0 as true, so numbers are compared with zero here to let
    // scripts pass 0 and 1 as flags.
    if (lua_type(L, index) == LUA_TNUMBER)
        return lua_tonumber(L, index) != 0;
    return lua_toboolean(L, index) != 0;
}

// As in the other functions here, the arguments are checked before anything is changed, and the
// return value is the number of results left on the stack for the script.
int bind_newmenu(lua_State* L)
{
    CheckScriptArgs(L, "_newmenu", {A::OptionalNumber});
    NewChoiceMenu(int_arg(L, 1));
    return 0;
}

int bind_clearmenu(lua_State* L)
{
    CheckScriptArgs(L, "_clearmenu", {});
    ClearChoiceMenu();
    return 0;
}

int bind_param(lua_State* L)
{
    CheckScriptArgs(L, "_param", {A::String, A::OptionalNumber, A::OptionalString});
    AddChoiceItem(wide_arg(L, 1), int_arg(L, 2), wide_arg(L, 3));
    return 0;
}

// Checks its arguments by hand because the number of texts varies. The second argument has no type
// check; bool_arg makes a flag of whatever is there.
int bind_select(lua_State* L)
{
    const int n = lua_gettop(L);
    // With three leading arguments, a limit of 19 leaves room for 16 texts. luaL_error does not
    // return; the return in front of it only satisfies the compiler.
    if (n > 19)
        return luaL_error(L, "error in function '_select'.\n     argument #20 is '%s'; '[no object]' expected.\n",
                          luaL_typename(L, 20));
    // The texts follow the three checked arguments.
    if (!lua_isnumber(L, 1))
        return luaL_error(L, "error in function '_select'.\n     argument #1 is '%s'; 'number' expected.\n",
                          luaL_typename(L, 1));
    if (!lua_isnoneornil(L, 3) && !lua_isnumber(L, 3))
        return luaL_error(L, "error in function '_select'.\n     argument #3 is '%s'; 'number' expected.\n",
                          luaL_typename(L, 3));
    std::vector<std::string> texts;
    for (int i = 4; i <= n; ++i) {
        // lua_isstring accepts numbers as well. A nil among the texts becomes an empty text
        // instead of being dropped, so the texts after it keep their positions.
        if (!lua_isstring(L, i) && !lua_isnil(L, i))
            return luaL_error(L, "error in function '_select'.\n     argument #%d is '%s'; 'string' expected.\n", i,
                              luaL_typename(L, i));
        texts.push_back(text_arg(L, i));
    }
    ShowChoice(int_arg(L, 1), bool_arg(L, 2), int_arg(L, 3), texts);
    return 0;
}

// The middle, 0.5, stands in for a coordinate that is not finite.
int bind_SetMenuPos(lua_State* L)
{
    CheckScriptArgs(L, "_SetMenuPos", {A::Number, A::Number});
    SetChoiceMenuPosition(float(number_arg(L, 1, 0.5)), float(number_arg(L, 2, 0.5)));
    return 0;
}

int bind_SetMenuColor(lua_State* L)
{
    CheckScriptArgs(L, "_SetMenuColor", {A::Number, A::Number, A::Number, A::Number});
    // Packs four values into one number, the first in the highest byte: 255, 16, 32, 48 gives
    // 0xFF102030. The mask keeps the low byte, so 256 becomes 0 and -1 becomes 255. The cast comes
    // before the shift because 255 shifted by 24 does not fit a signed int.
    SetChoiceMenuColour(uint32_t(int_arg(L, 1) & 0xFF) << 24 | uint32_t(int_arg(L, 2) & 0xFF) << 16 |
                        uint32_t(int_arg(L, 3) & 0xFF) << 8 | uint32_t(int_arg(L, 4) & 0xFF));
    return 0;
}

int bind_layer(lua_State* L)
{
    CheckScriptArgs(L, "_layer", {A::OptionalString, A::OptionalString, A::OptionalNumber, A::OptionalNumber,
                                  A::OptionalNumber, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber,
                                  A::OptionalNumber});
    // A left-out third argument counts as 255. For the last three, -1 stands for a missing value,
    // so ShowLayer cannot tell a script's own -1 from an omission.
    ShowLayer(wide_arg(L, 1), wide_arg(L, 2), int_arg(L, 3, 255), int_arg(L, 4), int_arg(L, 5), int_arg(L, 6),
              int_arg(L, 7, -1), number_arg(L, 8, -1), number_arg(L, 9, -1));
    return 0;
}

int bind_sprite(lua_State* L)
{
    CheckScriptArgs(L, "_sprite", {A::String, A::OptionalString, A::OptionalString, A::OptionalBoolean,
                                   A::OptionalNumber, A::OptionalNumber});
    // The third argument stays UTF-8, while the two names before it are converted to wide text.
    ShowSprite(wide_arg(L, 1), wide_arg(L, 2), text_arg(L, 3), bool_arg(L, 4), number_arg(L, 5), number_arg(L, 6));
    return 0;
}

int bind_effect(lua_State* L)
{
    CheckScriptArgs(L, "_effect", {A::Number, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber,
                                   A::OptionalNumber, A::OptionalString, A::OptionalNumber, A::OptionalNumber,
                                   A::OptionalNumber, A::OptionalNumber});
    // The seventh and tenth arguments default to 1000, the other numbers to 0.
    AddEffectItem(int_arg(L, 1), int_arg(L, 2), int_arg(L, 3), int_arg(L, 4), int_arg(L, 5), wide_arg(L, 6),
                  int_arg(L, 7, 1000), number_arg(L, 8), number_arg(L, 9), number_arg(L, 10, 1000.0));
    return 0;
}

int bind_stand(lua_State* L)
{
    CheckScriptArgs(L, "_stand", {A::OptionalString, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber});
    // The second argument counts as 1 when left out, not as 0.
    StandCommand(wide_arg(L, 1), int_arg(L, 2, 1), number_arg(L, 3), int_arg(L, 4));
    return 0;
}

// An empty object name stands for the last object a command made.
std::wstring object_arg(lua_State* L, int index)
{
    // Nil and "" have the same effect here. The fallback is shared state that later commands
    // change, so a script relying on it must make its call before the next object is made.
    std::wstring name = wide_arg(L, index);
    return name.empty() ? LastObjectName() : name;
}

int bind_l2d_layer(lua_State* L)
{
    CheckScriptArgs(L, "_l2d_layer", {A::OptionalString, A::OptionalString});
    ShowLive2DLayer(wide_arg(L, 1), wide_arg(L, 2));
    return 0;
}

int bind_trans(lua_State* L)
{
    CheckScriptArgs(L, "_trans", {A::OptionalString, A::OptionalString, A::OptionalNumber});
    // Only the object name falls back to the last object; an empty second text is passed on as it
    // is.
    SetTransition(object_arg(L, 1), wide_arg(L, 2), number_arg(L, 3));
    return 0;
}

int bind_patch(lua_State* L)
{
    CheckScriptArgs(L, "_patch", {A::String, A::OptionalString, A::OptionalNumber, A::OptionalNumber});
    // The first name is taken literally, even if empty; only the second falls back to the last
    // object.
    PatchLayer(wide_arg(L, 1), object_arg(L, 2), int_arg(L, 3), int_arg(L, 4));
    return 0;
}

int bind_preload_animepage(lua_State* L)
{
    CheckScriptArgs(L, "_preload_animepage", {A::String, A::OptionalString});
    lua_pushinteger(L, PreloadAnimePage(wide_arg(L, 1), object_arg(L, 2)));
    return 1;
}

int bind_apply_animepage(lua_State* L)
{
    CheckScriptArgs(L, "_apply_animepage", {A::Number, A::OptionalString});
    // The name is resolved to a layer first, with the last object as the fallback. A page number
    // that is not finite becomes -1.
    ApplyAnimePage(FindLayer(object_arg(L, 2)), int_arg(L, 1, -1));
    return 0;
}

int bind_setanime(lua_State* L)
{
    CheckScriptArgs(L, "_setanime", {A::String, A::String, A::OptionalString});
    // The object comes last here, but first in _playanime.
    SetLayerAnimation(text_arg(L, 1), text_arg(L, 2), object_arg(L, 3));
    return 0;
}

int bind_playanime(lua_State* L)
{
    CheckScriptArgs(L, "_playanime", {A::OptionalString, A::String});
    PlayLayerAnimation(object_arg(L, 1), text_arg(L, 2));
    return 0;
}

int bind_playmovie(lua_State* L)
{
    CheckScriptArgs(L, "_playmovie", {A::OptionalString});
    // The script gets the outcome as a boolean, so it can go on without the movie.
    lua_pushboolean(L, PlayMovie(wide_arg(L, 1)));
    return 1;
}

int bind_playmusic(lua_State* L)
{
    CheckScriptArgs(L, "_playmusic", {A::Number, A::OptionalNumber, A::OptionalNumber});
    // When left out, the second argument is 1 and the third is 100.
    PlayMusic(int_arg(L, 1), int_arg(L, 2, 1), int_arg(L, 3, 100));
    return 0;
}

int bind_stopmusic(lua_State* L)
{
    CheckScriptArgs(L, "_stopmusic", {});
    StopMusic();
    return 0;
}

int bind_volume(lua_State* L)
{
    CheckScriptArgs(L, "_volume", {A::Number, A::OptionalNumber});
    FadeMusic(int_arg(L, 1), number_arg(L, 2));
    return 0;
}

int bind_playsound(lua_State* L)
{
    CheckScriptArgs(L, "_playsound", {A::String, A::OptionalString, A::OptionalNumber, A::OptionalNumber});
    // The numbers default to 100 and -1, so a missing fourth argument differs from an explicit 0.
    PlayScriptSound(wide_arg(L, 1), wide_arg(L, 2), int_arg(L, 3, 100), int_arg(L, 4, -1));
    return 0;
}

int bind_stopsound(lua_State* L)
{
    CheckScriptArgs(L, "_stopsound", {A::OptionalString});
    StopScriptSound(wide_arg(L, 1));
    return 0;
}

int bind_wait(lua_State* L)
{
    CheckScriptArgs(L, "_wait", {A::Number, A::OptionalBoolean});
    const double seconds = number_arg(L, 1);
    // The wait is only noted here, and the call returns to the script at once. It is cut to 3600
    // seconds. Zero, a negative or a non-finite number leaves an earlier wait as it was.
    if (seconds > 0)
        GetPageWaits().script_wait = std::fmin(seconds, 3600.0);
    // Independent of the wait: _wait(0, true) sets no time but still marks the activity and clears
    // the caption.
    if (bool_arg(L, 2)) {
        MarkSceneActivity();
        ClearSnapshotCaption();
    }
    return 0;
}

int bind_save(lua_State* L)
{
    CheckScriptArgs(L, "_save", {A::OptionalString, A::OptionalString, A::OptionalNumber});
    SavePoint(wide_arg(L, 1), wide_arg(L, 2), int_arg(L, 3));
    return 0;
}

int bind_request_snapshot(lua_State* L)
{
    CheckScriptArgs(L, "_request_snapshot_for_save", {A::OptionalBoolean});
    RequestSaveSnapshot();
    return 0;
}

// (name, source layer, scale, priority, refresh interval): what is on screen now (or a copy of the
// source layer's picture) becomes a layer; a positive interval captures it again at that pace.
int bind_capture(lua_State* L)
{
    CheckScriptArgs(L, "_capture",
                    {A::OptionalString, A::OptionalString, A::OptionalNumber, A::OptionalNumber, A::OptionalNumber});
    const std::wstring name = wide_arg(L, 1);
    const std::wstring source = wide_arg(L, 2);
    const double scale = number_arg(L, 3, 1.0);
    // As with _layer: the nameless capture is the background "BG" at the back.
    int priority = int_arg(L, 4, -1);
    // A negative priority from the script is treated like a missing one: 0 without a name, 1 with
    // a name.
    if (priority < 0)
        priority = lua_isnoneornil(L, 1) ? 0 : 1;
    // Drawn first, so that the capture shows the scene as the commands before this one left it.
    DrawScriptScene(1.0);
    // Null, not an empty text, marks the missing name or source. A scale of zero or less is
    // replaced by 1.0.
    const long hr = CaptureLayer(lua_isnoneornil(L, 1) ? nullptr : name.c_str(),
                                 source.empty() ? nullptr : source.c_str(), float(scale > 0 ? scale : 1.0), priority);
    const std::wstring made = lua_isnoneornil(L, 1) ? std::wstring(L"BG") : name;
    // Lets the commands that follow leave out the object name and mean this layer, through
    // object_arg.
    LastObjectName() = made;
    const double interval = number_arg(L, 5);
    // Only a capture that worked is repeated, and only for an interval above zero.
    if (hr == 0 && interval > 0)
        StartCaptureRefresh(made, interval);
    lua_pushboolean(L, hr == 0);
    return 1;
}

// (seconds, closing): the bands over the letter-box bars open (or close) over twice the seconds.
int bind_curtain(lua_State* L)
{
    CheckScriptArgs(L, "_curtain", {A::OptionalNumber, A::OptionalBoolean});
    Curtain& curtain = GetCurtain();
    // Half a second when no time is given; a negative time becomes 0. The curtain is shared, so a
    // new call replaces the time and direction of one still moving.
    curtain.remaining = std::fmax(0.0, number_arg(L, 1, 0.5));
    curtain.closing = bool_arg(L, 2);
    return 0;
}

// (name): the objects of that name go ("*name": all but that one; none: every object).
int bind_clear(lua_State* L)
{
    CheckScriptArgs(L, "_clear", {A::OptionalString});
    const std::wstring name = wide_arg(L, 1);
    // Null asks for every object, so it is passed only when the argument is missing or nil; an
    // explicit "" goes through as a name.
    ClearScriptObjects(lua_isnoneornil(L, 1) ? nullptr : name.c_str());
    return 0;
}

// (seconds): the objects' motions run ahead at once (by default far enough to end every finite
// one), as a skipping reader would see them settle.
int bind_skip(lua_State* L)
{
    CheckScriptArgs(L, "_skip", {A::OptionalNumber});
    // The constant serves as default and as limit: _skip() and _skip(100) both advance 60 seconds,
    // _skip(2) advances 2, and zero or less does nothing.
    const double seconds = number_arg(L, 1, kSettleSeconds);
    if (seconds > 0)
        UpdateScriptObjects(std::fmin(seconds, kSettleSeconds));
    return 0;
}

// (): the save thumbnail of the scene as it stands now.
int bind_snapshot_for_save(lua_State* L)
{
    CheckScriptArgs(L, "_snapshot_for_save", {});
    // The snapshot state is brought up to date first, so that the picture taken next goes with the
    // current scene.
    UpdateSnapshotState();
    SnapshotForSave();
    return 0;
}

int bind_InterruptSkip(lua_State* L)
{
    CheckScriptArgs(L, "InterruptSkip", {});
    // Only raises a flag in the shared replay state; the running script goes on after the call.
    GetReplayState().stop = true;
    return 0;
}

int bind_setlink(lua_State* L)
{
    CheckScriptArgs(L, "_setlink", {A::String, A::Number, A::OptionalString, A::OptionalString, A::OptionalString,
                                    A::OptionalString, A::OptionalString});
    std::vector<std::string> animations;
    // The list has five entries in each call, arguments 3 to 7. A missing one becomes an empty
    // text, so the position of each animation is kept.
    for (int i = 3; i <= 7; ++i)
        animations.push_back(text_arg(L, i));
    AddLink(wide_arg(L, 1), int_arg(L, 2), animations);
    return 0;
}

int bind_startlink(lua_State* L)
{
    CheckScriptArgs(L, "_startlink", {A::OptionalBoolean, A::OptionalString, A::OptionalString});
    // Left-out arguments arrive as false and as empty texts.
    StartLink(bool_arg(L, 1), wide_arg(L, 2), wide_arg(L, 3));
    return 0;
}

int bind_clearlink(lua_State* L)
{
    CheckScriptArgs(L, "_clearlink", {});
    ClearLinks();
    return 0;
}

int bind_stand_touch(lua_State* L)
{
    CheckScriptArgs(L, "_stand_touch", {A::OptionalString, A::String, A::Number, A::Number, A::Number, A::Number});
    // The first name may be left out and is then passed on empty; it does not fall back to the
    // last object.
    AddTouchArea(wide_arg(L, 1), text_arg(L, 2), number_arg(L, 3), number_arg(L, 4), number_arg(L, 5),
                 number_arg(L, 6));
    return 0;
}

int bind_stand_free(lua_State* L)
{
    CheckScriptArgs(L, "_stand_free", {A::OptionalString, A::String, A::Number});
    AddIdleTimer(wide_arg(L, 1), text_arg(L, 2), number_arg(L, 3));
    return 0;
}

int bind_InitVar(lua_State* L)
{
    CheckScriptArgs(L, "_InitVar", {A::OptionalBoolean});
    // The script controls only the first flag; the second is fixed to false for calls from here.
    InitScriptVars(lua_isnoneornil(L, 1) ? false : bool_arg(L, 1), false);
    return 0;
}

int bind_Message(lua_State* L)
{
    CheckScriptArgs(L, "_Message", {A::OptionalString, A::OptionalBoolean, A::OptionalNumber});
    // A fraction of the display height, the middle when none is given.
    const double fy = number_arg(L, 3, 0.5);
    const auto& area = tovel::host::record.game_area;
    // The smallest int stands for "no position given", as no real height can be mistaken for it.
    // Otherwise the fraction is laid over the game area: with top 100 and bottom 700, 0.25 gives
    // 100 + 600 * 0.25 = 250. A third argument that is not finite counts as 0.5, here 400.
    const int32_t y = lua_isnoneornil(L, 3) ? int32_t(0x80000000u)
                                            : int32_t(area.top + (area.bottom - area.top) * fy);
    // The script learns only whether a menu came back, not the menu itself.
    lua_pushboolean(L, ShowMessageMenu(y, wide_arg(L, 1), bool_arg(L, 2), nullptr) != nullptr);
    return 1;
}

// The names on the left are what scripts call, so changing one breaks the scripts that use it. A
// new function needs a row here, and the count in the assertion below must go up with it.
const ScriptFunction kSceneFunctions[] = {
    {"_newmenu", bind_newmenu},
    {"_clearmenu", bind_clearmenu},
    {"_param", bind_param},
    {"_select", bind_select},
    {"_SetMenuPos", bind_SetMenuPos},
    {"_SetMenuColor", bind_SetMenuColor},
    {"_layer", bind_layer},
    {"_sprite", bind_sprite},
    {"_effect", bind_effect},
    {"_stand", bind_stand},
    {"_l2d_layer", bind_l2d_layer},
    {"_trans", bind_trans},
    {"_patch", bind_patch},
    {"_preload_animepage", bind_preload_animepage},
    {"_apply_animepage", bind_apply_animepage},
    {"_setanime", bind_setanime},
    {"_playanime", bind_playanime},
    {"_playmovie", bind_playmovie},
    {"_playmusic", bind_playmusic},
    {"_stopmusic", bind_stopmusic},
    {"_volume", bind_volume},
    {"_playsound", bind_playsound},
    {"_stopsound", bind_stopsound},
    {"_wait", bind_wait},
    {"_save", bind_save},
    {"_request_snapshot_for_save", bind_request_snapshot},
    {"_snapshot_for_save", bind_snapshot_for_save},
    {"InterruptSkip", bind_InterruptSkip},
    {"_capture", bind_capture},
    {"_curtain", bind_curtain},
    {"_clear", bind_clear},
    {"_skip", bind_skip},
    {"_setlink", bind_setlink},
    {"_startlink", bind_startlink},
    {"_clearlink", bind_clearlink},
    {"_stand_touch", bind_stand_touch},
    {"_stand_free", bind_stand_free},
    {"_InitVar", bind_InitVar},
    {"_Message", bind_Message},
};
static_assert(std::size(kSceneFunctions) == 39, "one row a scene function");

} // namespace

// Registers the whole table in the given Lua state; a script in that state can call these
// functions only afterwards.
void OpenSceneBindings(lua_State* state) { RegisterBindingFunctions(state, kSceneFunctions); }
