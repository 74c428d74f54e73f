// The lower message window's button bar: eight buttons (skip, auto, backlog, system menu, save,
// quick save, load, quick load) drawn with animations of the window's frame sprite file, their
// states and enabled marks, their measured rectangles, the screen edge the bar sits on and its
// slide in and out when the player lets it hide. The frame sprite and the windows' default layout
// anchors are made here too (CreateMessageFrame).
//
// Main thread only.
#pragma once

#include <cstdint>

class ISprite;
struct tagRECT;

constexpr int kButtonCount = 8;
enum MessageButton : int { kButtonSkip, kButtonAuto, kButtonLog, kButtonMenu, kButtonSave, kButtonQSave,
                           kButtonLoad, kButtonQLoad };

struct ButtonRect {
    int32_t left = 0x7FFFFFFF, top = 0, right = 0, bottom = 0;
    bool measured() const { return left != 0x7FFFFFFF; }
    bool empty() const { return right - left <= 0 && bottom - top <= 0; }
};

struct ButtonBar {
    ISprite* sprites[kButtonCount] = {};
    uint8_t enabled[kButtonCount] = {};
    int32_t states[kButtonCount] = {};
    ButtonRect rects[kButtonCount];
    ButtonRect bar;
    ButtonRect hover_zone;
    int32_t side = 0;
    double progress = 0;
    int32_t pressed = 8;
    int32_t text_line_limit = 0;
    int32_t text_band_limit = 0;
};
ButtonBar& GetButtonBar();

bool CreateMessageFrame();
void SetButtonAnimation(int index);
bool SetButtonState(int index, int32_t state);
bool GetButtonRect(ButtonRect& out, int index, bool keep);
ButtonRect GetButtonBarRect(bool keep);
int32_t GetButtonBarSide();
void PositionButtons();
bool IsMessageWindowReady();
bool IsButtonEnabled(int index);
// The slide of a frame toward (x, y), the pointer in client coordinates: the bar comes out while the
// pointer is near its edge and hides otherwise (only with MsgBtnAutoHide).
void AdvanceButtonBarSlide(int32_t x, int32_t y, double dt);
// The scene reset: the bar starts hidden under MsgBtnAutoHide, else shown.
void ResetButtonBarSlide();
void ReleaseButtonSprites();
// Draws the buttons (last first) at an alpha byte.
void DrawButtons(uint8_t alpha);

// "se001" accept, "se002" cancel, "se003" refused, "se004" cursor.
void PlaySystemSound(const wchar_t* name);
// Tests see each system sound the scene plays by its name, with or without a sound device.
void WatchSystemSoundsForTests(void (*watch)(const wchar_t* name));
