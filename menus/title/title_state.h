// The title screen's state for the run: the title items in insertion order (later items lie on
// top for hit tests), the hovered, pressed, drawn-as-pressed, to-activate and last-activated
// items, the mouse button flags and the keyboard cursor; and what the mouse does to them.
//
// The state is made by InitTitle and lives until the title is torn down (TitleState() is null
// meanwhile). Pictures are reached through a TitlePictures seam so that items are made and
// clicked without a device; the process installs the real one. "Result" is the script variable
// a click writes. Main thread only.
#pragma once

#include "menus/title/title_cursor.h"
#include "menus/title/title_items.h"

#include <memory>
#include <string>
#include <vector>

struct D3DTexture;

namespace tovel::title {

// Where the title's pictures come from ("title\<name>" in the picture folder).
class TitlePictures {
public:
    virtual ~TitlePictures() = default;
    // A handle of 0 or more and the picture's size; -1 when it cannot be loaded.
    virtual int Load(const std::string& name, int& width, int& height) = 0;
    virtual void Release(int handle) = 0;
    // The device texture of a handle (the drawing asks); null without a device.
    virtual D3DTexture* DeviceTexture(int handle) const { return nullptr; }
};
void SetTitlePictures(TitlePictures* pictures);
TitlePictures* GetTitlePictures();

// The logical screen's mapping onto the window: screen = logical x scale + offset.
struct TitleScreenMap {
    float scale = 1.0f;
    float offset_x = 0.0f, offset_y = 0.0f;
};
void SetTitleScreenMap(const TitleScreenMap& map);
const TitleScreenMap& GetTitleScreenMap();

struct FloatRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// A pre-transformed vertex of the title's quads: position, reciprocal w, ARGB colour, texel.
struct TitleVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// An item's quads in one look as its drawing built them, drawn again as they are while what they
// are made of holds: no animation moves the look (a record that stops never runs again), and the
// look, the screen scale and the picture's texture and size are those they were built with.
// Written and read by the drawing alone.
struct TitleItemQuads {
    bool built = false;
    int look = -1;
    float scale = 0;
    const D3DTexture* texture = nullptr;
    bool textured = false;  // the texture had its device texture
    uint32_t texture_width = 0, texture_height = 0;
    bool shadow = false;    // the shadow strips are drawn
    TitleVertex shadow_right[4]{}, shadow_bottom[4]{}, main[4]{};
    FloatRect rect;         // where the pose put the item (the glow's and the balloon's place)
    float blue = 1, alpha = 1;  // the pose's blue and alpha multipliers (the glow's)
};

struct TitleItem {
    int32_t id = 0;
    int textures[3] = {-1, -1, -1};  // per look, -1: none
    std::string pictures[3];
    int32_t layer = 0;
    int32_t flags = 0;
    FloatRect rect;     // screen rectangle
    IntRect hit;        // the same in whole pixels, for the pointer
    IntRect source[3];  // per look, wrapped into the picture
    std::wstring script;
    std::string label;
    int32_t value = -1, second_value = -1;
    int32_t balloon_index = -1;
    int32_t name_index = -1;
    std::vector<AnimationRecord> animations;
    TitleItemQuads quads;  // its resting look's quads, kept by the drawing

    TitleItem() = default;
    TitleItem(const TitleItem&) = delete;
    TitleItem& operator=(const TitleItem&) = delete;
    ~TitleItem();
    bool has_look(int look) const { return textures[look] >= 0; }
};

struct TitleStateData {
    std::vector<std::unique_ptr<TitleItem>> items;
    // Changes whenever the item list does, counted over the run (a fresh state never repeats an
    // earlier state's number), so that what is made of the list can be kept while it holds.
    uint64_t items_revision = 0;
    size_t kept = 0;  // items at BeginAddTitleItem
    double hover_time = 0;
    int32_t hovered = -1, pressed = -1, drawn_pressed = -1, to_activate = -1, last_activated = -1;
    bool left_down = false, right_down = false, exit_request = false;
    CCursor cursor;
};

// The state (null before InitTitle and after the tear-down).
TitleStateData* TitleState();
// A fresh state (releases the old one and its pictures).
TitleStateData& InitTitleState();
void DestroyTitleState();

// Adds the items of a definition file's bytes and the animation file's (may be null); false when
// a picture fails to load (the items made before it stay).
bool AddTitleItemsFromData(const uint8_t* definitions, size_t definitions_size, const uint8_t* animations,
                           size_t animations_size);
void BeginAddTitleItems();
// Removes the items kept at BeginAddTitleItems, rebuilds the cursor and forgets every index.
void EndAddTitleItems();
void ForgetTitleIndices();

// Mouse handling (client pixels). Each returns what a caller acts on.
struct TitleMouseResult {
    bool hover_changed = false;  // the balloon closes
    int cursor_shape = 0;        // WM_MOUSEMOVE: 2 over an item with a value, 1 elsewhere
    const char* sound = nullptr; // "se001", "se002", "se004" or none
};
// The top-most item under the point (having a value when asked), -1 when none.
int32_t TitleItemAt(int32_t x, int32_t y, bool with_value);
TitleMouseResult TitleMouseMove(int32_t x, int32_t y);
TitleMouseResult TitleLeftDown(int32_t x, int32_t y);
TitleMouseResult TitleLeftUp(int32_t x, int32_t y);
TitleMouseResult TitleRightDown(int32_t x, int32_t y);
void TitleRightUp();
// Adds seconds to the hover time and to every item's animations.
void AdvanceTitle(double step);

}  // namespace tovel::title
