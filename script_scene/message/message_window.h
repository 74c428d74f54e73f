// The two message windows of the scenario: the lower window (index 0, "MSG") and the upper window
// (index 1, "UpperMSG"). Scripts queue text lines, name the speaker, set the face, frame and font
// and end a page; the lines are then laid out into the current window's text texture, the window
// becomes active and the script waits for the player. The current window is system flag MsgUpper.
//
// This header is what the rest of the scenario side reads of the windows; the records themselves
// stay in the folder (message_local.h).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The text draw point of _SetTextDrawPoint: both 0x7FFFFFFF while unset.
struct TextDrawPoint {
    int32_t x = 0x7FFFFFFF, y = 0x7FFFFFFF;
    bool is_set() const { return x != 0x7FFFFFFF && y != 0x7FFFFFFF; }
};
TextDrawPoint& GetTextDrawPoint();
// _SetTextColumn / _GetTextColumn (28 after a scene reset).
int32_t& TextColumnCount();
// _SetTextDrawTime: seconds per grapheme; negative: the text speed setting's.
double& TextDrawTimeSetting();
// The draw time in effect: the script's, or the reading modes' default.
double EffectiveTextDrawTime();

struct WaitMarkPoint {
    int32_t x = 0, y = 0;
};
// Where the enter cursor stands for the current window.
WaitMarkPoint CurrentWaitMarkPoint();
// The position of the current window's word plane; false (and nothing written) without one.
bool CurrentWordPlanePosition(float& x, float& y);
// Whether the current window shows its face on the right.
bool CurrentWindowFaceRight();
// The enter cursor mark drawn as text (no sprite file): the icon text bobbing at (x, y).
void DrawWaitMarkText(int32_t x, int32_t y);
// Index of the current window (MsgUpper).
int CurrentMessageWindowIndex();
// What the script process reads and sets of a window (0 lower, 1 upper; other indices answer for
// a scratch record): its state (0 hidden, 1 shown but inactive, 2 active) and its line count (the
// lines laid out on the page; -1: the next text starts a new page).
int32_t MessageWindowState(int index);
int32_t& MessageWindowLineCount(int index);
// The current window has its layout (its text origin is placed).
bool CurrentMessageWindowLaidOut();
// Speaker name of the current window emptied.
void ClearCurrentSpeakerName();
// The base text size (the message font size, 25 at 1280 x 720).
int MessageBaseTextSize();

// Both windows back to their start state (MultiMsg changed).
void ResetWindowsForMultiMsg();
// The button bar's enable marks follow the reading modes and the backlog.
void RefreshButtonEnables();

// _name, _face, _text, _page and the global words.
std::wstring GetGlobalWord(int number);
std::wstring ExpandGlobalWords(const std::wstring& text);

struct D3DFontDesc;
// The current window's font style: its font's description when it has one, else its stored
// style.
void GetCurrentWindowFontStyle(D3DFontDesc& out);

// The text commands of the current window: _text, _name, _face, _frame, _font and _page.
void QueueMessageText(const std::wstring& text);
void SetSpeakerName(const std::wstring& name);
// Null, empty or "*..." removes the face.
void SetMessageFace(const wchar_t* name);
void SetMessageFrame(const std::wstring& frame, const std::wstring& back, bool force);
void SetMessageFontStyle(double size, int weight, bool italic, bool underline, bool strike_out,
                         const std::wstring& face, int red, int green, int blue);
void EndMessagePage(int32_t page, bool record, double wait);
void FlushMessageQueue();
// False when the layout failed (logged with the line).
bool ShowMessageLine(const std::wstring& line);
// Pages ended since the last save point.
int32_t& PageCounter();

// Window states and their fade.
void ClearMessageWindows(bool immediate);
void ActivateMessageWindow();
void ActivateMessageWindowNow();
void RefreshMessagePlanes();
// The player changed the window colour (WndColor).
void ApplyMessageWindowColour();
// Seconds of the window fade left (0.2 when a fade starts).
float& MessageFadeTime();
// 0 fully shown .. 1 fully hidden, for the current window.
float MessageFadeFraction();
// Both windows back to their start (the scene reset); clear_objects removes the script objects.
void ResetMessageWindows(bool clear_objects);
// The scene reset's text step: reveal records cleared, the text draw time back to the player's
// speed, no text draw point, 28 columns, the enter cursor's _SetEnterCursor flags at their start.
void ResetMessageText();
// The top of the upper window.
int UpperWindowBase();
// The typewriter reveal of the script process's frame: the page's reveal time moves on by dt
// seconds and the graphemes now due are drawn into the window's text texture; then the enter
// cursor shows once every grapheme is drawn and hides while some are still due.
void StepMessageReveal(double dt);
// Every grapheme of the page at once (the player cut the reveal short).
void RevealMessageNow();
// The device reset handler of the message windows (registered by the shell at start-up).
void ScriptResetHandler(int phase, int ok, void* data);
