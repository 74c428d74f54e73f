// Loading and timing of the staff roll.
#include "menus/title/staff_roll.h"

#include "foundation/log/debug_log.h"
#include "menus/title/title_local.h"

#include <algorithm>

namespace tovel::title {

namespace {

// Turns the records of a staff-roll file into timed lines and pictures and answers what is on
// screen at a given time. LoadStaffRoll walks the records twice: once to sum the roll's height,
// once to convert the height reached so far into begin and end times. Each frame, StaffRollNow
// gives the time, AdvanceStaffRoll moves elements from the pending to the visible lists, and the
// position and opacity helpers work from that same time. StaffRollRun sits above the rolls and
// decides when the closing fade starts and ends. Picture handles belong to the roll that holds
// them until they go back to the host.
enum : int32_t {
    kStart = 0, kDuration = 1, kFirstFont = 10, kLastFont = 14, kScrollCentre = 20, kScrollLeft = 21,
    kScrollRight = 22, kFixedCentre = 23, kFixedLeft = 24, kFixedRight = 25, kFixedEnd = 26,
    kSpace = 100, kEnd = 101,
};

// What value means depends on type: milliseconds for a start, a duration or a fixed picture's
// fades, and unscaled pixels for a space or the end.
struct Record {
    int32_t type;
    int32_t value;
    char align;
    std::string text;
};

std::vector<Record> read_records(const uint8_t* data, size_t size)
{
    std::vector<Record> records;
    for (size_t at = 0; at + kStaffRecordSize <= size; at += kStaffRecordSize) {
        const uint8_t* p = data + at;
        records.push_back({detail::read_i32(p), detail::read_i32(p + 4), char(p[8]), detail::read_text(p + 9, 256)});
    }
    return records;
}

bool is_fixed(int32_t type) { return type >= kFixedCentre && type <= kFixedRight; }

}  // namespace

bool LoadStaffRoll(StaffRoll& roll, const uint8_t* data, size_t size, StaffRollHost& host,
                   const StaffRollArea& area)
{
    // Only whole records pass: 530 bytes are two records, 531 are refused.
    if (!data || size == 0 || size % kStaffRecordSize != 0) {
        debug_printf("SSRData load error(size:%lu %lu)", static_cast<unsigned long>(data ? size : 0),
                     static_cast<unsigned long>(kStaffRecordSize));
        return false;
    }
    // Both passes below use these heights, so they are read once, before either. A font that
    // failed has -1 and counts as height 0.
    for (int font = 0; font < kStaffFontCount; ++font)
        roll.line_height[font] = host.LineHeight(font);
    std::vector<Record> records = read_records(data, size);

    // The total height of the roll: every line, every space and the final space.
    double total = 0;
    for (const Record& r : records) {
        if (r.type >= kFirstFont && r.type <= kLastFont) {
            total += std::max(roll.line_height[r.type - kFirstFont], 0);
        } else if (r.type == kSpace || r.type == kEnd) {
            total += double(r.value) * area.scale;
            if (r.type == kEnd)
                break;
        }
    }
    // at() divides by the total. No picture has been loaded yet, so there is nothing to give back
    // here.
    if (!(total > 0)) {
        debug_printf("staffroll height error(%f)", total);
        return false;
    }

    const double height = area.client_height;
    const int32_t margin = int32_t(area.scale * 10.0f);
    double h = 0, start = 0, duration = 0;
    bool has_duration = false;
    // Height becomes time in proportion: with start 1000, duration 60000 and total 3000, y = 1500
    // gives 31000. start and duration are captured by reference, so their records only affect the
    // records that follow them.
    auto at = [&](double y) { return start + duration * y / total; };
    for (const Record& r : records) {
        switch (r.type) {
        case kStart:
            // Times count from the roll's creation, as in StaffRollNow. A start of 5000 in a roll
            // made at music time 8000 gives -3000, and a duration of 60000 is then cut to 57000
            // with start 0.
            start = double(r.value) - double(roll.created_music_time);
            break;
        case kDuration:
            if (r.value <= 0) {
                debug_printf("staffroll duration error(%d)", r.value);
                // Records before this one may already have loaded pictures.
                ReleaseStaffRoll(roll, host);
                return false;
            }
            has_duration = true;
            duration = r.value;
            // A late start shortens the roll so that it still ends on time.
            if (start < 0) {
                duration = std::max(duration + start, 0.0);
                start = 0;
            }
            break;
        case kSpace:
            h += double(r.value) * area.scale;
            break;
        case kEnd:
            h += double(r.value) * area.scale;
            // The exact comparison works because both passes add the same values in the same
            // order. A change to how one pass counts height must be made in the other too.
            if (h == total)
                roll.end_time = at(h);
            else
                debug_printf("font time error(%f - %f)", h, total);
            break;
        case kFixedEnd:
            // The first fixed picture of that name takes the end time, and the record's value
            // becomes its fade-out. Only pictures from earlier records are in the list yet.
            for (StaffPicture& p : roll.pending_pictures) {
                if (is_fixed(p.type) && p.name == r.text) {
                    p.end = at(h);
                    p.fade_out = r.value;
                    break;
                }
            }
            break;
        default:
            if (r.type >= kFirstFont && r.type <= kLastFont) {
                int font = r.type - kFirstFont;
                StaffLine line;
                line.begin = at(h);
                // A line travels 2H, from y = H to y = -H. At 20 ms per pixel and H = 720 that is
                // 1440 pixels, so it ends 28800 ms after it begins.
                line.end = at(h + 2 * height);
                line.font = font;
                line.text = r.text;
                int line_height = roll.line_height[font];
                // The height advances even when the line is left out, just as in the first pass.
                h += std::max(line_height, 0);
                if (line_height >= 0) {
                    int32_t width = host.TextWidth(font, r.text);
                    // Text widths are already in screen pixels: 300 wide in an area from 0 to 1280
                    // is centred at x = 490. An unknown letter is logged and the line stays at x =
                    // 0.
                    if (r.align == 'C')
                        line.x = (area.right - area.left - width) / 2 + area.left;
                    else if (r.align == 'L')
                        line.x = area.left + margin;
                    else if (r.align == 'R')
                        line.x = area.right - width - margin;
                    else
                        debug_printf("font pos err(%c)", r.align ? r.align : '?');
                    roll.pending_lines.push_back(std::move(line));
                }
            } else if (r.type >= kScrollCentre && r.type <= kFixedRight) {
                StaffPicture picture;
                picture.type = r.type;
                picture.name = r.text;
                picture.handle = host.LoadPicture(r.text, picture.width, picture.height);
                if (picture.handle < 0) {
                    debug_printf("staffroll visual load error(%s)", r.text.c_str());
                    break;
                }
                int32_t scaled = int32_t(float(picture.width) * area.scale);
                switch (r.type) {
                case kScrollCentre:
                case kFixedCentre: picture.x = (area.right - scaled - area.left) / 2 + area.left; break;
                case kScrollLeft: picture.x = area.left + margin; break;
                case kScrollRight: picture.x = area.right - scaled - margin; break;
                case kFixedLeft: picture.x = area.left; break;
                default: picture.x = area.right - scaled; break;
                }
                // Pictures do not advance h, so the next line begins at the same time as the
                // picture above it in the file.
                picture.begin = at(h);
                // A fixed picture keeps the end kNever until a later end record names it.
                if (is_fixed(r.type))
                    picture.fade_in = r.value;
                else
                    picture.end = at(h + 2 * height);
                roll.pending_pictures.push_back(std::move(picture));
            } else {
                debug_printf("EndingData Error!");
            }
            break;
        }
    }
    if (!has_duration) {
        debug_printf("staffroll duration error(%d)", 0);
        ReleaseStaffRoll(roll, host);
        return false;
    }
    return true;
}

double StaffRollNow(const StaffRoll& roll, uint32_t music_time)
{
    // Unsigned subtraction survives a wrap of the counter: created at 4294967000 and now at 704
    // gives 1000.
    uint32_t since = music_time - roll.created_music_time;
    return std::min(double(since) + roll.offset, roll.end_time);
}

bool StaffRollFinished(const StaffRoll& roll, double now) { return now >= roll.end_time; }

void AdvanceStaffRoll(StaffRoll& roll, double now, StaffRollHost& host)
{
    auto begun = [now](const auto& e) { return e.begin <= now; };
    // Beginnings are handled before endings, so an element that a large time jump skips over
    // entirely is moved and dropped in one call, and its picture is still released.
    for (auto it = roll.pending_pictures.begin(); it != roll.pending_pictures.end();) {
        if (begun(*it)) {
            roll.pictures.push_back(std::move(*it));
            it = roll.pending_pictures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = roll.pictures.begin(); it != roll.pictures.end();) {
        if (it->end < now) {
            host.ReleasePicture(it->handle);
            it = roll.pictures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = roll.pending_lines.begin(); it != roll.pending_lines.end();) {
        if (begun(*it)) {
            roll.lines.push_back(std::move(*it));
            it = roll.pending_lines.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(roll.lines, [now](const StaffLine& line) { return line.end < now; });
}

double StaffScrollY(double now, double begin, double end, int32_t client_height)
{
    double height = client_height;
    // Equal times would divide by zero below.
    if (begin == end)
        return -height;
    // With begin 1000, end 3000 and H = 720, now = 2000 gives 0.5 * 1440 - 720 = 0, the middle of
    // the path.
    return (now - end) / (begin - end) * 2.0 * height - height;
}

double StaffFixedAlpha(const StaffPicture& picture, double now)
{
    // The fade-in wins where both fades overlap. Begin 1000, fade-in 500 and now 1250 give 127.5.
    if (now - picture.begin < picture.fade_in && picture.fade_in > 0)
        return (now - picture.begin) / picture.fade_in * 255.0;
    if (picture.end != kNever && picture.end - now < picture.fade_out && picture.fade_out > 0)
        return (picture.end - now) / picture.fade_out * 255.0;
    return 255.0;
}

bool StaffLineVisible(double y, float scale) { return y >= -100.0 * scale; }

void ReleaseStaffRoll(StaffRoll& roll, StaffRollHost& host)
{
    for (StaffPicture& p : roll.pending_pictures)
        host.ReleasePicture(p.handle);
    for (StaffPicture& p : roll.pictures)
        host.ReleasePicture(p.handle);
    // Emptying the lists makes a second call harmless, as no handle is left to release twice.
    roll.pending_pictures.clear();
    roll.pictures.clear();
    roll.pending_lines.clear();
    roll.lines.clear();
}

bool StaffRollRun::Update(double step, bool ctrl, bool skip_held)
{
    bool fast = skip_allowed && ctrl;
    // With Ctrl a step of 0.016 s adds 160 ms on top of what the music clock gains.
    for (StaffRoll& roll : rolls)
        roll.offset += fast ? step * 10000.0 : step;
    bool skip = skip_allowed && skip_held;
    // Once started, the fade runs on even if the skip key is let go. Ctrl shortens it from 4
    // seconds to 0.4.
    if (fade_timer == kNever) {
        if (!skip && !finished)
            return false;
        fade_timer = 0;
    }
    fade_timer += fast ? step * 10.0 : step;
    return fade_timer >= kStaffFadeSeconds;
}

bool StaffRollRun::KeepTimeWithoutMusic(uint32_t music_time, double step)
{
    bool began = false;
    for (StaffRoll& roll : rolls) {
        if (music_time != 0)
            roll.music_heard = true;
        if (roll.music_heard)
            continue;
        // Read before the step is added, so only the update that crosses the limit adds the whole
        // wait: 1.99 s plus a step of 0.02 adds 2010 ms, and later updates add 20 each.
        const bool waiting = roll.silent_seconds < kStaffSilenceSeconds;
        roll.silent_seconds += step;
        if (roll.silent_seconds < kStaffSilenceSeconds)
            continue;
        // The wait counts too: the roll stands where the game's clock would have put it.
        roll.offset += (waiting ? roll.silent_seconds : step) * 1000.0;
        began = began || waiting;
    }
    return began;
}

void StaffRollRun::AfterDraw(bool all_rolls_finished, bool skip_held)
{
    // finished is never cleared here; the next Update sees it and starts the fade.
    if (all_rolls_finished)
        finished = true;
    if (skip_allowed && skip_held)
        finished = true;
}

double StaffRollRun::FadeAlpha() const
{
    if (fade_timer == kNever)
        return -1.0;
    // Full opacity comes at 4 seconds, when Update reports the fade complete; 2 seconds give
    // 127.5.
    return std::min(fade_timer * 255.0 * 0.25, 255.0);
}

}  // namespace tovel::title
