// The reading modes of a scenario: standard (the player advances every page), automatic (pages
// advance by themselves after a wait) and skip (text at once, pages go by without waiting).
// The three switches are system flags (MsgSkipMode, MsgSkipFlag, MsgAutoMode); this unit switches
// them, answers whether skipping is in effect this frame, gives the reveal time of a grapheme at
// the player's text speed and keeps the enter cursor: the mark that shows a page waits for the
// player, where it stands and which mode animation it plays.
//
// Main thread only.
#pragma once

#include <cstdint>

class ISprite;
namespace message {
class MessageFace;
}

// Seconds per grapheme of a TextSpeed value before the language's density (12 and above: 0).
double CharDrawTimeOfSpeed(int32_t speed);
// Seconds per grapheme at the player's TextSpeed and the current language's density.
double GetCharDrawTime();

// What IsSkipActive reads of the input and the window; Current() reads the real ones (the Ctrl key
// and the focus as the frame read them, tovel::input::FrameInput).
struct SkipInputs {
    bool ctrl_down = false;
    bool main_window_active = true;
    bool pause_inactive = false;
    bool custom_key_pressed = false;
    bool pad_button_held = false;
    static SkipInputs Current();
};
bool IsSkipActive(const SkipInputs& inputs);
bool IsSkipActive();

void ToggleSkipMode();
void ToggleAutoMode();

// The wheel test that shows the text at once: the script process's wheel accumulator below
// -wheelHalf and its hold timer run out, while the main window is active (script_input.h).
bool IsWheelAdvance();

// The enter cursor point behind the last laid-out grapheme (text-texture coordinates).
struct CursorPoint {
    int32_t x = 0, y = 0;
};
void SetEnterCursorPoint(int32_t x, int32_t y, const message::MessageFace& face, uint32_t n);
CursorPoint GetTextEndPoint();

// _SetEnterCursor (enabled, follow text, suppressed).
struct EnterCursorFlags {
    bool enabled = true;
    bool follow_text = false;
    bool suppressed = false;
};
EnterCursorFlags& GetEnterCursorFlags();
// Bit 1: shown; bit 0: no further creation wanted (the script process's).
int32_t& EnterCursorState();
ISprite* GetEnterCursorSprite();
// Makes the enter cursor sprite (the "entercursor" file of the sprite folder) at the current
// window's cursor point: 1, or 0 when the sprite could not be made.
int CreateEnterCursor();
void DestroyEnterCursor();
void ShowEnterCursor(bool show);
// Once a frame at the end of the script process's drawing: places the cursor, or draws the mark as
// text without its sprite.
void UpdateWaitMark();

// The mode animation of the enter cursor follows the switches.
void UpdateModeDisplay();
void BeginModeDisplay();
void EndModeDisplay();

// The scene reset's start values of the reading modes and the enter cursor.
void ResetReadingModes();

// Whether any legacy list menu is shown (the modes stay off under a menu, the script waits).
bool AnyListMenuShown();
// The shell's answer to that question (a list menu exists and is not hidden); null: none shown.
void SetListMenuQuery(bool (*any_shown)());

// The script process's frame: MsgSkipFlag becomes IsSkipActive(); the new value.
bool UpdateSkipFlag();
