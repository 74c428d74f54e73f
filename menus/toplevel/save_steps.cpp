// The save, load, restart and quit steps.
#include "menus/toplevel/save_steps.h"

#include "menus/save/save_slots.h"
#include "menus/toplevel/messagebox.h"
#include "menus/toplevel/toplevel.h"

#include "graphics/d3d_app.h"
#include "locale/language/localized_texts.h"
#include "locale/language/product_texts.h"
#include "script/script_engine.h"
#include "script_scene/voice/voices.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Runs saving, loading, returning to the title and quitting, each as a question step and an answer
// step. The question step pushes a message box whose callback hands the player's answer to the
// matching post_ function; saving and loading carry their inputs there in a record. When no
// question is needed, they call the answer step directly with IDYES, so both routes share the same
// work and reporting. Saving and loading call the completion before any notice is pushed.
// Questions that contain values are built by FormatChecked, so a translated text with the wrong
// conversions cannot misread the arguments.
constexpr std::int32_t kRestartScriptCommand = 41036;

const wchar_t* table_text(const LocalizedTextTable& table, std::uint32_t index)
{
    return get_localized_text(table, index);
}

// The compiled-in text is optional: a table without one, or an index past its count, gives null,
// and FormatChecked then has no fallback.
const wchar_t* builtin_text(const LocalizedTextTable& table, std::uint32_t index)
{
    return table.builtin && index < table.builtin->count ? table.builtin->texts[index] : nullptr;
}

std::wstring checked_text(const LocalizedTextTable& table, std::uint32_t index, const char* kinds,
                          std::initializer_list<format_arg_t> args)
{
    return FormatChecked(table_text(table, index), builtin_text(table, index), kinds, args.begin(), args.size());
}

const wchar_t* question_caption() { return GetProductTitle().c_str(); }

// A caption may fill its whole field without a terminator, so the scan stops at size as well as at
// the first zero character.
std::wstring caption_of(const wchar_t* field, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && field[n])
        ++n;
    return std::wstring(field, n);
}

void show_notice(std::uint8_t layer, const wchar_t* text, const wchar_t* caption,
                 messagebox_t::callback_t callback = nullptr)
{
    push_toplevel_menu(std::make_shared<messagebox_t>(layer, text ? text : L"", caption, MB_OK, std::move(callback)));
}

HWND main_window() { return D3D_GetMainWindow(); }

// Not Yes: the caller hears -1 and the cancel sound plays.
bool declined(const saveload_process_t& record, std::int32_t answer)
{
    if (answer == IDYES)
        return false;
    if (record.completion)
        record.completion(-1);
    PlayToplevelSound(L"se002");
    return true;
}

// The record's command, or the slot's own under the base (none beyond the interrupt slot).
std::int32_t command_of(const saveload_process_t& record, std::int32_t base)
{
    // A command given by the caller wins over the slot. Without one, slot 3 gives base + 3, and a
    // slot outside the range gives id 0.
    if (record.command_id != 0)
        return record.command_id;
    return record.slot >= 0 && record.slot < kSaveSlotCount ? base + record.slot : 0;
}

// The load options and the ask marker keep their defaults here; LoadAndNotify sets its options on
// the returned record.
saveload_process_t make_record(std::int32_t slot, std::int32_t command_id, std::uint8_t layer, std::int32_t notify,
                               std::uint8_t argument, saveload_completion_t completion)
{
    saveload_process_t record;
    record.slot = slot;
    record.command_id = command_id;
    record.layer = layer;
    record.notify = notify;
    record.argument = argument;
    record.completion = std::move(completion);
    return record;
}

void set_close_item(bool enabled)
{
    HWND window = main_window();
    if (!window)
        return;
    // FALSE fetches the window's own system menu for changing, where TRUE would reset it to the
    // default. MF_BYCOMMAND makes SC_CLOSE count as a command id, not a position.
    if (HMENU menu = GetSystemMenu(window, FALSE))
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

} // namespace

std::wstring SaveTableText(std::uint32_t index, const char* kinds, std::initializer_list<format_arg_t> args)
{
    return checked_text(LocalizedTextSaveload, index, kinds, args);
}

// Works in two passes: the first checks the conversions of the format, and of the fallback if
// needed, and the second writes the text. The second pass has no error handling of its own because
// it relies on the first having accepted exactly this string.
std::wstring FormatChecked(const wchar_t* format, const wchar_t* fallback, const char* kinds,
                           const format_arg_t* args, std::size_t count)
{
    // The conversions of a format in order, or false when it holds one that is not allowed.
    auto conversions = [](const wchar_t* text, std::string& out) {
        out.clear();
        for (const wchar_t* p = text; *p; ++p) {
            if (*p != L'%')
                continue;
            ++p;
            if (*p == L'%')
                continue;
            while (*p == L'-' || *p == L'0' || *p == L'+' || *p == L' ')
                ++p;
            while (*p >= L'0' && *p <= L'9')
                ++p;
            // Anything but s or d ends the check, including the terminator after a lone % at the
            // end of the text. That keeps the writing pass from stepping past the end of the
            // string.
            if (*p != L's' && *p != L'd')
                return false;
            out.push_back(char(*p));
        }
        return true;
    };
    std::string found;
    const std::string wanted = kinds ? kinds : "";
    const wchar_t* chosen = format;
    // Order counts as well as number: "%d of %s" yields "ds", which does not match "sd", so the
    // fallback is taken.
    if (!chosen || !conversions(chosen, found) || found != wanted)
        chosen = fallback;
    // The fallback must pass the same check. With neither text usable, or fewer arguments than
    // kinds, the result is empty; this also keeps args[next++] within the array.
    if (!chosen || !conversions(chosen, found) || found != wanted || wanted.size() > count)
        return std::wstring();
    std::wstring out;
    std::size_t next = 0;
    for (const wchar_t* p = chosen; *p; ++p) {
        if (*p != L'%') {
            out.push_back(*p);
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.push_back(L'%');
            continue;
        }
        bool left = false, zero = false;
        for (; *p == L'-' || *p == L'0' || *p == L'+' || *p == L' '; ++p) {
            left = left || *p == L'-';
            zero = zero || *p == L'0';
        }
        std::size_t width = 0;
        // The width is capped at 64 at every digit, so a long run of digits can neither overflow
        // nor ask for huge padding.
        for (; *p >= L'0' && *p <= L'9'; ++p)
            width = std::min<std::size_t>(width * 10 + std::size_t(*p - L'0'), 64);
        const format_arg_t& arg = args[next++];
        std::wstring piece;
        if (*p == L's') {
            piece = arg.text;
        } else {
            piece = std::to_wstring(arg.number < 0 ? -arg.number : arg.number);
            // Zeros go in before the sign and leave room for it: "%05d" with -42 grows "42" to
            // "0042", then becomes "-0042". A minus flag turns zero padding off, and the spaces
            // below fill the width instead.
            if (zero && !left)
                while (piece.size() + (arg.number < 0 ? 1 : 0) < width)
                    piece.insert(piece.begin(), L'0');
            if (arg.number < 0)
                piece.insert(piece.begin(), L'-');
        }
        // The width is a minimum, so longer pieces are not cut. "%-4s" with "ab" gets two spaces
        // behind it, "%4s" two in front.
        while (piece.size() < width)
            piece.insert(left ? piece.end() : piece.begin(), L' ');
        out += piece;
    }
    return out;
}

void SaveAndNotify(std::int32_t slot, std::int32_t command_id, std::uint8_t layer, std::int32_t ask,
                   std::int32_t notify, std::uint8_t argument, saveload_completion_t completion)
{
    saveload_process_t record = make_record(slot, command_id, layer, notify, argument, std::move(completion));
    // The rescan comes before the test for an occupied slot, so the question and the caption it
    // quotes rest on the refreshed slot list.
    RescanSaveSlots(false);
    const bool occupied = slot >= 0 && slot < kNormalSlotCount && GetSaveSlotInfo(slot).valid;
    if (ask >= 0 && occupied) {
        record.ask_marker = -1;
        PlaySystemVoice("pre_save", nullptr);
        PlayToplevelSound(L"se001");
        const SaveHeader& running = GetSaveImage(slot == kInterruptSlot ? 1 : 0).header;
        const SaveHeader& saved = GetSaveSlotInfo(slot).header;
        // The arguments follow the "sds" order: running caption, slot number, saved caption. Slots
        // count from 0 but are shown from 1, so slot 0 reads as 1.
        const std::wstring text =
            checked_text(LocalizedTextSaveload, 1, "sds",
                         {{caption_of(running.caption, 64), 0, true}, {L"", slot + 1, false},
                          {caption_of(saved.caption, 64), 0, true}});
        // The callback holds its own copy of the record, because this function has returned by the
        // time the player answers.
        push_toplevel_menu(std::make_shared<messagebox_t>(
            layer, text.c_str(), question_caption(), MB_YESNO | kMessageBoxSilent,
            [record](std::int32_t answer) { post_save(record, answer); }));
        return;
    }
    PlaySystemVoice("pre_save_no_ask", nullptr);
    post_save(record, IDYES);
}

void post_save(const saveload_process_t& record, std::int32_t answer)
{
    if (declined(record, answer))
        return;
    const std::int32_t id = command_of(record, kSaveIdBase);
    const std::int32_t result = SaveGameData(id, true);
    if (record.completion)
        record.completion(result);
    if (result == 0) {
        PlaySystemVoice("post_save", L"se001");
        // A notify of 0 shows this notice, whereas the one after a load needs at least 1.
        if (record.notify >= 0)
            show_notice(record.layer, table_text(LocalizedTextSaveload, 2), GetInformationCaption());
        return;
    }
    PlayToplevelSound(L"se003");
    show_notice(record.layer, table_text(LocalizedTextSaveload, 3), GetWarningCaption());
}

void LoadAndNotify(std::int32_t slot, std::int32_t command_id, std::uint8_t layer, std::int32_t ask,
                   std::int32_t notify, std::uint8_t argument, saveload_completion_t completion,
                   load_and_notify_t options)
{
    saveload_process_t record = make_record(slot, command_id, layer, notify, argument, std::move(completion));
    record.load = options;
    const bool ring_or_interrupt = slot >= kAutoSlotFirst && slot <= kInterruptSlot;
    // With ask at 0, a normal slot asks even when no_ask is set. An autosave or interrupt slot
    // asks only while no_ask is 0, and a slot past those goes straight to loading.
    const bool silent = ask < 0 || (slot >= kNormalSlotCount && (options.no_ask || !ring_or_interrupt));
    if (silent) {
        PlaySystemVoice("pre_load_no_ask", nullptr);
        post_load(record, IDYES);
        return;
    }
    record.ask_marker = -1;
    PlaySystemVoice("pre_load", nullptr);
    PlayToplevelSound(L"se001");
    RescanSaveSlots(false);
    std::wstring saved;
    // The range test must come first, since the slot number indexes the slot list. An empty or
    // unknown slot still gets its question, with an empty caption, and the load itself then
    // decides the outcome.
    if (slot >= 0 && slot < kSaveSlotCount && GetSaveSlotInfo(slot).valid)
        saved = caption_of(GetSaveSlotInfo(slot).header.caption, 64);
    const std::wstring text =
        checked_text(LocalizedTextSaveload, 31, "ds", {{L"", slot + 1, false}, {saved, 0, true}});
    push_toplevel_menu(std::make_shared<messagebox_t>(layer, text.c_str(), question_caption(),
                                                      MB_YESNO | kMessageBoxSilent,
                                                      [record](std::int32_t answer) { post_load(record, answer); }));
}

void post_load(const saveload_process_t& record, std::int32_t answer)
{
    if (declined(record, answer))
        return;
    const std::int32_t id = command_of(record, kLoadIdBase);
    const std::int32_t result = LoadGameData(id);
    // Result 3 counts as a change too, because part of the game state has already been replaced;
    // other errors leave the caller object unmarked.
    if (result == 0 || result == 3)
        mark_toplevel_caller();
    if (record.completion)
        record.completion(result);
    if (result == 0) {
        PlaySystemVoice("post_load", nullptr);
        if (record.notify >= 1)
            show_notice(record.layer, table_text(LocalizedTextSaveload, 32), GetInformationCaption());
        return;
    }
    PlayToplevelSound(L"se003");
    // Only a load that replaced part of the game state goes back to the title; a slot that was
    // refused changed nothing, and play goes on.
    messagebox_t::callback_t back_to_title;
    // The callback stays empty for other errors, so dismissing the notice then has no further
    // effect. After result 3 the restart command is posted when the notice is answered, not while
    // the load is still being reported.
    if (result == 3)
        back_to_title = [](std::int32_t) {
            if (HWND window = main_window())
                PostMessageW(window, WM_COMMAND, kRestartScriptCommand, 0);
        };
    show_notice(record.layer, table_text(LocalizedTextSaveload, 33), GetWarningCaption(), std::move(back_to_title));
}

bool handle_slot_command(std::int32_t command_id, std::int32_t ask, std::int32_t notify)
{
    // A negative slot means the id is not a save command, so it is tried as a load command next.
    const int save_slot = SaveIdToSlot(command_id);
    if (save_slot >= 0) {
        SaveAndNotify(save_slot, command_id, 0, ask, notify, 1, nullptr);
        return false;
    }
    const int load_slot = LoadIdToSlot(command_id);
    if (load_slot >= 0) {
        LoadAndNotify(load_slot, command_id, 0, ask, notify, 1, nullptr, load_and_notify_t{65001, 0});
        // True means the load step was entered; its question may still be waiting for an answer,
        // and the load may yet be declined or fail.
        return true;
    }
    PlayToplevelSound(L"se003");
    return false;
}

void pre_restart()
{
    PlaySystemVoice("pre_restart", nullptr);
    PlayToplevelSound(L"se001");
    // The box joins layer 1 when the system menu is open, so it closes together with that layer;
    // otherwise it stands alone on layer 0.
    push_toplevel_menu(std::make_shared<messagebox_t>(is_system_layer_open() ? 1 : 0,
                                                      get_localized_text(LocalizedTextSystem, 7), question_caption(),
                                                      MB_YESNO, [](std::int32_t answer) { post_restart(answer); }));
}

void post_restart(std::int32_t answer)
{
    if (answer != IDYES)
        return;
    // The mark must come before the menus close: the caller object goes with the last menu and
    // hands its dirty flag to the listeners at that moment.
    mark_toplevel_caller();
    // The title starts afresh: the system menu that asked does not stay over it.
    close_all_toplevel_menus();
    if (toplevel_host().restart_script)
        toplevel_host().restart_script();
    else
        RestartScript();
    PlaySystemVoice("post_restart", L"se001");
}

void pre_quit()
{
    // A further close request while the question is showing must not stack a second one.
    if (is_end_messagebox_open())
        return;
    PlaySystemVoice("pre_quit", L"se001");
    auto box = std::make_shared<end_messagebox_t>(is_system_layer_open() ? 1 : 0,
                                                  get_localized_text(LocalizedTextSystem, 8), question_caption(),
                                                  MB_YESNO, [](std::int32_t answer) { post_quit(answer); });
    set_close_item(false);
    push_toplevel_menu(std::move(box));
}

void post_quit(std::int32_t answer)
{
    // Undoes the greying done by pre_quit, and does so before the answer is tested so that a No
    // also gives the close item back.
    set_close_item(true);
    if (answer != IDYES)
        return;
    HWND window = main_window();
    if (PlaySystemVoice("post_quit", L"se001")) {
        const double seconds = toplevel_host().voice_time_left ? toplevel_host().voice_time_left()
                                                               : GetVoiceTimeLeft();
        const bool windowed = !toplevel_host().windowed || toplevel_host().windowed();
        // Shrinking the region to one pixel hides the window while the voice finishes. The system
        // owns the region after a successful call, so it is not deleted here.
        if (window && windowed)
            SetWindowRgn(window, CreateRectRgn(0, 0, 1, 1), TRUE);
        // Rounds up so the voice is not cut short: 2.3401 seconds become 2341 ms. The wait is
        // limited to 600000 ms, and no time left gives 0.
        const double ms = seconds > 0 ? std::ceil(seconds * 1000.0) : 0.0;
        if (window)
            PostMessageW(window, kToplevelWaitMessage, WPARAM(ms < 600000.0 ? ms : 600000.0), 1);
    }
    mark_toplevel_caller();
    // Posted after the wait message, so the main window receives the wait first and the leave
    // request second.
    if (window)
        PostMessageW(window, kToplevelLeaveMessage, 0, 0);
}
