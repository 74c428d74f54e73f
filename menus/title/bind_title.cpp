// The title's script functions: every one checks its arguments first.
#include "menus/title/bind_title.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_me_menu.h"
#include "menus/title/title_names.h"
#include "menus/title/staff_roll_process.h"
#include "menus/title/title_process.h"
#include "menus/title/title_state.h"
#include "script/bind/binding_package.h"
#include "script/script_engine.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovel::title {

// Gives Lua scripts their access to the title screen: its items, pages, flags, data files, menu
// and staff roll. OpenTitleBindings registers the functions of kTitleFunctions. Each of them
// checks its arguments, converts them with text_arg and int_arg, and hands the work to the title
// code, which holds the state between calls. Data files pass through read_data_file, and the bytes
// go on to a setter whose result returns to the script as a boolean. The function below serves
// _AddTitleItem by putting a number into a file name pattern: "bg%03d.dat" with 7 gives
// "bg007.dat".
std::string FormatTitleFileName(const std::string& name, int number)
{
    // Looks for the first '%' that starts a whole integer conversion. Others, such as "%s", stay
    // as text and the search goes on one character later; a name with no conversion comes back
    // unchanged.
    for (size_t at = name.find('%'); at != std::string::npos; at = name.find('%', at + 1)) {
        size_t p = at + 1;
        bool zero = false;
        // Leading zeros are taken as the flag here, so "%03d" reaches the width loop as 3 with
        // zero set.
        while (p < name.size() && (name[p] == '0' || name[p] == '-')) {
            zero = zero || name[p] == '0';
            ++p;
        }
        size_t width = 0;
        // The test on width ends the loop once it reaches 64, so a long run of digits can neither
        // overflow it nor ask for huge padding.
        while (p < name.size() && name[p] >= '0' && name[p] <= '9' && width < 64)
            width = width * 10 + size_t(name[p++] - '0');
        if (p < name.size() && (name[p] == 'd' || name[p] == 'i' || name[p] == 'u')) {
            std::string digits = std::to_string(number);
            // The width is a minimum: 1234 with "%03d" keeps its four digits.
            if (digits.size() < width)
                digits.insert(0, width - digits.size(), zero ? '0' : ' ');
            return name.substr(0, at) + digits + name.substr(p + 1);
        }
    }
    return name;
}

}  // namespace tovel::title

namespace {

using namespace tovel::title;

// The length from Lua is kept, so zero bytes inside a string survive. A value that is neither
// string nor number gives an empty string. Lua turns a number into a string in its stack slot.
std::string text_arg(lua_State* L, int index)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? std::string(text, length) : std::string();
}

// Reduces a Lua number modulo 2^32 and reads the result as signed, because casting an out-of-range
// double directly is undefined. So 4294967295 becomes -1, 2.9 becomes 2, and NaN or infinity
// becomes 0.
int32_t int_arg(lua_State* L, int index)
{
    lua_Number value = lua_tonumber(L, index);
    if (!std::isfinite(value))
        return 0;
    double r = std::fmod(std::trunc(value), 4294967296.0);
    // fmod keeps the sign of its first operand: -1 stays -1 and is lifted to 4294967295, which
    // fits uint32_t.
    if (r < 0)
        r += 4294967296.0;
    return int32_t(uint32_t(r));
}

// A data file's bytes (data folder, language variant); none when it is missing.
std::optional<std::vector<uint8_t>> read_data_file(const std::string& name)
{
    // An empty name, or one that converts to nothing, stops here, before a path is built from the
    // folder alone.
    std::wstring wide = ToWideString(CP_UTF8, name.c_str(), int(name.size()));
    if (wide.empty())
        return std::nullopt;
    uint32_t size = 0;
    void* block = load_localized_file(CreateFileName(ReadFolderTable, kReadData, wide.c_str()), &size);
    if (!block)
        return std::nullopt;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    std::vector<uint8_t> data(bytes, bytes + size);
    // The loaded block belongs to this function and comes from the local heap. It is copied into
    // the vector first, so callers have nothing to free.
    LocalFree(block);
    return data;
}

// Lets a caller tell a missing file from one that cannot be read, which read_data_file reports
// alike.
bool data_file_exists(const std::string& name)
{
    const std::wstring wide = ToWideString(CP_UTF8, name.c_str(), int(name.size()));
    return !wide.empty() && FileExistsResolved(CreateFileName(ReadFolderTable, kReadData, wide.c_str()));
}

// Returns 1, the count of Lua results, so a binding can end with it directly.
int push_bool(lua_State* L, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int bind_InitTitle(lua_State* L)
{
    CheckScriptArgs(L, "InitTitle", {});
    // The running title process and its balloon go before InitTitleState sets the state up again.
    ReleaseTitleProcess();
    CloseTitleBalloon();
    // Device pictures are only the default: a picture source that is already installed stays in
    // place.
    if (!GetTitlePictures())
        SetTitlePictures(&DeviceTitlePicturesInstance());
    RefreshTitleScreenMap();
    InitTitleState();
    return 0;
}

int bind_BeginAddTitleItem(lua_State* L)
{
    CheckScriptArgs(L, "BeginAddTitleItem", {});
    BeginAddTitleItems();
    return 0;
}

int bind_AddTitleItem(lua_State* L)
{
    CheckScriptArgs(L, "_AddTitleItem", {ScriptArg::String, ScriptArg::Number, ScriptArg::OptionalString});
    std::string definitions = text_arg(L, 1);
    int32_t number = int_arg(L, 2);
    std::string animations = lua_gettop(L) >= 3 ? text_arg(L, 3) : std::string();
    // A negative number means the names hold no pattern and are used as given. Otherwise the same
    // number goes into both names, so definitions and animations stay paired.
    if (number >= 0) {
        definitions = FormatTitleFileName(definitions, number);
        animations = FormatTitleFileName(animations, number);
    }
    bool ok = false;
    std::optional<std::vector<uint8_t>> def = read_data_file(definitions);
    // The definition file is required: a missing or empty one leaves ok false, so the call logs
    // the error and returns false.
    if (def && !def->empty()) {
        std::optional<std::vector<uint8_t>> anim;
        bool anim_ok = true;
        // A missing animation file leaves the items still; one that is there but cannot be read
        // (or is empty) fails the call.
        if (!animations.empty() && data_file_exists(animations)) {
            anim = read_data_file(animations);
            anim_ok = anim && !anim->empty();
        }
        // Without an animation file the items are added with a null pointer and size 0.
        if (anim_ok)
            ok = AddTitleItemsFromData(def->data(), def->size(), anim ? anim->data() : nullptr,
                                       anim ? anim->size() : 0);
    }
    if (!ok)
        debug_printf("Title: AddItem error.");
    return push_bool(L, ok);
}

int bind_EndAddTitleItem(lua_State* L)
{
    CheckScriptArgs(L, "EndAddTitleItem", {});
    EndAddTitleItems();
    CloseTitleBalloon();
    return 0;
}

int bind_InitMouse(lua_State* L)
{
    CheckScriptArgs(L, "InitMouse", {});
    ForgetTitleIndices();
    return 0;
}

int bind_ExitTitle(lua_State* L)
{
    CheckScriptArgs(L, "ExitTitle", {});
    // Only leaves a request in the state; nothing is closed inside this call. Without a title
    // state the call does nothing.
    if (TitleStateData* t = TitleState())
        t->exit_request = true;
    return 0;
}

int bind_ExecTitle(lua_State* L)
{
    CheckScriptArgs(L, "_ExecTitle", {});
    ExecTitle();
    return 0;
}

int bind_ActiveMouse(lua_State* L)
{
    CheckScriptArgs(L, "ActiveMouse", {});
    ActiveMouse();
    return 0;
}

int bind_CaptureTitle(lua_State* L)
{
    CheckScriptArgs(L, "CaptureTitle", {});
    CaptureTitle();
    return 0;
}

int bind_MeMenu(lua_State* L)
{
    CheckScriptArgs(L, "_MeMenu", {ScriptArg::Number, ScriptArg::Table});
    std::vector<std::wstring> texts;
    // Reads a fixed count of entries from index 1. A missing entry, or one that is not text,
    // becomes an empty string, so every text keeps its position in the list.
    for (int k = 1; k <= kMaxNamesPerEntry + 1; ++k) {
        lua_rawgeti(L, 2, k);
        // lua_isstring accepts numbers too. The conversion changes only the copy on the stack, not
        // the script's table.
        std::string text = lua_isstring(L, -1) ? text_arg(L, -1) : std::string();
        // Each pass pops its value, so the stack does not grow and index 1 still holds the first
        // argument for the call below.
        lua_pop(L, 1);
        texts.push_back(ToWideString(CP_UTF8, text.c_str(), int(text.size())));
    }
    return push_bool(L, OpenMeMenu(int_arg(L, 1), texts));
}

int bind_MeCall(lua_State* L)
{
    CheckScriptArgs(L, "_MeCall", {ScriptArg::Number, ScriptArg::String});
    std::string name = MeMenuName(int_arg(L, 1));
    // An empty name means there is no script to start, and the balloon then stays open too.
    if (!name.empty()) {
        CloseTitleBalloon();
        CallScript(ScriptPath(ToWideString(CP_UTF8, name.c_str(), int(name.size()))), text_arg(L, 2).c_str());
    }
    return 0;
}

int bind_CheckFlag(lua_State* L)
{
    CheckScriptArgs(L, "CheckFlag", {ScriptArg::String});
    return push_bool(L, FindFlag(text_arg(L, 1)));
}

int bind_SetFullCompFlag(lua_State* L)
{
    CheckScriptArgs(L, "SetFullCompFlag", {ScriptArg::OptionalBoolean});
    // A call with no argument counts as true, so the flag is saved unless the script passes false.
    bool save = lua_gettop(L) < 1 || lua_toboolean(L, 1);
    return push_bool(L, SetFullCompFlag(save));
}

int bind_CheckFullCompFlag(lua_State* L)
{
    CheckScriptArgs(L, "CheckFullCompFlag", {});
    return push_bool(L, CheckFullCompFlag());
}

int bind_SetSave99Flag(lua_State* L)
{
    CheckScriptArgs(L, "SetSave99Flag", {ScriptArg::Number, ScriptArg::Number});
    int32_t index = int_arg(L, 1);
    std::vector<uint8_t>& seen = TitleNames().seen;
    // The sign is tested before the cast, as a negative index would become a huge size_t. An index
    // out of range changes nothing and saves nothing.
    if (index >= 0 && size_t(index) < seen.size()) {
        // Only the low byte is kept: 256 is stored as 0 and -1 as 255.
        seen[size_t(index)] = uint8_t(int_arg(L, 2));
        // Saved on each accepted call, even when the value is the same as before.
        SaveTitleFlagData();
    }
    return 0;
}

int bind_GetSave99Flag(lua_State* L)
{
    CheckScriptArgs(L, "GetSave99Flag", {ScriptArg::Number});
    int32_t index = int_arg(L, 1);
    const std::vector<uint8_t>& seen = TitleNames().seen;
    // An index out of range reads as 0, which a script cannot tell from a stored 0.
    lua_pushnumber(L, index >= 0 && size_t(index) < seen.size() ? seen[size_t(index)] : 0);
    return 1;
}

int bind_BackTitlePage(lua_State* L)
{
    CheckScriptArgs(L, "BackTitlePage", {});
    StepTitlePage(-1);
    return 0;
}

int bind_NextTitlePage(lua_State* L)
{
    CheckScriptArgs(L, "NextTitlePage", {});
    StepTitlePage(1);
    return 0;
}

int bind_SetTitleMode(lua_State* L)
{
    CheckScriptArgs(L, "SetTitleMode", {ScriptArg::Number});
    int32_t mode = int_arg(L, 1);
    // Every negative mode is stored as -1, so GetTitleMode returns a single negative value.
    TitleNames().mode = mode < 0 ? -1 : mode;
    return 0;
}

int bind_GetTitleMode(lua_State* L)
{
    CheckScriptArgs(L, "GetTitleMode", {});
    lua_pushnumber(L, TitleNames().mode);
    return 1;
}

int bind_SetTitlePageMax(lua_State* L)
{
    CheckScriptArgs(L, "SetTitlePageMax", {ScriptArg::Number});
    SetTitlePageMax(int_arg(L, 1));
    return 0;
}

int bind_SetTitlePage(lua_State* L)
{
    CheckScriptArgs(L, "SetTitlePage", {ScriptArg::Number});
    SetCurrentTitlePage(int_arg(L, 1));
    return 0;
}

int bind_GetTitlePage(lua_State* L)
{
    CheckScriptArgs(L, "GetTitlePage", {});
    lua_pushnumber(L, CurrentTitlePage());
    return 1;
}

int bind_LoadTitleFlagData(lua_State* L)
{
    CheckScriptArgs(L, "LoadTitleFlagData", {ScriptArg::Number});
    return push_bool(L, LoadTitleFlagData(int_arg(L, 1)));
}

int bind_LoadTitleScranbleData(lua_State* L)
{
    CheckScriptArgs(L, "LoadTitleScranbleData", {ScriptArg::String});
    std::optional<std::vector<uint8_t>> data = read_data_file(text_arg(L, 1));
    // A missing file goes on as null and size 0, so SetTitleScrambleData decides what that means
    // and its answer is the script's result. The page and name loaders work the same way.
    return push_bool(L, SetTitleScrambleData(data ? data->data() : nullptr, data ? data->size() : 0));
}

int bind_LoadTitlePageData(lua_State* L)
{
    CheckScriptArgs(L, "LoadTitlePageData", {ScriptArg::String});
    std::optional<std::vector<uint8_t>> data = read_data_file(text_arg(L, 1));
    return push_bool(L, SetTitlePageData(data ? data->data() : nullptr, data ? data->size() : 0));
}

int bind_LoadTitleNameData(lua_State* L)
{
    CheckScriptArgs(L, "LoadTitleNameData", {ScriptArg::String});
    std::optional<std::vector<uint8_t>> data = read_data_file(text_arg(L, 1));
    bool ok = SetTitleNameData(data ? data->data() : nullptr, data ? data->size() : 0);
    if (!ok)
        debug_printf("Title: LoadName error.");
    return push_bool(L, ok);
}

int bind_LoadTitleBalloonData(lua_State* L)
{
    CheckScriptArgs(L, "LoadTitleBalloonData", {ScriptArg::String});
    std::optional<std::vector<uint8_t>> data = read_data_file(text_arg(L, 1));
    if (!data)
        return push_bool(L, true);  // no balloons: the texts stay as they were
    // Only a file that was read gets here, so false from this function means its contents were
    // refused, not that it was missing.
    bool ok = SetTitleBalloonData(data->data(), data->size());
    if (!ok)
        debug_printf("Title: LoadBalloon error.");
    return push_bool(L, ok);
}

int bind_BeginStaffroll(lua_State* L)
{
    CheckScriptArgs(L, "_BeginStaffroll", {ScriptArg::String, ScriptArg::OptionalBoolean});
    // Left out, the second argument counts as true.
    bool white_on_black = lua_gettop(L) < 2 || lua_toboolean(L, 2);
    return push_bool(L, BeginStaffRoll(text_arg(L, 1), white_on_black));
}

// The names are the ones scripts call, so changing one breaks the scripts that use it. Some start
// with an underscore, and the C++ names leave that out.
const ScriptFunction kTitleFunctions[] = {
    {"InitTitle", bind_InitTitle},
    {"BeginAddTitleItem", bind_BeginAddTitleItem},
    {"_AddTitleItem", bind_AddTitleItem},
    {"EndAddTitleItem", bind_EndAddTitleItem},
    {"InitMouse", bind_InitMouse},
    {"ExitTitle", bind_ExitTitle},
    {"_ExecTitle", bind_ExecTitle},
    {"ActiveMouse", bind_ActiveMouse},
    {"CaptureTitle", bind_CaptureTitle},
    {"_MeMenu", bind_MeMenu},
    {"_MeCall", bind_MeCall},
    {"CheckFlag", bind_CheckFlag},
    {"SetFullCompFlag", bind_SetFullCompFlag},
    {"CheckFullCompFlag", bind_CheckFullCompFlag},
    {"SetSave99Flag", bind_SetSave99Flag},
    {"GetSave99Flag", bind_GetSave99Flag},
    {"BackTitlePage", bind_BackTitlePage},
    {"NextTitlePage", bind_NextTitlePage},
    {"SetTitleMode", bind_SetTitleMode},
    {"GetTitleMode", bind_GetTitleMode},
    {"SetTitlePageMax", bind_SetTitlePageMax},
    {"SetTitlePage", bind_SetTitlePage},
    {"GetTitlePage", bind_GetTitlePage},
    {"LoadTitleFlagData", bind_LoadTitleFlagData},
    {"LoadTitleScranbleData", bind_LoadTitleScranbleData},
    {"LoadTitlePageData", bind_LoadTitlePageData},
    {"LoadTitleNameData", bind_LoadTitleNameData},
    {"LoadTitleBalloonData", bind_LoadTitleBalloonData},
    {"_BeginStaffroll", bind_BeginStaffroll},
};
// Adding or removing a row needs this count changed too, otherwise the build stops here.
static_assert(sizeof(kTitleFunctions) / sizeof(kTitleFunctions[0]) == 29);

}  // namespace

void OpenTitleBindings(lua_State* state) { RegisterBindingFunctions(state, kTitleFunctions); }
