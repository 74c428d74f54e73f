// Sound file decoding: turns one sound file (Ogg Vorbis, MPEG audio or a canonical 44-byte-header
// PCM WAVE file, told apart by their first bytes) into PCM format information and raw samples for
// the DirectSound buffers. A size cap stops the decode early (the music streamer reads only the
// start of a track) and a gain amplifies the samples (voice amplification).
//
// Sample blocks handed out are LocalAlloc'd and belong to the caller (LocalFree). Any thread may
// decode; nothing here keeps state.
#pragma once

#include <cstdint>

namespace sound {

// Layout of the platform's PCMWAVEFORMAT (16 bytes).
struct PcmFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};
static_assert(sizeof(PcmFormat) == 16, "PcmFormat must match PCMWAVEFORMAT");

// Fields of an MPEG audio frame header, or valid = false when the header is damaged (bad
// version/layer bits, a free or forbidden bit rate, a reserved sample rate, too few bytes).
struct MpegHeader {
    bool valid = false;
    int kbps = 0;
    int sampleRate = 0;
    int channels = 0;
};
MpegHeader ParseMpegHeader(const uint8_t* data, uint32_t size);

} // namespace sound

// Decodes a file. format and samples may be null. *samples null: a block is allocated and handed
// over; non-null: the caller's block, at least max(cap, decoded size) bytes. cap 0 = no cap.
// Returns the byte count of the samples, 0 on failure.
uint32_t DecodeSoundFile(const wchar_t* path, sound::PcmFormat* format, void** samples, uint32_t cap,
                         float gain);
// The same over bytes already in memory; path only names the sound in log lines.
uint32_t DecodeSoundData(const wchar_t* path, const uint8_t* data, uint32_t size, sound::PcmFormat* format,
                         void** samples, uint32_t cap, float gain);
// The PCM size of a file without decoding its samples (music streamer).
uint32_t MeasureSoundFile(const wchar_t* path);

// Scales PCM samples in place: 16-bit signed, or 8-bit unsigned around 128. A gain of exactly
// 1.0 leaves them untouched.
void ApplySampleGain(void* samples, uint32_t bytes, uint16_t bitsPerSample, float gain);
