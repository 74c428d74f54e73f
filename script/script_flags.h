// Flags the scenario scripts set and the application shell reads: the frame step's skip-draw and
// second-step requests and the deferred refresh, what the window menu may offer now (loading,
// saving, returning to the title, uploads, the system menu, whether the engine waits), and the
// reading modes behind the window commands (fast forward, automatic feed, re-reading).
// Main thread only.
#pragma once

struct ScriptFlagSet {
    bool skip_draw = false;
    bool second_step = false;
    bool refresh_requested = false;
    void (*refresh)() = nullptr;
    bool load_allowed = true;
    bool save_allowed = true;
    bool return_to_title_allowed = true;
    bool upload_allowed = true;
    bool system_menu_allowed = true;
    bool engine_waiting = false;
    bool fast_forward = false;
    bool auto_feed = false;
    bool backlog_shown = false;
    int backlog_entries = 0;
};

ScriptFlagSet& ScriptFlags();
void ToggleFastForward();
void ToggleAutoFeed();
// The window's re-reading command: opens a closed backlog and closes an open one, through the
// command the script process installs (nothing before that).
void StartReReading();
void SetReReadingCommand(bool (*command)());
// Back to the start values (tests, and the scene reset).
void ResetScriptFlags();
