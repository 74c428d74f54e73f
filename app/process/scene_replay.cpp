// Save points and the silent replay: a save point stores the script variables and the position
// of the scenario page (the pages ended since the save point and the decisions made since then);
// a load restarts the scenario at the save point and replays it without waiting and without
// one-shot sounds up to the saved page, answering every choice from the history. The same replay
// skips ahead to the next choice on request.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "engine/process/process.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/input_state.h"
#include "input_audio/sound/dsound_device.h"
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"
#include "app/dialogs/settings_values.h"
#include "ui/legacy/menu.h"
#include "script_scene/message/script_input.h"

#include <cstring>

namespace {

std::vector<ChoiceRecord> g_history;
ReplayState g_replay;
// Holds the player's master volume from mute_for_replay to end_replay. There is one slot, so the
// two must alternate: muting twice in a row would store -10000 here and the game would stay silent
// afterwards.
int g_saved_master = 0;

// A replay that makes no progress for this many steps ends (a script that never reaches the saved
// page, or waits on something a replay cannot give).
constexpr int kStepsWithoutProgress = 2000;

void mute_for_replay()
{
    g_saved_master = GetMasterVolume();
    SetMasterVolume(-10000);
}

// Turns what the replay gathered into sound. The replaying flag must already be cleared, because
// PlayMusic and StopMusic only write to deferred_music while it is set.
void end_replay(bool after_load)
{
    if (g_replay.deferred_music.number != 0)
        PlayMusic(g_replay.deferred_music.number, g_replay.deferred_music.mode, g_replay.deferred_music.volume);
    else
        StopMusic();
    SetMasterVolume(g_saved_master);
    // The list is copied first because ReleaseLoopingSounds empties it. Each loop is then started
    // afresh under its alias, with loop 1 forcing it to repeat even when the alias is empty.
    const std::vector<LoopingSound> looping = LoopingSoundList();
    ReleaseLoopingSounds();
    for (const LoopingSound& s : looping)
        PlayScriptSound(s.file, s.alias, s.volume, 1);
    // The background voices the replayed pages asked for start only now, once it is audible.
    if (after_load)
        EndBackVoiceHold();
}

bool script_can_step()
{
    ScriptContext* context = GetScriptContext();
    return context && !context->frames.empty() && GetScriptErrorCount() == 0;
}

void write_le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more shifted by 24
// would not fit.
uint32_t read_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::vector<ChoiceRecord>& ChoiceHistory() { return g_history; }
ReplayState& GetReplayState() { return g_replay; }
bool IsReplaying() { return g_replay.replaying; }
// True during a load's replay but not during a seek to the next choice, while IsReplaying covers
// both.
bool IsLoadReplay() { return g_replay.replaying && !g_replay.seeking; }

// Makes the current label the new origin for page counting and decisions. Ignored during a replay,
// where resetting PageCounter would wipe out the progress that ReplayAfterLoad measures.
void SavePoint(const std::wstring& title, const std::wstring& description, int32_t flag)
{
    if (g_replay.replaying)
        return;
    ScriptContext* context = GetScriptContext();
    // Only one label is stored below, so a point set inside a nested script could not bring back
    // its caller. It is logged and refused, and the previous save point stays in force.
    if (context && context->frames.size() >= 2) {
        std::wstring name, below;
        std::string label, below_label;
        GetScriptFrameName(0, name);
        GetScriptFrameLabel(0, label);
        GetScriptFrameName(1, below);
        GetScriptFrameLabel(1, below_label);
        debug_wprintf(L"Save: warning. save nest(%d) \"%ls\" [%hs]", int(context->frames.size()), name.c_str(),
                      label.c_str());
        debug_wprintf(L"                     caller \"%ls\" [%hs]", below.c_str(), below_label.c_str());
        return;
    }
    std::wstring caption = title;
    // Drops a single leading star: "*Day 1" becomes "Day 1", and "**A" becomes "*A".
    if (!caption.empty() && caption[0] == L'*')
        caption.erase(0, 1);
    if (caption.size() > 63)
        caption.resize(63);
    // History and page count are both relative to the save point, so they are reset together; old
    // decisions would otherwise answer the choices after the new label.
    g_history.clear();
    PageCounter() = 0;
    g_replay.no_description = description.empty();
    std::string label;
    GetTopScriptLabel(label);
    SetSavedScriptLabel(label);
    (void)flag;
    // The flag governs just the automatic save. The label and counters above are already set, so
    // the point holds without it.
    if (SystemFlagOn(kSaveEnable))
        SaveGame(caption.c_str(), nullptr, true, false, 0);
}

// Runs the script once in place of a frame: ends a pending click wait as a player's click would,
// runs the script, then moves the objects on by the time it asked to wait.
void ReplayStep()
{
    PageWaits& waits = GetPageWaits();
    if (waits.click_wait != 0 && MessageWindowState(CurrentMessageWindowIndex()) == 2) {
        waits.click_wait = 0;
        waits.auto_countdown = 0;
        if (waits.strict_mode != 0)
            waits.strict_mode = -1;
        waits.strict_deadline = 0;
        if (!SystemFlag(kMultiMsg)) {
            MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
            ClearMessageWindows(false);
        } else {
            MessageWindowLineCount(1 - CurrentMessageWindowIndex()) = -1;
        }
        if (GetVoiceSkip() && IsVoicePlaying())
            StopAllVoices();
    }
    SystemFlag(kMsgAutoMode) = 0;
    SystemFlag(kMsgSkipMode) = 0;
    ResetScriptWheel();
    g_replay.step_time = 0;
    // Cleared before the run so that a wait left from earlier is not counted into this step's
    // time.
    GetPageWaits().script_wait = 0;
    RunScript();
    // Waits asked for by the step were added to the step time instead of waiting.
    g_replay.step_time += GetPageWaits().script_wait;
    GetPageWaits().script_wait = 0;
    // Waited time becomes object updates of 0.1 seconds, at least one: a wait of 0.25 gives
    // int(2.5) + 1 = 3 updates. The loop's cap bounds the work for a huge wait.
    const int steps = int(g_replay.step_time / 0.1) + 1;
    for (int i = 0; i < steps && i < 100000; ++i)
        UpdateScriptObjects(0.1);
}

// Expects PageCounter and the history as RestoreReplayBlock left them. False means there is no
// script context; a replay that stops early still returns true, with PageCounter at the page it
// reached.
bool ReplayAfterLoad()
{
    if (!GetScriptContext())
        return false;
    // Zero pages means the saved position is the save point itself, so nothing is muted or
    // replayed.
    if (PageCounter() == 0)
        return true;
    mute_for_replay();
    HoldBackVoices();
    // The loaded count becomes the target and the counter starts again from zero: with 12 loaded,
    // the loop runs until 12 pages have ended again.
    g_replay.target_pages = PageCounter();
    PageCounter() = 0;
    g_replay.deferred_music = {};
    g_replay.index = 0;
    g_replay.step_time = 0;
    g_replay.replaying = true;
    g_replay.seeking = false;
    g_replay.stop = false;
    int idle = 0;
    while (PageCounter() < g_replay.target_pages) {
        const int before = PageCounter();
        ReplayStep();
        if (g_replay.stop)
            break;
        if (MessageWindowLineCount(CurrentMessageWindowIndex()) > 0) {
            if (PageCounter() < g_replay.target_pages) {
                // The script's own setting is put back right after the commit, so the replay
                // leaves the flag as the script set it.
                const int32_t saved = SystemFlag(kDisableRecord);
                SystemFlag(kDisableRecord) = 1;
                CommitBacklogRecord();
                SystemFlag(kDisableRecord) = saved;
            } else {
                CommitBacklogRecord();
                ActivateMessageWindowNow();
            }
        }
        // Counts consecutive steps without a page change. Any change resets it, so a long replay
        // is not cut off while its pages keep ending.
        idle = PageCounter() == before ? idle + 1 : 0;
        if (!script_can_step() || idle >= kStepsWithoutProgress) {
            debug_printf("Script Loading Error. replay stopped at page %d of %d", PageCounter(), g_replay.target_pages);
            break;
        }
    }
    g_replay.replaying = false;
    g_replay.target_pages = 0;
    end_replay(true);
    return true;
}

bool SeekToNextChoice()
{
    const CProcess* top = GetTopProcess();
    if (!GetScriptContext() || !top || top->name() != "Script" || ToplevelMenuCount() != 0 ||
        is_save_load_menu_open() || SystemFlag(kDisableInput) || SystemFlag(kDisableSelSkip) || IsBacklogOpen() ||
        !CMenu::IsAllHidden() || IsChoiceOpen() || LinksActive())
        return false;
    mute_for_replay();
    // A seek has no page to reach; it ends when g_replay.stop is set, or by the checks at the foot
    // of the loop.
    g_replay.target_pages = 0;
    g_replay.index = 0;
    g_replay.step_time = 0;
    g_replay.deferred_music = {};
    g_replay.replaying = true;
    g_replay.seeking = true;
    g_replay.stop = false;
    // The loop commits what the previous step left in the window before stepping again, so one
    // step has to come first.
    ReplayStep();
    int idle = 0;
    while (!g_replay.stop) {
        const int before = PageCounter();
        if (MessageWindowLineCount(CurrentMessageWindowIndex()) > 0 && !BacklogWindowExists() && !SystemFlag(kDisableRecord))
            CommitBacklogRecord();
        ReplayStep();
        idle = PageCounter() == before ? idle + 1 : 0;
        if (!script_can_step() || idle >= kStepsWithoutProgress) {
            debug_printf("Script Loading Error. seek stopped at page %d", PageCounter());
            break;
        }
    }
    g_replay.replaying = false;
    // No background voices were held for a seek, so there is no hold to end.
    end_replay(false);
    return true;
}

void ResetReplay()
{
    g_history.clear();
    PageCounter() = 0;
    g_replay = ReplayState{};
    g_replay.no_description = true;
    EndBackVoiceHold();
}

// The replay block of a save: version 1, the page count (only after a save point without a
// description and while save points are allowed), the decisions.
std::vector<uint8_t> BuildReplayBlock()
{
    std::vector<uint8_t> out;
    write_le32(out, 1);
    const int32_t pages = g_replay.no_description && !SystemFlag(kDisableSavePoint) ? PageCounter() : 0;
    write_le32(out, uint32_t(pages));
    write_le32(out, uint32_t(g_history.size()));
    for (const ChoiceRecord& r : g_history) {
        // The casts keep the bits of negative values: -1 is written as four 0xFF bytes and read
        // back as -1.
        write_le32(out, uint32_t(r.first));
        write_le32(out, uint32_t(r.second));
    }
    return out;
}

// Everything is checked and read into a local list before any state changes, so a refused block
// leaves the history and page count as they were.
bool RestoreReplayBlock(const uint8_t* block, size_t size)
{
    if (!block || size < 12 || read_le32(block) != 1) {
        debug_printf("Script Loading Error. replay block");
        return false;
    }
    const uint32_t pages = read_le32(block + 4);
    const uint32_t count = read_le32(block + 8);
    // Dividing the remaining size avoids the overflow that 8 * count could cause: 28 bytes leave
    // 16, room for two decisions. A page count above 0x7FFFFFFF would turn negative in
    // PageCounter.
    if (count > (size - 12) / 8 || pages > 0x7FFFFFFF) {
        debug_printf("Script Loading Error. replay block (%u choices in %u bytes)", count, unsigned(size));
        return false;
    }
    std::vector<ChoiceRecord> history(count);
    for (uint32_t i = 0; i < count; ++i) {
        history[i].first = int32_t(read_le32(block + 12 + 8 * i));
        history[i].second = int32_t(read_le32(block + 16 + 8 * i));
    }
    g_history = std::move(history);
    PageCounter() = int32_t(pages);
    return true;
}
