// The input application as the rest of the program reads it: the key table, the pad button
// block, the poll counter, the key-binding stack and the logical mouse cursor of a mode.
// One program-wide input application; main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class DIApplication {
public:
    // Reads all input devices once; keeps the previous pad block for edge tests and counts the
    // poll.
    void Poll(std::uint32_t flags);
    // Refreshes the mouse-button bytes and the key table from the system, or clears them.
    void SyncKeyState(bool clear);
    // Whether pad button `index` (0-based) is down now and was up at the previous poll.
    bool pad_went_down(int index) const;

    // Indexed by virtual-key code; high bit set while the key is down.
    std::uint8_t keys[256] = {};
    // Pad buttons, high bit set while down; index 9 is the system button.
    std::uint8_t pad[128] = {};
    std::uint8_t previous_pad[128] = {};
    double accumulated_time = 0.0;
    std::int32_t poll_counter = 0;
};

namespace tovel::input {

DIApplication& di_application();

// 0-3 code of the current pad device; pad buttons count for the skip tests only at 0.
int input_device_mode();

// One key binding: a virtual-key code and a 1-based pad button (0 = none).
struct key_binding_t {
    std::uint8_t key = 0;
    std::int8_t pad_button = 0;
};
// The last entry is the active binding.
std::vector<key_binding_t*>& key_binding_stack();
// The left/right twin of a key code (VK_LCONTROL for VK_CONTROL ...), 0 when it has none.
std::uint8_t key_twin(std::uint8_t key);

// Non-zero when a mode's key state must start cleared.
extern std::int32_t key_clear_switch;

// Puts the input application and the switches back to their start state (tests).
void reset_input_state();

} // namespace tovel::input

namespace input {
struct InputState;
}

namespace tovel::input_info {

// One direction the player gives (keys, a stick, or their combination).
struct direction_t {
    std::int32_t state = -1;  // -1 none, 1 keys, 2 stick
    std::int32_t dir8 = -1;   // 0 up .. 7 up-left, clockwise
    std::int32_t dir4 = -1;   // 0, 2, 4, 6
    std::int32_t repeat = 0;  // 2 new, 1 repeated, -1 held, 0 none
    float angle = std::numeric_limits<float>::quiet_NaN();
    float magnitude = 0;
    double next = std::numeric_limits<double>::infinity();
};

struct input_inf_t {
    direction_t combined, keys, left_stick, right_stick;
    std::int32_t trigger_state = -1;
    float trigger = 0;
    std::int64_t wheel_total = 0;
    std::int32_t wheel_acc = std::numeric_limits<std::int32_t>::max();
    std::int32_t wheel_notches = 0;
    std::int32_t frame_count = 1;
    std::int32_t version = 1;

    // One step from the device tables; now is the game clock, wheelEnabled the WheelEnable
    // setting. Returns the new version.
    std::int32_t update(const ::input::InputState& s, double now, bool wheelEnabled);

    // The logical mouse cursor of one mode: where it is in logical screen units and whether it
    // lies inside the game area. `stamp` moves whenever the position changes.
    struct cursor_t {
        float x;
        float y;
        bool inside = false;
        std::int32_t stamp = 0;
        std::int32_t read_stamp = 0;

        cursor_t();
        // Refreshes the position; `how` is 0 in a frame pass and -1 when the registry asks.
        void update(int how);
    };
};

} // namespace tovel::input_info
