// Motion programs: the ordered items every script object carries that move, fade, scale, turn,
// shake, scroll, recolour or re-blend it over time, play a sound or a voice at a moment, loop back
// to a label or end the object. Blocking items hold the following ones back; the time left over
// when one finishes flows into the next.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum MotionType : int32_t {
    kMotionPivot = 1,
    kMotionMoveTo = 2,
    kMotionMoveBy = 3,
    kMotionAlpha = 4,
    kMotionScale = 5,
    kMotionRotate = 6,
    kMotionNone = 7,
    kMotionShake = 8,
    kMotionBlend = 9,
    kMotionEnd = 10,
    kMotionAnimation = 11,
    kMotionRewind = 12,
    kMotionPriority = 13,
    kMotionScroll = 14,
    kMotionSound = 15,
    kMotionColour = 16,
    kMotionLabel = 17,
    kMotionVoice = 18,
};

union MotionValue {
    float f;
    int32_t i;
    uint32_t u;
};

struct MotionItem {
    // Non-blocking when duration is not above 0 (run for |duration| beside what follows).
    MotionItem(int32_t type, float a, double duration);
    MotionItem(int32_t type, int32_t easing, double duration, MotionValue a, MotionValue b);

    uint32_t flags = 1;  // bit 0 active, bit 1 blocking
    int32_t type = 0;
    MotionValue a{}, b{};
    double duration = 0;
    int32_t easing = 0;
    std::wstring text;
    MotionValue start_a{}, start_b{};
    int32_t started = 0;
    double elapsed = 0;

    bool active() const { return flags & 1; }
    bool blocking() const { return flags & 2; }
    void Reset();
    // The progress of one step; skip: the skip reading mode makes every item finish at once.
    float Progress(double dt, bool skip);
};

using MotionProgram = std::vector<MotionItem>;

// The easing curve of a strength at t in [0, 1].
float EaseProgress(float t, int32_t easing);

// Mode 0 replaces, 1 inserts before, 2 appends; the source is emptied.
void MergeMotionItems(MotionProgram& target, MotionProgram& items, int mode);

class CLayer;
class CSprite;
void SetLayerMotion(CLayer* layer, MotionProgram& items, int mode);
void SetSpriteMotion(CSprite* sprite, MotionProgram& items, int mode);
// 1 keeps the object, 0 destroys it.
int RunLayerMotion(CLayer* layer, double dt);
int RunSpriteMotion(CSprite* sprite, double dt);
