// The staff roll's timeline: the 265-byte records of a staff-roll file turned into text lines and
// pictures with begin and end times on the music's clock, the clock itself (music time since the
// roll was made, plus an offset that Ctrl speeds up, capped at the roll's end), and the process
// state that starts the four-second fade when every roll has finished or the player skips.
//
// The fonts and textures belong to the host (the drawing side): the roll asks it for line
// heights, text widths and pictures by handle and gives the handles back when a picture leaves.
// Nothing here touches a device, so the timeline is tested on a fake music clock.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tovel::title {

inline constexpr size_t kStaffRecordSize = 265;
inline constexpr int kStaffFontCount = 5;
inline constexpr double kNever = std::numeric_limits<double>::max();
inline constexpr double kStaffFadeSeconds = 4.0;
// How long a roll waits for its music before it keeps the game's time instead.
inline constexpr double kStaffSilenceSeconds = 2.0;

class StaffRollHost {
public:
    virtual ~StaffRollHost() = default;
    // The line height of font 0-4, -1 when the font could not be made (its lines are left out).
    virtual int LineHeight(int font) = 0;
    // The width in pixels of a line in a font.
    virtual int TextWidth(int font, const std::string& text) = 0;
    // Loads a picture: a handle of 0 or more and its size, -1 when it cannot be loaded.
    virtual int LoadPicture(const std::string& name, int& width, int& height) = 0;
    virtual void ReleasePicture(int handle) = 0;
};

// The game area the roll lays itself out in (screen pixels).
struct StaffRollArea {
    float scale = 1.0f;
    int32_t left = 0, top = 0, right = 1280;
    int32_t client_height = 720;  // H: lines enter at y = H and leave at y = -H
};

struct StaffLine {
    double begin = 0, end = 0;
    int font = 0;
    int32_t x = 0;
    std::string text;
};

struct StaffPicture {
    double begin = 0, end = kNever;
    double fade_in = 0, fade_out = 0;  // milliseconds
    int32_t x = 0;
    int32_t type = 0;  // 20-22 scrolling, 23-25 fixed
    int32_t width = 0, height = 0;
    int handle = -1;
    std::string name;
};

struct StaffRoll {
    int line_height[kStaffFontCount] = {-1, -1, -1, -1, -1};
    std::vector<StaffLine> pending_lines, lines;
    std::vector<StaffPicture> pending_pictures, pictures;
    uint32_t created_music_time = 0;
    double end_time = kNever;
    double offset = 0;  // milliseconds gained over the music clock
    bool music_heard = false;   // the music window has reported a playing time since the roll began
    double silent_seconds = 0;  // game time the roll has run without hearing its music
};

// Builds the roll from a file's bytes; false (logged) for a size that is not a whole number of
// records, a total height of 0, or a missing or non-positive duration. Pictures that fail to
// load are logged and left out.
bool LoadStaffRoll(StaffRoll& roll, const uint8_t* data, size_t size, StaffRollHost& host,
                   const StaffRollArea& area);

// The roll's time in milliseconds for the music window's playing time (unsigned difference to the
// time at creation, plus the offset, capped at the end).
double StaffRollNow(const StaffRoll& roll, uint32_t music_time);
bool StaffRollFinished(const StaffRoll& roll, double now);

// Moves what has begun to the visible lists and drops what has ended (pictures go back to the
// host).
void AdvanceStaffRoll(StaffRoll& roll, double now, StaffRollHost& host);

// The y of a scrolling element: H at its begin, -H at its end (at its end when they are equal).
double StaffScrollY(double now, double begin, double end, int32_t client_height);
// The opacity (0-255) of a fixed picture.
double StaffFixedAlpha(const StaffPicture& picture, double now);
// Whether a line at y is still drawn (not above -100 x scale).
bool StaffLineVisible(double y, float scale);

// Frees every roll's pictures.
void ReleaseStaffRoll(StaffRoll& roll, StaffRollHost& host);

// The process state of the staff roll.
struct StaffRollRun {
    bool skip_allowed = false;
    bool finished = false;
    double fade_timer = kNever;  // seconds; kNever: not fading
    std::vector<StaffRoll> rolls;

    // One update: step in seconds, ctrl and skip_held as the keys are now. True when the fade is
    // complete (capture the screen and end the process).
    bool Update(double step, bool ctrl, bool skip_held);
    // Before an update: a roll whose music has not played since it began (no sound device, a
    // missing track, a play request the music window dropped) would stand still for ever, and the
    // first roll cannot be skipped. Once it has waited kStaffSilenceSeconds it runs on the game's
    // step from its start instead. A roll that has heard its music keeps the music's clock, also
    // when the music stops. True on the update that first does so for some roll.
    bool KeepTimeWithoutMusic(uint32_t music_time, double step);
    // After drawing: finished when every roll is (or skipping is asked for).
    void AfterDraw(bool all_rolls_finished, bool skip_held);
    // The fade's opacity over the game area (0-255), -1 while not fading.
    double FadeAlpha() const;
};

}  // namespace tovel::title
