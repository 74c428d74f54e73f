// The process "Staffroll": the staff roll over the ending music, started by the script function
// _BeginStaffroll; the script waits beneath it until the roll (or a skip) and the four-second
// fade are over. Its clock is the music window's playing time; tests replace that and the key
// state through StaffRollSystem. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tovel::title {

struct StaffRollSystem {
    uint32_t (*music_time)() = nullptr;        // null: asks the music window
    short (*async_key_state)(int key) = nullptr;  // null: GetAsyncKeyState
};
void SetStaffRollSystem(const StaffRollSystem& system);
void ResetStaffRollSystem();

// Creates the process, reads and sets "StaffSkip", and loads the roll from the data file; false
// (logged) when the file cannot be used. white_on_black picks the colours.
bool BeginStaffRoll(const std::string& file_name, bool white_on_black);
bool StaffRollProcessExists();
// Whether the running roll may be skipped (Escape or the right button) and sped up (Ctrl).
bool StaffRollSkipAllowed();
void ReleaseStaffRollProcess();

}  // namespace tovel::title
