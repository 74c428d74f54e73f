// The operation guide's cell texts: battle texts for the names, the key configuration's labels
// for the keyboard and pad columns.
#include "battle_view/hud/guide_text.h"

#include <regex>
#include <string>
#include <vector>

#include "data/btText.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/key_names.h"

namespace tovel::Interface {

namespace {

// Builds the text of one guide cell. The public entry asks a row-and-column switch, which takes
// keyboard and pad cells from live key bindings and the rest from battle texts. Empty text stays
// empty through the helpers, and only the entry turns it into a dash, after which it cuts
// alternatives and appends the direction keys.
constexpr std::int32_t direction_row = 326;

// Copies the characters out, so the result stays valid after a temporary shared string is gone.
std::wstring text_of(const shared_wstring& text) { return std::wstring(text.view()); }

std::wstring battle_text(std::int32_t row, std::int32_t variant)
{
    // Checked before the casts below, which would turn a negative id into a huge unsigned one.
    if (row < 0 || variant < 0)
        return {};
    return text_of(data::battle_text_wide(data::get_battle_text_variant(0, std::uint32_t(row), std::uint32_t(variant))));
}

std::wstring label(std::int32_t kind, std::int32_t code) { return text_of(binding_text(kind, code)); }

std::wstring wrap_if(bool combined, std::wstring text)
{
    return combined ? L"(" + text + L")" : text;
}

// The non-empty labels in order, each distinct text once, separated by " / "; wrapped in
// parentheses when combined and two or more were joined.
std::wstring join(const std::vector<std::wstring>& labels, bool combined)
{
    std::vector<std::wstring> kept;
    for (const auto& l : labels) {
        if (l.empty())
            continue;
        bool seen = false;
        for (const auto& k : kept)
            seen = seen || k == l;
        if (!seen)
            kept.push_back(l);
    }
    std::wstring out;
    for (size_t i = 0; i < kept.size(); ++i)
        out += (i ? L" / " : L"") + kept[i];
    // Counts what is left after duplicates: two bindings that both read "A" give a plain A without
    // parentheses.
    return wrap_if(combined && kept.size() >= 2, std::move(out));
}

bool arrow_directions(const data::KEYCFG& config)
{
    // Compared slot by slot, so arrow keys bound to swapped directions do not count as the default
    // layout.
    const std::uint8_t arrows[4] = {0x25, 0x26, 0x27, 0x28};
    for (int i = 0; i < 4; ++i)
        if (config.direction_keys[i] != arrows[i])
            return false;
    return true;
}

// The keyboard's direction keys when they are not the arrow keys: up, left, down, right.
std::wstring direction_keys_text(bool combined)
{
    std::vector<std::wstring> labels;
    bool single = true;
    for (std::int32_t code : {51, 50, 53, 52}) {
        labels.push_back(label(data::KEYCFG::kind_keyboard, code));
        single = single && labels.back().size() == 1;
    }
    // Four one-character labels run together, as in WASD, and need no parentheses even when
    // combined. One longer or empty label switches the whole text to the slash form.
    if (single) {
        std::wstring out;
        for (const auto& l : labels)
            out += l;
        return out;
    }
    std::wstring out;
    for (size_t i = 0; i < labels.size(); ++i)
        out += (i ? L" / " : L"") + labels[i];
    return wrap_if(combined, std::move(out));
}

std::wstring device_text(std::int32_t row, std::int32_t column, bool combined)
{
    // The name and second-text columns never depend on bindings.
    if (column != 2 && column != 3)
        return battle_text(row, column);
    const std::int32_t kind = column == 2 ? data::KEYCFG::kind_keyboard : data::KEYCFG::kind_pad;
    switch (row) {
    case 324:
        return label(kind, 2);
    case 325: {
        // The key configuration keeps no option byte per device: the walk is always the held
        // key together with the direction.
        const std::wstring held = label(kind, 3);
        // Without a held key the cell counts as empty, so no text starting with a plus sign comes
        // out.
        if (held.empty())
            return {};
        return held + L" + " + text_of(data::battle_text_wide(data::get_battle_text(0, 324)));
    }
    case direction_row:
        // The stock battle text serves the pad and the default arrow layout; only rebound keyboard
        // directions are spelled out.
        if (kind == data::KEYCFG::kind_keyboard && !arrow_directions(data::KEYCFG::instance()))
            return direction_keys_text(combined);
        return battle_text(row, column);
    case 327:
        return label(kind, 1);
    case 328:
        return label(kind, 5);
    case 329:
        return label(kind, 6);
    case 331:
        // The keyboard cell also names a fixed key, which therefore shows even when nothing is
        // bound to code 7.
        if (kind == data::KEYCFG::kind_keyboard)
            return join({label(kind, 7), key_name_text(0x1B)}, combined);
        return label(kind, 7);
    case 332:
        return join({label(kind, 12), label(kind, 13), label(kind, 14)}, combined);
    case 333:
        return join({label(kind, 8), label(kind, 9)}, combined);
    case 334:
        return join({label(kind, 10), label(kind, 11)}, combined);
    default:
        return battle_text(row, column);
    }
}

} // namespace

shared_wstring binding_text(std::int32_t kind, std::int32_t code)
{
    return data::KEYCFG::instance().binding_label(kind, code);
}

shared_wstring guide_key_text(std::int32_t row, std::int32_t column, std::int32_t combine, bool strip)
{
    const bool suffixed = combine != 0 && (column == 2 || column == 3) && (row == 328 || row == 329);
    std::wstring text = device_text(row, column, suffixed);
    // Returns before the suffix step, so an unbound action shows a dash and never a dash plus
    // directions.
    if (text.empty())
        return shared_wstring(L"-");
    if (strip) {
        // Needs at least one character after the slash, so a label that is only "/" survives.
        static const std::wregex after_slash(L"\\s*/.+");
        text = std::regex_replace(text, after_slash, L"");
    }
    // Added after the cut, so slashes between direction keys remain. With Z bound and WASD
    // directions, combine 2 gives "Z + WASD"; combine 1 reads column 0, the direction row's name,
    // instead.
    if (suffixed) {
        const std::wstring suffix = device_text(direction_row, combine == 1 ? 0 : column, true);
        if (!suffix.empty())
            text += L" + " + suffix;
    }
    return shared_wstring(text.c_str(), int(text.size()));
}

} // namespace tovel::Interface
