// ISprite: one playing instance of a sprite animation file. It shares the file's SpriteData with
// every other sprite of that file and adds its own playback (animation, position in the command
// stream, timers, moves), placement (position, scale, rotation, mirroring, colour, blend mode)
// and callbacks. The process-wide update (ISprite_UpdateAll) plays every sprite once a frame;
// ISprite::Draw draws the current frame's parts in screen space, ISprite::Draw3D as quads placed
// in the 3D scene through the application object's camera.
//
// Lifetime: ISprite_Create makes and loads one; delete destroys it and drops its reference of
// the data. A mark callback that returns 0 destroys the sprite during its own advance.
// Threads: main thread only. All live sprites sit in one list in construction order; the update
// walks a snapshot, so callbacks may create sprites (but not destroy other sprites of it).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct SpriteData;
struct SpriteAnimation;
struct D3DRectF;

// Flags.
constexpr uint32_t SPRITE_MIRROR_X = 0x2;
constexpr uint32_t SPRITE_MIRROR_Y = 0x4;
constexpr uint32_t SPRITE_PLAYING = 0x8;
constexpr uint32_t SPRITE_LOOP = 0x10;
constexpr uint32_t SPRITE_PLACE_TILTED = 0x400;
constexpr uint32_t SPRITE_LIT = 0x800;
constexpr uint32_t SPRITE_POINT_MIP = 0x1000;
constexpr uint32_t SPRITE_ANY_DEPTH = 0x10000;
constexpr uint32_t SPRITE_USE_DEPTH = 0x20000;
constexpr uint32_t SPRITE_SUBPIXEL = 0x40000;

// Blend mode 5 draws every part with its texture's own blend kind.
constexpr int SPRITE_BLEND_BY_TEXTURE = 5;

class ISprite {
public:
    // Each returns 0 to stop the advance (the mark callback's 0 also destroys the sprite).
    using AdvanceCallback = int (*)(ISprite* sprite, double seconds, void* user);
    using EndCallback = int (*)(ISprite* sprite, double list_time, void* user);
    using MarkCallback = int (*)(ISprite* sprite, uint32_t mark, void* user);

    ISprite();
    virtual ~ISprite();
    ISprite(const ISprite&) = delete;
    ISprite& operator=(const ISprite&) = delete;

    // Shares the data of the sprite file of that name (sprite folder); 1, or 0 when it fails.
    int Load(const wchar_t* name, int quality);
    // The same for a file path of the caller's (tools and tests).
    int LoadFile(const wchar_t* path, int quality);

    int FindAnimation(const char* name, int length) const;
    const SpriteAnimation* GetAnimation(const std::string& name) const;
    const SpriteAnimation* GetAnimation(const char* name, int length) const;
    // Starts the animation; 0 for an unknown name (nothing changes).
    int SetAnimation(const char* name, uint32_t flags, double first_step);
    int SetAnimationRecord(const SpriteAnimation* record, uint32_t flags, double first_step);
    void Advance(double seconds);

    // Draws the current frame's parts in screen space, setting the blend factors when asked.
    HRESULT Draw(bool set_blend);
    // The bounding rectangle of the last Draw; (0, 0, -1, -1) without data.
    void GetBounds(RECT* out) const;
    bool IsTransformed() const;
    // Draws the parts of the current frame whose blend mode is `blend_kind` (5: every part whose
    // texture kind is below 5) as quads at the sprite's anchor in the scene: position x, y plus the
    // 3D offset, depth plus its z, moved camera_offset units towards the eye. Parts beyond the
    // viewport's depth range are skipped unless SPRITE_ANY_DEPTH is set. Cull mode, mip filter and
    // material are put back afterwards.
    HRESULT Draw3D(int blend_kind);
    // Whether the current frame has a part that Draw3D of `blend_kind` draws (selected as it
    // selects them, before placement): without one it sets and draws nothing. Worked out once for
    // each frame, blend mode and data met (for the kinds 0 to 5).
    bool HasParts3D(int blend_kind) const;
    // Appends the screen rectangles of those parts (anchor without the camera offset) and returns
    // the largest projected depth (0 when nothing is appended).
    float CollectScreenRects(int blend_kind, std::vector<D3DRectF>* out) const;

    SpriteData* data = nullptr;
    uint32_t flags = 0;
    float offset3d[3] = {0, 0, 0};
    float x = 0, y = 0;
    float depth = 0;
    float step[3] = {0, 0, 0};
    float rotation = 0;
    float pivot_height;  // NaN: the middle of the first part's height
    double total_time = 0, list_duration = 0, list_time = 0, frame_time = 0;
    int32_t current_frame = -1;
    uint32_t display_ms = 20;
    int move_steps = 0, moves_done = 0;
    bool in_list = false;
    std::string animation;
    uint32_t command_start = 0, list_position = 0, command_position = 0;
    RECT bounds{0, 0, 0, 0};
    bool drawn = false;
    // Shown sprites that nobody draws themselves are drawn by the frame step over the scene.
    bool shown = false;
    bool owner_drawn = false;
    int blend_mode = SPRITE_BLEND_BY_TEXTURE;
    float scale_x = 0, scale_y = 0, camera_offset = 0;
    uint32_t colour = 0;  // ARGB
    float brightness = 1.0f;
    float speed = 0;
    DWORD texture_filter = 0;
    int manual_update = 0;
    float pixels_per_unit = 64.0f, depth_spacing = 1.0f;
    int sound_count = 0;
    AdvanceCallback on_advance = nullptr;
    void* advance_user = nullptr;
    EndCallback on_end = nullptr;
    void* end_user = nullptr;
    MarkCallback on_mark = nullptr;
    void* mark_user = nullptr;
    uint32_t serial = 0;

private:
    int Finish(SpriteData* loaded);
    bool Step(double seconds, bool starting);
    // Applies one move step (count 1) or the remaining ones at once.
    void Move(int count);
    // The frame number at the list position becomes the current frame, with one move step.
    void ShowNextFrame();
    // Reports marks and plays (or passes over) cues at the list position; false when the sprite
    // was destroyed by its mark callback.
    bool MarksAndCues(bool play_cues);
    int32_t pending_move_[3] = {0, 0, 0};
    float pending_move_f_[3] = {0, 0, 0};
    bool has_pending_move_ = false;
    // The blend kinds the current frame's parts draw as (bit 5: a texture kind below 5), and the
    // frame, blend mode and data it was worked out for.
    mutable uint32_t kinds_3d_ = 0;
    mutable int32_t kinds_frame_ = -1;
    mutable int kinds_mode_ = -1;
    mutable const SpriteData* kinds_data_ = nullptr;
};

ISprite* ISprite_Create(const wchar_t* name, int quality);
void ISprite_UpdateAll(double seconds);
// Draws, in list order, every loaded sprite that is shown, not owner-drawn and not yet drawn this
// frame (the draw marks it drawn).
void ISprite_DrawGlobal();
// Number of live sprites (tests and reports).
std::size_t ISprite_LiveCount();
// The live sprites, oldest first (the top-level menus put them to sleep while they are open).
const std::vector<ISprite*>& ISprite_List();
