// Laying one line of message text out into a message window's text texture: the text is broken
// into lines that fit the window's columns, words, numbers and punctuation stay together as the
// language asks, line heads are indented, a hyphen marks a word cut at a line end, ruby readings
// sit above their base text and inline colour codes stay in effect. The glyphs are either drawn
// at once or scheduled one by one for the typewriter reveal (message/reveal.h).
//
// The layout only measures and hands runs of text on: the font is a MessageFace (the real one
// wraps a D3DFont, tests use a fixed-width fake), so every position is exact without a device.
//
// Markup the layout knows: "{base/reading}" ruby (or "{text}" one unbreakable unit, "{/x}" and
// "{}" nothing), "[RRGGBB]" or "[AARRGGBB]" colour codes ("[]" restores the line colour),
// "<...>" groups kept whole when the font's style allows them; doubled openers are the plain
// character.
//
// Main thread only: the unit and run lists are per-thread scratch lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace message {

// Style flag word bits of a message font.
constexpr uint32_t kStyleAngleGroups = 1u << 25;  // set: "<...>" is a group (with square groups)
constexpr uint32_t kStyleNoSquareGroups = 1u << 26;  // set: "[...]" is plain text
constexpr uint32_t kStyleFixedColour = 0x100;     // colour codes restore the line colour
// Draw flag bit: the font is proportional.
constexpr uint32_t kDrawProportional = 0x2;

// What the layout needs of a font. Drawing is optional (a measuring-only face does nothing).
class MessageFace {
public:
    virtual ~MessageFace() = default;
    // Width in pixels of the text drawn as one string.
    virtual int Measure(std::wstring_view text) const = 0;
    // The font's cell size (em); 0 when it has none.
    virtual int CellSize() const = 0;
    virtual int CellWidth() const { return CellSize(); }
    virtual int LineHeight() const = 0;
    virtual uint32_t StyleFlags() const = 0;
    virtual uint32_t DrawFlags() const = 0;
    // Draws a run at (x, y) in both halves of the text texture. carried: the inline colour carried
    // from run to run (0: none yet); updated.
    virtual void DrawRun(int x, int y, std::wstring_view text, uint32_t colour, uint32_t* carried, int mode) {}
};
using MessageFacePtr = std::shared_ptr<MessageFace>;

// The closing character of a group opener under a font's style flags, else 0.
int SelectGroupCloser(uint32_t style_flags, int c);

// Word glue: letters, digits and the three no-break spaces.
bool IsWordGlue(std::wstring_view grapheme);
bool IsDigitGrapheme(std::wstring_view grapheme);

// The language's line rules and the player's settings the layout reads; FromCurrent fills it
// from the current language, the localised texts and the settings.
struct LayoutRules {
    bool prohibit_line_start = true;  // wrap flag 0
    bool indent_line_head = true;     // wrap flag 1
    bool word_divider = true;
    bool use_ruby = true;
    std::wstring no_line_start;  // localised text 10
    std::wstring openers;        // localised text 11
    std::wstring indent;         // localised text 223
    int columns = 28;
    int base_size = 25;          // the message font size, for the fall-back em and ruby placement
    double draw_time = 0;        // seconds per grapheme; 0 or less: no reveal
    static LayoutRules FromCurrent();
};

// Where the laid-out text goes.
class LayoutSink {
public:
    virtual ~LayoutSink() = default;
    // Immediate drawing of a run (the face's DrawRun by default).
    virtual void DrawRun(MessageFace& face, int x, int y, std::wstring_view text, uint32_t colour, uint32_t* carried)
    {
        face.DrawRun(x, y, text, colour, carried, 0);
    }
    // One grapheme scheduled for the reveal; the clock advances when asked.
    virtual void Reveal(const MessageFacePtr& face, int x, int y, std::wstring_view text, uint32_t colour,
                        bool advance_clock) = 0;
    // The enter cursor follows the grapheme that starts at (x, y), n code units long.
    virtual void CursorAfter(MessageFace& face, int x, int y, int n) {}
    // The ruby font; null when readings are not drawn.
    virtual MessageFacePtr RubyFace() { return nullptr; }
};

struct LayoutResult {
    bool ok = true;
    int lines = 1;
    int units = 0;
};

LayoutResult LayoutMessageText(const LayoutRules& rules, int start_x, int start_y, int line_height,
                               std::wstring_view text, uint32_t colour, const MessageFacePtr& face, bool reveal,
                               LayoutSink& sink);

// The colour a "[...]" code gives after `line_colour` (ParseInlineColour): empty or a fixed-colour
// font restores the line colour; otherwise the hexadecimal number, alpha 255 below 0x1000000,
// alpha scaled by the line colour's.
uint32_t ParseInlineColour(std::wstring_view code, uint32_t line_colour, uint32_t style_flags);

// The text without markup: ruby bases, plain groups' text, newlines as "\n".
std::wstring StripMessageMarkup(std::wstring_view text, uint32_t style_flags);
// kind 2: graphemes; kind 1: bytes in the thread code page; else UTF-16 units (markup skipped).
uint32_t GetMessageLength(std::wstring_view text, int kind, uint32_t style_flags);

// Ruby line offset and draw-point start offsets from the message font size (the layout's fixed
// placements).
int RubyLineOffset(int base_size);
struct DrawPointOffset {
    int x, y;
};
DrawPointOffset DrawPointStart(int base_size);

} // namespace message
