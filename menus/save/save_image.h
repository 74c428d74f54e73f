// The save image: what a save point of the scenario builds in memory and what a slot file holds.
//
// An image is a 272-byte header (caption, the top frame's script name and label), a data block
// (the script variables as an "SCR " chunk, then the game data in the value encoding) and a replay
// block (how far the scene had read past its save point and the choices made since). A slot file
// is the image, all integers little-endian, packed into one "ZF" block and written through the
// safe writer, so a failed write leaves the old file whole.
//
// Two images live for the whole run: the main image (save points, ordinary saves, autosaves) and
// the interrupt image (slot 110). Loading a slot replaces the image of its kind, so a save right
// after a load writes the loaded state again, byte for byte.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr uint32_t kSaveHeaderSize = 272;
constexpr uint32_t kSaveHeaderV5Size = 208;
constexpr uint32_t kSaveVersion = 6;
constexpr uint32_t kSaveMarker = 0xFFFFFFFFu;
// Images above this unpacked size are not saves (the game's own are a few kilobytes).
constexpr uint32_t kSaveImageMaxSize = 64u << 20;

struct SaveHeader {
    uint32_t size = kSaveHeaderSize; // in a file: the length of the whole unpacked image
    uint32_t version = kSaveVersion;
    uint32_t marker = 0;
    uint32_t program_version = 0;
    char product[64] = {};
    wchar_t caption[64] = {};
    char script[32] = {}; // UTF-8
    char label[32] = {};
};

struct SaveImage {
    SaveHeader header;
    std::vector<uint8_t> data;                            // "SCR " chunk, then the game data
    std::vector<std::pair<uint32_t, uint32_t>> directory; // {offset, size} of each chunk of data
    std::vector<uint8_t> replay;
    // A save point or a load has filled it.
    bool built() const { return header.marker == kSaveMarker; }
};

std::string SaveHeaderScript(const SaveHeader& header);
std::string SaveHeaderLabel(const SaveHeader& header);
std::wstring SaveHeaderCaption(const SaveHeader& header);

// The image of a kind (0 main, 1 interrupt).
SaveImage& GetSaveImage(int kind);

// What the scene gives a save and takes back from a load.
struct SaveReplayHooks {
    // The replay block of the current scene position.
    std::vector<uint8_t> (*build_replay)() = nullptr;
    // Restores the page counter and the choice history of a loaded block; false when damaged.
    bool (*restore_replay)(const uint8_t* block, size_t size) = nullptr;
    // Replays the restored scene up to the saved page.
    bool (*replay_after_load)() = nullptr;
    // The next music request restarts the music even when the number plays.
    void (*force_music)() = nullptr;
};
void InstallSaveReplayHooks(const SaveReplayHooks& hooks);
const SaveReplayHooks& GetSaveReplayHooks();

// Builds the image of a kind (0 main, 1 interrupt). caption null: a battle's snapshot, which keeps
// the header and the variables and renews the game data; a caption that is empty or begins with
// "*" keeps the previous caption. label null or empty: the top frame's. With write set the image
// goes to a slot (kind 0: the next autosave slot, kind 1: the interrupt slot). 0, 3 when the game
// data could not be encoded, else what SaveGameData gives.
int SaveGame(const wchar_t* caption, const char* label, bool write, bool force, int kind);

// The uncompressed file form of an image (the header's size field set to the total length).
std::vector<uint8_t> EncodeSaveImage(const SaveImage& image);
// Writes an image as a slot file; false (and the old file whole) when the write failed.
bool WriteSaveImage(const wchar_t* path, const SaveImage& image, bool flush);

// Checks a header at the start of an unpacked image (version 6, or 5 converted with captions in
// the code page, 0 = UTF-8) and gives the first byte after it; null when it is not a header.
const uint8_t* ReadSaveHeader(SaveHeader* out, const uint8_t* image, size_t size, unsigned code_page);
// Splits an unpacked image. False with the reason when it is not a save: a block past the end,
// a damaged "SCR " chunk, a chunk or replay version above 1, a size field that is not the image's.
bool DecodeSaveImage(const uint8_t* bytes, size_t size, unsigned code_page, SaveImage& out, std::string* reason);
// Unpacks a file's bytes ("ZF" block) and decodes them.
bool DecodeSaveFile(const uint8_t* bytes, size_t size, unsigned code_page, SaveImage& out, std::string* reason);
// Reads a slot file; false with the reason when it is missing or not a save (out is then empty).
bool ReadSaveFile(const wchar_t* path, unsigned code_page, SaveImage& out, std::string* reason = nullptr);

// The packed program version of the running program (0 without a version resource).
uint32_t PackedProgramVersion();

// Both images back to their empty state (tests and a new run).
void ResetSaveImages();
