/*
 * Decodes a sound held in a file or in memory into PCM samples plus a format record. The public
 * functions meet in decode_data, which steps over a leading ID3v2 tag, picks a decoder by the
 * first bytes and applies the gain at the end. MPEG goes through the Windows Audio Compression
 * Manager, Ogg through vorbisfile over an in-memory reader, and everything else is read as a
 * 44-byte-header WAVE. Each decoder answers a byte count, with 0 for failure, and either fills the
 * caller's block or hands over a new LocalAlloc block.
 */
#include "input_audio/sound/sound_decode.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// decode_mpeg copies the first 16 bytes of a WAVEFORMATEX straight into a PcmFormat, so the two
// layouts have to agree.
static_assert(sizeof(PCMWAVEFORMAT) == sizeof(sound::PcmFormat), "PcmFormat must match PCMWAVEFORMAT");

namespace {

constexpr uint32_t kWaveHeader = 44;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Kilobits per second by table row and bit-rate index. Rows: MPEG-1 Layer I, II, III; MPEG-2
// Layer I; MPEG-2 Layer II/III (also MPEG-2.5).
constexpr int kBitRates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
};
static_assert(sizeof(kBitRates) / sizeof(kBitRates[0]) == 5, "five bit-rate rows");
// These are the MPEG-1 rates. ParseMpegHeader shifts them right by the version, so 44100 becomes
// 22050 for MPEG-2 and 11025 for MPEG-2.5.
constexpr int kSampleRates[3] = {44100, 48000, 32000};
static_assert(sizeof(kSampleRates) / sizeof(kSampleRates[0]) == 3, "three sample rates");

const char* acm_error_text(MMRESULT code)
{
    static const char* const texts[] = {
        "unspecified error.", "device ID out of range.", "driver failed enable.",
        "device already allocated.", "device handle is invalid.", "no device driver present.",
        "memory allocation error.", "function isn't supported.", "error value out of range.",
        "invalid flag passed.", "invalid parameter passed.", "handle being used.",
        "specified alias not found.", "bad registry database.", "registry key not found.",
        "registry read error.", "registry write error.", "registry delete error.",
        "registry value not found.", "driver does not call DriverCallback.", "more data to be returned.",
    };
    static_assert(sizeof(texts) / sizeof(texts[0]) == 21, "codes 1 to 21");
    // Code 0 means success and has no text, so the table starts at code 1. The codes from 512 on
    // are the compression manager's own.
    if (code >= 1 && code <= 21)
        return texts[code - 1];
    switch (code) {
    case 512: return "The requested operation cannot be performed.";
    case 513: return "busy.";
    case 514: return "The stream header specified in pash is currently not prepared.";
    case 515: return "The user chose the Cancel button or the Close command on the System menu to close the dialog box.";
    default: return "unknown error.";
    }
}

const char* ogg_error_text(int code)
{
    switch (code) {
    case OV_EVERSION: return "Vorbis version mismatch.";
    case OV_EBADHEADER: return "Invalid Vorbis bitstream header.";
    case OV_ENOTVORBIS: return "Bitstream does not contain any Vorbis data.";
    case OV_EFAULT: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case OV_EREAD: return "A read from media returned an error.";
    default: return "unknown error.";
    }
}

// Hands decoded bytes to the caller: into the caller's block, or as a new block.
void deliver(void** samples, void* block, uint32_t bytes)
{
    // Takes over block in both cases: it is freed after the copy, or it becomes the caller's to
    // free. A caller's block must have room for bytes.
    if (*samples) {
        std::memcpy(*samples, block, bytes);
        LocalFree(block);
    } else {
        *samples = block;
    }
}

// Converts the whole stream in one call, even when samples is null or cap is small; the cap only
// shortens the count reported and copied. Measuring an MPEG file therefore costs a full decode.
uint32_t decode_mpeg(const wchar_t* path, const uint8_t* frame, uint32_t size, sound::PcmFormat* format,
                     void** samples, uint32_t cap)
{
    sound::MpegHeader header = sound::ParseMpegHeader(frame, size);
    if (!header.valid)
        return 0;
    // An ID3v1 tag is a 128-byte trailer starting with "TAG". It is cut off so that the codec
    // isn't fed text as audio.
    if (size >= 128 + 4 && std::memcmp(frame + size - 128, "TAG", 3) == 0)
        size -= 128;
    // Keeps size - 4 below from reaching zero or wrapping around.
    if (size <= 4)
        return 0;

    MPEGLAYER3WAVEFORMAT source{};
    source.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    source.wfx.nChannels = static_cast<WORD>(header.channels);
    source.wfx.nSamplesPerSec = static_cast<DWORD>(header.sampleRate);
    // Kilobits per second times 1000 / 8 gives bytes per second: 128 kbps is 16000.
    source.wfx.nAvgBytesPerSec = static_cast<DWORD>(header.kbps * 125);
    source.wfx.nBlockAlign = 1;
    source.wfx.wBitsPerSample = 0;
    source.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    source.wID = MPEGLAYER3_ID_MPEG;
    source.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    // The frame length in bytes without padding, rounded down: 128 * 144000 / 44100 gives 417.
    source.nBlockSize = static_cast<WORD>(header.kbps * 144000 / header.sampleRate);
    source.nFramesPerBlock = 1;
    source.nCodecDelay = 1393;

    WAVEFORMATEX destination{};
    destination.wFormatTag = WAVE_FORMAT_PCM;
    // Logs the failure and yields the 0 that callers read as "nothing decoded".
    auto fail = [&](MMRESULT code) {
        debug_printf("%S:ACM Error(%ls): %s", L"dslib", path, acm_error_text(code));
        return 0u;
    };
    // Only the PCM tag is fixed here; the compression manager fills in the rate, channels and
    // sample size that a codec can produce from the source.
    MMRESULT result = acmFormatSuggest(nullptr, &source.wfx, &destination, sizeof(destination),
                                       ACM_FORMATSUGGESTF_WFORMATTAG);
    if (result)
        return fail(result);
    HACMSTREAM stream = nullptr;
    // The non-realtime flag also admits codecs that can't convert as fast as the sound plays,
    // which doesn't matter for a decode ahead of playback.
    result = acmStreamOpen(&stream, nullptr, &source.wfx, &destination, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
    if (result)
        return fail(result);
    const uint32_t source_length = size - 4;
    DWORD suggested = 0;
    result = acmStreamSize(stream, source_length, &suggested, ACM_STREAMSIZEF_SOURCE);
    // An estimate of zero bytes also ends the decode, but without a log line because there is no
    // error code to report.
    if (result || suggested == 0) {
        acmStreamClose(stream, 0);
        return result ? fail(result) : 0;
    }
    // LPTR zeroes the block, so any part the conversion doesn't reach holds zeros. The full
    // estimated size is what gets reported below.
    auto* block = static_cast<uint8_t*>(LocalAlloc(LPTR, suggested));
    if (!block) {
        acmStreamClose(stream, 0);
        return 0;
    }
    ACMSTREAMHEADER stream_header{};
    stream_header.cbStruct = sizeof(stream_header);
    stream_header.pbSrc = const_cast<uint8_t*>(frame + 4);
    stream_header.cbSrcLength = source_length;
    stream_header.pbDst = block;
    stream_header.cbDstLength = suggested;
    result = acmStreamPrepareHeader(stream, &stream_header, 0);
    if (!result) {
        result = acmStreamConvert(stream, &stream_header, 0);
        // A prepared header has to be unprepared before its buffer is freed or the stream closed,
        // so this runs even after a failed conversion. The conversion's own error takes precedence
        // over one from here.
        MMRESULT unprepared = acmStreamUnprepareHeader(stream, &stream_header, 0);
        if (!result)
            result = unprepared;
    }
    acmStreamClose(stream, 0);
    if (result) {
        LocalFree(block);
        return fail(result);
    }
    uint32_t bytes = suggested;
    if (cap && bytes > cap)
        bytes = cap;
    if (format)
        std::memcpy(static_cast<void*>(format), &destination, sizeof(*format));
    if (samples)
        deliver(samples, block, bytes);
    else
        LocalFree(block);
    return bytes;
}

// Lets vorbisfile read from memory as from a file. position never exceeds size: memory_read relies
// on it for its subtraction and memory_seek clamps to keep it.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t memory_read(void* out, size_t element, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    if (!reader || element == 0)
        return reader ? 0 : static_cast<size_t>(-1);
    // Like fread, counts whole elements only: with 10 bytes left and 4-byte elements, at most 2
    // are read. At the end of the data the answer is 0.
    size_t whole = (reader->size - reader->position) / element;
    count = std::min(count, whole);
    std::memcpy(out, reader->data + reader->position, count * element);
    reader->position += count * element;
    return count;
}

int memory_seek(void* source, ogg_int64_t offset, int origin)
{
    auto* reader = static_cast<MemoryReader*>(source);
    if (!reader)
        return -1;
    ogg_int64_t base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<ogg_int64_t>(reader->position);
    else if (origin == SEEK_END)
        base = static_cast<ogg_int64_t>(reader->size);
    else if (origin != SEEK_SET)
        offset = 0;
    // A target before the start fails and leaves the position alone; one past the end is clamped
    // to the end.
    ogg_int64_t target = base + offset;
    if (target < 0)
        return -1;
    reader->position = static_cast<size_t>(std::min<ogg_int64_t>(target, static_cast<ogg_int64_t>(reader->size)));
    // vorbisfile takes only -1 as a failed seek, so returning the new position counts as success.
    return static_cast<int>(reader->position);
}

// ov_clear calls this, but the bytes belong to whoever called the decoder, so there is nothing to
// release.
int memory_close(void*) { return 0; }

long memory_tell(void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    return reader ? static_cast<long>(reader->position) : -1;
}

uint32_t decode_ogg(const wchar_t* path, const uint8_t* data, uint32_t size, sound::PcmFormat* format,
                    void** samples, uint32_t cap)
{
    // The reader lives on the stack and vorbisfile keeps a pointer to it, so every path after a
    // successful open has to call ov_clear before returning.
    MemoryReader reader{data, size, 0};
    ov_callbacks callbacks{memory_read, memory_seek, memory_close, memory_tell};
    OggVorbis_File file;
    int opened = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
    if (opened < 0) {
        debug_printf("%S:Ogg/Vorbis Error(%ls): %s", L"dslib", path, ogg_error_text(opened));
        return 0;
    }
    vorbis_info* info = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || info->channels <= 0 || total < 0) {
        ov_clear(&file);
        return 0;
    }
    // Output is 16-bit, so a stereo frame takes 4 bytes and 1,000,000 frames take 4,000,000.
    const uint32_t block_align = static_cast<uint32_t>(info->channels) * 2;
    const uint64_t full = static_cast<uint64_t>(total) * block_align;
    // Without a cap, a track whose PCM size doesn't fit the 32-bit byte count is refused rather
    // than cut to a wrong size.
    if (!cap && full > 0xFFFFFFFFull) {
        ov_clear(&file);
        return 0;
    }
    // With a cap this is the cap itself, even for a shorter track. The count drops to what was
    // really decoded only when samples are asked for.
    uint32_t bytes = cap ? cap : static_cast<uint32_t>(full);
    if (format) {
        format->formatTag = WAVE_FORMAT_PCM;
        format->channels = static_cast<uint16_t>(info->channels);
        format->samplesPerSec = static_cast<uint32_t>(info->rate);
        format->blockAlign = static_cast<uint16_t>(block_align);
        format->avgBytesPerSec = format->samplesPerSec * block_align;
        format->bitsPerSample = 16;
    }
    if (samples && bytes) {
        bool own = *samples == nullptr;
        auto* block = static_cast<char*>(own ? LocalAlloc(LPTR, bytes) : *samples);
        if (!block) {
            ov_clear(&file);
            return 0;
        }
        uint32_t done = 0;
        int bitstream = 0;
        while (done < bytes) {
            // One ov_read call may return far less than requested, hence the loop. The arguments
            // 0, 2, 1 ask for little-endian, 16-bit, signed samples.
            long got = ov_read(&file, block + done, static_cast<int>(std::min<uint32_t>(bytes - done, 0x10000)), 0, 2, 1,
                               &bitstream);
            // Zero is the end of the track and a negative value an error; both keep what has been
            // decoded so far.
            if (got < 1)
                break;
            done += static_cast<uint32_t>(got);
        }
        // The block is handed over even if nothing was decoded; decode_data frees it when the
        // count is 0.
        if (own)
            *samples = block;
        bytes = done;
    }
    ov_clear(&file);
    return bytes;
}

// whole: the size of the whole file, of which only the first `size` bytes may have been read.
uint32_t decode_wave(const uint8_t* data, uint32_t size, uint32_t whole, sound::PcmFormat* format, void** samples,
                     uint32_t cap)
{
    if (size < kWaveHeader || whole < size)
        return 0;
    // The size stored in the header is held to what the file can contain. If 1044 bytes of a
    // 100044-byte file were read with a cap of 1000, and the header says 100000, then stored is
    // 100000, present 1000 and bytes 1000.
    uint32_t stored = std::min(read32(data + 40), whole - kWaveHeader);
    uint32_t present = std::min(stored, size - kWaveHeader);
    uint32_t bytes = cap ? cap : stored;
    if (bytes == 0)
        return 0;
    if (format) {
        format->formatTag = WAVE_FORMAT_PCM;
        format->channels = read16(data + 22);
        format->samplesPerSec = read32(data + 24);
        format->blockAlign = read16(data + 32);
        format->bitsPerSample = read16(data + 34);
        format->avgBytesPerSec = format->samplesPerSec * format->blockAlign;
    }
    if (samples) {
        bool own = *samples == nullptr;
        auto* block = static_cast<uint8_t*>(own ? LocalAlloc(LPTR, bytes) : *samples);
        if (!block)
            return 0;
        uint32_t copied = std::min(present, bytes);
        std::memcpy(block, data + kWaveHeader, copied);
        // A new block is already zeroed by LPTR, while the caller's may hold old samples, so its
        // tail is cleared when the cap exceeds the data at hand.
        if (!own && bytes > copied)
            std::memset(block + copied, 0, bytes - copied);
        *samples = block;
    }
    return bytes;
}

bool starts_ogg(const uint8_t* data, uint32_t size) { return size >= 3 && std::memcmp(data, "Ogg", 3) == 0; }
// An MPEG frame starts with eleven set bits: all of the first byte and the top three of the
// second.
bool starts_mpeg(const uint8_t* data, uint32_t size) { return size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0; }

// Length of a leading ID3v2 tag, 0 when there is none.
uint32_t id3_length(const uint8_t* data, uint32_t size)
{
    if (size < 10 || std::memcmp(data, "ID3", 3) != 0)
        return 0;
    // The size is stored as four 7-bit groups and leaves out the 10-byte tag header. Size bytes 0,
    // 0, 2, 1 mean 2 * 128 + 1 = 257, so the tag takes 267 bytes.
    return 10 + ((uint32_t(data[6] & 0x7F) << 21) | (uint32_t(data[7] & 0x7F) << 14) |
                 (uint32_t(data[8] & 0x7F) << 7) | uint32_t(data[9] & 0x7F));
}

} // namespace

namespace sound {

// Bytes FF FB 90 00 give version 0, layer 2, row 2 and rate index 9: 128 kbps, 44100 Hz, two
// channels. Every early return leaves valid false.
MpegHeader ParseMpegHeader(const uint8_t* data, uint32_t size)
{
    MpegHeader header;
    if (size < 4 || !starts_mpeg(data, size))
        return header;
    // The version doubles as the shift applied to the sample rate: 0 for MPEG-1, 1 for MPEG-2, 2
    // for the rest.
    int version = (data[1] & 0x18) == 0x18 ? 0 : (data[1] & 0x10) ? 1 : 2;
    int layer_bits = (data[1] >> 1) & 3;
    if (layer_bits == 0)
        return header; // reserved layer
    int layer = 3 - layer_bits; // 0 Layer I, 1 Layer II, 2 Layer III
    int row = version == 0 ? layer : version == 1 ? (layer == 0 ? 3 : 4) : 4;
    int rate_index = data[2] >> 4;
    int sample_index = (data[2] >> 2) & 3;
    // Bit-rate indexes 0 and 15 have no usable rate, and sample index 3 would read past the end of
    // kSampleRates.
    if (rate_index == 0 || rate_index == 15 || sample_index == 3)
        return header;
    header.kbps = kBitRates[row][rate_index];
    header.sampleRate = kSampleRates[sample_index] >> version;
    // Channel mode 3 is mono; the other three modes all carry two channels.
    header.channels = (data[3] >> 6) == 3 ? 1 : 2;
    header.valid = header.kbps > 0 && header.sampleRate > 0;
    return header;
}

} // namespace sound

void ApplySampleGain(void* samples, uint32_t bytes, uint16_t bitsPerSample, float gain)
{
    if (!samples || gain == 1.0f)
        return;
    if (bitsPerSample == 16) {
        auto* s = static_cast<int16_t*>(samples);
        for (uint32_t i = 0, n = bytes / 2; i < n; ++i) {
            // Clamping comes before the narrowing cast, so loud samples flatten instead of
            // wrapping: 30000 at gain 1.5 gives 45000 and is stored as 32767.
            float v = std::trunc(static_cast<float>(s[i]) * gain);
            s[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
    } else if (bitsPerSample == 8) {
        auto* s = static_cast<uint8_t*>(samples);
        for (uint32_t i = 0; i < bytes; ++i) {
            // Unsigned samples are centred on 0 for the scaling and moved back afterwards: 200 at
            // gain 2 becomes 72, then 144, clamped to 127 and stored as 255.
            float v = std::trunc(static_cast<float>(int(s[i]) - 128) * gain);
            s[i] = static_cast<uint8_t>(static_cast<int>(std::clamp(v, -128.0f, 127.0f)) + 128);
        }
    }
}

namespace {

uint32_t decode_data(const wchar_t* path, const uint8_t* data, uint32_t size, uint32_t whole, sound::PcmFormat* format,
                     void** samples, uint32_t cap, float gain)
{
    if (!data || size == 0)
        return 0;
    const uint8_t* body = data;
    uint32_t body_size = size;
    uint32_t tag = id3_length(data, size);
    if (tag && tag <= size) {
        body += tag;
        body_size -= tag;
    }
    sound::PcmFormat local{};
    // The gain step needs the sample size and format tag, so a local format stands in when the
    // caller wants none.
    sound::PcmFormat* fmt = format ? format : &local;
    // Remembers whether the caller brought a block, so that the clean-up below never frees memory
    // that isn't ours.
    void* before = samples ? *samples : nullptr;
    uint32_t bytes;
    if (starts_mpeg(body, body_size))
        bytes = decode_mpeg(path, body, body_size, fmt, samples, cap);
    else if (starts_ogg(body, body_size))
        bytes = decode_ogg(path, body, body_size, fmt, samples, cap);
    else
        bytes = decode_wave(body, body_size, whole - (size - body_size), fmt, samples, cap); // a tag that does not fit: from byte 0
    if (bytes == 0 && samples && !before && *samples) {
        LocalFree(*samples);
        *samples = nullptr;
    }
    if (bytes && samples && *samples && fmt->formatTag == WAVE_FORMAT_PCM)
        ApplySampleGain(*samples, bytes, fmt->bitsPerSample, gain);
    return bytes;
}

} // namespace

uint32_t DecodeSoundData(const wchar_t* path, const uint8_t* data, uint32_t size, sound::PcmFormat* format,
                         void** samples, uint32_t cap, float gain)
{
    return decode_data(path, data, size, size, format, samples, cap, gain);
}

uint32_t DecodeSoundFile(const wchar_t* path, sound::PcmFormat* format, void** samples, uint32_t cap, float gain)
{
    if (!path)
        return 0;
    LocalizedPath resolved = ResolveLocalizedName(path, nullptr);
    if (!resolved.text)
        return 0;
    // A limit of 0 loads the whole file. Otherwise only the 44-byte header plus the capped samples
    // are read; a measurement without a cap reads just the 44 bytes. A cap so large that the sum
    // would overflow also falls back to the whole file.
    uint32_t limit = 0;
    if (!samples || cap)
        limit = cap > 0xFFFFFFFFu - kWaveHeader ? 0 : cap + kWaveHeader;
    uint32_t size = 0;
    auto* data = static_cast<uint8_t*>(LoadFileToMemory(resolved.text, &size, limit));
    if (!data)
        return 0;
    // Compressed files are measured and decoded from the whole file, never from a cut start.
    if (limit && size == limit) {
        // The tag has to be skipped before testing the type, because a tagged MPEG file starts
        // with "ID3" and not with a frame.
        uint32_t tag = id3_length(data, size);
        const uint8_t* body = tag && tag <= size ? data + tag : data;
        uint32_t body_size = size - static_cast<uint32_t>(body - data);
        if (starts_ogg(body, body_size) || starts_mpeg(body, body_size)) {
            LocalFree(data);
            data = static_cast<uint8_t*>(LoadFileToMemory(resolved.text, &size, 0));
            if (!data)
                return 0;
        }
    }
    uint32_t whole = size;
    if (limit && size == limit) {
        // Only the start was read: the stored sample count is checked against the whole file.
        file_info info;
        // whole must not be smaller than size, since decode_wave rejects that; the max keeps this
        // true whatever size the probe reports.
        if (ProbeFile(resolved.text, &info) != 0)
            whole = uint32_t(std::min<uint64_t>(std::max<uint64_t>(info.size, size), 0xFFFFFFFFu));
    }
    uint32_t bytes = decode_data(path, data, size, whole, format, samples, cap, gain);
    LocalFree(data);
    return bytes;
}

// WAVE files are answered from the header and Ogg files from their stored length, while MPEG files
// are converted in full and the result dropped.
uint32_t MeasureSoundFile(const wchar_t* path) { return DecodeSoundFile(path, nullptr, nullptr, 0, 1.0f); }
