// The sprite scene object: view-angle animation choice with hysteresis, mirroring, placement and
// the translucent draw passes.
#include "scene/sprite_obj.h"

#include <cmath>
#include <set>

#include "foundation/log/debug_log.h"
#include "scene/scene_setting.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_file.h"

namespace brasca {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegrees = 57.295776f;
// Longest resolved animation name, in bytes, that Update hands to the sprite.
constexpr std::size_t kNameRoom = 31;

int keep_going_end(ISprite*, double, void*)
{
    return 1;
}

int keep_going_mark(ISprite*, std::uint32_t, void*)
{
    return 1;
}

// The snapped view angle in degrees for the raw angle d and the previous angle prev.
float snap_angle(int d, int prev, float raw)
{
    // Each band pulls the angle to a value one degree off a multiple of 45, and where two values
    // are possible the previous angle picks the side. Coming from 134, a raw 185 gives 179 and
    // stays there up to 200; 201 passes through raw, and going back to 190 then gives 181. The
    // margin also absorbs the truncation of prev: a stored 181 that reads back as 180 still
    // selects 181.
    if (d >= 70 && d <= 110)
        return 91;
    if (d >= 160 && d <= 200)
        return prev < 180 ? 179 : 181;
    if (d >= 250 && d <= 290)
        return 269;
    if (d >= 25 && d <= 65)
        return (prev >= 45 && prev < 225) ? 46 : 44;
    if (d >= 115 && d <= 155)
        return (prev >= 135 && prev < 315) ? 136 : 134;
    if (d >= 205 && d <= 245)
        return (prev >= 45 && prev < 225) ? 224 : 226;
    if (d >= 295 && d <= 335)
        return (prev >= 135 && prev < 315) ? 314 : 316;
    // The band around 0 wraps, so it needs two tests. The few degrees between bands, such as 111
    // to 114, fall through to the raw angle.
    if (d < 21 || d > 339)
        return prev < 180 ? 1 : 359;
    return raw;
}

// The direction frame index and mirror flag of a direction mode at deg degrees.
int direction_frame(int dirs, float deg, bool* mirror)
{
    // With deg in [0, 360), s runs from 0 to 8 and q from 0 to 3. From 337.5 degrees on s is 8,
    // the same direction as 0, which is why the tables below have a ninth entry equal to the
    // first.
    const int s = int(std::trunc((deg + 22.5f) / 45.0f));
    const int q = int(std::trunc(deg / 90.0f));
    *mirror = false;
    switch (dirs) {
    case 1:
        return 1;
    case 2:
        *mirror = deg < 180;
        return 1;
    case 4:
        *mirror = deg < 180;
        return (q == 1 || q == 2) ? 1 : 3;
    case 8: {
        // Five pictures serve eight directions. 46 degrees gives s = 1, frame 3 mirrored; 314
        // gives s = 7, the same frame unmirrored. Steps 0, 4 and 8 have a picture of their own and
        // are not mirrored, although part of step 4 lies below 180.
        static const int frames[9] = {4, 3, 2, 1, 0, 1, 2, 3, 4};
        *mirror = s != 0 && s != 4 && s != 8 && deg < 180;
        return frames[s < 0 ? 0 : s > 8 ? 8 : s];
    }
    case -8: {
        // The negative modes have separate pictures for both sides, so the mirror flag stays
        // false.
        static const int frames[9] = {4, 5, 6, 7, 0, 1, 2, 3, 4};
        return frames[s < 0 ? 0 : s > 8 ? 8 : s];
    }
    case -4:
        return q == 1 ? 7 : q == 2 ? 1 : q == 3 ? 3 : 5;
    case -2:
        return int(std::trunc(deg / 180.0f)) == 1 ? 7 : 1;
    // Covers mode 0, which a freshly reset record holds: "Walk%d" then becomes "Walk0".
    default:
        return 0;
    }
}

// Logs a name that does not fit the sprite's name room, once per name.
void report_long_name(const std::string& name)
{
    // Update meets the same name again on every step, so the set keeps the log to one line per
    // name.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        debug_printf("CSpriteObj: animation name too long: %s", name.c_str());
}

} // namespace

CSpriteObj::CSpriteObj()
{
    ResetObjectInfo(info, OBJECT_KIND_SPRITE);
}

CSpriteObj::~CSpriteObj() = default;

void CSpriteObj::Release()
{
    sprite.reset();
}

bool CSpriteObj::Load(const void* what)
{
    // The old sprite goes first, so a failed load leaves the object without one, and Update and
    // Draw then return early.
    Release();
    ISprite* made = nullptr;
    {
        // The inner block ends the texture reduction as soon as the sprite is made, on the failure
        // path too.
        TextureReduction reduction(scene_options().CharReduce);
        made = what ? ISprite_Create(static_cast<const wchar_t*>(what), 1) : nullptr;
    }
    if (made == nullptr)
        return false;
    sprite.reset(made);
    sprite->pixels_per_unit = 40.0f;
    // The object advances the sprite itself; the program-wide update leaves it alone.
    sprite->manual_update = 1;
    return true;
}

void CSpriteObj::SetAnimation(const char* name, bool loop, double start)
{
    requestedName = name ? name : "";
    // The flags are set before Update runs, because Update passes them on when it starts the new
    // animation. Bits outside this mask keep their value.
    if (sprite)
        sprite->flags = (sprite->flags & ~std::uint32_t(0x1 | SPRITE_PLAYING | SPRITE_LOOP)) | 0x1 | SPRITE_PLAYING |
                        (loop ? SPRITE_LOOP : 0u);
    // A negative step carries the start time: Update takes its absolute value as the start of a
    // new animation and advances by 0. With start 0.5 the animation begins at 0.5 s.
    Update(-start);
}

double CSpriteObj::GetAnimationLength(const char* name)
{
    if (!sprite || sprite->data == nullptr)
        return 0.0;
    // A null name asks for the animation the sprite is playing now.
    const SpriteAnimation* record =
        name ? sprite->GetAnimation(name, -1) : sprite->GetAnimation(sprite->animation.c_str(), -1);
    return record ? record->total_ms * 0.001 : 0.0;
}

bool CSpriteObj::HasAnimation(const char* name)
{
    return sprite && sprite->data != nullptr && sprite->FindAnimation(name, -1) != -1;
}

int CSpriteObj::ChooseName(float rel, std::string* name, bool* mirror)
{
    const std::size_t n = requestedName.size();
    // Only the '%' in the second-last place marks a placeholder; both final characters are then
    // replaced, whatever the last one is.
    if (n < 2 || requestedName[n - 2] != '%') {
        viewAngle = rel;
        *mirror = WrapPeriod(rel * kDegrees, 360.0f) < 180.0f;
        *name = requestedName;
        return 0;
    }
    const float raw = rel * kDegrees;
    const int d = int(std::trunc(raw));
    const int prev = int(std::trunc(viewAngle * kDegrees));
    const float a = snap_angle(d, prev, raw);
    // The snapped angle is remembered rather than the raw one, so the next call compares against
    // the side that was chosen here.
    viewAngle = a / kDegrees;
    const float deg = WrapPeriod(a, 360.0f);
    const int index = direction_frame(info.dirs, deg, mirror);
    // The placeholder is replaced as text: the requested name is never used as a format.
    *name = requestedName.substr(0, n - 2) + std::to_string(index);
    return 2;
}

void CSpriteObj::Update(double step)
{
    if (!(flags & OBJECT_UPDATE) || !sprite)
        return;
    const double raw = std::fabs(step);
    const double scaled = (step > 0 ? step : 0.0) * GetSpeed();
    const float yaw = GetYaw();
    const float cameraYaw = SceneFieldSetting().camera.yaw;
    // The difference of two wrapped yaws lies between -2 pi and 2 pi, so it is wrapped once more.
    // Yaw 0.5 with camera yaw 6.0 gives -5.5, then about 0.78.
    const float rel = WrapPeriod(WrapPeriod(yaw, kTwoPi) - WrapPeriod(cameraYaw, kTwoPi), kTwoPi);
    std::string name;
    bool mirror = false;
    const int trim = ChooseName(rel, &name, &mirror);
    // An unchanged name does not restart the animation. A name that is too long leaves currentName
    // alone, so the earlier animation plays on.
    if (!requestedName.empty() && currentName != name) {
        if (name.size() > kNameRoom) {
            report_long_name(name);
        } else {
            // The comparison leaves out the last trim characters: with trim 2, "Walk_3" is
            // compared as "Walk", so a change from "Walk_1" keeps its time. After ClearAnimation
            // currentName is empty and the start time is used instead.
            const std::size_t shared = name.size() >= std::size_t(trim) ? name.size() - trim : 0;
            const bool sameAnimation =
                !currentName.empty() && currentName.compare(0, shared, name, 0, shared) == 0 &&
                currentName.size() >= shared;
            // Another direction of the same animation keeps its time.
            const double start = sameAnimation ? sprite->total_time : raw;
            sprite->SetAnimation(name.c_str(), sprite->flags, start);
            currentName = name;
        }
    }
    sprite->on_end = keep_going_end;
    sprite->end_user = this;
    sprite->on_mark = keep_going_mark;
    sprite->mark_user = this;
    if (mirror)
        sprite->flags |= SPRITE_MIRROR_X;
    else
        sprite->flags &= ~SPRITE_MIRROR_X;
    sprite->Advance(scaled);
    const D3DXVECTOR3 at = position + offset;
    sprite->x = at.x;
    sprite->y = at.y + info.base;
    sprite->depth = at.z;
    sprite->scale_x = scaleXYZ.x * info.scale;
    sprite->scale_y = scaleXYZ.y * info.scale;
    // Packed as alpha, red, green, blue from the top byte down: colour (1, 0.5, 0, 1) becomes
    // 0xFFFF8000.
    sprite->colour = std::uint32_t(ColorLevel(color.w)) << 24 | std::uint32_t(ColorLevel(color.x)) << 16 |
                     std::uint32_t(ColorLevel(color.y)) << 8 | std::uint32_t(ColorLevel(color.z));
    sprite->rotation = rotation.z;
}

std::vector<int> SpriteDrawKinds(int pass, bool opaque)
{
    if (opaque)
        return {pass};
    // Translucent: nothing in the solid pass; the soft pass draws both kinds.
    if (pass == 0)
        return {};
    if (pass == 1)
        return {0, 1};
    return {pass};
}

void CSpriteObj::Draw(int pass, int group)
{
    // Load sets manual_update to 1, so a loaded sprite answers to draw group 1.
    if (!(flags & OBJECT_DRAWN) || !sprite || sprite->manual_update != group)
        return;
    // Opacity is judged by the colour byte stored at the last Update, so a new alpha changes the
    // passes only after the next Update.
    for (int kind : SpriteDrawKinds(pass, (sprite->colour >> 24) == 255))
        sprite->Draw3D(kind);
}

} // namespace brasca
