// The sprite animation file format: texture sheets, rectangular parts grouped into numbered
// frames, point lists and named animations written in a small command language. This unit reads
// a file image into plain records and compiles the animation texts into 16-bit command words;
// it touches no device, so the reader is tested without a window. SpriteData (sprite_data.h)
// loads the textures and sounds the records name.
//
// Every count, offset, length and name is checked against the bytes present; a bad file is
// rejected with a reason, never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Command words of the compiled stream.
constexpr uint16_t kSpriteCmdEnd = 0xFFFF;
constexpr uint16_t kSpriteCmdTime = 0xFFFE;     // d: frame display time in ms
constexpr uint16_t kSpriteCmdList = 0xFFFD;     // frames, marks and cues up to kSpriteCmdListEnd
constexpr uint16_t kSpriteCmdMove = 0xFFFC;     // SPA: x, y (int16); SPX: x, y, z (float, 2 words each)
constexpr uint16_t kSpriteCmdListEnd = 0xFF01;
constexpr uint16_t kSpriteCmdMark = 0xFF03;     // m: mark 0-25
constexpr uint16_t kSpriteCmdSound = 0xFF04;    // i: sound of the data
constexpr uint16_t kSpriteFrameLimit = 0xFF00;  // frame numbers must stay below
constexpr std::size_t kSpriteCommandBytes = 65536;
constexpr int kSpriteMaxTextures = 256;
constexpr int kSpriteMaxSounds = 64;

struct SpriteTextureRecord {
    std::string name;  // US-ASCII, relative to the sprite file's folder
    int32_t blend = 0;
};

struct SpritePart {
    uint16_t frame = 0;
    uint16_t texture = 0;
    int16_t offset_x = 0, offset_y = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // source rectangle in the texture
    float rotation[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
};

struct SpriteAnimation {
    std::string name;
    uint32_t first_command = 0;  // word index into the command buffer
    uint32_t total_ms = 0;       // sum of the display time of every frame shown
    uint32_t frame_count = 0;
};

struct SpriteFileContents {
    bool spx = false;  // SPX family: 3D float moves
    int version = 0;   // 2 (also for SPX0), 3, 4 or 5
    int texture_count = 0, part_count = 0, list_count = 0, animation_count = 0;
    std::vector<SpriteTextureRecord> textures;
    std::vector<std::vector<int32_t>> point_lists;
    std::vector<SpritePart> parts;
    std::vector<uint16_t> commands;
    std::vector<SpriteAnimation> animations;
};

// Called for every sound cue of a text with the cue's name; returns the sound's index, or -1 to
// drop the cue (the sound did not load, or 64 sounds exist).
using SpriteSoundCue = std::function<int(const std::string& name)>;

// Reads a whole file image. False with a short English reason when the file is bad.
bool ParseSpriteFile(const uint8_t* data, std::size_t size, const SpriteSoundCue& cue, SpriteFileContents* out,
                     std::string* reason);

// Compiles one animation text and appends its commands (ending with kSpriteCmdEnd) to commands.
// An unknown character empties the animation (only the end word stays).
void CompileSpriteAnimation(const char* text, std::size_t length, bool spx, const SpriteSoundCue& cue,
                            std::vector<uint16_t>* commands, uint32_t* total_ms, uint32_t* frame_count);
