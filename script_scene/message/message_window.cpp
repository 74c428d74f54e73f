/*
 * Holds the records of the two message windows together with the text settings they share, and
 * answers questions about them for the rest of the scenario code. The MsgUpper system flag chooses
 * the current record, so changing it redirects every function here that works on the current
 * window. Two resets split the work: one releases a record's graphics objects and restores its
 * defaults, the other restores the shared draw point, column count and draw time. The number words
 * turn script results into text, which is put in place of "#" marks in a line.
 */
#include "script_scene/message/message_window.h"

#include "script_scene/scene_host/scene_host.h"
#include "foundation/log/debug_log.h"
#include "graphics/font.h"
#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "graphics/texture.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"

#include <cwchar>
#include <sstream>

namespace {

std::array<MessageWindow, 2> g_windows;
TextDrawPoint g_draw_point;
int32_t g_columns = 28;
double g_draw_time = -1;

template <typename T>
void release(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

std::array<MessageWindow, 2>& MessageWindows() { return g_windows; }
int CurrentMessageWindowIndex() { return SystemFlag(kMsgUpper) ? 1 : 0; }
MessageWindow& CurrentMessageWindow() { return g_windows[size_t(CurrentMessageWindowIndex())]; }

namespace {
MessageWindow& window_at(int index)
{
    // Stands in for any index other than 0 and 1. It is set back on each such call, so a line
    // count written through it does not last.
    static MessageWindow scratch;
    if (index == 0 || index == 1)
        return g_windows[size_t(index)];
    scratch.line_count = -1;
    scratch.state = 0;
    return scratch;
}
} // namespace

int32_t MessageWindowState(int index) { return window_at(index).state; }
int32_t& MessageWindowLineCount(int index) { return window_at(index).line_count; }
bool CurrentMessageWindowLaidOut() { return CurrentMessageWindow().text_y != 0; }
void ClearCurrentSpeakerName() { CurrentMessageWindow().speaker.clear(); }
int MessageBaseTextSize() { return BaseTextSize(); }
int BaseTextSize() { return scene_host::current().message_font_size; }

D3DFontDesc DefaultMessageStyle()
{
    D3DFontDesc style = scene_host::message_font();
    // Base 25 gives a height of 27, the fraction being cut.
    style.logfont.lfHeight = int(BaseTextSize() * 1.1);
    return style;
}

// Also serves as the start state. The planes are released before the texture they show, text_y 0
// asks for a new layout, and line count -1 makes the next text open a new page.
void ResetMessageWindowRecord(MessageWindow& w)
{
    release(w.back_plane);
    release(w.shadow_plane);
    release(w.mask_plane);
    release(w.word_plane);
    release(w.face_plane);
    release(w.text_texture);
    release(w.font);
    release(w.second_font);
    release(w.ruby_font);
    delete w.frame_sprite;
    w.frame_sprite = nullptr;
    w.frame_name.clear();
    w.back_name.clear();
    w.speaker.clear();
    w.queued_lines.clear();
    w.frame_x = w.frame_y = w.wait_x = w.wait_y = w.name_x = w.name_y = w.text_x = w.text_y = 0;
    w.back_x = w.back_y = -1;
    w.layout = 0;
    w.face_side = 0;
    w.style = DefaultMessageStyle();
    w.text_colour = 0xFFFFFFFF;
    w.default_style = 1;
    w.line_count = -1;
    w.state = 0;
    // The sheet's texture lives in the default pool: made again after a reset.
    w.system_icons.reset();
    w.system_icons_loaded = 0;
}

TextDrawPoint& GetTextDrawPoint() { return g_draw_point; }
int32_t& TextColumnCount() { return g_columns; }
double& TextDrawTimeSetting() { return g_draw_time; }
void ResetMessageText()
{
    message::ClearRevealRecords();
    g_draw_time = -1;
    g_draw_point = TextDrawPoint{};
    g_columns = 28;
    ResetReadingModes();
}

// Only a negative setting falls back to the player's speed; 0 is a value the script may choose.
double EffectiveTextDrawTime() { return g_draw_time < 0 ? GetCharDrawTime() : g_draw_time; }

WaitMarkPoint CurrentWaitMarkPoint()
{
    const MessageWindow& w = CurrentMessageWindow();
    return {w.wait_x, w.wait_y};
}

bool CurrentWordPlanePosition(float& x, float& y)
{
    const MessageWindow& w = CurrentMessageWindow();
    if (!w.word_plane)
        return false;
    x = w.word_plane->position[0];
    y = w.word_plane->position[1];
    return true;
}

bool CurrentWindowFaceRight()
{
    const MessageWindow& w = CurrentMessageWindow();
    // face_side keeps its last value after the face is removed, so the plane has to be tested as
    // well.
    return w.face_plane && w.face_side == 1;
}

void ResetWindowsForMultiMsg()
{
    for (MessageWindow& w : g_windows)
        ResetMessageWindowRecord(w);
}

std::wstring GetGlobalWord(int number)
{
    std::wostringstream out;
    switch (number) {
    case 0: return std::to_wstring(Script::GetVar("Result"));
    case 1: return std::to_wstring(Script::GetVar("Code"));
    // Words 2 and 3 show the same variables as 0 and 1 but unsigned: -1 reads as 4294967295.
    case 2: return std::to_wstring(uint32_t(Script::GetVar("Result")));
    case 3: return std::to_wstring(uint32_t(Script::GetVar("Code")));
    // The stream's default format keeps six significant digits, so 0.1234567 becomes 0.123457.
    case 4: out << Script::GetVarF("Result"); return out.str();
    case 5: out << Script::GetVarF("Code"); return out.str();
    default:
        debug_printf("GetGlobalWord: error. no(%d)", number);
        return std::wstring();
    }
}

// With Result at 5, "#0 items" becomes "5 items". The number takes in every digit that follows, so
// "#12" asks for word 12, which does not exist and leaves nothing in the text.
std::wstring ExpandGlobalWords(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'#') {
            out += text[i];
            continue;
        }
        const wchar_t* start = text.c_str() + i + 1;
        wchar_t* end = nullptr;
        // A "#" with no number after it reads as 0 and is replaced by Result. In that case end
        // equals start, so no further character is skipped.
        const long number = std::wcstol(start, &end, 10);
        out += GetGlobalWord(int(number));
        // Steps over the number only; the loop's own increment accounts for the "#".
        i += size_t(end - start);
    }
    return out;
}

void GetCurrentWindowFontStyle(D3DFontDesc& out)
{
    const MessageWindow& w = CurrentMessageWindow();
    if (w.font && w.font->shared)
        out = w.font->shared->description;
    else
        out = w.style;
}
