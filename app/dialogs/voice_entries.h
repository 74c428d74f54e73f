// The per-voice values of the voice table: which characters' voices play and how loud.
// A value holds the volume 0-100 in its low 16 bits, bit 16 when the player muted the voice and
// bit 17 when the voice's group (female or male) is switched off.
#pragma once

#include <cstdint>

constexpr int kVoiceEntryCount = 3;
constexpr std::uint32_t kVoiceMutedBit = 1u << 16;
constexpr std::uint32_t kVoiceGroupOffBit = 1u << 17;

struct VoiceGroupSwitches {
    bool male;
    bool female;
};
VoiceGroupSwitches ReadVoiceGroupSwitches();

std::uint32_t GetVoiceEntryValue(int row);
// Reads the rows from section "voice" (a missing value is volume 100).
void LoadVoiceEntries();

