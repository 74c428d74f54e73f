// The speaker name table ("mainName.dat" of the data folder): how a speaker's name is shown, with
// a display format, a horizontal shift in glyph steps and a colour per name. The file is a plain
// array of 136-byte records (no header); record 0 is the default for every unknown name.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpeakerName {
    std::wstring name;    // at most 32 code units
    std::wstring format;  // at most 32 code units; empty: the name as it is
    int32_t shift = 0;
    uint32_t colour = 0xFFFFFFFF;
};

// The record for a name (loaded on first use); null or unknown names give record 0.
const SpeakerName& FindSpeakerName(const wchar_t* name);
// The shown text: the format with its first "%s" replaced by the name and "%%" by "%"; every other
// character is literal. An empty format shows the name.
std::wstring FormatSpeakerName(const SpeakerName& record, const std::wstring& name);

// The table from a file image (a remainder under one record is ignored; no whole record gives
// the default table).
std::vector<SpeakerName> ParseSpeakerNames(const uint8_t* data, size_t size);
