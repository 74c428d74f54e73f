// The backlog: the messages shown in the current scene, each with its speaker, face, voices and at
// most three display lines, so the player can reread them and replay their voices. While a
// message is shown its parts are collected into the current record (text lines from the message
// window, voices from _playvoice, the face from _face); the page end commits it. _RecordLog, the
// _Message command and the choice menu add a whole record at once without disturbing the one
// being collected. Nothing is recorded while the backlog window is open.
//
// The backlog lives for the whole run; the scene reset empties it. Main thread only.
#pragma once

#include "locale/fonts/d3d_font_desc.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class BacklogWindow;

struct BacklogRecord {
    std::wstring name;
    std::wstring face;
    std::vector<std::wstring> voices;
    D3DFontDesc font{};
    std::vector<std::wstring> lines;

    BacklogRecord() { lines.reserve(3); font.scale = 1.0f; }
};

// Destroys the window object (backlog_window.cpp, where the type is complete).
struct BacklogWindowDeleter {
    void operator()(BacklogWindow* window) const;
};

struct Backlog {
    std::unique_ptr<BacklogWindow, BacklogWindowDeleter> window;
    std::deque<std::unique_ptr<BacklogRecord>> records;
    BacklogRecord current;
};

Backlog& GetBacklog();
bool IsBacklogOpen();
// A window object exists (open or closing).
bool BacklogWindowExists();

void RecordLog(const std::wstring& text, const std::wstring& name, const std::wstring& voice,
               const std::wstring& face);
void AddBacklogVoice(const std::wstring& voice);
void SetBacklogFace(const std::wstring& face);
void SetBacklogName(const std::wstring& name);
void SetBacklogFont(const D3DFontDesc& font);
void AppendBacklogLine(const std::wstring& text);
void CommitBacklogRecord();
// The shown rows, or the newest record, to the debug log; "<new>" / "<none>" with verbose.
void DumpBacklog(bool verbose);
// The scene reset: window closed, current record cleared, history emptied.
void ResetBacklog();

// The record fitting, for tests: text split into lines, then fitted to at most three.
std::vector<std::wstring> SplitBacklogText(const std::wstring& text);
void FitBacklogLines(std::vector<std::wstring>& lines);

// The legacy list menus live above the scenario side: the shell hands over how to hide the active
// one (its activation goes to another menu; null when none is active) and how to show a hidden one
// again (front: it becomes the active one), so the backlog can put them away while it is open.
struct BacklogMenuHooks {
    void* (*hide_active)() = nullptr;
    void (*show)(void* menu, bool front) = nullptr;
};
void SetBacklogMenuHooks(const BacklogMenuHooks& hooks);

// The links live with the script process: opening the window lets go of the hovered link, and
// closing it lets the link under a still pointer be found again.
struct BacklogLinkHooks {
    void (*end_hover)() = nullptr;
    void (*refresh_hover)() = nullptr;
};
void SetBacklogLinkHooks(const BacklogLinkHooks& hooks);

// The backlog window (backlog_window.cpp): opened on the oldest records (at top) or on the newest
// page; nothing while one is open.
void OpenBacklogAt(bool at_top);
void CloseBacklog();

// The window's moves: mode 0 a key step, 1 a mouse step, 2 a page, 3 to the end. True when
// something moved. Up on a closed backlog opens it while the text waits for the player.
bool ScrollBacklogUp(int mode);
bool ScrollBacklogDown(int mode);
bool ScrollBacklogTo(int32_t position);
// Plays the voices of the highlighted record again.
void ReplayBacklogVoices();
// The fade of a frame; a closed window is destroyed when its fade has run out.
void StepBacklog(double dt);

// What the script process hands the backlog's input step.
struct BacklogInput {
    // The pointer in client coordinates (far outside when the main window is not active).
    int32_t mouse_x = INT32_MIN, mouse_y = INT32_MIN;
    // A top-level (system) menu is open: only the timers run.
    bool menu_open = false;
    // The scene has links: a closed backlog is not opened by input.
    bool links_defined = false;
};
// The backlog's part of a script process frame (it runs StepBacklog itself): the scroll bar's
// drag, the arrows, wheel, keys and pad (with key repeat), opening from the text, closing, the
// highlight under the pointer and the voice replay on confirm. consumed: in, the frame is already
// busy; out, the backlog took the input (closed, or a confirm). dt: the frame time; while the
// window is open it becomes the smallest positive double, so the script's timers stand still.
void UpdateBacklogInput(const BacklogInput& in, double& dt, bool& consumed);
void DrawBacklog();
// The page cache: whether the open window has its rendered page plane, and how often rows were
// rendered into a page plane (a page is rendered again only after a move changed the rows).
bool BacklogHasPagePlane();
int BacklogPageRenders();
int BacklogCursor();
int BacklogTop();
// The scroll bar's thumb in client pixels while the open window shows the bar.
bool BacklogThumbRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
const BacklogRecord* BacklogRow(int row);
