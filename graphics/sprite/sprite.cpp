// Sprite playback (the command stream) and screen drawing.
#include "graphics/sprite/sprite.h"

#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/d3d_app.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_local.h"
#include "graphics/texture.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Built on first use, so a sprite constructed during static initialisation already finds the list.
// ISprite's constructor and destructor keep it in step with the objects that exist.
std::vector<ISprite*>& live_sprites()
{
    static auto* sprites = new std::vector<ISprite*>;  // never destroyed (sprites may outlive it)
    return *sprites;
}

uint32_t g_next_serial = 0;

// Joins two stream words into a float, low word first: 0x0000 then 0x3F80 gives the bits
// 0x3F800000, which is 1.0. The caller makes sure that at + 1 lies inside the stream.
float word_float(const std::vector<uint16_t>& words, std::size_t at)
{
    const uint32_t bits = words[at] | (static_cast<uint32_t>(words[at + 1]) << 16);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The index comes from the command stream, so it is checked against the loaded sounds; one out of
// range plays nothing.
void play_sound(SpriteData* data, uint16_t index)
{
    const SpriteSoundHooks* hooks = GetSpriteSoundHooks();
    if (hooks == nullptr || hooks->play_cue == nullptr || index >= data->sounds.size())
        return;
    hooks->play_cue(data->sounds[index]);
}

} // namespace

ISprite::ISprite() : pivot_height(std::numeric_limits<float>::quiet_NaN())
{
    serial = ++g_next_serial;
    live_sprites().push_back(this);
}

ISprite::~ISprite()
{
    if (data != nullptr)
        data->Release();
    auto& sprites = live_sprites();
    sprites.erase(std::remove(sprites.begin(), sprites.end(), this), sprites.end());
}

// Takes over the caller's reference to loaded. The new data is acquired before the old is
// released, so loading the same sprite again never drops its count to zero. A failed load keeps
// the old data, while a successful one resets scale, colour, filter and manual_update, so set
// those afterwards.
int ISprite::Finish(SpriteData* loaded)
{
    if (loaded == nullptr)
        return 0;
    if (data != nullptr)
        data->Release();
    data = loaded;
    scale_x = scale_y = camera_offset = 1.0f;
    colour = 0xFFFFFFFF;
    texture_filter = D3DTEXF_POINT;
    manual_update = 0;
    sound_count = data->sound_count;
    return 1;
}

int ISprite::Load(const wchar_t* name, int quality)
{
    return Finish(SpriteData::Acquire(name, quality));
}

int ISprite::LoadFile(const wchar_t* path, int quality)
{
    return Finish(SpriteData::AcquireFile(path, quality));
}

int ISprite::FindAnimation(const char* name, int length) const
{
    if (data == nullptr || name == nullptr)
        return -1;
    return data->FindAnimation(name, length);
}

// The pointer leads into the shared data and is good only while that data is held. Without data
// FindAnimation returns -1, so data is not dereferenced here.
const SpriteAnimation* ISprite::GetAnimation(const char* name, int length) const
{
    const int index = FindAnimation(name, length);
    return index < 0 ? nullptr : &data->animations[static_cast<std::size_t>(index)];
}

const SpriteAnimation* ISprite::GetAnimation(const std::string& name) const
{
    return GetAnimation(name.c_str(), static_cast<int>(name.size()));
}

int ISprite::SetAnimation(const char* name, uint32_t new_flags, double first_step)
{
    const SpriteAnimation* record = GetAnimation(name, -1);
    return record == nullptr ? 0 : SetAnimationRecord(record, new_flags, first_step);
}

// The record has to belong to this sprite's data, because first_command is a position in
// data->commands. Speed goes back to 1, so a different speed must be set after this call.
int ISprite::SetAnimationRecord(const SpriteAnimation* record, uint32_t new_flags, double first_step)
{
    if (data == nullptr || record == nullptr)
        return 0;
    animation = record->name;
    step[0] = step[1] = step[2] = 0;
    current_frame = -1;
    display_ms = 20;
    speed = 1.0f;
    command_start = command_position = list_position = record->first_command;
    total_time = list_duration = list_time = frame_time = 0;
    move_steps = moves_done = 0;
    in_list = false;
    has_pending_move_ = false;
    flags = new_flags;
    // Flags are set before this because Step does nothing without SPRITE_PLAYING; current_frame
    // then stays -1. The true makes Step open the first list even when first_step is 0. Marks met
    // here can destroy the sprite, so no member is touched afterwards.
    Step(first_step, true);
    return 1;
}

void ISprite::Advance(double seconds)
{
    Step(seconds, false);
}

void ISprite::Move(int count)
{
    if (count <= 0)
        return;
    if (data->spx) {
        for (int i = 0; i < 3; ++i)
            offset3d[i] += step[i] * static_cast<float>(count);
        return;
    }
    const float sx = std::trunc(step[0]) * static_cast<float>(count);
    const float sy = std::trunc(step[1]) * static_cast<float>(count);
    x += (flags & SPRITE_MIRROR_X) != 0 ? -sx : sx;
    y += (flags & SPRITE_MIRROR_Y) != 0 ? -sy : sy;
}

// Expects list_position to stand on a frame number, so callers run MarksAndCues and test for the
// list's end first.
void ISprite::ShowNextFrame()
{
    current_frame = data->commands[list_position];
    ++list_position;
    if (moves_done < move_steps) {
        Move(1);
        ++moves_done;
    }
}

// Handles the run of marks and cues in front of the next frame number; each takes two words, the
// command and its operand. After a false the object is gone, and every caller must return without
// touching a member.
bool ISprite::MarksAndCues(bool play_cues)
{
    const std::vector<uint16_t>& words = data->commands;
    while (list_position + 1 < words.size()) {
        const uint16_t word = words[list_position];
        if (word == kSpriteCmdMark) {
            const uint32_t mark = words[list_position + 1];
            // Moved on before the callback runs, so that a position the callback sets by starting
            // another animation is not shifted afterwards. Only the low byte is reported: 0x0103
            // arrives as mark 3.
            list_position += 2;
            if (on_mark != nullptr && on_mark(this, mark & 0xFF, mark_user) == 0) {
                delete this;
                return false;
            }
        } else if (word == kSpriteCmdSound) {
            const uint16_t index = words[list_position + 1];
            list_position += 2;
            if (play_cues)
                play_sound(data, index);
        } else {
            break;
        }
    }
    return true;
}

// Returns false when the sprite no longer exists.
bool ISprite::Step(double dt, bool starting)
{
    if (data == nullptr)
        return true;
    // Cleared even when no time passes, so that ISprite_DrawGlobal draws a standing sprite again
    // in the next frame.
    drawn = false;
    if (!starting && dt == 0)
        return true;
    const std::vector<uint16_t>& words = data->commands;
    if (words.empty() || (flags & SPRITE_PLAYING) == 0)
        return true;

    // Speed scales all three clocks: total_time runs over the pass, list_time over the open list
    // and frame_time over the shown frame.
    const double s = static_cast<double>(speed) * dt;
    total_time += s;
    list_time += s;
    frame_time += s;

    bool opened = false;
    bool once = starting;
    // An animation whose lists show nothing must not spin: one pass over its end per advance
    // unless a list with a duration opened in between.
    bool ended_without_time = false;
    // Each turn finishes the open list and opens the next one, until the time left fits into it.
    // One long advance can therefore pass through several lists, reporting their marks and
    // applying their moves on the way.
    while (once || list_time > list_duration) {
        once = false;
        opened = false;
        if (in_list) {
            // The rest of the open list: marks are reported, cues passed over, frames shown.
            while (list_position < words.size() && words[list_position] != kSpriteCmdListEnd) {
                if (!MarksAndCues(false))
                    return false;
                if (list_position >= words.size() || words[list_position] == kSpriteCmdListEnd)
                    break;
                ShowNextFrame();
            }
            in_list = false;
            command_position = list_position + 1;
        }
        // Applies any steps the finished list still owes before its move is replaced below. When
        // every frame has taken its step the count is 0 and Move does nothing.
        Move(move_steps - moves_done);
        moves_done = move_steps;
        if (dt > 0) {
            // Time beyond the list's end is carried into the next list: with 0.25 s on a list of
            // 0.2 s, the next starts 0.05 s in.
            list_time -= list_duration;
            frame_time = list_time;
        }
        list_duration = 0;

        // Read commands up to the next frame list or the end.
        bool stop = false;
        while (!in_list && !stop) {
            if (command_position >= words.size()) {
                stop = true;
                break;
            }
            const uint16_t word = words[command_position];
            if (word == kSpriteCmdEnd) {
                // A 0 returns at once without touching the sprite again. The position then still
                // stands on the end command, so if the callback changes nothing, the next advance
                // that gets here asks again.
                if (on_end != nullptr && on_end(this, list_time, end_user) == 0)
                    return true;
                command_position = command_start;
                // Display time and pending move go back to their starting values, so a time or
                // move command late in the stream does not leak into the first list of the next
                // pass.
                display_ms = 20;
                list_duration = 0;
                total_time = list_time;
                frame_time = list_time;
                has_pending_move_ = false;
                // Without the loop flag the sprite stops here, rewound but still showing its last
                // frame, and on_advance is not called for this advance.
                if ((flags & SPRITE_LOOP) == 0) {
                    flags &= ~SPRITE_PLAYING;
                    return true;
                }
                // Second end in a row with no timed list between them. The leftover time is
                // dropped, since list_time would otherwise stay above a list_duration of 0 and the
                // outer loop would never finish.
                if (ended_without_time) {
                    list_time = 0;
                    frame_time = 0;
                    total_time = 0;
                    stop = true;
                    break;
                }
                ended_without_time = true;
            } else if (word == kSpriteCmdTime && command_position + 1 < words.size()) {
                // Holds for all following lists until another time command or the end of the pass.
                display_ms = words[command_position + 1];
                command_position += 2;
            } else if (word == kSpriteCmdMove) {
                // Command word included: spx data has three floats of two words each, other data
                // two signed 16-bit values, so 0xFFFE means -2.
                const std::size_t need = data->spx ? 7 : 3;
                if (command_position + need > words.size()) {
                    stop = true;
                    break;
                }
                if (data->spx) {
                    for (int i = 0; i < 3; ++i)
                        pending_move_f_[i] = word_float(words, command_position + 1 + 2 * static_cast<std::size_t>(i));
                } else {
                    pending_move_f_[0] = static_cast<int16_t>(words[command_position + 1]);
                    pending_move_f_[1] = static_cast<int16_t>(words[command_position + 2]);
                    pending_move_f_[2] = 0;
                }
                has_pending_move_ = true;
                command_position += static_cast<uint32_t>(need);
            } else if (word == kSpriteCmdList) {
                uint32_t p = command_position + 1;
                int frames = 0;
                // Counts the frames ahead of showing them, because duration and step size depend
                // on the number. Marks and cues take two words and no time.
                while (p < words.size() && words[p] != kSpriteCmdListEnd) {
                    if (words[p] == kSpriteCmdMark || words[p] == kSpriteCmdSound) {
                        p += 2;
                    } else {
                        ++frames;
                        ++p;
                    }
                }
                // Four frames at 50 ms make a list of 0.2 s.
                list_duration = frames * static_cast<double>(display_ms) / 1000.0;
                move_steps = moves_done = 0;
                step[0] = step[1] = step[2] = 0;
                // Spreads the move evenly over the frames: 10 pixels over 4 frames gives a step of
                // 2.5. A list without frames uses up the move without applying it.
                if (has_pending_move_ && frames > 0) {
                    for (int i = 0; i < 3; ++i)
                        step[i] = pending_move_f_[i] / static_cast<float>(frames);
                    if (step[0] != 0 || step[1] != 0 || step[2] != 0)
                        move_steps = frames;
                }
                has_pending_move_ = false;
                if (list_duration > 0)
                    ended_without_time = false;
                list_position = command_position + 1;
                in_list = true;
                opened = true;
            } else {
                // A word the compiler never writes here: skip it rather than stall.
                ++command_position;
            }
        }
        if (stop)
            break;
    }

    // Called with the scaled seconds once the clocks and lists are up to date but before frames
    // are shown. A 0 skips the frames of this advance.
    if (s > 0 && on_advance != nullptr && on_advance(this, s, advance_user) == 0)
        return true;

    bool just_opened = opened;
    const double frame_length = display_ms / 1000.0;
    // The first frame of a newly opened list shows at once and costs no time; each later one costs
    // one frame length. At 50 ms with frame_time 0.12, the first frame shows, then the second
    // (0.07 left) and the third (0.02 left).
    while (in_list && (just_opened || frame_time > frame_length)) {
        if (!MarksAndCues(true))
            return false;
        if (!just_opened)
            frame_time -= frame_length;
        just_opened = false;
        // Every frame has been shown, and the marks and cues after the last one have just been
        // handled. current_frame stays, so the picture holds until the outer loop of a later
        // advance opens the next list.
        if (list_position >= words.size() || words[list_position] == kSpriteCmdListEnd) {
            in_list = false;
            command_position = list_position + 1;
            break;
        }
        ShowNextFrame();
    }
    return true;
}

// A time of 0 only makes the sprites due for drawing again, with no clocks or callbacks. Otherwise
// Step clears drawn for each sprite it advances, and sprites with manual_update are left to their
// owner.
void ISprite_UpdateAll(double seconds)
{
    if (seconds == 0) {
        for (ISprite* sprite : live_sprites())
            sprite->drawn = false;
        return;
    }
    const std::vector<ISprite*> snapshot = live_sprites();
    for (ISprite* sprite : snapshot) {
        // A callback may have destroyed a sprite of the snapshot; skip what is gone.
        const auto& live = live_sprites();
        if (std::find(live.begin(), live.end(), sprite) == live.end())
            continue;
        if (sprite->manual_update == 0)
            sprite->Advance(seconds);
    }
}

void ISprite_DrawGlobal()
{
    // A draw may play sound cues but never creates or destroys sprites; still walk a snapshot.
    const std::vector<ISprite*> snapshot = live_sprites();
    for (ISprite* sprite : snapshot)
        if (sprite->data && sprite->shown && !sprite->owner_drawn && !sprite->drawn)
            sprite->Draw(true);
}

std::size_t ISprite_LiveCount()
{
    return live_sprites().size();
}

const std::vector<ISprite*>& ISprite_List()
{
    return live_sprites();
}

// The new sprite has no animation yet: its current_frame is -1 and it draws nothing until
// SetAnimation succeeds. On failure the destructor takes it off the live list again.
ISprite* ISprite_Create(const wchar_t* name, int quality)
{
    auto* sprite = new ISprite;
    if (sprite->Load(name, quality) == 0) {
        delete sprite;
        return nullptr;
    }
    return sprite;
}

// A position between pixels counts as transformed too, such as x = 10.5. Rotations of single parts
// are not considered.
bool ISprite::IsTransformed() const
{
    return rotation != 0 || scale_x != 1.0f || scale_y != 1.0f || x != std::floor(x) || y != std::floor(y);
}

// After a Draw in which no part matched the current frame, the result is the inverted starting
// rectangle, with left greater than right.
void ISprite::GetBounds(RECT* out) const
{
    if (out == nullptr)
        return;
    if (data == nullptr) {
        *out = RECT{0, 0, -1, -1};
        return;
    }
    *out = bounds;
}

namespace {

// Modes without a case of their own use ordinary alpha blending. Mode 2 adds the alpha-weighted
// source to the target, mode 3 multiplies the target by one minus the source colour, and mode 4
// multiplies it by one minus itself.
void set_blend(IDirect3DDevice9* device, int mode)
{
    D3DBLEND source = D3DBLEND_SRCALPHA;
    D3DBLEND destination = D3DBLEND_INVSRCALPHA;
    if (mode == 2) {
        destination = D3DBLEND_ONE;
    } else if (mode == 3) {
        source = D3DBLEND_ZERO;
        destination = D3DBLEND_INVSRCCOLOR;
    } else if (mode == 4) {
        source = D3DBLEND_ZERO;
        destination = D3DBLEND_INVDESTCOLOR;
    }
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
}

} // namespace

// Texture kinds 2 and 3 win over the sprite's own mode: mode 4 with kind 3 gives 3, mode 4 with
// kind 0 stays 4, and mode 5 takes whatever the kind is.
int SpriteEffectiveBlend(int sprite_mode, int texture_kind)
{
    return sprite_mode == SPRITE_BLEND_BY_TEXTURE || texture_kind == 2 || texture_kind == 3 ? texture_kind
                                                                                            : sprite_mode;
}

// Part rectangles are in pixels of the source picture, so they are rescaled when the loaded image
// has another size. With source 100, image 128 and texture 128, v = 50 becomes 64 and then 0.5.
float SpriteTextureCoord(const D3DTexture* t, float v, bool horizontal)
{
    const UINT image = horizontal ? t->image_width : t->image_height;
    const UINT source = horizontal ? t->source_width : t->source_height;
    const UINT size = horizontal ? t->tex_width : t->tex_height;
    if (image != source && source != 0)
        v = static_cast<float>(image) * v / static_cast<float>(source);
    return size != 0 ? v / static_cast<float>(size) : 0.0f;
}

D3DXMATRIX SpritePartTurn(const SpritePart& part, bool mirror_x, bool mirror_y, float cx, float cy)
{
    const bool one_mirror = mirror_x != mirror_y;
    const float pitch = mirror_x ? part.rotation[0] : -part.rotation[0];
    const float yaw = mirror_y ? -part.rotation[1] : part.rotation[1];
    const float roll = one_mirror ? part.rotation[2] : -part.rotation[2];
    D3DXMATRIX to, turn, back;
    D3DXMatrixTranslation(&to, -cx, -cy, 0);
    D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
    D3DXMatrixTranslation(&back, cx, cy, 0);
    return to * turn * back;
}

// Draws the parts of current_frame in stored order, so later parts cover earlier ones. A part that
// fails does not stop the rest; the last failure is returned.
HRESULT ISprite::Draw(bool set_blend_factors)
{
    // Starts inverted so that the first corner replaces every side in the min and max below.
    bounds = RECT{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (data == nullptr || device == nullptr)
        return E_FAIL;
    const bool mirror_x = (flags & SPRITE_MIRROR_X) != 0;
    const bool mirror_y = (flags & SPRITE_MIRROR_Y) != 0;
    const bool subpixel = (flags & SPRITE_SUBPIXEL) != 0;
    const float z = (flags & SPRITE_USE_DEPTH) != 0 ? depth : D3D_ScreenDepth;
    HRESULT result = S_OK;
    bool first_part = true;
    float pivot_y = y;

    for (const SpritePart& part : data->parts) {
        if (static_cast<int32_t>(part.frame) != current_frame)
            continue;
        D3DTexture* texture = part.texture < data->textures.size() ? data->textures[part.texture] : nullptr;
        const int kind = part.texture < data->blends.size() ? data->blends[part.texture] : 0;
        const int mode = SpriteEffectiveBlend(blend_mode, kind);
        if (set_blend_factors)
            set_blend(device, mode);

        const float width = static_cast<float>(part.right - part.left);
        const float height = static_cast<float>(part.bottom - part.top);
        float src_left = static_cast<float>(part.left), src_right = static_cast<float>(part.right);
        float src_top = static_cast<float>(part.top), src_bottom = static_cast<float>(part.bottom);
        float ox = part.offset_x, oy = part.offset_y;
        // Reflects the part about the sprite's position as well as swapping its texture edges:
        // offset -10 and width 32 span -10 to 22, and mirrored -22 to 10.
        if (mirror_x) {
            std::swap(src_left, src_right);
            ox = -width - ox;
        }
        if (mirror_y) {
            std::swap(src_top, src_bottom);
            oy = -height - oy;
        }
        float left = ox * scale_x, right = (ox + width) * scale_x;
        float top = oy * scale_y, bottom = (oy + height) * scale_y;
        float px = x, py = y;
        // Each edge and the position are truncated separately, so a scaled size can lose a pixel:
        // edges -10.5 and 21.5 become -10 and 21, a width of 31.
        if (!subpixel) {
            left = std::trunc(left);
            right = std::trunc(right);
            top = std::trunc(top);
            bottom = std::trunc(bottom);
            px = std::trunc(px);
            py = std::trunc(py);
        }
        const D3DRectF screen{px + left, py + top, px + right, py + bottom};
        // The pivot is fixed by the first matching part and used for all of them, so a sprite of
        // several parts turns as one piece. A pivot_height of 40 at y = 200 and scale 1 puts it at
        // 160, or at 240 when mirrored vertically.
        if (first_part) {
            pivot_y = std::isnan(pivot_height) ? py + (top + bottom) * 0.5f
                                               : y + pivot_height * scale_y * (mirror_y ? 1.0f : -1.0f);
            first_part = false;
        }

        DWORD old_mip = 0;
        device->GetSamplerState(0, D3DSAMP_MIPFILTER, &old_mip);
        if (texture_filter != 0) {
            device->SetSamplerState(0, D3DSAMP_MINFILTER, texture_filter);
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, texture_filter);
            const DWORD mip = D3D_MipMapSetting && texture_filter > D3DTEXF_POINT
                ? ((flags & SPRITE_POINT_MIP) != 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR)
                : D3DTEXF_NONE;
            device->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
        }

        const bool part_rotated = part.rotation[0] != 0 || part.rotation[1] != 0 || part.rotation[2] != 0;
        float corners[4][2] = {{screen.left, screen.top}, {screen.right, screen.top},
                               {screen.left, screen.bottom}, {screen.right, screen.bottom}};
        // The sprite builds its own vertices when corners can leave the rectangle or a depth has
        // to be written; other parts go through DrawRectF as upright rectangles.
        if ((rotation != 0 || part_rotated || (flags & SPRITE_USE_DEPTH) != 0) && texture != nullptr) {
            SpriteScreenVertex quad[4];
            const float u0 = SpriteTextureCoord(texture, src_left, true), u1 = SpriteTextureCoord(texture, src_right, true);
            const float v0 = SpriteTextureCoord(texture, src_top, false), v1 = SpriteTextureCoord(texture, src_bottom, false);
            const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
            // Direct3D 9 has pixel centres at whole coordinates, so the quad is shifted by half a
            // pixel to line texels up with pixels. The corners array stays unshifted for the
            // bounds.
            for (int i = 0; i < 4; ++i)
                quad[i] = SpriteScreenVertex{corners[i][0] - 0.5f, corners[i][1] - 0.5f, z, 1.0f, colour, uv[i][0], uv[i][1]};
            D3DXMATRIX m;
            D3DXMatrixIdentity(&m);
            // The part turns about its own centre first, and then the whole sprite turns about the
            // pivot.
            if (part_rotated) {
                const float cx = (screen.left + screen.right) * 0.5f, cy = (screen.top + screen.bottom) * 0.5f;
                m = m * SpritePartTurn(part, mirror_x, mirror_y, cx, cy);
            }
            if (rotation != 0) {
                D3DXMATRIX to, turn, back;
                D3DXMatrixTranslation(&to, -px, -pivot_y, 0);
                D3DXMatrixRotationZ(&turn, rotation);
                D3DXMatrixTranslation(&back, px, pivot_y, 0);
                m = m * to * turn * back;
            }
            for (int i = 0; i < 4; ++i) {
                D3DXVECTOR3 p(corners[i][0], corners[i][1], 0), out;
                // Only x and y are kept, so a part turned out of the plane is flattened without
                // perspective: a yaw of 60 degrees shows a 32-pixel part 16 pixels wide.
                D3DXVec3TransformCoord(&out, &p, &m);
                corners[i][0] = out.x;
                corners[i][1] = out.y;
                quad[i].x = out.x - 0.5f;
                quad[i].y = out.y - 0.5f;
            }
            const HRESULT hr = device->SetTexture(0, texture->texture.get());
            if (FAILED(hr))
                debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
            // Has to match the layout of SpriteScreenVertex: position with rhw, colour, then one
            // texture coordinate pair. The corner order top left, top right, bottom left, bottom
            // right forms the two triangles of the strip.
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
            const HRESULT drawn_hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteScreenVertex));
            if (FAILED(drawn_hr))
                result = drawn_hr;
        } else {
            const D3DRectF source{src_left, src_top, src_right, src_bottom};
            const HRESULT hr = D3DTexture::DrawRectF(texture, screen, &source, colour, 0.0f);
            if (FAILED(hr))
                result = hr;
        }
        if (texture_filter != 0)
            device->SetSamplerState(0, D3DSAMP_MIPFILTER, old_mip);

        // Grows the bounds outwards to whole pixels, using the corners after any turn: an extent
        // of 10.25 to 41.5 becomes 10 to 42.
        for (const auto& c : corners) {
            bounds.left = std::min<LONG>(bounds.left, static_cast<LONG>(std::floor(std::min(c[0], c[0]))));
            bounds.top = std::min<LONG>(bounds.top, static_cast<LONG>(std::floor(c[1])));
            bounds.right = std::max<LONG>(bounds.right, static_cast<LONG>(std::ceil(c[0])));
            bounds.bottom = std::max<LONG>(bounds.bottom, static_cast<LONG>(std::ceil(c[1])));
        }
    }
    // Set even when no part matched or a part failed, so ISprite_DrawGlobal does not draw the
    // sprite a second time this frame.
    drawn = true;
    return result;
}
