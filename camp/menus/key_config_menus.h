// The camp's key configuration: the device choice (keyboard or pad; offered only when a pad was
// found at start-up), the command list of one device, which shows every command with its current
// binding and resets the device's bindings to the defaults after a question, and the reception
// node of one command, which waits for the key or button to bind. The bindings live in the key
// configuration, which saves them to its file. Main thread only.
#pragma once

#include <array>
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
    kc_text_press_key = 312,
    kc_text_press_button = 313,
    kc_text_key_refused = 314,
    kc_text_reception_back = 318,
    kc_text_clear = 319,
};
// The reception node's row values: back, clear, and clear with nothing to clear.
constexpr std::int32_t kc_row_back = 43;
constexpr std::int32_t kc_row_clear = 66;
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

// Waits for the key (device 1) or pad button (device 2) of one command and binds the first newly
// pressed one, taking it from the other commands of its group; its rows clear the binding or go
// back. It reads the raw device tables each frame through the camp core's input pass, ahead of
// the grid menu; with the keyboard the grid menu swallows every key, so keys pressed to be bound
// never move the cursor (only pointer choices and Escape reach it).
class kc_reception_node_t : public key_config_base_t, public inputter::node_t {
public:
    kc_reception_node_t(const std::shared_ptr<camp::node_t>& self, system_t& system,
                        const std::vector<std::weak_ptr<camp::node_t>>& path, std::int32_t device, std::int32_t command);
    ~kc_reception_node_t() override;
    void refresh() override;
    void decide(const menu_row_t& row, const any::CAny& value, inputter::state_t& state, bool from_mouse) override;
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments) override;
    std::int32_t on_input_id(std::int32_t input_id, bool repeat, bool from_mouse) override;
    bool follows_player() override { return false; }
    std::wstring caption() const override { return L"key reception"; }
    bool input(inputter::state_t& state) override;

    std::int32_t device;
    std::int32_t command;
    std::shared_ptr<void> help;
    bool back_help_muted = true;
    bool ready = false;
    // Backspace, Space and pad buttons 1 and 2 count on release: one still down from the choice
    // that opened the node must first be seen up once.
    std::array<std::uint8_t, 255> key_held;
    std::array<std::uint8_t, 32> button_held;

private:
    void build();
    // Saves, "se001" and closes; false (and "se003") when the final assignment failed.
    bool bound(bool assigned, inputter::state_t& state);
    // Binds the code, first taking it from its other users; false (and "se003") when it failed.
    bool take_and_bind(const std::function<bool(std::int32_t, std::int32_t)>& assign,
                       const std::vector<std::int32_t>& users, std::int32_t code, std::int32_t none,
                       inputter::state_t& state);
    bool scan_keyboard(inputter::state_t& state);
    bool scan_pad(inputter::state_t& state);
};

// Whether a command has a binding on a device (commands 50-57: their one-byte key slot).
bool kc_is_bound(const data::KEYCFG& config, std::int32_t device, std::int32_t command);
// Writes one keyboard binding (code 0: none): commands 50-57 into their key slot, others into
// every keyboard entry of the command; false when the command has no entry.
bool kc_assign_key(data::KEYCFG& config, std::int32_t command, std::int32_t code);
// Writes one pad binding (button -1: none) into every entry of the command; false when it has none.
bool kc_assign_button(data::KEYCFG& config, std::int32_t command, std::int32_t button);
// The reception node for a command, taken into the core's input pass; empty when none was made.
std::shared_ptr<kc_reception_node_t> make_kc_reception_node(system_t& system, node_t* parent, std::int32_t device,
                                                            std::int32_t command);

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
