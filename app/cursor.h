// The game's own mouse cursor from the cursor table "mainCursor.dat": each cursor image is one
// picture holding a grid of cells (a column per cursor shape, a row per animation frame). The
// frame step draws the current cell at the mouse position; menus may let the cursor glide to a
// target on its own.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CursorRecord {
    std::wstring picture;
    std::int16_t kind = 0; // 42: the system cursor instead of the picture
    std::int32_t cell_width = 0;
    std::int32_t cell_height = 0;
    POINT hot_spot[16]{};
    std::uint32_t frame_count[16]{};
    std::uint32_t frame_interval_ms[16]{};
};
constexpr std::size_t kCursorRecordSize = 360;
constexpr std::int16_t kSystemCursorKind = 42;

// Whole records of a cursor table file; a trailing partial record is ignored.
std::vector<CursorRecord> ParseCursorTable(const std::uint8_t* bytes, std::size_t size);
// Loads "mainCursor.dat" and limits the "CursorImage" setting to its records.
bool LoadCursorTable();
void SetCursorTable(std::vector<CursorRecord> table);
const std::vector<CursorRecord>& CursorTable();
// The bytes of a cursor picture named by its data path (language-folder marker and all): the
// language variant is read. Empty when the picture is missing.
std::vector<std::uint8_t> ReadCursorPicture(const wchar_t* path);
// The animation row at an accumulated time.
int CursorAnimationRow(std::uint32_t frame_count, std::uint32_t interval_ms, double seconds);

void SetCursorType(int shape);
int RequestedCursorType();
// Whether the game draws the cursor itself (a table exists and the current image is a picture),
// so the system cursor stays hidden over the window.
bool CursorImageDrawn();
bool UpdateCursor(double dt);
void ShowHardwareCursor(bool show, bool force);
void ReleaseCursor();
// The system cursor over the game's window. The window system keeps the one last set, so it is
// set only when the game wants another than it set last; a cursor set by the device (its hardware
// cursor) or by Windows itself (DefWindowProc over the window's frame) makes it unknown, and the
// next wish sets it again.
void SetSystemCursor(HCURSOR cursor);
void ForgetSystemCursor();
// WM_SETCURSOR over the window's client area: Windows asks for the cursor (after a dialog or the
// window's frame showed another), and gets the one the game set last. False when the game set
// none it knows of (DefWindowProc then answers).
bool AnswerSetCursor();
// Draws the software cursor at the mouse position (frame step).
void DrawSoftwareCursor();

// Automatic cursor movement toward a target set by the menus.
struct CursorGlide {
    int target_x = -1, target_y = -1;
    double x = -1.0, y = -1.0;
    int interference = 0;
    double accumulator = 0;
};
CursorGlide& cursor_glide();
void SetCursorGlideTarget(int x, int y);
// One glide update; mouse reading and moving go through the functions given (tests inject them).
using ReadMouseFn = POINT (*)();
using MoveMouseFn = void (*)(POINT);
void MoveCursorToward(CursorGlide& glide, double dt, bool auto_move, double speed, ReadMouseFn read,
                      MoveMouseFn move);
void MoveCursorTowardTarget(double dt);
void ResetCursorState();
