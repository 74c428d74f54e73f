// Script functions of the message windows and what reads with them: text, speaker, face, frame,
// font and page; the system flags; voices and background voices; the enter cursor; the backlog's
// own records; the text timing and placement.
#include "script/bind/binding_package.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "script_scene/backlog/backlog.h"
#include "script/host/host_services_local.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/text_layout.h"
#include "script_scene/scene_host/scene_host.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

namespace {

// Going through the length keeps text with embedded zero characters whole up to the conversion. A
// missing or nil argument gives an empty string, so a handler using this alone cannot tell "left
// out" from "".
std::wstring wide_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? script_host::utf8_to_wide(std::string(text, length)) : std::wstring();
}

// Fractions are cut toward zero and large values are clamped before the cast, because casting an
// out-of-range double to int is undefined: 3.9 gives 3, -3.9 gives -3, 1e12 gives 2147483647. NaN
// and the infinities take the fallback instead of a limit.
int int_arg(lua_State* L, int index, int fallback = 0)
{
    if (lua_isnoneornil(L, index))
        return fallback;
    const lua_Number v = lua_tonumber(L, index);
    return std::isfinite(v) ? int(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(v)))) : fallback;
}

// Unlike int_arg there is no check for finite values: NaN and infinity go through to the callee.
double number_arg(lua_State* L, int index, double fallback = 0)
{
    return lua_isnoneornil(L, index) ? fallback : lua_tonumber(L, index);
}

// Follows Lua's truth rule, where only nil and false are false, so a script passing 0 means true.
// Nil takes the fallback, which matters where the default is true.
bool bool_arg(lua_State* L, int index, bool fallback = false)
{
    return lua_isnoneornil(L, index) ? fallback : lua_toboolean(L, index) != 0;
}

int bind_text(lua_State* L)
{
    CheckScriptArgs(L, "_text", {ScriptArg::String});
    // The text is only handed to the queue here; the script gets true in every case.
    QueueMessageText(wide_arg(L, 1));
    lua_pushboolean(L, 1);
    return 1;
}

int bind_name(lua_State* L)
{
    CheckScriptArgs(L, "_name", {ScriptArg::OptionalString});
    SetSpeakerName(wide_arg(L, 1));
    return 0;
}

int bind_face(lua_State* L)
{
    CheckScriptArgs(L, "_face", {ScriptArg::OptionalString});
    // The local string keeps the buffer alive while SetMessageFace reads it through the raw
    // pointer.
    const std::wstring face = wide_arg(L, 1);
    SetMessageFace(face.c_str());
    return 0;
}

int bind_frame(lua_State* L)
{
    CheckScriptArgs(L, "_frame", {ScriptArg::OptionalString, ScriptArg::OptionalString, ScriptArg::OptionalBoolean});
    SetMessageFrame(wide_arg(L, 1), wide_arg(L, 2), bool_arg(L, 3));
    return 0;
}

// (size factor, weight, italic, underline, strike-out, face, red, green, blue)
int bind_font(lua_State* L)
{
    CheckScriptArgs(L, "_font",
                    {ScriptArg::OptionalNumber, ScriptArg::OptionalNumber, ScriptArg::OptionalBoolean,
                     ScriptArg::OptionalBoolean, ScriptArg::OptionalBoolean, ScriptArg::OptionalString,
                     ScriptArg::OptionalNumber, ScriptArg::OptionalNumber, ScriptArg::OptionalNumber});
    // Left-out arguments become factor 1.0, weight -1, no styles, an empty face name and 255 for
    // each colour part. A call without arguments therefore passes a complete style, not a partial
    // change.
    SetMessageFontStyle(number_arg(L, 1, 1.0), int_arg(L, 2, -1), bool_arg(L, 3), bool_arg(L, 4), bool_arg(L, 5),
                        wide_arg(L, 6), int_arg(L, 7, 255), int_arg(L, 8, 255), int_arg(L, 9, 255));
    return 0;
}

// (page id, record, wait seconds)
int bind_page(lua_State* L)
{
    CheckScriptArgs(L, "_page", {ScriptArg::OptionalNumber, ScriptArg::OptionalBoolean, ScriptArg::OptionalNumber});
    // Recording is on unless the script passes false; a nil there still records.
    EndMessagePage(int_arg(L, 1, -1), bool_arg(L, 2, true), number_arg(L, 3, 0));
    return 0;
}

int bind_SetSystemFlag(lua_State* L)
{
    CheckScriptArgs(L, "_SetSystemFlag", {ScriptArg::Number});
    lua_pushboolean(L, SetSystemFlag(int_arg(L, 1), 1));
    return 1;
}

int bind_ResetSystemFlag(lua_State* L)
{
    CheckScriptArgs(L, "_ResetSystemFlag", {ScriptArg::Number});
    // Shares SetSystemFlag with _SetSystemFlag, passing 0 instead of 1. The script receives that
    // call's result, not the flag's new state.
    lua_pushboolean(L, SetSystemFlag(int_arg(L, 1), 0));
    return 1;
}

int bind_GetSystemFlag(lua_State* L)
{
    CheckScriptArgs(L, "_GetSystemFlag", {ScriptArg::Number});
    lua_pushboolean(L, GetSystemFlag(int_arg(L, 1)));
    return 1;
}

int bind_playvoice(lua_State* L)
{
    CheckScriptArgs(L, "_playvoice", {ScriptArg::String});
    const std::wstring name = wide_arg(L, 1);
    // The backlog gets the voice before playback is tried and whatever PlayVoice answers, so a
    // voice that fails to start is still passed to it.
    AddBacklogVoice(name);
    lua_pushboolean(L, PlayVoice(name));
    return 1;
}

int bind_stopvoice(lua_State* L)
{
    CheckScriptArgs(L, "_stopvoice", {});
    StopAllVoices();
    return 0;
}

int bind_getvoicetime(lua_State* L)
{
    CheckScriptArgs(L, "_getvoicetime", {ScriptArg::OptionalString});
    // Nil must reach GetVoiceTime as a null pointer: wide_arg would turn it into an empty name,
    // which is a different request.
    if (lua_isnoneornil(L, 1)) {
        lua_pushnumber(L, GetVoiceTime(nullptr));
    } else {
        const std::wstring name = wide_arg(L, 1);
        lua_pushnumber(L, GetVoiceTime(&name));
    }
    return 1;
}

int bind_getvoicevolume(lua_State* L)
{
    CheckScriptArgs(L, "_getvoicevolume", {ScriptArg::String});
    lua_pushnumber(L, GetVoiceVolume(wide_arg(L, 1), false));
    return 1;
}

// (id, name, volume, name, volume, ...) up to ten pairs.
int bind_backvoice(lua_State* L)
{
    // The argument list has no fixed length, so the types are tested by hand; CheckScriptArgs is
    // called only when the id is missing or not numeric.
    const int count = lua_gettop(L);
    if (count < 1 || !lua_isnumber(L, 1))
        CheckScriptArgs(L, "_backvoice", {ScriptArg::Number});
    std::vector<std::wstring> names;
    std::vector<int32_t> volumes;
    // Names sit at even positions with their volume right after. For (3, "a", 80, "b") the loop
    // collects a with 80 and b with 100, since argument 5 does not exist. It ends at ten names,
    // and arguments beyond them are neither read nor checked.
    for (int i = 2; i <= count && names.size() < 10; i += 2) {
        if (!lua_isstring(L, i))
            return luaL_error(L, "error in function '_backvoice'.\n     argument #%d is '%s'; 'string' expected.\n", i,
                              luaL_typename(L, i));
        names.push_back(wide_arg(L, i));
        volumes.push_back(int_arg(L, i + 1, 100));
    }
    // Both arrays have the same length because each pass pushes to both. A call with the id alone
    // passes a count of 0, where the data pointers may be null.
    SetBackVoices(int_arg(L, 1), names.data(), volumes.data(), int(names.size()), BackVoicesHeld());
    return 0;
}

int bind_stopbackvoice(lua_State* L)
{
    CheckScriptArgs(L, "_stopbackvoice", {ScriptArg::OptionalNumber});
    StopBackVoices(int_arg(L, 1, 0));
    return 0;
}

// (enabled, follow text, suppressed)
int bind_SetEnterCursor(lua_State* L)
{
    CheckScriptArgs(L, "_SetEnterCursor",
                    {ScriptArg::OptionalBoolean, ScriptArg::OptionalBoolean, ScriptArg::OptionalBoolean});
    // All three fields are rewritten through the reference on every call, so a left-out argument
    // restores its default and does not keep the earlier setting.
    EnterCursorFlags& f = GetEnterCursorFlags();
    f.enabled = bool_arg(L, 1, true);
    f.follow_text = bool_arg(L, 2, false);
    f.suppressed = bool_arg(L, 3, false);
    return 0;
}

int bind_RecordLog(lua_State* L)
{
    CheckScriptArgs(L, "_RecordLog",
                    {ScriptArg::OptionalString, ScriptArg::OptionalString, ScriptArg::OptionalString,
                     ScriptArg::OptionalString});
    // Only the first string has its global words expanded; the other three are recorded as the
    // script gave them.
    RecordLog(ExpandGlobalWords(wide_arg(L, 1)), wide_arg(L, 2), wide_arg(L, 3), wide_arg(L, 4));
    return 0;
}

int bind_SetTextColumn(lua_State* L)
{
    CheckScriptArgs(L, "_SetTextColumn", {ScriptArg::Number});
    TextColumnCount() = int_arg(L, 1, 28);
    return 0;
}

int bind_GetTextColumn(lua_State* L)
{
    CheckScriptArgs(L, "_GetTextColumn", {});
    // While the backlog window exists the answer is 28 whatever the script has set. The stored
    // count is not touched, so it is reported again once that window is gone.
    lua_pushnumber(L, BacklogWindowExists() ? 28 : TextColumnCount());
    return 1;
}

int bind_SetTextDrawTime(lua_State* L)
{
    CheckScriptArgs(L, "_SetTextDrawTime", {ScriptArg::OptionalNumber});
    // Calling without an argument stores -1 as the setting.
    TextDrawTimeSetting() = number_arg(L, 1, -1);
    return 0;
}

int bind_SetTextDrawPoint(lua_State* L)
{
    CheckScriptArgs(L, "_SetTextDrawPoint", {ScriptArg::OptionalNumber, ScriptArg::OptionalNumber});
    TextDrawPoint& p = GetTextDrawPoint();
    // -20000 stands for a left-out coordinate, and anything below -10000 is stored as 0x7FFFFFFF.
    // _SetTextDrawPoint(100) thus gives x = 100 and y = 0x7FFFFFFF, while -10000 itself still
    // counts as a real position.
    const int x = int_arg(L, 1, -20000), y = int_arg(L, 2, -20000);
    p.x = x < -10000 ? 0x7FFFFFFF : x;
    p.y = y < -10000 ? 0x7FFFFFFF : y;
    return 0;
}

int bind_GetMsgLength(lua_State* L)
{
    CheckScriptArgs(L, "_GetMsgLength", {ScriptArg::String, ScriptArg::OptionalNumber});
    // Words are expanded first so that the measured length is that of the replaced text, not of
    // the placeholders in the argument.
    const std::wstring text = ExpandGlobalWords(wide_arg(L, 1));
    lua_pushnumber(L, message::GetMessageLength(text, int_arg(L, 2, 0), 0));
    return 1;
}

// The handlers have internal linkage and are reached through this table alone; a new one needs a
// row here and a higher count in the assertion below.
const ScriptFunction kMessageFunctions[] = {
    {"_text", bind_text},
    {"_name", bind_name},
    {"_face", bind_face},
    {"_frame", bind_frame},
    {"_font", bind_font},
    {"_page", bind_page},
    {"_SetSystemFlag", bind_SetSystemFlag},
    {"_ResetSystemFlag", bind_ResetSystemFlag},
    {"_GetSystemFlag", bind_GetSystemFlag},
    {"_playvoice", bind_playvoice},
    {"_stopvoice", bind_stopvoice},
    {"_getvoicetime", bind_getvoicetime},
    {"_getvoicevolume", bind_getvoicevolume},
    {"_backvoice", bind_backvoice},
    {"_stopbackvoice", bind_stopbackvoice},
    {"_SetEnterCursor", bind_SetEnterCursor},
    {"_RecordLog", bind_RecordLog},
    {"_SetTextColumn", bind_SetTextColumn},
    {"_GetTextColumn", bind_GetTextColumn},
    {"_SetTextDrawTime", bind_SetTextDrawTime},
    {"_SetTextDrawPoint", bind_SetTextDrawPoint},
    {"_GetMsgLength", bind_GetMsgLength},
};
static_assert(std::size(kMessageFunctions) == 22, "one entry a script function of the message windows");

} // namespace

void scene_host::OpenMessageBindings(lua_State* state) { RegisterBindingFunctions(state, kMessageFunctions); }
