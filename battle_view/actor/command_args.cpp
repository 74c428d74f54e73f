/*
 * Turns the arguments of commands into log text and attaches that text to the command nodes. While
 * the view has a trace, the templates of the header call name and append in turn for each
 * argument, all adding to one string. That string then travels beside the new node until described
 * hands it to write_args, which adds it to the command.
 */
#include "battle_view/actor/command_args.h"

#include <cinttypes>
#include <cstdio>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/commands.h"
#include "battle_view/hud/view_services.h"
#include "engine/driver/remembered_cast.h"

namespace tovel::Interface::command_args_detail {

namespace {

// The text is cut at 63 characters, which only a huge floating-point value can reach.
void printed(std::string& out, const char* format, auto value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

template <class C> void quoted(std::string& out, const basic_string_t<C>& v)
{
    out += '"';
    for (std::int32_t i = 0; i < v.length(); ++i) {
        const auto c = v.c_str()[i];
        // The test runs on the full-width character before narrowing, so anything but printable
        // ASCII becomes one question mark per unit. An inner quote does too, leaving quotes only
        // at the ends: a"b prints as "a?b".
        out += (c >= 32 && c < 127 && c != '"') ? char(c) : '?';
    }
    out += '"';
}

} // namespace

bool wanted() { return bool(view_services().trace); }

void append(std::string& out, bool v) { out += v ? "1" : "0"; }
void append(std::string& out, std::int32_t v) { printed(out, "%" PRId32, v); }
void append(std::string& out, std::uint32_t v) { printed(out, "%" PRIu32, v); }
void append(std::string& out, std::uint64_t v) { printed(out, "%" PRIu64, v); }
void append(std::string& out, double v) { printed(out, "%.6f", v); }
// Padded to eight digits: unit 42 prints as 0x0000002A.
void append(std::string& out, unit_arg_t v) { printed(out, "0x%08X", unsigned(v.unit)); }
void append(std::string& out, const aura_entry_t& v)
{
    out += "(";
    append(out, v.kind);
    out += ",";
    append(out, v.p0);
    out += ",";
    append(out, v.p1);
    out += ")";
}
void append(std::string& out, const char* v) { append(out, std::string(v ? v : "")); }

void append(std::string& out, const std::string& v)
{
    out += '"';
    for (char c : v)
        out += (c >= 32 && c < 127 && c != '"') ? c : '?';
    out += '"';
}

void append(std::string& out, const basic_string_t<wchar_t>& v) { quoted(out, v); }
void append(std::string& out, const basic_string_t<char8_t>& v) { quoted(out, v); }

// Moves the caller's pointer past the name it copies. From "unit kind" the first call adds "
// unit=" and stops at the space, the second adds " kind=".
void name(std::string& out, const char*& names)
{
    while (*names == ' ')
        ++names;
    out += ' ';
    while (*names && *names != ' ')
        out += *names++;
    out += '=';
}

} // namespace tovel::Interface::command_args_detail

namespace tovel::Interface {

void write_args(driver::node_t& node, const command_args_t& args)
{
    // A node that is not a command is left alone.
    if (auto* command = driver::remembered_cast<command_t>(&node))
        command->args += args.text;
}

} // namespace tovel::Interface

namespace tovel::Interface {

std::shared_ptr<driver::node_t> on_actor(implement_t* view, UNIT_ID unit, const command_args_t& args,
                                         std::function<void(actor_t&)> action)
{
    return described(on_actor(view, unit, std::move(action)), args);
}

std::shared_ptr<driver::node_t> on_field(implement_t* view, const command_args_t& args, std::function<void()> action)
{
    return described(on_field(view, std::move(action)), args);
}

} // namespace tovel::Interface
