// A command's own arguments, written down when the command is made so that a tester's log can
// show what each started command was asked to do: the maker's name, then " name=value" for each
// argument. Numbers print as the logs print them (whole numbers in decimal, unit ids in hex,
// times and positions with six decimals), texts quoted, auras as (kind,p0,p1), held objects as
// "held" or "none", watched ones as "live" or "gone". Nothing of the game reads them, so they are
// written only while a tester's trace of the view is on (view_services().trace); otherwise the text
// stays empty and making a command costs no formatting. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "battle_view/hud/view.h"
#include "engine/driver/driver.h"

namespace tovel::Interface {

struct aura_entry_t;

struct command_args_t {
    std::string text;
};

// A unit id argument, printed in hex like the unit of an actor command.
struct unit_arg_t {
    UNIT_ID unit;
};
inline unit_arg_t unit_arg(UNIT_ID unit) { return {unit}; }

namespace command_args_detail {

void append(std::string& out, bool v);
void append(std::string& out, std::int32_t v);
void append(std::string& out, std::uint32_t v);
void append(std::string& out, std::uint64_t v);
void append(std::string& out, double v);
void append(std::string& out, const char* v);
void append(std::string& out, const std::string& v);
void append(std::string& out, const basic_string_t<wchar_t>& v);
void append(std::string& out, const basic_string_t<char8_t>& v);
void append(std::string& out, unit_arg_t v);
// An aura beside an actor's condition icons, as (kind,p0,p1).
void append(std::string& out, const aura_entry_t& v);
// The next name of a space-separated list, with its "=".
void name(std::string& out, const char*& names);

inline void append(std::string& out, float v) { append(out, double(v)); }
template <class T> void append(std::string& out, const std::shared_ptr<T>& v);
template <class T> void append(std::string& out, const std::weak_ptr<T>& v);
template <class T> void append(std::string& out, const std::optional<T>& v);
template <class A, class B> void append(std::string& out, const std::pair<A, B>& v);
template <class... T> void append(std::string& out, const std::variant<T...>& v);
template <class T> void append(std::string& out, const std::vector<T>& v);

template <class T> void append(std::string& out, const std::shared_ptr<T>& v) { out += v ? "held" : "none"; }
template <class T> void append(std::string& out, const std::weak_ptr<T>& v) { out += v.expired() ? "gone" : "live"; }
template <class T> void append(std::string& out, const std::optional<T>& v)
{
    if (v)
        append(out, *v);
    else
        out += "none";
}
template <class A, class B> void append(std::string& out, const std::pair<A, B>& v)
{
    out += "(";
    append(out, v.first);
    out += ",";
    append(out, v.second);
    out += ")";
}
template <class... T> void append(std::string& out, const std::variant<T...>& v)
{
    std::visit([&out](const auto& held) { append(out, held); }, v);
}
template <class T> void append(std::string& out, const std::vector<T>& v)
{
    out += "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            out += " ";
        append(out, v[i]);
    }
    out += "]";
}

// True while a tester's trace of the view is on.
bool wanted();

// The text of a command's arguments, written only under a trace: kept out of line, so that making
// a command without one tests the trace in the maker's own code and writes nothing.
template <class... T> [[gnu::noinline]] void write_list(std::string& out, const char* maker, const char* names,
                                                        const T&... values)
{
    out = std::string(" ") + maker;
    (void)names;
    ((name(out, names), append(out, values)), ...);
}

} // namespace command_args_detail

// The arguments of a command made by `maker`: `names` lists the values' names, space-separated.
template <class... T> command_args_t arg_list(const char* maker, const char* names, const T&... values)
{
    command_args_t a;
    if (command_args_detail::wanted())
        command_args_detail::write_list(a.text, maker, names, values...);
    return a;
}

// Writes the arguments into a command; returns it.
template <class N> std::shared_ptr<N> with_args(std::shared_ptr<N> command, const command_args_t& args)
{
    command->args += args.text;
    return command;
}
// Writes the arguments into a node that is a command.
void write_args(driver::node_t& node, const command_args_t& args);
// Writes the arguments into the node when it is a command; returns the node. Without a trace
// there is nothing to write, and this is the caller's own test.
inline std::shared_ptr<driver::node_t> described(std::shared_ptr<driver::node_t> node, const command_args_t& args)
{
    if (!args.text.empty() && node)
        write_args(*node, args);
    return node;
}

} // namespace tovel::Interface
