/*
 * Drives the keyboard, mouse and pad layer with no hardware behind it. Hand-built Raw Input
 * packets, window messages and two fake pads (an XInput library answered from a global, a
 * DirectInput device held by the fixture) supply the input; DIApplication::Poll then turns it into
 * the current and previous states and the repeat stamps that the tests read. The input state, the
 * XInput functions and the debug log are process-wide, so the fixture sets them before a test and
 * resets them after it. Keyboard and mouse states have to be created, and a pad installed, before
 * a poll can show their input.
 */
#include "input_audio/input/device_seams.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "foundation/log/debug_log.h"
#include "tests/input_audio/fake_pad_device.h"
#include "tests/input_audio/log_text.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <xinput.h>

#include <cstddef>
#include <string>
#include <vector>

using marovel::test::fake_pad_device;

namespace {

// What the fake XInput library answers.
struct fake_xinput_t {
    // For example, 0b1010 plugs pads into slots 1 and 3.
    DWORD connected_mask = 0; // bit n: slot n answers its capabilities
    // The answer for a connected slot; anything but ERROR_SUCCESS leaves the caller's state
    // unwritten.
    DWORD state_answer = ERROR_SUCCESS;
    XINPUT_GAMEPAD pad{};
    int state_calls = 0;
} fake_xinput;

DWORD WINAPI fake_get_state(DWORD slot, XINPUT_STATE* state)
{
    ++fake_xinput.state_calls;
    // The connection is tested first, so an empty slot answers "not connected" whatever
    // state_answer holds. The shift needs a slot below 32; XInput numbers its slots 0 to 3.
    if (!(fake_xinput.connected_mask & (1u << slot)))
        return ERROR_DEVICE_NOT_CONNECTED;
    if (fake_xinput.state_answer != ERROR_SUCCESS)
        return fake_xinput.state_answer;
    // dwPacketNumber stays as the caller left it, so a change of the pad shows in the Gamepad part
    // alone.
    state->Gamepad = fake_xinput.pad;
    return ERROR_SUCCESS;
}

DWORD WINAPI fake_get_capabilities(DWORD slot, DWORD, XINPUT_CAPABILITIES* caps)
{
    if (!(fake_xinput.connected_mask & (1u << slot)))
        return ERROR_DEVICE_NOT_CONNECTED;
    *caps = XINPUT_CAPABILITIES{};
    // The capabilities carry no pad details; the return code is what tells a plugged slot from an
    // empty one.
    return ERROR_SUCCESS;
}

// Starts a test with a reset layer, no XInput pad plugged in and a log file of its own. Keyboard
// and mouse states do not exist until use_raw_states makes them, so a test that writes to
// di().keyboard or di().mouse has to call it first.
class InputDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        tovel::input::reset_input_state();
        // The fake is a global, so the pads and answers of the previous test would still be there
        // without this.
        fake_xinput = fake_xinput_t{};
        input::SetXInputFunctions(fake_get_state, fake_get_capabilities);
        log_path = marovel::test::scratch_folder(L"input_devices") + L"\\input.log";
        // The path is the same for the whole suite. Text left by an earlier test could satisfy a
        // search for a line, or break a check that no line was written.
        DeleteFileW(log_path.c_str());
        ResetDebugLog(log_path.c_str());
    }
    void TearDown() override
    {
        tovel::input::reset_input_state();
        input::SetXInputFunctions(nullptr, nullptr);
        ResetDebugLog();
    }

    DIApplication& di() { return tovel::input::di_application(); }

    // Raw states as SetKeyboardDevice and SetMouseDevice leave them, in the chosen mode.
    void use_raw_states(bool raw)
    {
        // Both states are new objects, so a call in the middle of a test also empties the live
        // tables. With raw true the layer takes Raw Input packets and disregards key and mouse
        // messages; with raw false it is the other way round.
        di().keyboard = std::make_unique<input::RawKeyboardState>();
        di().keyboard->raw = raw;
        di().mouse = std::make_unique<input::RawMouseState>();
        di().mouse->raw = raw;
    }

    std::string log_text() { return marovel::test::ascii_log_text(log_path); }

    std::wstring log_path;
    // Outlives TearDown, which releases the layer's reference.
    fake_pad_device device;
};

// Builds the bytes of one Raw Input mouse record. The packet ends right after the RAWMOUSE part,
// so dropping a single byte makes it too short to decode.
std::vector<unsigned char> mouse_packet(USHORT buttonFlags, SHORT wheel = 0, LONG dx = 0, LONG dy = 0,
                                        USHORT moveFlags = MOUSE_MOVE_RELATIVE)
{
    RAWINPUT packet{};
    packet.header.dwType = RIM_TYPEMOUSE;
    packet.header.dwSize = sizeof packet;
    packet.data.mouse.usFlags = moveFlags;
    packet.data.mouse.usButtonFlags = buttonFlags;
    // The wheel delta is signed but travels in an unsigned field: -120 is stored as 0xFF88 and has
    // to be read back as a SHORT.
    packet.data.mouse.usButtonData = USHORT(wheel);
    packet.data.mouse.lLastX = dx;
    packet.data.mouse.lLastY = dy;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&packet);
    return {bytes, bytes + offsetof(RAWINPUT, data) + sizeof(RAWMOUSE)};
}

// Builds a keyboard record in the same way. RAWKEYBOARD is smaller than RAWMOUSE, so these bytes
// are fewer than sizeof(RAWINPUT); a decoder that asked for the full structure would refuse valid
// keys.
std::vector<unsigned char> key_packet(USHORT vk, USHORT makeCode, USHORT flags)
{
    RAWINPUT packet{};
    packet.header.dwType = RIM_TYPEKEYBOARD;
    packet.header.dwSize = sizeof packet;
    packet.data.keyboard.VKey = vk;
    packet.data.keyboard.MakeCode = makeCode;
    packet.data.keyboard.Flags = flags;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&packet);
    return {bytes, bytes + offsetof(RAWINPUT, data) + sizeof(RAWKEYBOARD)};
}

bool decode(DIApplication& d, const std::vector<unsigned char>& packet)
{
    return input::DecodeRawInput(d, packet.data(), packet.size());
}

} // namespace

TEST_F(InputDevices, RawMousePacketsMoveButtonsAndWheel)
{
    use_raw_states(true);
    auto& mouse = *di().mouse;
    // One packet carries a button, the wheel and motion together, and none of the three may hide
    // the others.
    EXPECT_TRUE(decode(di(), mouse_packet(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_WHEEL, 120, 5, -3)));
    EXPECT_EQ(mouse.dx, 5);
    EXPECT_EQ(mouse.dy, -3);
    EXPECT_EQ(mouse.wheel, 120);
    EXPECT_EQ(mouse.buttons[0], 0x80);
    EXPECT_EQ(di().changed, 1);

    // Cleared by hand, so that the next packet has to raise the flag again.
    di().changed = 0;
    // Down and up in one packet: the release wins. Motion and wheel add up.
    decode(di(), mouse_packet(RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP | RI_MOUSE_WHEEL, -240, 2, 1));
    EXPECT_EQ(mouse.buttons[0], 0);
    // Added to what the first packet left: 5 + 2 = 7 for the motion and 120 - 240 = -120 for the
    // wheel.
    EXPECT_EQ(mouse.dx, 7);
    EXPECT_EQ(mouse.wheel, -120);
    EXPECT_EQ(di().changed, 1);

    // Absolute packets carry a position, not motion.
    decode(di(), mouse_packet(0, 0, 30000, 30000, MOUSE_MOVE_ABSOLUTE));
    EXPECT_EQ(mouse.dx, 7);

    struct case_t {
        USHORT down;
        int index;
    };
    // Raw Input numbers left, right, middle, 4, 5 in the order of the table, so the index equals
    // the position of the button's flag pair.
    const case_t buttons[] = {{RI_MOUSE_LEFT_BUTTON_DOWN, 0}, {RI_MOUSE_RIGHT_BUTTON_DOWN, 1},
                              {RI_MOUSE_MIDDLE_BUTTON_DOWN, 2}, {RI_MOUSE_BUTTON_4_DOWN, 3},
                              {RI_MOUSE_BUTTON_5_DOWN, 4}};
    for (const auto& c : buttons) {
        decode(di(), mouse_packet(c.down));
        EXPECT_EQ(mouse.buttons[c.index], 0x80) << c.index;
        // The up flag of a button is the bit above its down flag: left is 0x1 and 0x2, button 5 is
        // 0x100 and 0x200.
        decode(di(), mouse_packet(USHORT(c.down << 1)));
        EXPECT_EQ(mouse.buttons[c.index], 0) << c.index;
    }
}

TEST_F(InputDevices, RawPacketsThatDoNotApplyAreIgnored)
{
    use_raw_states(true);
    auto packet = mouse_packet(RI_MOUSE_LEFT_BUTTON_DOWN, 0, 9, 9);
    packet.pop_back();
    EXPECT_FALSE(decode(di(), packet)) << "one byte short of a mouse record";
    auto keys = key_packet('A', 0x1E, 0);
    keys.pop_back();
    EXPECT_FALSE(decode(di(), keys));
    // Three bytes do not even hold the header, so the size has to be checked before the packet
    // type is read.
    EXPECT_FALSE(input::DecodeRawInput(di(), packet.data(), 3));
    EXPECT_EQ(di().mouse->dx, 0);
    EXPECT_EQ(di().keyboard->keys['A'], 0);

    // Registered for messages: a raw packet is not the layer's to take.
    use_raw_states(false);
    EXPECT_FALSE(decode(di(), mouse_packet(RI_MOUSE_LEFT_BUTTON_DOWN)));
    EXPECT_FALSE(decode(di(), key_packet('A', 0x1E, 0)));
    // The tables were made anew by use_raw_states(false), so a zero here shows that the refused
    // packets wrote nothing.
    EXPECT_EQ(di().mouse->buttons[0], 0);
    EXPECT_EQ(di().changed, 0);
}

TEST_F(InputDevices, RawKeyboardPacketsSetTheKeyTable)
{
    use_raw_states(true);
    auto& keys = di().keyboard->keys;
    decode(di(), key_packet('A', 0x1E, RI_KEY_MAKE));
    EXPECT_EQ(keys['A'], 0x80);
    EXPECT_EQ(di().changed, 1);
    decode(di(), key_packet('A', 0x1E, RI_KEY_BREAK));
    EXPECT_EQ(keys['A'], 0);

    // The generic codes become the key of their side.
    struct case_t {
        USHORT vk, make, flags;
        int expected;
    };
    // Shift is told apart by its make code, 0x2A for left and 0x36 for right. Control and Alt
    // share one make code per pair, and the E0 flag marks the right one. Enter with E0 is the
    // number pad's and gets index 195, apart from VK_RETURN.
    const case_t sides[] = {{VK_SHIFT, 0x2A, 0, VK_LSHIFT},        {VK_SHIFT, 0x36, 0, VK_RSHIFT},
                            {VK_CONTROL, 0x1D, 0, VK_LCONTROL},     {VK_CONTROL, 0x1D, RI_KEY_E0, VK_RCONTROL},
                            {VK_MENU, 0x38, 0, VK_LMENU},           {VK_MENU, 0x38, RI_KEY_E0, VK_RMENU},
                            {VK_RETURN, 0x1C, 0, VK_RETURN},        {VK_RETURN, 0x1C, RI_KEY_E0, 195}};
    for (const auto& c : sides) {
        decode(di(), key_packet(c.vk, c.make, c.flags));
        EXPECT_EQ(keys[c.expected], 0x80) << c.vk << " " << c.make << " " << c.flags;
        // The release carries the same make code and E0 flag as the press. If the side were
        // resolved differently on the way up, the key would stay down in the table.
        decode(di(), key_packet(c.vk, c.make, USHORT(c.flags | RI_KEY_BREAK)));
        EXPECT_EQ(keys[c.expected], 0) << c.vk << " " << c.make;
    }

    // Codes the table does not hold: none, the mouse buttons, the reserved block, 255.
    di().changed = 0;
    for (USHORT vk : {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2, 200, 218, 255})
        decode(di(), key_packet(vk, 0x10, 0));
    EXPECT_EQ(di().changed, 0);
    // VK_CANCEL is 3 and lies between VK_RBUTTON (2) and VK_MBUTTON (4), so skipping the whole
    // range 1 to 6 as mouse buttons would lose it.
    decode(di(), key_packet(VK_CANCEL, 0x46, RI_KEY_E0));
    EXPECT_EQ(keys[VK_CANCEL], 0x80) << "Cancel is a key, not a mouse button";
}

TEST_F(InputDevices, KeyAndMouseMessagesFeedTheTablesWithoutRawInput)
{
    use_raw_states(false);
    auto& d = di();
    d.swapButtons = 1;
    // Bits 16 to 23 of lParam hold the scan code. The answer is false although the key is
    // recorded.
    EXPECT_FALSE(DIApplication::ProcessMessage(WM_KEYDOWN, 'Z', 0x2C << 16));
    EXPECT_EQ(d.keyboard->keys['Z'], 0x80);
    // Extended bit: the right Control.
    DIApplication::ProcessMessage(WM_KEYDOWN, VK_CONTROL, (0x1D << 16) | (1 << 24));
    EXPECT_EQ(d.keyboard->keys[VK_RCONTROL], 0x80);
    // Released while Alt is held: the release comes as a system key.
    DIApplication::ProcessMessage(WM_SYSKEYUP, 'Z', 0x2C << 16);
    EXPECT_EQ(d.keyboard->keys['Z'], 0);

    // With swapped buttons the physical right button arrives as the logical left one; the table
    // keeps it physical and the poll swaps it back.
    DIApplication::ProcessMessage(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(d.mouse->buttons[1], 0x80);
    // The high word of wParam names the extra button: XBUTTON2 becomes index 4, the same place Raw
    // Input gives button 5.
    DIApplication::ProcessMessage(WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0);
    EXPECT_EQ(d.mouse->buttons[4], 0x80);
    DIApplication::ProcessMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-120))), 0);
    DIApplication::ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    DIApplication::ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 25));
    // The motion is the last position measured from (0, 0). The way over (10, 20) must not add up
    // to 14 and 45.
    EXPECT_EQ(d.mouse->dx, 4);
    EXPECT_EQ(d.mouse->dy, 25);

    DIApplication::Poll(7);
    // The table has the press at index 1; the swap in the poll moves it to logical button 0.
    EXPECT_EQ(d.mouseNow.buttons[0], 0x80);
    EXPECT_EQ(d.mouseNow.buttons[1], 0);
    EXPECT_EQ(d.mouseNow.wheel, -120);
    EXPECT_EQ(d.mouseNow.dx, 4);
    EXPECT_EQ(d.keys[VK_RCONTROL], 0x80);
    EXPECT_EQ(d.mouse->dx, 0) << "motion is taken by the poll";
    EXPECT_EQ(d.mouse->buttons[1], 0x80) << "buttons stay";
    // Motion and wheel are amounts since the last poll and are gone in the second one, while a
    // button is a level and still reads down.
    DIApplication::Poll(7);
    EXPECT_EQ(d.mouseNow.wheel, 0);
    EXPECT_EQ(d.mouseNow.buttons[0], 0x80);

    // Raw Input registered: messages leave the tables alone.
    use_raw_states(true);
    DIApplication::ProcessMessage(WM_KEYDOWN, 'Z', 0x2C << 16);
    DIApplication::ProcessMessage(WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(d.keyboard->keys['Z'], 0);
    // Index 0 is where the right button's message would land, because swapButtons is still 1.
    EXPECT_EQ(d.mouse->buttons[0], 0);
}

// A key pressed and let go between two polls (a quick tap on a slow frame) reads down in the
// next poll and up in the one after; a key held over a poll and let go reads up at once.
TEST_F(InputDevices, ATapBetweenTwoPollsReadsDownOnce)
{
    use_raw_states(false);
    auto& d = di();
    DIApplication::Poll(7);
    DIApplication::ProcessMessage(WM_KEYDOWN, VK_RETURN, 0x1C << 16);
    DIApplication::ProcessMessage(WM_KEYUP, VK_RETURN, 0x1C << 16);
    // The poll cannot learn of the tap from this table, which is already back to 0, so the press
    // has to be remembered apart from it.
    EXPECT_EQ(d.keyboard->keys[VK_RETURN], 0) << "the table holds the key as it is";
    DIApplication::Poll(7);
    EXPECT_EQ(d.keys[VK_RETURN], 0x80) << "the tap is read once";
    // Down now and up before is what makes key_pressed true in this poll; the next poll turns the
    // pair round and key_released becomes true.
    EXPECT_EQ(d.prevKeys[VK_RETURN], 0);
    EXPECT_TRUE(input::key_pressed(VK_RETURN));
    EXPECT_FALSE(input::key_released(VK_RETURN));
    DIApplication::Poll(7);
    EXPECT_EQ(d.keys[VK_RETURN], 0);
    EXPECT_FALSE(input::key_pressed(VK_RETURN));
    EXPECT_TRUE(input::key_released(VK_RETURN)) << "up now and down before";
    DIApplication::Poll(7);
    EXPECT_FALSE(input::key_released(VK_RETURN)) << "a release is read once";
    // The key table has indices 0 to 255; codes just outside it read as not released instead of
    // reaching past its ends.
    EXPECT_FALSE(input::key_released(-1));
    EXPECT_FALSE(input::key_released(256));

    DIApplication::ProcessMessage(WM_KEYDOWN, 'Z', 0x2C << 16);
    DIApplication::Poll(7);
    EXPECT_EQ(d.keys['Z'], 0x80);
    DIApplication::ProcessMessage(WM_KEYUP, 'Z', 0x2C << 16);
    DIApplication::Poll(7);
    EXPECT_EQ(d.keys['Z'], 0) << "a key held over a poll is let go at once";
}

TEST_F(InputDevices, SwappedButtonsThroughRawInputReadAsLogicalButtons)
{
    use_raw_states(true);
    di().swapButtons = 1;
    // Raw Input reports the physical button. It is stored at index 1, and the poll turns it into
    // logical button 0.
    decode(di(), mouse_packet(RI_MOUSE_RIGHT_BUTTON_DOWN));
    DIApplication::Poll(7);
    EXPECT_EQ(di().mouseNow.buttons[0], 0x80);
    EXPECT_EQ(di().mouseNow.buttons[1], 0);
    // The stamps go by logical button as well, and a negative stamp means that the button fires in
    // this poll.
    EXPECT_LT(di().mouseRepeat[0], 0) << "pressed in this poll";
}

TEST_F(InputDevices, HeldKeyRepeatsAfterTheDelayThenEveryInterval)
{
    use_raw_states(true);
    auto& d = di();
    // The times are sums of powers of two, so they are exact as doubles and "equal to the clock"
    // does not hang on rounding.
    d.repeatDelay = 0.5;
    d.repeatInterval = 0.125;
    d.keyboard->keys['X'] = 0x80;
    struct step_t {
        double clock;
        bool fires;
    };
    // Clocks exactly on the due times: a stamp equal to the clock is due.
    const step_t steps[] = {{1.0, true},     {1.25, false}, {1.5, true},
                            {1.5625, false}, {1.625, true}, {1.75, true}};
    for (const auto& s : steps) {
        // The stamp holds the next due time and its sign tells whether the key fires now: press at
        // 1.0 gives -1.5, 1.25 gives 1.5, 1.5 gives -1.625, 1.5625 gives 1.625 and 1.625 gives
        // -1.75.
        d.clock = s.clock;
        DIApplication::Poll(7);
        EXPECT_EQ(d.keyRepeat['X'] < 0, s.fires) << s.clock;
    }
    d.keyboard->keys['X'] = 0;
    DIApplication::Poll(7);
    // A release clears the stamp, so a later press starts with the full delay again.
    EXPECT_EQ(d.keyRepeat['X'], 0);
}

TEST_F(InputDevices, PollCountSkipsZero)
{
    EXPECT_EQ(di().pollCount, 1);
    DIApplication::Poll(7);
    EXPECT_EQ(di().pollCount, 2);
    // The count after -1 would be 0, which is left out, so it goes on with 1.
    di().pollCount = -1;
    DIApplication::Poll(7);
    EXPECT_EQ(di().pollCount, 1);
    // The largest positive value is followed by a negative one; the count wraps and is not held at
    // the top.
    di().pollCount = 0x7FFFFFFF;
    DIApplication::Poll(7);
    EXPECT_LT(di().pollCount, 0);
}

TEST_F(InputDevices, SyncKeyStateWithClearFlushesEverything)
{
    use_raw_states(true);
    auto& d = di();
    d.keyboard->keys['Q'] = 0x80;
    d.mouse->buttons[2] = 0x80;
    d.mouse->dx = 40;
    d.mouse->wheel = 120;
    DIApplication::Poll(7);
    ASSERT_EQ(d.keys['Q'], 0x80);
    d.changed = 0;
    // Motion that arrived after the last poll. The flush drops it, so mouseNow.dx ends at 0 and
    // not at 3.
    d.mouse->dx = 3;
    DIApplication::SyncKeyState(true);
    EXPECT_EQ(d.changed, 1);
    EXPECT_EQ(d.keyboard->keys['Q'], 0);
    EXPECT_EQ(d.keys['Q'], 0);
    // The old table moves to prevKeys before the current one is emptied, so a key that was held
    // reads as released after the flush.
    EXPECT_EQ(d.prevKeys['Q'], 0x80);
    EXPECT_EQ(d.mouseNow.buttons[2], 0);
    EXPECT_EQ(d.mouseNow.dx, 0);
}

TEST_F(InputDevices, XInputSlotWithoutPadReadsAsNothingPressed)
{
    // A slot named by its number is selected even when it is empty, so a pad plugged in later
    // needs no new choice.
    EXPECT_EQ(DIApplication::SetPadDevice(nullptr, 2), S_OK);
    auto& d = di();
    EXPECT_TRUE(d.hasXInput);
    EXPECT_EQ(d.xinput.userIndex, 2);
    EXPECT_EQ(d.buttonCount, 10);
    EXPECT_EQ(d.caps.flags, 0u) << "not attached";
    // The low byte 0x15 is the type and the next byte 0x02 the subtype; the report below prints
    // them apart.
    EXPECT_EQ(d.caps.devType, 0x215u);
    EXPECT_EQ(d.rangeMin, -1000);
    // An empty slot is not an error: the poll answers S_FALSE, the hat is centred and the buttons
    // are up.
    EXPECT_EQ(DIApplication::Poll(7), S_FALSE);
    EXPECT_EQ(d.pad.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(d.pad.rgbButtons[0], 0);
    EXPECT_EQ(input::input_device_mode(), 0);

    DIApplication::ReportDevices();
    const std::string log = log_text();
    EXPECT_NE(log.find("Game Controller: XInput\r\n  User index: 2\r\n  Device Type: game pad (0x15, sub:0x02)\r\n"
                       "  Axes: 5\r\n  Buttons: 10\r\n  POVs: 1\r\n"),
              std::string::npos)
        << log;
}

TEST_F(InputDevices, AutomaticChoiceTakesTheFirstConnectedXInputSlot)
{
    // Slots 1 and 3 answer, and the lower one is taken.
    fake_xinput.connected_mask = 0b1010;
    EXPECT_EQ(DIApplication::SetPadDevice(nullptr, 0xFFFFFFFF), S_OK);
    EXPECT_TRUE(di().hasXInput);
    EXPECT_EQ(di().xinput.userIndex, 1);
    EXPECT_EQ(di().caps.flags, DWORD(DIDC_ATTACHED));

    // No XInput pad and no DirectInput: nothing to choose.
    fake_xinput.connected_mask = 0;
    EXPECT_EQ(DIApplication::SetPadDevice(nullptr, 0xFFFFFFFF), S_FALSE);
    EXPECT_FALSE(di().hasXInput);
    DIApplication::ReportDevices();
    EXPECT_NE(log_text().find("Game Controller: No devices.\r\n"), std::string::npos);
}

TEST_F(InputDevices, XInputPadReadsAsAJoystickState)
{
    fake_xinput.connected_mask = 1;
    ASSERT_EQ(DIApplication::SetPadDevice(nullptr, 0), S_OK);
    auto& d = di();
    auto& g = fake_xinput.pad;
    // The two ends of the thumb range differ by one in size, yet both have to reach the full 1000.
    g.sThumbLX = -32768;
    g.sThumbLY = 32767;
    g.bLeftTrigger = 255;
    g.bRightTrigger = 255;
    g.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN;
    EXPECT_EQ(DIApplication::Poll(7), S_OK);
    EXPECT_EQ(d.pad.lX, -1000);
    EXPECT_EQ(d.pad.lY, -1000) << "up is negative";
    // Both triggers share the Z axis and cancel when pulled equally far; the device mode of 3
    // still tells that they are pulled.
    EXPECT_EQ(d.pad.lZ, 0);
    EXPECT_EQ(input::input_device_mode(), 3);
    EXPECT_EQ(tovel::input::input_device_mode(), 3);
    EXPECT_EQ(d.pad.rgdwPOV[0], 0xFFFFFFFFu) << "up and down cancel";
    EXPECT_EQ(d.pad.rgbButtons[0], 0x80);
    // Start is pad button 7, though its bit in wButtons is 4.
    EXPECT_EQ(d.pad.rgbButtons[7], 0x80);
    EXPECT_TRUE(d.pad_went_down(0));
    // flagRepeat goes by bit number in wButtons: A is 0x1000, bit 12. padRepeat goes by pad
    // button, where A is 0.
    EXPECT_LT(d.xinput.flagRepeat[12], 0) << "the A bit";
    EXPECT_LT(d.dirRepeat[0], 0) << "left";
    EXPECT_LT(d.dirRepeat[2], 0) << "up";

    // A read failure other than "not connected" is an error, and the pad reads as released.
    fake_xinput.state_answer = ERROR_ACCESS_DENIED;
    EXPECT_EQ(DIApplication::Poll(7), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_EQ(d.pad.rgbButtons[0], 0);
    EXPECT_EQ(input::input_device_mode(), 0);
}

TEST_F(InputDevices, InactiveWindowReleasesEverythingForEitherPad)
{
    use_raw_states(true);
    auto& d = di();
    // Button 3 and a stick pushed right are also what the XInput round produces with Y and
    // sThumbLX, so the same checks serve both kinds of pad.
    device.state.rgbButtons[3] = 0x80;
    device.state.lX = 1000;
    for (int kind = 0; kind < 2; ++kind) {
        if (kind == 0) {
            ASSERT_EQ(DIApplication::InstallPadDevice(&device), S_OK);
        } else {
            fake_xinput.connected_mask = 1;
            fake_xinput.pad.wButtons = XINPUT_GAMEPAD_Y;
            fake_xinput.pad.sThumbLX = 32767;
            ASSERT_EQ(DIApplication::SetPadDevice(nullptr, 0), S_OK);
        }
        // With no window stored the poll reads input as usual. The second round needs this,
        // because the first one leaves a handle behind.
        d.hwnd = nullptr;
        d.keyboard->keys['K'] = 0x80;
        d.mouse->buttons[0] = 0x80;
        DIApplication::Poll(7);
        ASSERT_EQ(d.pad.rgbButtons[3], 0x80) << kind;
        ASSERT_EQ(d.keys['K'], 0x80);
        // A window is stored and another one is active.
        d.hwnd = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
        DIApplication::Poll(7);
        EXPECT_EQ(d.keys['K'], 0) << kind;
        // The live table is emptied too, so the key does not come back down by itself when the
        // window is active again.
        EXPECT_EQ(d.keyboard->keys['K'], 0) << kind;
        EXPECT_EQ(d.mouseNow.buttons[0], 0) << kind;
        // The fake pad still reports the button down; it is the poll that reads the pad as
        // released.
        EXPECT_EQ(d.pad.rgbButtons[3], 0) << kind;
        EXPECT_EQ(d.padRepeat[3], 0) << kind;
        EXPECT_EQ(d.dirRepeat[1], 0) << kind;
        EXPECT_EQ(d.keyRepeat['K'], 0) << kind;
        EXPECT_EQ(input::input_device_mode(), 0);
    }
}

TEST_F(InputDevices, DirectInputPadIsSetUpAndRead)
{
    ASSERT_EQ(DIApplication::InstallPadDevice(&device), S_OK);
    auto& d = di();
    EXPECT_EQ(device.references, 2u) << "the layer holds its own reference";
    EXPECT_EQ(device.cooperative_flags, DWORD(DISCL_EXCLUSIVE | DISCL_FOREGROUND));
    EXPECT_EQ(device.acquires, 1);
    // The range is set once for each of the four axes.
    EXPECT_EQ(device.range_min, std::vector<LONG>(4, -1000));
    EXPECT_EQ(d.buttonCount, 12);
    EXPECT_EQ(d.caps.povs, 1u);

    // Stick at 40 % right with the hat right: the mean; at 30 % with the hat left: the hat's
    // value (the stick does not reach a third of the range).
    device.state.lX = 400;
    device.state.rgdwPOV[0] = 9000;
    device.state.rgbButtons[5] = 0x80;
    EXPECT_EQ(DIApplication::Poll(7), S_OK);
    EXPECT_EQ(device.polls, 1);
    // A hat angle is in hundredths of a degree clockwise from up, so 9000 is right and gives the
    // full range.
    EXPECT_EQ(d.pad.povX, 1000);
    // (400 + 1000) / 2 = 700, as 400 lies above a third of 1000.
    EXPECT_EQ(d.pad.dirX, 700);
    EXPECT_EQ(d.pad.rgbButtons[5], 0x80);
    EXPECT_LT(d.padRepeat[5], 0);
    device.state.lX = 300;
    device.state.rgdwPOV[0] = 27000;
    DIApplication::Poll(7);
    EXPECT_EQ(d.pad.dirX, -1000);
    EXPECT_EQ(input::input_device_mode(), 0) << "only XInput pads have trigger modes";

    DIApplication::ReportDevices();
    const std::string log = log_text();
    EXPECT_NE(log.find("Game Controller: DirectInput\r\n  Device name: Test Pad(Pad 1)\r\n"
                       "  Firmware Revision: 3\r\n  Hardware Revision: 5\r\n  Driver Version: 7\r\n"
                       "  Device Type: joystick (0x14, sub:0x02)\r\n  Axes: 4\r\n  Buttons: 12\r\n  POVs: 1\r\n"),
              std::string::npos)
        << log;

    DIApplication::Release();
    // Back to the fixture's own reference. The device is a member of the fixture, so its lifetime
    // does not hang on this count.
    EXPECT_EQ(device.references, 1u);
    EXPECT_GE(device.unacquires, 1);
}

TEST_F(InputDevices, UnpluggedDirectInputPadReadsReleasedWithoutALogLine)
{
    ASSERT_EQ(DIApplication::InstallPadDevice(&device), S_OK);
    device.state.rgbButtons[0] = 0x80;
    DIApplication::Poll(7);
    ASSERT_EQ(di().pad.rgbButtons[0], 0x80);

    // A lost acquisition makes the poll try to acquire again, and the answer to that attempt
    // becomes the result of the poll.
    device.poll_answer = DIERR_NOTACQUIRED;
    device.acquire_answer = DIERR_UNPLUGGED;
    EXPECT_EQ(DIApplication::Poll(7), HRESULT(DIERR_UNPLUGGED));
    EXPECT_EQ(di().pad.rgbButtons[0], 0);
    EXPECT_EQ(di().padRepeat[0], 0);
    EXPECT_EQ(log_text().find("DIApplication::Poll"), std::string::npos);

    // Any other failure is logged, and the stamps still move on: no press fires twice.
    device.acquire_answer = DIERR_GENERIC;
    // The pad keeps failing here, while the keyboard shows that the rest of the poll still runs.
    use_raw_states(true);
    di().keyboard->keys['P'] = 0x80;
    EXPECT_EQ(DIApplication::Poll(7), DIERR_GENERIC);
    EXPECT_LT(di().keyRepeat['P'], 0);
    DIApplication::Poll(7);
    // The second failing poll sees the key as held, so its stamp turns positive. If the poll left
    // early, the stamp would stay negative and the press would fire again.
    EXPECT_GT(di().keyRepeat['P'], 0);
    EXPECT_NE(log_text().find("DIApplication::Poll: "), std::string::npos);

    // The pad is still selected and reads again once it answers.
    device.poll_answer = S_OK;
    DIApplication::Poll(7);
    EXPECT_EQ(di().pad.rgbButtons[0], 0x80);
}

TEST_F(InputDevices, FailedPadSetUpLeavesNoPad)
{
    device.format_answer = DIERR_INVALIDPARAM;
    EXPECT_EQ(DIApplication::InstallPadDevice(&device), DIERR_INVALIDPARAM);
    EXPECT_FALSE(di().padDevice);
    // A pad whose data format is refused is not kept, and the reference taken for it is given
    // back.
    EXPECT_EQ(device.references, 1u);
    EXPECT_NE(log_text().find("DIApplication::SetPadDevice: "), std::string::npos);
}

TEST_F(InputDevices, AxisRangeFailureIsReportedAndTheOldRangeRestored)
{
    device.range_answer = DIERR_UNSUPPORTED;
    // An axis range that cannot be set does not stop the pad from being installed.
    ASSERT_EQ(DIApplication::InstallPadDevice(&device), S_OK);
    // Forgets the calls made while installing, so the list below holds those of SetPadRange alone.
    device.range_min.clear();
    di().rangeMin = -500;
    di().rangeMax = 500;
    EXPECT_EQ(DIApplication::SetPadRange(), DIERR_UNSUPPORTED) << "never a failure reported as success";
    // The first axis is offered -1000, refuses it and gets the old -500 back; no further axis is
    // tried.
    EXPECT_EQ(device.range_min, (std::vector<LONG>{-1000, -500}));
    EXPECT_EQ(di().rangeMin, -500);
    EXPECT_NE(log_text().find("DIApplication::SetPadRange: "), std::string::npos);

    DIApplication::Release();
    EXPECT_EQ(DIApplication::SetPadRange(), E_FAIL) << "no pad";
    EXPECT_EQ(DIApplication::SetAcquire(7, true), E_FAIL) << "no object";
}

TEST_F(InputDevices, ResetLeavesNothingPressedAndTheHatsCentred)
{
    use_raw_states(true);
    di().keys['A'] = 0x80;
    // A hat value of 0 means up, so zeroing the whole pad state would leave the hat pressed.
    // Centred is 0xFFFFFFFF.
    di().pad.rgdwPOV[0] = 0;
    tovel::input::reset_input_state();
    EXPECT_EQ(di().keys['A'], 0);
    EXPECT_FALSE(di().keyboard);
    EXPECT_EQ(di().pad.rgdwPOV[0], 0xFFFFFFFFu);
    EXPECT_EQ(di().padPrev.rgdwPOV[3], 0xFFFFFFFFu);
    // di() still reaches the state after a reset, but Get() reports no object.
    EXPECT_EQ(DIApplication::Get(), nullptr);
}
