// The commands of what actors carry besides their bodies: auras, condition icons, footers, markers,
// the radar refresh and the units' voices.
#include <string>
#include <utility>

#include "battle_view/actor/creators.h"
#include "battle_view/actor/decorations.h"
#include "battle_view/actor/voices.h"
#include "battle_view/hud/view_services.h"

namespace tovel::Interface {

namespace {

// The lines a voice command asks for, as the view's trace shows them: "voice speaker:variant:line".
void trace_voices(const std::vector<voice_line_t>& entries)
{
    // Bound by reference and tested first, so that with no sink installed the text below is not
    // built.
    const auto& sink = view_services().trace;
    if (!sink)
        return;
    // Entries {3, 0, 12} and {4, 1, 7} give "voice 3:0:12 4:1:7"; an empty list still sends the
    // bare word "voice".
    std::string line = "voice";
    for (const auto& e : entries)
        line += " " + std::to_string(e.speaker) + ":" + std::to_string(e.variant) + ":" + std::to_string(e.line);
    sink(line);
}

} // namespace

node_ptr make_aura_command(implement_t* view, UNIT_ID unit, aura_entry_t entry, bool on)
{
    return on_actor(view, unit, arg_list("aura", "kind p0 p1 on", entry.kind, entry.p0, entry.p1, on),
                    [entry, on](actor_t& actor) { actor.set_aura(entry, on); });
}

// Both lists are captured by value, so what the caller does to its own vectors afterwards does not
// reach the node. They go to the actor in one call.
node_ptr make_conditions_command(implement_t* view, UNIT_ID unit, std::vector<std::int32_t> ids,
                                 std::vector<aura_entry_t> auras)
{
    return on_actor(view, unit, arg_list("conditions", "ids auras", ids, auras),
                    [ids, auras](actor_t& actor) { actor.set_conditions(ids, auras); });
}

node_ptr make_footer_text_command(implement_t* view, UNIT_ID unit, basic_string_t<wchar_t> text)
{
    return on_actor(view, unit, arg_list("footer_text", "text", text),
                    [text](actor_t& actor) { actor.set_footer_text(text); });
}

// The order of the values changes on the way: the creator takes the mode last, set_footer_number
// takes it first. All three are arithmetic types, so a mix-up would convert silently and still
// compile.
node_ptr make_footer_number_command(implement_t* view, UNIT_ID unit, double value, double maximum, std::int32_t mode)
{
    return on_actor(view, unit, arg_list("footer_number", "value maximum mode", value, maximum, mode),
                    [value, maximum, mode](actor_t& actor) { actor.set_footer_number(mode, value, maximum); });
}

// Text and number are both captured, because the choice between them is left to set_footer_value
// when the node runs.
node_ptr make_footer_value_command(implement_t* view, UNIT_ID unit, basic_string_t<wchar_t> text, std::int32_t mode,
                                   double value, double maximum)
{
    return on_actor(
        view, unit, arg_list("footer_value", "text mode value maximum", text, mode, value, maximum),
        [text, mode, value, maximum](actor_t& actor) { actor.set_footer_value(text, mode, value, maximum); });
}

// A field command, since the hold concerns no single unit. The node holds the owner weakly and so
// does not prolong the hold by waiting in a sequence.
node_ptr make_footer_hold_command(implement_t* view, std::weak_ptr<void> owner)
{
    return on_field(view, arg_list("footer_hold", "owner", owner), [view, owner]() {
        if (view)
            view->hold_gauge_footers(owner);
    });
}

// The flag is program-wide, hence the null view. It changes when the node runs, not when it is
// created, and no owner ends the hold: it lasts until something writes false.
node_ptr make_marker_hold_command(bool hold)
{
    return on_field(nullptr, arg_list("marker_hold", "hold", hold), [hold]() { marker_hold_flag() = hold; });
}

node_ptr make_marker_blocker_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> blocker)
{
    return on_actor(view, unit, arg_list("marker_blocker", "blocker", blocker),
                    [blocker](actor_t& actor) { actor.add_marker_blocker(blocker); });
}

node_ptr make_marker_hide_command(implement_t* view, UNIT_ID unit, std::weak_ptr<void> owner)
{
    return on_actor(view, unit, arg_list("marker_hide", "owner", owner), [owner](actor_t& actor) {
        // An owner gone before the command runs would hide nothing, so it is not listed.
        if (owner.expired())
            return;
        // Trims the expired tail before adding, which limits growth. An expired entry in front of
        // a live one stays: {gone, live, gone} becomes {gone, live} and then takes the new owner.
        // A non-empty list therefore doesn't prove that a hider lives.
        drop_expired_back(actor.marker.hiders);
        actor.marker.hiders.push_back(owner);
    });
}

// The argument list copies the ids at creation, while the node shares the set itself and reads it
// when it runs.
node_ptr make_update_markers_command(implement_t* view, std::shared_ptr<const std::set<UNIT_ID>> units)
{
    return on_field(view,
                    arg_list("update_markers", "units",
                             units ? std::vector<UNIT_ID>(units->begin(), units->end()) : std::vector<UNIT_ID>()),
                    [view, units]() {
                        if (!view)
                            return;
                        // Goes over every actor rather than the set's units, since an actor that
                        // has left the set must have its in_set cleared too.
                        for (auto& [unit, actor] : view->actors)
                            if (actor) {
                                // Written before update so that update meets the new membership. A
                                // null set counts as empty here and clears in_set on every actor.
                                actor->marker.in_set = units && units->count(unit) != 0;
                                actor->marker.update(view);
                            }
                    });
}

node_ptr make_reset_markers_command(implement_t* view, std::shared_ptr<const std::set<UNIT_ID>> units)
{
    return on_field(view,
                    arg_list("reset_markers", "units",
                             units ? std::vector<UNIT_ID>(units->begin(), units->end()) : std::vector<UNIT_ID>()),
                    [view, units]() {
                        // Unlike the update command, a null set does nothing at all here.
                        if (!view || !units)
                            return;
                        // Walking the actors and testing the set passes over units in the set that
                        // have no actor.
                        for (auto& [unit, actor] : view->actors)
                            if (actor && units->count(unit))
                                actor->marker.reset(view);
                    });
}

node_ptr make_speak_command(implement_t* view, std::int32_t speaker, std::int32_t line, follow_ups_t follow)
{
    return on_field(view, arg_list("speak", "speaker line", speaker, line), [view, speaker, line, follow]() {
        // Traced when the node runs, just before the line is spoken, so the trace follows the
        // order of play and not of creation.
        trace_voices({{speaker, 0, line}});
        speak_entry(view, {speaker, 0, line}, follow);
    });
}

node_ptr make_speak_lines_command(implement_t* view, std::vector<voice_line_t> entries, follow_ups_t follow)
{
    // The argument list shows just the number of lines; the lines themselves reach the trace when
    // the node runs.
    return on_field(view, arg_list("speak_lines", "lines", std::int32_t(entries.size())), [view, entries, follow]() {
        trace_voices(entries);
        speak_entries(view, entries, follow);
    });
}

node_ptr make_radar_update_command(implement_t* view, bool keep_revealed)
{
    return on_field(view, arg_list("radar_update", "keep_revealed", keep_revealed), [view, keep_revealed]() {
        if (view)
            view->refresh_markers_and_radar(keep_revealed);
    });
}

} // namespace tovel::Interface
