/*
 * Keeps the numbered flags in one int32 array and answers reads and writes by number. SystemFlag
 * hands out a reference to the stored value and diverts ids 9, 10 and 15 to other storage;
 * SetSystemFlag writes through it and adds the side effects, while the resets store directly and
 * set off none. ScriptFlags copies part of the array into the shell's structure on each call, so
 * that view is as fresh as the last call. DumpSaveInformation gathers flags, script frames,
 * processes and backlog into the debug log.
 */
#include "script_scene/system_flags.h"

#include "script_scene/scene_host/scene_host.h"
#include "engine/process/process.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_flags.h"
#include "script/script_frames.h"
#include "ui/legacy/menu.h"

#include <array>
#include <string>

namespace {

std::array<int32_t, kSystemFlagCount> g_flags{};
int32_t g_movie_skip = 0;
int32_t g_movie_skip_setting = 0;
// Shared by id 15 and unknown ids, so a reference kept from one such call changes under the next.
int32_t g_scratch = 0;
ScriptFlagSet g_shell_flags;
bool (*g_rereading)() = nullptr;
SaveInformationSource g_save_information;

// The leading blank is the separator: the dump appends these names directly after "Flags      :".
// The null slots are ids 9, 10 and 15.
constexpr const char* kFlagNames[kSystemFlagCount] = {
    " LoadEnable",      " SaveEnable",      " RestartEnable",   " MsgAutoMode",         " DisableSkip",
    " DisableLog",      " DisableRecord",   " DisableSystemMenu", " DisableInput",      nullptr,
    nullptr,            " DisableSavePoint", " DisableSelSkip", " SSUploadEnable",      " MsgSkipFlag",
    nullptr,            " SkipRender",      " MsgUpper",        " FaceRight",           " MultiMsg",
    " CancelLoadSkip",  " EnableRealtimeScene", " StrictWaitSkipped", " MsgSkipMode", " DisableCtrlSkip",
    " ThumbnailMosaic", " DebugMsgFlag",
};
static_assert(sizeof(kFlagNames) / sizeof(kFlagNames[0]) == kSystemFlagCount, "one name slot a flag");

const char* const kDashes = "--------------------------------------------";

} // namespace

int32_t& SystemFlag(int id)
{
    switch (id) {
    case kAdvEffectEnable: return scene_host::adv_effect();
    case kMovieSkip: return g_movie_skip;
    case kMsgSkipLowCancel:
        // The player's setting, read only: a write lands in the scratch value.
        g_scratch = scene_host::current().skip_low_cancel;
        return g_scratch;
    default: break;
    }
    if (id < 0 || id >= kSystemFlagCount) {
        // Cleared on each call, so an earlier write through a stray id is not read back.
        g_scratch = 0;
        return g_scratch;
    }
    return g_flags[size_t(id)];
}

bool SetSystemFlag(int id, uint8_t value)
{
    if (id < 0 || id >= kSystemFlagCount)
        return false;
    const int32_t wanted = value ? 1 : 0;
    switch (id) {
    case kDisableSystemMenu:
    case kMsgSkipLowCancel:
    case kStrictWaitSkipped:
        return false;
    case kMsgSkipFlag:
    case kMsgSkipMode:
        // The skip ids are toggled, not stored. Without the comparison, setting a flag that is
        // already on would turn skipping off.
        if ((SystemFlag(id) != 0) != (wanted != 0))
            ToggleSkipMode();
        return false;
    default: break;
    }
    int32_t& flag = SystemFlag(id);
    // Taken before the store at the end. A value such as 2, written through the reference, counts
    // as on elsewhere but answers false here.
    const bool was_one = flag == 1;
    switch (id) {
    // Runs for value 0 as well as 1: allowing skipping again also leaves the skip mode off.
    case kDisableSkip: g_flags[kMsgSkipMode] = 0; break;
    case kDisableLog:
        if (flag != 0 && IsBacklogOpen())
            CloseBacklog();
        break;
    case kDisableInput:
        g_flags[kMsgAutoMode] = 0;
        g_flags[kMsgSkipMode] = 0;
        break;
    // ScriptFlags() does not copy this field from the array, so it is passed on here.
    case kSkipRender: g_shell_flags.skip_draw = wanted != 0; break;
    case kMultiMsg:
        // Only a real change resets the windows. The call runs before the store, so SystemFlag
        // still returns the old value inside it.
        if ((flag != 0) != (wanted != 0))
            ResetWindowsForMultiMsg();
        break;
    case kEnableRealtimeScene:
        // Runs on each set to 1, even when the flag was already on, so the clocks then take the
        // current time again.
        if (wanted)
            SetRealtimeSceneClocks(GetClockSeconds());
        break;
    default: break;
    }
    flag = wanted;
    return was_one;
}

bool GetSystemFlag(int id)
{
    // Derived from the page waits instead of the array; SetSystemFlag refuses this id.
    if (id == kStrictWaitSkipped)
        return GetPageWaits().strict_mode == -1;
    if (id < 0 || id >= kSystemFlagCount)
        return false;
    return SystemFlag(id) == 1;
}

const char* SystemFlagName(int id) { return id >= 0 && id < kSystemFlagCount ? kFlagNames[id] : nullptr; }

void ResetSystemFlags()
{
    // AdvEffectEnable keeps its value, because it lives in the scene host and not in this array.
    g_flags.fill(0);
    g_flags[kLoadEnable] = 1;
    g_flags[kSaveEnable] = 1;
    g_flags[kRestartEnable] = 1;
    // The player's "MovieSkip": a script may change the flag for a while, a reset brings it back.
    g_movie_skip = g_movie_skip_setting;
}

void SetMovieSkipSetting(int32_t value)
{
    g_movie_skip_setting = value ? 1 : 0;
    g_movie_skip = g_movie_skip_setting;
}

void ResetSceneSystemFlags()
{
    // Stored directly, because SetSystemFlag would toggle the skip mode or close the backlog.
    // DebugMsgFlag is in neither list, so a scene reset leaves the dump as detailed as before.
    for (int id : {kLoadEnable, kSaveEnable, kRestartEnable})
        g_flags[id] = 1;
    for (int id : {kMsgSkipMode, kDisableSkip, kDisableCtrlSkip, kDisableSystemMenu, kDisableInput, kDisableLog,
                   kDisableRecord, kDisableSavePoint, kDisableSelSkip, kMsgAutoMode, kMsgSkipFlag, kSkipRender,
                   kCancelLoadSkip, kEnableRealtimeScene, kThumbnailMosaic, kSSUploadEnable})
        g_flags[id] = 0;
}

namespace {
// Gives the flags their start values during static initialisation. An initialiser of another
// source file that runs earlier would still read zeros.
struct FlagStartValues {
    FlagStartValues() { ResetSystemFlags(); }
} g_start_values;
} // namespace

void SetSaveInformationSource(const SaveInformationSource& source) { g_save_information = source; }

void DumpSaveInformation()
{
    const bool verbose = SystemFlagOn(kDebugMsgFlag);
    const SaveInformationSource& source = g_save_information;
    const std::wstring autosave = source.autosave_text ? source.autosave_text() : std::wstring();
    debug_wprintf(L"AutoSave   : %ls", autosave.c_str());
    if (verbose)
        debug_printf("%s", kDashes);
    SaveImageHeader header;
    if (source.header && source.header(header)) {
        debug_printf("size       : %u", header.size);
        debug_printf("version    : %u", header.version);
        // The packed word holds a.b.c of the product version as a << 24 | b << 16 | c.
        debug_printf("ProductVer : %u.%u.%u", (header.product_version >> 24) & 0xFF,
                     (header.product_version >> 16) & 0xFF, header.product_version & 0xFFFF);
        debug_printf("ProductName: %s", header.product_name.c_str());
    }
    std::wstring name;
    std::string label;
    GetScriptFrameName(0, name);
    GetTopScriptLabel(label);
    debug_wprintf(L"filename   : %ls", name.c_str());
    debug_printf_utf8("label      : %s", label.c_str());
    if (verbose) {
        std::string line = "Flags      :";
        // Goes through GetSystemFlag so that StrictWaitSkipped shows its derived state; other
        // flags are listed when exactly 1.
        for (int id = 0; id < kSystemFlagCount; ++id)
            if (kFlagNames[id] && GetSystemFlag(id))
                line += kFlagNames[id];
        if (source.replaying && source.replaying())
            line += " Loading";
        debug_printf("%s", line.c_str());
    }
    const auto& processes = process_list();
    ScriptContext* context = GetScriptContext();
    debug_printf("ProcessStack: %d", int(processes.size()));
    debug_printf("ScriptStack: %d", context ? int(context->frames.size()) : 0);
    if (verbose)
        debug_printf("%s", kDashes);
    std::string indent;
    // Both lists are walked from their last element to the first. The frames indent a copy, so a
    // deep script stack does not shift the processes printed after it. Without a context the
    // script process is printed as a plain name.
    for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
        CProcess* process = *it;
        if (process->name() == "Script" && context) {
            std::wstring windent(indent.begin(), indent.end());
            for (auto frame = context->frames.rbegin(); frame != context->frames.rend(); ++frame) {
                const std::wstring wlabel(frame->label.begin(), frame->label.end());
                debug_wprintf(L"%ls|- %ls \"%ls\" [%ls]", windent.c_str(), frame->name.c_str(), frame->path.c_str(),
                              wlabel.c_str());
                windent += L"  ";
            }
        } else {
            debug_printf("%s|- %s", indent.c_str(), process->name().c_str());
        }
        indent += "  ";
    }
    if (verbose) {
        debug_printf("ScreenInfo");
        debug_printf("%s", kDashes);
    }
    DumpBacklog(verbose);
    // The rows of the list menu the player is choosing from.
    if (CMenu* menu = CMenu::GetActive(); menu && verbose) {
        debug_printf("<select>");
        for (size_t row = 0; row < menu->ItemCount(); ++row)
            if (const CMenuItem* item = menu->GetItem(int32_t(row)))
                debug_wprintf(L"%ls", item->text.c_str());
    }
}

// The shell's view of the same flags.
ScriptFlagSet& ScriptFlags()
{
    ScriptFlagSet& f = g_shell_flags;
    // Refreshed on each call; a caller that keeps the reference sees old values until someone
    // calls again.
    f.load_allowed = g_flags[kLoadEnable] != 0;
    f.save_allowed = g_flags[kSaveEnable] != 0;
    f.return_to_title_allowed = g_flags[kRestartEnable] != 0;
    f.upload_allowed = g_flags[kSSUploadEnable] != 0;
    f.system_menu_allowed = g_flags[kDisableSystemMenu] == 0;
    f.fast_forward = g_flags[kMsgSkipMode] != 0;
    f.auto_feed = g_flags[kMsgAutoMode] != 0;
    f.backlog_shown = IsBacklogOpen();
    f.backlog_entries = int(GetBacklog().records.size());
    return f;
}

void ToggleFastForward() { ToggleSkipMode(); }
void ToggleAutoFeed() { ToggleAutoMode(); }
void SetReReadingCommand(bool (*command)()) { g_rereading = command; }

void StartReReading()
{
    if (g_rereading)
        g_rereading();
}

void ResetScriptFlags()
{
    // Assigned in place, so references handed out earlier stay valid. The fields mirrored from the
    // array return to current values at the next ScriptFlags() call.
    g_shell_flags = ScriptFlagSet{};
    ResetSystemFlags();
}
