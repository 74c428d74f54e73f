/*
 * Shows the game's cursor from a table of pictures, each a sheet with a column per shape and a row
 * per animation frame. SetCursorType notes the wanted shape and UpdateCursor brings the sheet and,
 * where usable, the device's hardware cursor up to date; DrawSoftwareCursor draws the cell
 * UpdateCursor recorded when no hardware cursor stands in. What was last built is kept in
 * g_cursor, so a call with nothing new ends early. A second part glides the pointer to a target in
 * steps of 1/60 s. The shared state has no lock.
 */
#include "app/cursor.h"

#include "app/disguise.h"
#include "app/graphics_switches.h"
#include "app/main_window.h"
#include "app/shell_globals.h"
#include "engine/core/registry.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "input_audio/input/frame_input.h"

#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The requested fields say what is wanted, the built ones what was last made, and UpdateCursor
// works on the difference. A built shape of 4 never counts as up to date, and a built_image of -1
// means no picture has been built.
struct CursorState {
    std::vector<CursorRecord> table;
    int current_image = 0;
    int requested = 4;
    int built = 4;
    int built_image = -1;
    int built_row = -1;
    double time = 0;
    D3DTexture* sheet = nullptr;
    int column = 0;
    int row = 0;
    // hw_wanted is the caller's last request, hw_shown what came of it; they differ while the
    // picture is a system cursor or the built shape is 0.
    bool hw_wanted = false;
    bool hw_shown = false;
    // The hardware cursor: the current cell, decoded from the picture file's bytes.
    IDirect3DSurface9* hw_surface = nullptr;
    // Kept between builds, so that a new animation row does not read the file again.
    std::vector<std::uint8_t> picture_bytes;
    // A picture that failed to load, or whose hardware cursor failed, is not tried again (nor
    // logged again) until the picture, the language or the device changes.
    std::wstring failed_picture;
    // Kept apart from failed_picture, because a picture whose hardware cursor failed can still be
    // drawn from its sheet.
    std::wstring failed_hardware;
};
CursorState g_cursor;
// The system cursor the game set last, while it is known to be the one shown.
struct SystemCursor {
    // Needed beside the handle, since a null cursor is a valid known state: the pointer is hidden.
    bool known = false;
    HCURSOR cursor = nullptr;
};
SystemCursor g_system_cursor;
CursorGlide g_glide;

// The top byte is widened to unsigned before the shift, which keeps it out of the sign bit of an
// int. Four bytes of 0xFF give -1.
std::int32_t le32(const std::uint8_t* p) { return std::int32_t(p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24); }

// Cells come from the data file: a cursor larger than this is a damaged record.
constexpr std::int32_t kMaxCursorCell = 256;

// Must hold before the size is used for a surface or a cell rectangle: 1 to 256 passes, 0,
// negative sizes and 257 do not.
bool cell_size_usable(const CursorRecord& rec)
{
    return rec.cell_width > 0 && rec.cell_height > 0 && rec.cell_width <= kMaxCursorCell &&
           rec.cell_height <= kMaxCursorCell;
}

void release_hardware_cursor()
{
    if (g_cursor.hw_surface) {
        g_cursor.hw_surface->Release();
        g_cursor.hw_surface = nullptr;
    }
    // The bytes belong to the same picture as the surface; left here, they would be decoded for
    // the next picture.
    g_cursor.picture_bytes.clear();
}

// Copies the cell into the "HW Cursor" surface and hands it to the device with its hot spot.
HRESULT build_hardware_cursor(const CursorRecord& rec, const wchar_t* path, int column, int row)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return E_FAIL;
    if (g_cursor.picture_bytes.empty()) {
        g_cursor.picture_bytes = ReadCursorPicture(path);
        if (g_cursor.picture_bytes.empty())
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // One surface serves all cells of a picture. Its size comes from this record, so
    // release_hardware_cursor must run before another picture is built.
    if (!g_cursor.hw_surface) {
        HRESULT hr = device->CreateOffscreenPlainSurface(UINT(rec.cell_width), UINT(rec.cell_height),
                                                         D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &g_cursor.hw_surface,
                                                         nullptr);
        if (FAILED(hr))
            return hr;
    }
    // With cells of 32 by 32, column 2 and row 1 give the rectangle from (64, 32) to (96, 64).
    RECT cell{rec.cell_width * column, rec.cell_height * row, rec.cell_width * (column + 1),
              rec.cell_height * (row + 1)};
    HRESULT hr = D3DXLoadSurfaceFromFileInMemory(g_cursor.hw_surface, nullptr, nullptr, g_cursor.picture_bytes.data(),
                                                 UINT(g_cursor.picture_bytes.size()), &cell, D3DX_FILTER_NONE, 0,
                                                 nullptr);
    if (FAILED(hr))
        return hr;
    // The mask keeps the index inside the 16 entries. A negative hot spot is raised to 0, because
    // the conversion to UINT would make it a huge number.
    POINT hot = rec.hot_spot[column & 15];
    return device->SetCursorProperties(UINT(std::max<LONG>(0, hot.x)), UINT(std::max<LONG>(0, hot.y)),
                                       g_cursor.hw_surface);
}

// What a load failure is remembered by: the picture's path, the language its variant was picked
// for and the device.
std::wstring failure_key(const std::wstring& path)
{
    wchar_t device[32];
    swprintf(device, 32, L"|%p", static_cast<void*>(D3D_GetDevice()));
    return path + L"|" + GetCurrentLanguageFolder() + device;
}

} // namespace

std::vector<std::uint8_t> ReadCursorPicture(const wchar_t* path)
{
    std::vector<std::uint8_t> out;
    if (!path || !*path)
        return out;
    // The data path names the picture with its language-folder marker; the file read is the
    // variant the marker resolves to.
    LocalizedPath resolved = GetLocalizedPath(path, nullptr);
    std::uint32_t size = 0;
    void* bytes = LoadFileToMemory(resolved.text ? resolved.text : path, &size, 16u << 20);
    if (!bytes)
        return out;
    auto* p = static_cast<const std::uint8_t*>(bytes);
    // Copied so that the caller owns plain bytes and the loaded block can be freed here. An empty
    // vector stands for every kind of failure.
    out.assign(p, p + size);
    LocalFree(bytes);
    return out;
}

std::vector<CursorRecord> ParseCursorTable(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<CursorRecord> out;
    if (!bytes)
        return out;
    // Only whole records are taken; a shorter rest at the end is dropped. The last field read ends
    // at byte 236 + 8 * 15 + 4 = 360, so kCursorRecordSize must not be smaller than that.
    for (std::size_t at = 0; at + kCursorRecordSize <= size; at += kCursorRecordSize) {
        const std::uint8_t* r = bytes + at;
        CursorRecord rec;
        // The name ends at the first zero or after 32 characters, so a name that fills the field
        // needs no terminator.
        for (int i = 0; i < 32; ++i) {
            wchar_t c = wchar_t(r[2 * i] | r[2 * i + 1] << 8);
            if (!c)
                break;
            rec.picture.push_back(c);
        }
        rec.kind = std::int16_t(r[64] | r[65] << 8);
        rec.cell_width = le32(r + 96);
        rec.cell_height = le32(r + 100);
        // Two runs of 8-byte pairs: hot spots from byte 104, then frame count and interval from
        // byte 232. Shape 1 reads its hot spot at 112 and 116, its count at 240 and its interval
        // at 244.
        for (int s = 0; s < 16; ++s) {
            rec.hot_spot[s] = POINT{le32(r + 104 + 8 * s), le32(r + 108 + 8 * s)};
            rec.frame_count[s] = std::uint32_t(le32(r + 232 + 8 * s));
            rec.frame_interval_ms[s] = std::uint32_t(le32(r + 236 + 8 * s));
        }
        out.push_back(std::move(rec));
    }
    return out;
}

void SetCursorTable(std::vector<CursorRecord> table)
{
    g_cursor.table = std::move(table);
    auto& image = shell::settings().CursorImage;
    // Brings a stored choice back into the table and corrects the setting itself: image 5 with 3
    // records becomes 2. An empty table leaves the setting alone. The built cursor is not touched
    // here; UpdateCursor notices when the index differs.
    if (!g_cursor.table.empty() && image >= g_cursor.table.size())
        image = std::uint32_t(g_cursor.table.size() - 1);
    g_cursor.current_image = int(image);
}

const std::vector<CursorRecord>& CursorTable() { return g_cursor.table; }

bool LoadCursorTable()
{
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadData, L"mainCursor");
    if (!path)
        return false;
    std::uint32_t size = 0;
    void* bytes = load_localized_file(path, &size);
    if (!bytes)
        return false;
    auto table = ParseCursorTable(static_cast<const std::uint8_t*>(bytes), size);
    LocalFree(bytes);
    // On each failure path the table already in use stays as it is.
    if (table.empty())
        return false;
    SetCursorTable(std::move(table));
    return true;
}

// Turns the time into a row that wraps round: 4 frames of 100 ms at 0.65 s give step 6 and so row
// 2. The early return also keeps a zero interval out of the division.
int CursorAnimationRow(std::uint32_t frame_count, std::uint32_t interval_ms, double seconds)
{
    if (frame_count < 2 || interval_ms == 0)
        return 0;
    // A small allowance keeps 0.3 s at row 3 when the sum of frame steps lands just below it.
    return int(std::uint64_t(seconds / (interval_ms / 1000.0) + 1e-9) % frame_count);
}

// Shape 4 is a command to rebuild rather than a new request: it voids the built shape and updates
// at once with no time added. Other shapes are only noted and wait for the next UpdateCursor.
void SetCursorType(int shape)
{
    if (shape == 4) {
        g_cursor.built = 4;
        UpdateCursor(0);
    } else {
        g_cursor.requested = shape;
    }
}

int RequestedCursorType() { return g_cursor.requested; }

bool CursorImageDrawn()
{
    if (g_cursor.table.empty() || g_cursor.current_image < 0 || size_t(g_cursor.current_image) >= g_cursor.table.size())
        return false;
    return g_cursor.table[size_t(g_cursor.current_image)].kind != kSystemCursorKind;
}

void ShowHardwareCursor(bool show, bool force)
{
    // Remembered even when nothing can be shown yet, so that UpdateCursor can apply the request
    // again after a build.
    g_cursor.hw_wanted = show;
    bool visible = show && !g_cursor.table.empty() &&
                   g_cursor.table[size_t(g_cursor.current_image)].kind != kSystemCursorKind && g_cursor.built != 0;
    if (visible == g_cursor.hw_shown && !force)
        return;
    g_cursor.hw_shown = visible;
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
        device->ShowCursor(visible);
        // The device call may change what is on screen, so the remembered system cursor can no
        // longer be used to skip a SetCursor.
        ForgetSystemCursor();
    }
}

void SetSystemCursor(HCURSOR cursor)
{
    if (g_system_cursor.known && g_system_cursor.cursor == cursor)
        return;
    SetCursor(cursor);
    g_system_cursor = SystemCursor{true, cursor};
}

void ForgetSystemCursor() { g_system_cursor = SystemCursor{}; }

// Sets the remembered cursor again without comparing, unlike SetSystemCursor. False means none is
// known and the caller has to answer in another way.
bool AnswerSetCursor()
{
    if (!g_system_cursor.known)
        return false;
    SetCursor(g_system_cursor.cursor);
    return true;
}

void ReleaseCursor()
{
    if (g_cursor.sheet) {
        g_cursor.sheet->Release();
        g_cursor.sheet = nullptr;
    }
    release_hardware_cursor();
    // The request is reset along with the built state, so a caller that wants to keep the shape
    // must save it first, as UpdateCursor does. The table, the chosen image, hw_wanted and the
    // remembered failures survive.
    g_cursor.requested = 4;
    g_cursor.built = 4;
    g_cursor.built_image = -1;
    g_cursor.hw_shown = false;
    g_cursor.time = 0;
    SetSystemCursor(nullptr);
}

// True means the cursor is up to date, false that the pointer is outside the window or nothing
// could be built. The checks run from cheap to costly, and the built fields are filled in only
// after the sheet is there.
bool UpdateCursor(double dt)
{
    auto& st = shell::state();
    if (st.windowed_style && st.main_window) {
        POINT p{};
        RECT r{};
        tovel::input::PointerOnScreen(p);
        GetWindowRect(st.main_window, &r);
        // Outside the window nothing moves on, not even the animation time.
        if (!PtInRect(&r, p))
            return false;
    }
    if (g_cursor.current_image != g_cursor.built_image && g_cursor.built_image >= 0) {
        int requested = g_cursor.requested;
        ReleaseCursor();
        g_cursor.requested = requested;
    }
    int shape = IsDisguiseActive() ? 0 : g_cursor.requested;
    // Shape 4 has no column of its own here and uses the first.
    int column = shape == 4 ? 0 : shape;
    const CursorRecord* rec = g_cursor.table.empty() ? nullptr : &g_cursor.table[size_t(g_cursor.current_image)];
    int row = 0;
    if (rec && rec->kind != kSystemCursorKind) {
        std::uint32_t count = rec->frame_count[column & 15], interval = rec->frame_interval_ms[column & 15];
        g_cursor.time += dt;
        row = CursorAnimationRow(count, interval, g_cursor.time);
    }
    // A change of row alone is enough to go on, since the hardware cursor holds just one cell and
    // needs the next one.
    if (g_cursor.built_image == g_cursor.current_image && shape == g_cursor.built && g_cursor.built != 4 &&
        row == g_cursor.built_row)
        return true;
    if (!rec || rec->kind == kSystemCursorKind) {
        // Shapes 0 and 4 hide the pointer, the others show the arrow. This branch does not record
        // built_image; SetSystemCursor's own comparison keeps repeated calls cheap.
        SetSystemCursor(shape == 0 || shape == 4 ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
        g_cursor.built = shape;
        return true;
    }
    if (!D3D_GetApplication())
        return false;
    if (!cell_size_usable(*rec)) {
        debug_printf("UpdateCursor: cursor image %d has a cell of %dx%d", g_cursor.current_image,
                     int(rec->cell_width), int(rec->cell_height));
        // Falls back to the first picture, which the next call then tries; this call has built
        // nothing.
        g_cursor.current_image = 0;
        return false;
    }
    std::wstring path;
    if (const wchar_t* name = CreateFileName(ReadFolderTable, kReadBitmap, rec->picture.c_str()))
        path = name;
    const std::wstring key = failure_key(path);
    if (!g_cursor.sheet) {
        if (key == g_cursor.failed_picture)
            return false;
        HRESULT hr = path.empty() ? E_FAIL
                                  : D3D_LoadTexture(&g_cursor.sheet, path.c_str(), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        if (FAILED(hr) || !g_cursor.sheet) {
            g_cursor.sheet = nullptr;
            g_cursor.failed_picture = key;
            g_cursor.current_image = 0;
            return false;
        }
    }
    // The hardware cursor is an extra on top of the sheet: if it fails, its surface is freed and
    // the function still goes on to record the cell for software drawing.
    if (IsHardwareColorCursorUsable() && key != g_cursor.failed_hardware) {
        HRESULT hr = build_hardware_cursor(*rec, path.c_str(), column, row);
        ForgetSystemCursor();
        if (FAILED(hr)) {
            // Logged once; the game draws the cursor itself from then on.
            debug_printf("UpdateCursor: %s", GetHResultText(hr));
            g_cursor.failed_hardware = key;
            release_hardware_cursor();
        }
    }
    g_cursor.column = column;
    g_cursor.row = row;
    g_cursor.built = shape;
    g_cursor.built_image = g_cursor.current_image;
    g_cursor.built_row = row;
    // Comes after the assignments because ShowHardwareCursor reads the built shape; earlier, it
    // would judge visibility by the old one.
    ShowHardwareCursor(g_cursor.hw_wanted, false);
    return true;
}

// hw_shown alone does not stop the drawing. After a failed hardware build it can still be set
// while the surface is gone, and then the cursor has to be drawn here.
void DrawSoftwareCursor()
{
    auto& st = shell::state();
    // The device draws a hardware cursor itself.
    if (!g_cursor.sheet || st.dialog_box_mode || g_cursor.table.empty() || g_cursor.built == 0 ||
        (g_cursor.hw_shown && g_cursor.hw_surface))
        return;
    POINT p{};
    tovel::input::PointerOnScreen(p);
    if (!IsPrimaryFullScreen())
        ScreenToClient(st.main_window, &p);
    if (p.x < 0 || p.y < 0)
        return;
    const CursorRecord& rec = g_cursor.table[size_t(g_cursor.current_image)];
    POINT hot = rec.hot_spot[g_cursor.requested & 15];
    // Puts the hot spot, not the corner, under the pointer: pointer (100, 80) with hot spot (4, 2)
    // starts the cell at (96, 78).
    float x = float(p.x - hot.x), y = float(p.y - hot.y);
    float cw = float(rec.cell_width), ch = float(rec.cell_height);
    D3DRectF dest{x, y, x + cw, y + ch};
    D3DRectF source{cw * g_cursor.column, ch * g_cursor.row, cw * (g_cursor.column + 1), ch * (g_cursor.row + 1)};
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    D3DTexture::DrawRectF(g_cursor.sheet, dest, &source, 0xFFFFFFFF, 0);
}

CursorGlide& cursor_glide() { return g_glide; }

void SetCursorGlideTarget(int x, int y)
{
    g_glide.target_x = x;
    g_glide.target_y = y;
}

// Moves in fixed steps, so the glide does not depend on the frame rate. The mouse is reached only
// through read and move, which must use the same coordinates as the target.
void MoveCursorToward(CursorGlide& g, double dt, bool auto_move, double speed, ReadMouseFn read, MoveMouseFn move)
{
    if (g.target_x < 0)
        return;
    auto finish = [&](bool ended) {
        if (ended)
            g.accumulator = 0;
        g.interference = 0;
        g.x = g.y = -1.0;
        g.target_x = g.target_y = -1;
    };
    // Switching the setting off drops the target instead of pausing, so the glide does not resume
    // later.
    if (!auto_move) {
        finish(false);
        return;
    }
    // speed is a divisor: 1 jumps to the target in one step and larger values take longer. Zero
    // must not get through.
    if (speed <= 0)
        speed = 1;
    g.accumulator += dt;
    // A dt of 0.04 s runs two steps and keeps about 0.007 s for the next call.
    while (g.accumulator >= 1.0 / 60.0) {
        g.accumulator -= 1.0 / 60.0;
        POINT m = read();
        if (m.x == g.target_x && m.y == g.target_y) {
            finish(true);
            return;
        }
        // Compares the pointer with where the last step put it, rounded in the same way. One
        // mismatch is tolerated; the second ends the glide and leaves the pointer to the player.
        // The count is not cleared in between, so the two need not follow each other.
        if (g.x >= 0 && (m.x != LONG(g.x + 0.5) || m.y != LONG(g.y + 0.5))) {
            if (++g.interference >= 2) {
                finish(true);
                return;
            }
        }
        // The first step starts from the real pointer; after that g.x and g.y carry the fractions
        // that whole pixels would lose.
        if (g.x < 0) {
            g.x = m.x;
            g.y = m.y;
        }
        // Each step covers a fixed share of what is left: from 0 to 100 at speed 4 it goes to 25,
        // then 43.75. Once the share is under one pixel that axis jumps to the target, which it
        // would otherwise only creep towards.
        double sx = (g.target_x - g.x) / speed, sy = (g.target_y - g.y) / speed;
        g.x = std::fabs(sx) >= 1 ? g.x + sx : g.target_x;
        g.y = std::fabs(sy) >= 1 ? g.y + sy : g.target_y;
        move(POINT{LONG(g.x + 0.5), LONG(g.y + 0.5)});
    }
}

namespace {

POINT read_mouse()
{
    POINT p{};
    tovel::input::PointerOnScreen(p);
    if (!IsPrimaryFullScreen())
        ScreenToClient(shell::state().main_window, &p);
    return p;
}

// The inverse of read_mouse: both must convert under the same condition, or the glide would take
// its own move for the player's.
void move_mouse(POINT p)
{
    if (!IsPrimaryFullScreen())
        ClientToScreen(shell::state().main_window, &p);
    tovel::core::core_registry_move_pointer(p.x, p.y);
}

} // namespace

void MoveCursorTowardTarget(double dt)
{
    const auto& s = shell::settings();
    MoveCursorToward(g_glide, dt, s.CursorAutoMove != 0, double(s.CursorSpeed), read_mouse, move_mouse);
}

void ResetCursorState()
{
    // Must come before the state is replaced, since overwriting the sheet and surface pointers
    // would lose them unreleased. The table is emptied too and has to be set again before a
    // picture can be shown.
    ReleaseCursor();
    g_cursor = CursorState{};
    g_glide = CursorGlide{};
    // ReleaseCursor leaves a null cursor noted as known; this clears it, so the next
    // SetSystemCursor really sets one.
    ForgetSystemCursor();
}
