// The title screen's pictures: the definition records that lay out grids of items, the keyframe
// animation records that move, scale, turn and tint them, and the 23 easing curves of those
// animations. Everything here is plain data and arithmetic on it (no device, no files), so the
// title process, the drawing and the tests share one reading of the records.
//
// Records are little-endian and fixed-size; text fields are read within their sizes, so a field
// without its terminating zero takes the whole field. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovel::title {

inline constexpr size_t kDefinitionRecordSize = 252;
inline constexpr size_t kAnimationRecordSize = 48;
inline constexpr int kCurveCount = 23;
inline constexpr int kLayerCount = 16;
inline constexpr int64_t kMaxCellsPerRecord = 4096;

// One definition record: a grid of cells that become title items.
struct DefinitionRecord {
    int32_t item_id = 0;
    std::string pictures[3];  // normal, hovered, pressed ("*": none)
    int32_t layer = 0;
    int32_t flags = 0;  // bit 0 shadow, bit 1 glow, bit 2 dimmed in the normal look
    int32_t columns = 0, rows = 0, max_cells = 0, arrangement = 0;
    int32_t cell_width = 0, cell_height = 0, step_x = 0, step_y = 0, x0 = 0, y0 = 0;
    int32_t source_x[3] = {}, source_y[3] = {};
    std::string script;  // "*": the script "title"
    std::string label;   // "*" or empty: nothing is called
    int32_t first_index = -1, first_second = -1, mode = -1, page_filter = 0;
};

enum DrawFlag : int32_t { kFlagShadow = 1, kFlagGlow = 2, kFlagDimmed = 4 };

// Every whole record of a definition file (a trailing partial record is ignored).
std::vector<DefinitionRecord> ParseDefinitionRecords(const uint8_t* data, size_t size);

// Whether a record is shown on a page (page -1: no current page).
bool PageAdmits(int32_t page_filter, int32_t page);

struct IntRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One admitted cell of a record, in logical (1280 x 720) pixels.
struct Cell {
    int32_t column = 0, row = 0;
    IntRect rect;              // logical rectangle
    IntRect source[3];         // per look, before the picture's size is known
    int32_t value = -1;        // what a left click reports; -1: not clickable
    int32_t second_value = -1; // what a right click reports; -1: none
    int32_t name_index = -1;   // title name of the cell
    int32_t balloon_index = -1;
};

// The seen state of a title name: 2 seen, 1 not seen, -1 no such name or a placeholder.
using NameStateFn = int (*)(const void* context, int32_t name_index);

// Walks the cells of a record in its arrangement's order and returns those its mode admits.
// page is the current page of the current title mode (-1: none).
std::vector<Cell> WalkCells(const DefinitionRecord& record, int32_t page, NameStateFn name_state,
                            const void* context);

// A source origin reduced into the picture (a picture 0 wide or high leaves the origin at 0).
IntRect WrapSource(const IntRect& source, int32_t picture_width, int32_t picture_height);

// One animation record.
struct AnimationRecord {
    int32_t item_id = 0;
    int32_t looks = 0;  // bit 0: normal and hovered looks; bit 1: pressed look
    float start = 0, duration = 0, time = 0;
    int32_t type = 0;  // 1 move, 2 scale, 3 rotate, 4 colour, 5 wait
    int32_t curve = 0;
    int32_t reverse = 0;
    float a = 0, b = 0, c = 0, d = 0;
};
enum AnimationType : int32_t { kAnimMove = 1, kAnimScale = 2, kAnimRotate = 3, kAnimColour = 4, kAnimWait = 5 };

std::vector<AnimationRecord> ParseAnimationRecords(const uint8_t* data, size_t size);

// The curve's value at x in [0, 1]; an unknown curve id gives 0 (the animation changes nothing).
float EaseCurve(int curve, double x);

// Advances every running record by step seconds; a record that reaches its end stops for good.
void AdvanceAnimations(std::vector<AnimationRecord>& records, float step);

// What the running records make of an item in one look.
struct AnimationPose {
    float offset_x = 0, offset_y = 0;
    float scale_x = 1, scale_y = 1;
    float rotation = 0;  // radians
    float colour[4] = {1, 1, 1, 1};  // red, green, blue, alpha multipliers
};
AnimationPose EvaluateAnimations(const std::vector<AnimationRecord>& records, bool pressed_look);
// Whether any record moves the look now; while none does, the look's pose is the rest pose above,
// and it stays so (a record that stops never runs again).
bool AnimationsMove(const std::vector<AnimationRecord>& records, bool pressed_look);

}  // namespace tovel::title
