/*
 * Plays battle orders on a real battle view without drawing it, frame by frame, and logs what the
 * view does. Orders become commands in two sequence containers, unit and shared; each core advance
 * runs them, and hooks on the containers and the trace service collect lines that are printed once
 * per frame. The hooks, counters and random seed are shared by the whole program, so the
 * constructor resets the counters and seed, and the hooks are set only around the work they watch.
 * Callers join in through before_first, which runs once before any work, and after_frame, which
 * follows each logged frame.
 */
#include "tools/battlesim/present.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/act/motion_table.h"
#include "battle_view/act/action_sequence.h"
#include "battle_view/act/execute.h"
#include "battle/act/presentation_random.h"
#include "battle_view/actor/commands.h"
#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/hud.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"
#include "engine/core/core.h"
#include "engine/core/has_3d.h"
#include "foundation/memory/pre_shared.h"
#include "tools/battlesim/hud_snapshot.h"
#include "tools/battlesim/view_decisions.h"

namespace battlesim {

namespace act = tovel::battle::act;

namespace {

// The class name of a command without its namespaces, enclosing functions or template arguments.
std::string command_name(const tovel::driver::node_t& node)
{
    // The node is a polymorphic reference, so typeid gives the class of the actual command. The
    // demangled text comes from malloc, hence std::free as deleter; if demangling fails, the
    // mangled name is used.
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    const std::string full = status == 0 && plain ? plain.get() : mangled;
    // Text inside angle brackets or parentheses is dropped before the last "::" is sought, since
    // arguments may hold "::" too. For example "a::f(int)::look_t<b::c>" flattens to
    // "a::f::look_t" and gives "look_t"; a search in the full text would have given "c>".
    std::string flat;
    int depth = 0;
    for (char c : full) {
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0)
            flat += c;
    }
    const size_t colon = flat.rfind("::");
    return colon == std::string::npos ? flat : flat.substr(colon + 2);
}

// What a command shows of its arguments: its unit or units, a wait's time, then what its maker
// wrote down (the maker's name and its own arguments).
std::string command_args(const tovel::driver::node_t& node)
{
    std::string args;
    char text[64];
    // The casts are independent tests, not alternatives: a command that has an actor and is also a
    // wait shows both parts. Each part written here brings its own leading space.
    if (const auto* one = dynamic_cast<const tovel::Interface::has_actor_t*>(&node)) {
        std::snprintf(text, sizeof text, " unit=0x%08X", unsigned(one->unit));
        args += text;
    }
    if (const auto* many = dynamic_cast<const tovel::Interface::has_actors_t*>(&node)) {
        args += " units=[";
        for (size_t i = 0; i < many->units.size(); ++i) {
            std::snprintf(text, sizeof text, "%s0x%08X", i ? " " : "", unsigned(many->units[i]));
            args += text;
        }
        args += "]";
    }
    if (const auto* wait = dynamic_cast<const tovel::Interface::wait_time_t*>(&node)) {
        std::snprintf(text, sizeof text, " seconds=%.6f", wait->remaining);
        args += text;
    }
    if (const auto* command = dynamic_cast<const tovel::Interface::command_t*>(&node))
        args += command->args;
    return args;
}

} // namespace

struct presenter_t::parts_t {
    tovel::core::has_3d_t layer;
    std::shared_ptr<tovel::core::core_t> core;
    std::unique_ptr<tovel::Interface::implement_t> view;
    std::unique_ptr<tovel::Interface::interface_t> facade;
    // Lines gathered since the last print, oldest first. Starts carry a leading \x01 so that
    // write_line can tell them from traced text.
    std::vector<std::string> lines;
    bool used = false;
    // Counts every core advance over the presenter's life, while local starts again with each
    // list.
    int frames = 0;
    // The frame of the list being played (0 while its orders are executed).
    int local = 0;

    // Writes down every command that starts in either sequence container.
    void watch_starts()
    {
        auto watch = [this](tovel::driver::container_t* container, const char* origin) {
            container->on_start = [this, origin](const tovel::driver::node_t& node) {
                // Nodes that are not commands start unlogged.
                if (!dynamic_cast<const tovel::Interface::command_t*>(&node))
                    return;
                char head[64];
                // The time is that of the frame being played: a command started in frame 30 is
                // stamped 0.500000, one started while orders are executed 0.000000.
                std::snprintf(head, sizeof head, "%.6f %s ", local / 60.0, origin);
                lines.push_back(std::string("\x01") + head + command_name(node) + command_args(node));
            };
        };
        watch(view->get_unit_sequences(), "unit");
        watch(view->get_shared_state(), "shared");
    }
    void unwatch_starts()
    {
        view->get_unit_sequences()->on_start = nullptr;
        view->get_shared_state()->on_start = nullptr;
    }
    // One line of the frame: a started command, or what the view traced.
    void write_line(const std::string& line, std::ostream& out) const
    {
        if (!line.empty() && line[0] == '\x01')
            out << "  present f" << local << " " << line.substr(1) << "\n";
        else
            out << "  present f" << local << ": " << line << "\n";
    }
};

presenter_t::presenter_t() : parts_(std::make_unique<parts_t>())
{
    auto& p = *parts_;
    p.core = tovel::pre_shared::make<tovel::core::core_t>(&p.layer, nullptr);
    p.layer.attach(*p.core);
    p.view = std::make_unique<tovel::Interface::implement_t>(*p.core, &p.layer);
    p.facade = std::make_unique<tovel::Interface::interface_t>(p.view.get(), p.core.get());
    // These values live outside the presenter, so without the resets a second presenter in one
    // process would carry on from the first one's counters and random sequence.
    act::reset_motion_table();
    act::presentation_counter() = 0;
    act::warp_counter() = 0;
    act::seed_presentation_random(1);
    // Shaken frames repeat from run to run, so that a drawn frame at a hit matches its picture.
    p.layer.implementation().seed_shake({1, 2, 3, 4});
}

presenter_t::~presenter_t()
{
    release_view_tokens();
    tovel::Interface::reset_view_services();
    act::timing_observer() = nullptr;
    auto& p = *parts_;
    // Taken down in reverse order of making: the facade points to the view and the core, and the
    // view was built on the core. The layer, a plain member, goes last with parts_.
    p.facade.reset();
    p.view.reset();
    p.core.reset();
}

tovel::core::has_3d_t& presenter_t::layer() { return parts_->layer; }
tovel::core::core_t& presenter_t::core() { return *parts_->core; }
tovel::Interface::interface_t& presenter_t::facade() { return *parts_->facade; }

void presenter_t::start()
{
    auto& p = *parts_;
    if (p.used)
        return;
    // Set before the callback because before_first may itself call play, which comes back here;
    // set afterwards, that would recurse without end.
    p.used = true;
    if (before_first)
        before_first();
}

tovel::core::frame_record_t sixtieth_frame()
{
    tovel::core::frame_record_t record;
    record.time = 1.0 / 60.0;
    record.advance_time = 1.0 / 60.0;
    record.running = 1;
    record.input_enabled = 1;
    record.top = 1;
    return record;
}

void presenter_t::advance_core(double seconds)
{
    auto& p = *parts_;
    tovel::core::frame_record_t record = sixtieth_frame();
    record.time = record.advance_time = seconds;
    p.core->advance_nodes().advance_all(record);
    ++p.frames;
}

void presenter_t::frame(int local, std::ostream& out)
{
    auto& p = *parts_;
    p.local = local;
    // local is set before the advance, since commands that start during it read it for their time
    // stamp.
    advance_core();
    for (const auto& l : p.lines)
        p.write_line(l, out);
    p.lines.clear();
    // Runs after the frame's lines are out, so anything the callback logs follows them. It gets
    // the running total, not the number within the list.
    if (after_frame)
        after_frame(p.frames);
}

void presenter_t::advance(int frames, std::ostream& out)
{
    auto& p = *parts_;
    // Must come before the hooks are set: a play inside before_first clears the trace and both
    // on_start hooks when it ends. Once started, this does nothing.
    start();
    tovel::Interface::view_services().trace = [&p](const std::string& line) { p.lines.push_back(line); };
    p.watch_starts();
    for (int i = 1; i <= frames; ++i)
        frame(i, out);
    p.unwatch_starts();
    tovel::Interface::view_services().trace = nullptr;
}

void presenter_t::view(const nlohmann::json& decision, const std::string& where, std::ostream& out)
{
    start();
    // Commands write their arguments down only while a trace is on; what the decision itself
    // traces is not the frames' to print.
    tovel::Interface::view_services().trace = [](const std::string&) {};
    // The decision acts on the view at once and returns how many frames to run for it; advance
    // then puts its own collecting trace in place of this one.
    const int frames = view_decision(*parts_->facade, decision, where, out);
    advance(frames, out);
}

// Returns true when both containers ran empty within most_frames. Empty orders are allowed: they
// let commands already queued play out, as the set-up of a battle does.
bool presenter_t::play(act::order_list_t orders, std::ostream& out, const std::function<void()>& queue)
{
    auto& p = *parts_;
    start();
    p.lines.clear();
    p.local = 0;
    tovel::Interface::view_services().trace = [&p](const std::string& line) { p.lines.push_back(line); };
    p.watch_starts();
    // The observer holds the caller's stream by reference, so it is cleared before returning.
    act::timing_observer() = [&out](const act::action_t& a, const act::timing_t& t) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "  present action %llu: t0=%.6f t1=%.6f t2=%.6f t3=%.6f t4=%.6f t5=%.6f t6=%.6f t7=%.6f "
                      "t8=%.6f t9=%.6f t10=%.6f stepped=%d delay=%s presentation_serial=%u\n",
                      static_cast<unsigned long long>(a.serial), t.t0, t.t1, t.t2, t.t3, t.t4, t.t5, t.t6, t.t7,
                      t.t8, t.t9, t.t10, int(t.stepped), t.delay ? "set" : "none", a.presentation_serial);
        out << line;
    };
    // Called with the hooks already on, so commands it starts are logged under f0 along with those
    // of the orders.
    if (queue)
        queue();
    act::execute_orders(*p.facade, orders);
    // The list goes once executed, as the game's lists do: what its orders hold lives on only in
    // the commands made of them (a discarded object is let go when its discard plays).
    const bool executed = !orders.empty();
    orders.clear();
    auto idle = [&p] { return p.view->get_unit_sequences()->empty() && p.view->get_shared_state()->empty(); };
    int frame_number = 0;
    for (const auto& l : p.lines)
        p.write_line(l, out);
    p.lines.clear();
    // With nothing queued no frame runs and the log says "idle after 0 frames".
    while (!idle() && frame_number < most_frames)
        frame(++frame_number, out);
    // Asked again because the loop also ends at the limit: a view that empties on exactly the last
    // allowed frame still counts as settled.
    const bool settled = idle();
    out << "  present " << (settled ? "idle" : "not idle") << " after " << frame_number << " frames\n";
    p.unwatch_starts();
    tovel::Interface::view_services().trace = nullptr;
    act::timing_observer() = nullptr;
    // The HUD is written only after a list that had orders and played to its end; an empty list or
    // one cut off at the limit logs no snapshot.
    if (settled && executed && p.view->cockpit && p.view->cockpit->hud) {
        std::ostringstream hud;
        write_hud_snapshot(*p.view->cockpit->hud, hud);
        std::istringstream lines(hud.str());
        for (std::string line; std::getline(lines, line);)
            out << "  present " << line << "\n";
    }
    return settled;
}

} // namespace battlesim
