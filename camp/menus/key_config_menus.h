// The camp's key configuration: the device choice (keyboard or pad; offered only when a pad was
// found at start-up) and the command list of one device, which shows every command with its
// current binding and resets the device's bindings to the defaults after a question. The bindings
// live in the key configuration, which saves them to its file. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/core/node.h"

namespace tovel::data {
class KEYCFG;
}

namespace tovel::camp {

enum key_config_text : std::int32_t {
    kc_text_unbound = 15,
    kc_text_keyboard = 64,
    kc_text_pad = 65,
    kc_text_reset = 67,
    kc_text_reset_question = 316,
    kc_text_reset_done = 317,
    kc_text_walk_unbound = 320,
    kc_text_walk_bound = 321,
};
// The battle text category of the command names (their list: 1 description, 5 help title).
constexpr std::uint32_t command_name_table = 4;
// The command list's reset row.
constexpr std::int32_t kc_reset_row = INT32_MIN;

// The commands of the list in order, with the device they are hidden for (-1: none).
struct kc_command_t {
    std::int32_t command;
    std::int32_t hidden_for;
};
const std::vector<kc_command_t>& kc_command_table();
// The commands one device's list shows, in order.
std::vector<std::int32_t> kc_commands_for(std::int32_t device);

class key_config_base_t : public menu_node_t {
public:
    key_config_base_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
    ~key_config_base_t() override;

    data::KEYCFG* keycfg;
    std::shared_ptr<void> balloon_show;
    std::pair<float, float> position;
};

class key_config_menu_t : public key_config_base_t {
public:
    key_config_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    std::wstring caption() const override { return L"key devices"; }
};

class kc_targets_menu_t : public key_config_base_t {
public:
    kc_targets_menu_t(const std::shared_ptr<node_t>& self, system_t& system, const std::vector<std::weak_ptr<node_t>>& path,
                      std::int32_t device);
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    std::wstring caption() const override { return device == 2 ? L"pad keys" : L"keyboard keys"; }

    std::int32_t device;

private:
    void reset_to_defaults();
};

// The binding label of a command on a device ("-" text 15 when unbound).
std::wstring kc_binding_label(const data::KEYCFG& config, std::int32_t device, std::int32_t command);
// Copies the defaults' keyboard (device 1) or pad (device 2) bindings into the configuration; the
// other device's bindings stay. False for another device.
bool copy_device_bindings(data::KEYCFG& into, const data::KEYCFG& defaults, std::int32_t device);

// Opens the key configuration beside the node: the device choice when a pad was found, else the
// keyboard's command list. False when nothing opened.
std::shared_ptr<menu_node_t> make_key_config_for(system_t& system, node_t* parent);
std::shared_ptr<key_config_menu_t> make_key_config_menu(system_t& system, node_t* parent);
std::shared_ptr<kc_targets_menu_t> make_kc_targets_menu(system_t& system, node_t* parent, std::int32_t device);

// Whether a game pad was found at start-up (the program says so; false until then).
void set_pad_found(bool found);
bool pad_found();
// A hook the key configuration's saves go through (tests and tools); empty: the key file.
void set_key_config_saver(std::function<bool(const data::KEYCFG&)> saver);

} // namespace tovel::camp
