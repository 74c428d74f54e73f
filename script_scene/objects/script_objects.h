// The script object list: every picture layer (CLayer) and sprite (CSprite) a scenario shows
// besides the message windows and menus, in one program-wide list that decides what exists, how
// objects are found by name (case-insensitive), the order of the update pass and of drawing
// (priority, then the right-hand layer first among equals) and when objects are destroyed.
//
// Entries are shared: the list holds one reference and the update pass holds its own while it
// walks, so an object cleared from inside the pass (a script reached through a link-hover refresh)
// lives until the pass is done with it. Layers are also reference counted as planes; the entry
// holds one reference.
//
// Main thread only; no lock.
#pragma once

#include "graphics/plane.h"
#include "graphics/sprite/sprite.h"
#include "script_scene/objects/motion.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct D3DEffect;

struct AnimationStep {
    int32_t type = 0;  // 0 show a page, 1 wait, 2 start one of the names at random
    double duration = 0;
    int32_t page = 0;
    // A wait lasts between the two (seconds); each start of its animation draws anew.
    double wait_min = 0, wait_max = 0;
    std::vector<std::string> names;
};

class CLayer : public D3DPlane {
public:
    CLayer() = default;
    ~CLayer() override;

    int32_t captured = 0;
    MotionProgram motion;
    float repeat_x = 1.0f, repeat_y = 1.0f;
    float shake_x = 0, shake_y = 0;
    float base_x = 0, base_y = 0;
    double shake_clock = 0;
    float scroll_u = 0, scroll_v = 0;
    int32_t rule_coordinates = 0;
    int32_t mosaic_size = 0;
    float mosaic_width = 0, mosaic_height = 0;
    struct D3DTexture* staging = nullptr;
    uint8_t copy_pending = 0;
    std::map<std::string, std::vector<AnimationStep>> animations;
    std::string current_animation;
    int32_t current_page = -1;
    double animation_clock = 0;
    int32_t moved = 0;
    float position_scale = 1.0f;
    // A standing picture's stage position (2 .. 10; 0 for other layers).
    int32_t stage_position = 0;
};

class CSprite : public ISprite {
public:
    CSprite() = default;
    ~CSprite() override = default;

    std::wstring object_name;
    MotionProgram motion;
    float shake_x = 0, shake_y = 0;
    float base_x = 0, base_y = 0;
    double shake_clock = 0;
    int32_t moved = 0;
};

enum ScriptObjectKind : int32_t { kObjectLayer = 0, kObjectStanding = 1, kObjectSprite = 2 };

struct ScriptObject {
    ScriptObject() = default;
    ~ScriptObject();
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    int32_t kind = kObjectLayer;
    int32_t priority = 1;
    std::wstring name;
    CLayer* layer = nullptr;       // one reference
    std::unique_ptr<CSprite> sprite;
    D3DEffect* effect = nullptr;   // one reference
    const char* technique = nullptr;
    struct D3DTexture* rule = nullptr;  // one reference
    float smooth = 0;
};
using ScriptObjectPtr = std::shared_ptr<ScriptObject>;

// The list in its current order.
const std::vector<ScriptObjectPtr>& ScriptObjects();
// Appends an entry for a layer (the entry takes the caller's reference) or a sprite.
ScriptObject* AddScriptLayer(const std::wstring& name, CLayer* layer, int32_t kind, int32_t priority);
ScriptObject* AddScriptSprite(const std::wstring& name, std::unique_ptr<CSprite> sprite, int32_t priority);

// The first entry whose name begins with the text (case-insensitive); an empty text: the first.
ScriptObject* FindScriptObject(const std::wstring& prefix);
CLayer* FindLayer(const std::wstring& name);
CSprite* FindSprite(const std::wstring& name);
ScriptObject* FindLayerEntry(const CLayer* layer);
// Null: every entry. Otherwise the entries of that name; "*NAME": every entry but NAME.
void ClearScriptObjects(const wchar_t* name);
// Priority order (stable): smaller first; among equal priorities a layer further right first.
void SortScriptObjects();
// The per-frame pass: every object's motion program; an ended program removes its object.
void UpdateScriptObjects(double dt);
// The two real-time clocks of EnableRealtimeScene start now.
void SetRealtimeSceneClocks(double now);

// The sprite command's constructor: "#NAME" copies a sprite, anything else loads a sprite file.
CSprite* CreateScriptSprite(const std::wstring& name, const std::wstring& source);

// The capture refresh: the layer a capture keeps up to date, its interval in seconds (0: off) and
// the time since its last refresh, counted on by the update pass while the interval is positive.
struct CaptureTimer {
    double duration = 0, elapsed = 0;
    std::wstring layer;
};
CaptureTimer& GetCaptureTimer();

// The hook the link list gives for sprites that moved (hover highlights follow them).
void SetLinkHoverRefresh(void (*refresh)(CSprite* sprite));
void NotifyLinkSpriteMoved(CSprite* sprite);
// The animation commands' page switch and start of a layer's named animation.
void SetLayerPageHandler(void (*apply_page)(CLayer* layer, int32_t page));
// Starting an animation draws each of its waits anew between their shortest and longest.
void StartLayerAnimation(CLayer* layer, const std::string& name);
void ApplyLayerPage(CLayer* layer, int32_t page);
