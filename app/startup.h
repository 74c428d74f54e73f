// The program: start-up in its fixed order, the message loop and the shutdown in its fixed order.
#pragma once
#include <windows.h>

#include <cstdint>

// The whole program; returns the process exit code.
int RunProgram(HINSTANCE instance);
// The hooks the program installs into the lower layers before anything runs: the host functions,
// the battle's data hooks and view, the guide bindings, the battle services and the game-data
// reset's sound step.
void InstallGameHooks();

// Reads the settings of section "main" the shell keeps, with their range checks.
void ReadMainSettings();
// The HSV form of an ARGB window colour: hue, saturation, value, alpha.
void ArgbToHsv(std::uint32_t argb, std::int32_t hsv[4]);
std::uint32_t HsvToArgb(const std::int32_t hsv[4]);
// Values a user's registry may hold that the game cannot use are brought back into range.
void ClampMainSettings();

// Creates the main window and the Direct3D device and computes the letter box (the Direct3D
// object must exist); false on failure, after telling the user when the device failed.
bool StartWindowAndDevice();
// The two halves of it: the window (placed, with its composition switch) and the device.
bool OpenMainWindow();
bool CreateGameDevice();
// DirectSound for the main window and the hidden music window; their release.
void StartSound();
void StopSound();
// Plays one of the shell's sounds ("se001") from the sound folder at the sound-effect level.
void PlayShellSoundFile(const char* name);
// Destroys the main window and releases the device and its resources (benchmarks and tests).
void StopWindowAndDevice();
