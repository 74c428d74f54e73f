// The text commands of the message windows: lines queued by _text, the speaker name, the font
// style, and the page end that lays the lines out and waits for the player.
#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "locale/language/localize_info.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/history/read_history.h"
#include "script_scene/message/message_face.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_line_hook.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/speaker_names.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "script_scene/voice/voices.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

int32_t g_page_counter = 0;

// Height of the band from the window's upper edge to the bottom of the screen. EnsureMessagePlanes
// splits the text texture at this same row, so the two must stay in step: with a screen height of
// 720, text_y 560 and name_y 520 the result is 200, and the word view starts at row 200.
int half_offset(const MessageWindow& w)
{
    return tovel::host::record.screen_size.height - std::min(w.text_y, w.name_y);
}

// The window's sink: immediate runs through the face, reveal records on the program's list, the
// enter cursor behind each grapheme and the ruby font made on first use.
class WindowSink : public message::LayoutSink {
public:
    WindowSink(MessageWindow& window, double draw_time) : window_(window), draw_time_(draw_time) {}

    void Reveal(const message::MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                bool advance) override
    {
        // Nothing is drawn here; the record waits until StepMessageReveal finds its time reached.
        message::AppendRevealRecord(face, x, y, colour, text, advance, draw_time_);
    }
    void CursorAfter(message::MessageFace& face, int x, int y, int n) override
    {
        SetEnterCursorPoint(x, y, face, uint32_t(n));
    }
    message::MessageFacePtr RubyFace() override
    {
        // The font is kept in the window record and released by ResetMessageWindowRecord. A failed
        // creation leaves null, so the next request tries again.
        if (!window_.ruby_font) {
            D3DFontDesc desc = scene_host::message_font();
            // Four ninths of the text height, in whole numbers: a base size of 25 gives int(27.5)
            // = 27, then 108 / 9 = 12.
            desc.logfont.lfHeight = (4 * int(1.1 * BaseTextSize())) / 9;
            if (FAILED(D3D_CreateFont(&window_.ruby_font, desc, 0)))
                window_.ruby_font = nullptr;
        }
        if (!window_.ruby_font)
            return nullptr;
        return std::make_shared<D3DMessageFace>(window_.ruby_font, half_offset(window_));
    }

private:
    MessageWindow& window_;
    double draw_time_;
};

void log_text_warning(const std::wstring& line)
{
    const bool debug = SystemFlagOn(kDebugMsgFlag);
    if (debug)
        debug_printf(" ");
    debug_wprintf(L"%hs:%hs: warning. %ls", "script", "_text", line.c_str());
    if (debug)
        debug_printf(" ");
    DumpBacklog(debug);
}

} // namespace

int32_t& PageCounter() { return g_page_counter; }

// Text stays undrawn and out of the backlog until FlushMessageQueue runs with this same window
// current.
void QueueMessageText(const std::wstring& text) { CurrentMessageWindow().queued_lines.push_back(text); }

// A name of "#" and a number is replaced by that global word, and one starting with "*" means no
// speaker. The face is removed too, so a face for the new speaker has to be set after the name.
void SetSpeakerName(const std::wstring& name)
{
    MessageWindow& w = CurrentMessageWindow();
    if (!name.empty() && name[0] == L'#')
        w.speaker = GetGlobalWord(int(std::wcstol(name.c_str() + 1, nullptr, 10)));
    else if (!name.empty() && name[0] == L'*')
        w.speaker.clear();
    else
        w.speaker = name;
    // Makes the next text start a new page: PrepareMessageWordPlane lifts the count to 0 and wipes
    // the old page.
    w.line_count = -1;
    if (w.text_texture)
        w.text_texture->ColorFill(nullptr, 0xFF000000);
    SetMessageFace(nullptr);
}

// Only the window's stored style and colour change here. ShowMessageLine makes its font from them
// when a line is drawn, so lines still in the queue take the style in force at the flush.
void SetMessageFontStyle(double size, int weight, bool italic, bool underline, bool strike_out,
                         const std::wstring& face, int red, int green, int blue)
{
    MessageWindow& w = CurrentMessageWindow();
    const D3DFontDesc& language = scene_host::message_font();
    if (face.empty()) {
        w.style = DefaultMessageStyle();
        w.default_style = 1;
    } else {
        w.style = language;
        // The name is cut to 31 characters, which leaves room for the terminating zero in
        // lfFaceName.
        const size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
        std::wmemcpy(w.style.logfont.lfFaceName, face.c_str(), n);
        w.style.logfont.lfFaceName[n] = 0;
        w.default_style = 0;
    }
    // A negative weight keeps the weight of the style chosen above.
    if (weight >= 0)
        w.style.logfont.lfWeight = weight;
    // The size is a factor on the standard height: base 25 and size 1.5 give 27 * 1.5 = 40.5, cut
    // to 40.
    w.style.logfont.lfHeight = LONG(int(1.1 * BaseTextSize()) * size);
    w.style.logfont.lfItalic = italic ? 1 : 0;
    w.style.logfont.lfUnderline = underline ? 1 : 0;
    w.style.logfont.lfStrikeOut = strike_out ? 1 : 0;
    w.style.flags = (w.style.logfont.lfWeight != language.logfont.lfWeight || (language.flags & 2)) ? 2 : 4;
    // Alpha is forced to opaque, and each channel keeps its low byte only, so 256 becomes 0.
    w.text_colour = 0xFF000000u | uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
}

// Lays one line out below those already on the page and adds its reading time to the auto wait.
// The caller must have made the text texture the render target through EnsureMessagePlanes.
bool DrawMessageText(const std::wstring& text, bool& clear, D3DFont* font)
{
    // Runs before the empty test, so that even an empty line opens a new page.
    PrepareMessageWordPlane(clear);
    if (text.empty())
        return true;
    MessageWindow& w = CurrentMessageWindow();
    if (!font)
        font = w.font;
    if (!font)
        return false;
    const int s = BaseTextSize();
    const int t = int(1.1 * s);
    int x, y;
    const TextDrawPoint& point = GetTextDrawPoint();
    if (!point.is_set()) {
        // Without a draw point the origin comes from the layout. With base 25, text_x 200 gives x
        // 173, and a face on the right moves the text another 54 to the left. With text_y 560 and
        // name_y 520, y is 13 + 40 = 53, since the texture then begins at the name's row.
        x = w.text_x - t;
        if (w.face_plane && w.face_side == 1)
            x -= 2 * t;
        y = t / 2;
        if (w.text_y > w.name_y)
            y += w.text_y - w.name_y;
    } else {
        const message::DrawPointOffset start = message::DrawPointStart(s);
        x = start.x;
        y = start.y;
    }
    // The line spacing adds a gap to the face's own height: for base 25, a is -27 and int(a *
    // 1.45) is -39, so the gap is 39 - 27 = 12.
    const int a = int(-1.1 * s);
    auto face = std::make_shared<D3DMessageFace>(font, half_offset(w));
    const int line_height = face->LineHeight() - int(a * 1.45) + a;
    y += std::max(0, w.line_count) * line_height;
    uint32_t colour = w.text_colour;
    if (scene_host::current().already_color && !IsCurrentPageUnread())
        colour = 0xFF00C0FF;
    // While skipping or advancing by wheel the layout is told not to reveal, so the text appears
    // at once.
    const bool reveal = !IsSkipActive() && !IsWheelAdvance();
    message::LayoutRules rules = message::LayoutRules::FromCurrent();
    rules.columns = BacklogWindowExists() ? 28 : TextColumnCount();
    rules.base_size = s;
    rules.draw_time = EffectiveTextDrawTime();
    WindowSink sink(w, rules.draw_time);
    const message::LayoutResult result = message::LayoutMessageText(rules, x, y, line_height, text, colour, face,
                                                                    reveal, sink);
    w.line_count += result.lines;
    PageWaits& waits = GetPageWaits();
    // An unvoiced line may end its page almost at once: the wait of 1 is what EndMessagePage later
    // finds in auto mode when no voice plays.
    if (!VoiceRequested() && scene_host::current().auto_no_voice_to_skip) {
        waits.auto_wait = 1;
    } else {
        const double density = localize_info_instance().density / 100.0;
        // Milliseconds grow with the square of the language's density: 20 units at auto_unit 80
        // and density 50 add 20 * 80 * 0.25 = 400.
        waits.auto_wait += int32_t(result.units * double(scene_host::current().auto_unit) * density * density);
    }
    return result.ok;
}

namespace {
void (*g_line_hook)(const std::wstring& text) = nullptr;
} // namespace

void SetMessageLineHook(void (*hook)(const std::wstring& text)) { g_line_hook = hook; }

bool ShowMessageLine(const std::wstring& line)
{
    const std::wstring text = ExpandGlobalWords(line);
    MessageWindow& w = CurrentMessageWindow();
    // Lines shown while the backlog is open are not recorded in it.
    if (!IsBacklogOpen()) {
        // A speaker of "*" means the name was already drawn for this page, so the backlog keeps
        // the name it has.
        if (w.speaker.empty() || w.speaker[0] != L'*')
            SetBacklogName(w.speaker);
        AppendBacklogLine(text);
    }
    if (g_line_hook)
        g_line_hook(text);
    EnsureMessageFont();
    D3DFont* style_font = CreateStyleFont(w.style);
    D3DFont* font = style_font ? style_font : w.font;
    if (font && font->shared && !IsBacklogOpen())
        SetBacklogFont(font->shared->description);
    bool clear = true;
    PageWaits& waits = GetPageWaits();
    const int32_t auto_interval = int32_t(scene_host::current().auto_interval);
    // Taken before the page is prepared. On a fresh page auto_wait still belongs to the old page,
    // so the interval that PrepareMessageWordPlane is about to store is used instead.
    const int32_t before = w.line_count > 0 ? waits.auto_wait : auto_interval;
    bool ok = true;
    if (EnsureMessagePlanes()) {
        if (!w.speaker.empty() && w.speaker[0] != L'*' && font) {
            PrepareMessageWordPlane(clear);
            const SpeakerName& record = FindSpeakerName(w.speaker.c_str());
            const std::wstring shown = FormatSpeakerName(record, w.speaker);
            if (!shown.empty()) {
                D3DMessageFace face(font, half_offset(w));
                const int width = face.Measure(shown);
                const int s = BaseTextSize();
                // Centres the name on name_x after the record's shift: base 25, name_x 300, shift
                // 1 and width 80 give 300 + 27 - 40 = 287.
                const int x = w.name_x - int(s * -1.1) * record.shift - width / 2;
                const int y = w.text_y <= w.name_y ? w.text_y - w.name_y : 0;
                face.DrawRun(x, y, shown, record.colour, nullptr, 0);
            }
            w.speaker = L"*";
            // On a fresh page clear is still true here. Turning it false stops DrawMessageText
            // from wiping the name just drawn; on a later line the count above 0 prevents the wipe
            // anyway.
            clear = !clear;
        }
        ok = DrawMessageText(text, clear, font);
        // A line that lengthened the wait counts for at least 200 ms and at least the interval:
        // before 500, 120 added and interval 500 give 1000.
        if (waits.auto_wait > before)
            waits.auto_wait = before + std::max({200, auto_interval, waits.auto_wait - before});
        D3D_SetRenderTarget(nullptr);
    }
    if (style_font)
        style_font->Release();
    if (!ok)
        log_text_warning(line);
    return ok;
}

void FlushMessageQueue()
{
    MessageWindow& w = CurrentMessageWindow();
    std::vector<std::wstring> lines = std::move(w.queued_lines);
    // The queue is emptied before any line is shown, so text queued meanwhile waits for the next
    // flush.
    w.queued_lines.clear();
    for (const std::wstring& line : lines)
        ShowMessageLine(line);
}

void EndMessagePage(int32_t page, bool record, double wait)
{
    ++g_page_counter;
    if (record) {
        std::wstring name;
        GetScriptFrameName(0, name);
        MarkPageRead(name, page);
    }
    FlushMessageQueue();
    SetStopBeforeNextVoice(true);
    MessageWindow& w = CurrentMessageWindow();
    w.speaker.clear();
    PageWaits& waits = GetPageWaits();
    waits.strict_mode = 0;
    waits.click_wait = 1;
    waits.saved_click_wait = 1;
    RefreshButtonEnables();
    if (!SystemFlag(kMsgAutoMode) && !SystemFlag(kMsgSkipFlag))
        EndModeDisplay();
    else
        BeginModeDisplay();
    ShowEnterCursor(true);
    // Reveal time in milliseconds, less one draw time and not below 0: a clock of 1.5 and a draw
    // time of 0.25 give 1250.
    double r = message::RevealClock() - EffectiveTextDrawTime();
    if (r < 0)
        r = 0;
    const int32_t ms = int32_t(1000 * r);
    const int32_t interval = int32_t(scene_host::current().auto_interval);
    int32_t deadline = 0;
    // An explicit wait applies in every mode and counts from the end of the reveal: 1250 + 2000 =
    // 3250. Otherwise only auto mode sets a deadline: the interval alone during a voice, else the
    // longer of reveal plus interval and the wait gathered line by line. A deadline of 0 remains
    // in the other cases.
    if (wait > 0) {
        waits.auto_wait = int32_t(1000 * wait);
        deadline = ms + int32_t(1000 * wait);
    } else if (SystemFlag(kMsgAutoMode)) {
        if (IsVoicePlaying()) {
            deadline = interval;
        } else {
            const int32_t base = scene_host::current().auto_no_voice_to_skip ? 0 : ms + interval;
            deadline = std::max(base, waits.auto_wait);
        }
    }
    waits.auto_countdown = deadline;
    waits.saved_countdown = deadline;
    ActivateMessageWindowNow();
    ShowEnterCursor(!SystemFlag(kDisableInput) && w.line_count > 0);
}

void StepMessageReveal(double dt)
{
    message::TextClock() += dt;
    const double now = message::TextClock();
    const auto& records = message::RevealRecords();
    const bool due = std::any_of(records.begin(), records.end(),
                                 [now](const message::RevealRecord& r) { return r.time >= 0 && r.time <= now; });
    // The texture is tested first because EnsureMessagePlanes would create a missing one. Frames
    // with nothing due leave the render target alone.
    if (due && CurrentMessageWindow().text_texture) {
        if (EnsureMessagePlanes())
            message::DrawDueRevealRecords(0, 0);
        D3D_SetRenderTarget(nullptr);
    }
    ShowEnterCursor(message::AllRevealRecordsDrawn());
}

void RevealMessageNow()
{
    message::RevealAllNow();
    // A step of 0 draws what has become due without moving the text clock.
    StepMessageReveal(0);
}
