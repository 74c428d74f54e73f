// Sound, scene and core stack commands: a sound effect at a point of a sequence, a scene request
// for the battle's scene host, and nodes handed to the core's weak node stack.
#include <string>

#include "battle_view/actor/side_services.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view_services.h"
#include "engine/core/adv_host.h"
#include "engine/core/core.h"

namespace tovel::Interface {

// Builds sequence nodes whose lambdas do the work when the node runs, not when the command is
// called. Hooks, the scene host and the core are therefore looked up at run time, and a missing
// one makes the command do nothing. Arguments are captured by value, but the view is held as a
// plain pointer and must outlive the nodes. with_args attaches the argument list to each node.
std::shared_ptr<driver::node_t> implement_t::play_se(std::wstring name, float volume)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [name, volume]() {
                                                      // Traced ahead of the checks, so silent and nameless
                                                      // sounds show up in the trace too.
                                                      if (const auto& trace = view_services().trace)
                                                          trace("se " + std::string(name.begin(), name.end()));
                                                      if (name.empty() || volume == 0.0f)
                                                          return;
                                                      if (const auto& play = side_services().play_sound)
                                                          play(name.c_str(), volume);
                                                  }),
                     arg_list("play_se", "name volume", std::string(name.begin(), name.end()), volume));
}

node_ptr interface_t::play_se(basic_string_t<char> name, float volume)
{
    std::wstring wide;
    // Each byte becomes one wide character, with no decoding of multi-byte text. The unsigned cast
    // stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (std::int32_t i = 0; i < name.length(); ++i)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(name.c_str()[i]));
    return view->play_se(std::move(wide), volume);
}

// The lambda copies both callbacks into the request, so its own stay intact, and it does not wait
// for the scene; after travels along as the completion. The argument list records only whether
// each callback was set.
node_ptr interface_t::request_scene(std::string label, std::function<void()> before, std::function<void()> after)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(v,
                                                  [v, label, before, after]() {
                                                      if (const auto& trace = view_services().trace)
                                                          trace("scene " + label);
                                                      // Without a host the request is dropped, and neither
                                                      // before nor after is called from here.
                                                      if (!v->scene_host)
                                                          return;
                                                      core::has_adv_t::request_t request;
                                                      request.argument = label;
                                                      request.start = before;
                                                      request.completion = after;
                                                      v->scene_host->enqueue(std::move(request));
                                                  }),
                     arg_list("request_scene", "label before after", label, bool(before), bool(after)));
}

node_ptr interface_t::stack_on_core(std::weak_ptr<void> node)
{
    implement_t* v = view;
    return with_args(std::make_shared<callback_t>(v,
                                                  [v, node]() {
                                                      // An unset hook counts as skipping being off, so the
                                                      // node is still pushed.
                                                      const auto& skip = view_services().skip_enabled;
                                                      if ((skip && skip()) || !v->core)
                                                          return;
                                                      weak_stack_push(v->core->shared_state().skip_blockers, node);
                                                  }),
                     arg_list("stack_on_core", "node", node));
}

// The flag is fixed when the node is built, while the core is checked when it runs. Unlike
// stack_on_core, this does not ask skip_enabled. The weak pointer does not keep the pushed node
// alive.
std::shared_ptr<driver::node_t> implement_t::stack_on_core_unless(bool flag, std::weak_ptr<void> node)
{
    return with_args(std::make_shared<callback_t>(this,
                                                  [this, flag, node]() {
                                                      if (flag || !core)
                                                          return;
                                                      weak_stack_push(core->shared_state().skip_blockers, node);
                                                  }),
                     arg_list("stack_on_core_unless", "flag node", flag, node));
}

// Returns a real node, not null, so callers can place it like the others.
std::shared_ptr<driver::node_t> implement_t::mark_core_stack()
{
    // The core keeps no flag beside its stack of skip blockers: marking it is a no-op here.
    return with_args(std::make_shared<callback_t>(this, std::function<void()>{}), arg_list("mark_core_stack", ""));
}

} // namespace tovel::Interface
