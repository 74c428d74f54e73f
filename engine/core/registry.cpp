// The core registry and the cursor shape rules.
#include "engine/core/registry.h"

#include <cmath>
#include <limits>
#include <map>
#include <vector>
#include <windows.h>

#include "engine/core/core.h"
#include "input_audio/input/frame_input.h"

namespace tovel::core {

namespace {

// Keeps a list of weak core references whose back entry is the top core, and one cursor state from
// which a frame pass picks the shape it sends to the host. A request lasts as long as its caller's
// token, since the lists here hold weak pointers. No cursor state means the plain arrow. A state
// with a parked position hides the cursor until the pointer moves far enough, and a state without
// one serves a request or is dropped by the next pass that finds none.
constexpr float no_position = std::numeric_limits<float>::quiet_NaN();

struct cursor_state_t {
    // Lists by channel, oldest request first. The map walks channels in ascending order, so the
    // lowest channel with a live request wins.
    std::map<std::int32_t, std::vector<std::weak_ptr<CSRTYPE>>> requests;
    float parked_x = no_position;
    float parked_y = no_position;
    bool parked() const { return !std::isnan(parked_x); }
};

struct registry_t {
    std::vector<std::weak_ptr<core_t>> cores;
    std::unique_ptr<cursor_state_t> cursor_state;
    std::int32_t shape = CSR_ARROW;
    std::uint8_t requested = 0;
};

registry_t& registry()
{
    static registry_t r;
    return r;
}

void set_shape(std::int32_t shape)
{
    registry().shape = shape;
    host::SetCursorType(shape);
}

// Records the hidden shape and clears the requested flag; the immediate shape goes out first only
// when the cursor was not already hidden.
void hide_cursor()
{
    if (registry().shape != CSR_NONE)
        set_shape(CSR_IMMEDIATE);
    set_shape(CSR_NONE);
    registry().requested = 0;
}

void park(cursor_state_t& state, const cursor_position_t& pos)
{
    state.parked_x = pos.x;
    state.parked_y = pos.y;
}

// GetCursorPos, or the reading of the frame or the core step that runs.
bool system_pointer(POINT& p) { return tovel::input::PointerOnScreen(p); }

void drop_expired_cores()
{
    auto& cores = registry().cores;
    std::erase_if(cores, [](const std::weak_ptr<core_t>& c) { return c.expired(); });
}

} // namespace

// Searches from the back and moves the entry itself, so the order of the others stays: raising A
// in [A, B, C] gives [B, C, A].
bool core_registry_raise(const core_t& core)
{
    drop_expired_cores();
    auto& cores = registry().cores;
    for (auto i = cores.size(); i-- > 0;) {
        auto live = cores[i].lock();
        if (live.get() == &core) {
            auto entry = std::move(cores[i]);
            cores.erase(cores.begin() + static_cast<std::ptrdiff_t>(i));
            cores.push_back(std::move(entry));
            return true;
        }
    }
    return false;
}

std::shared_ptr<core_t> core_registry_top()
{
    drop_expired_cores();
    const auto& cores = registry().cores;
    return cores.empty() ? nullptr : cores.back().lock();
}

void core_registry_enter(const std::shared_ptr<core_t>& core)
{
    if (!core)
        return;
    // Pushing only after a failed raise keeps a core from being listed twice.
    if (!core_registry_raise(*core))
        registry().cores.push_back(core);
}

cursor_position_t core_registry_cursor_position()
{
    auto& cores = registry().cores;
    while (!cores.empty()) {
        auto top = cores.back().lock();
        // An expired top entry is dropped here, so the next live core below it answers instead.
        if (!top) {
            cores.pop_back();
            continue;
        }
        auto& cursor = top->cursor();
        if (cursor.stamp != cursor.read_stamp)
            cursor.update(-1);
        return {cursor.x, cursor.y, cursor.inside};
    }
    input_info::pointer_t pointer;
    core_registry_read_pointer(pointer);
    const auto at = input_info::map_pointer(pointer);
    return {at.x, at.y, at.inside};
}

bool core_registry_read_pointer(input_info::pointer_t& out)
{
    POINT p{};
    // A failed read counts as screen point (0, 0), which still goes through the client conversion
    // below.
    if (!system_pointer(p))
        p = {};
    const bool has_window = host::record.main_window != nullptr;
    if (has_window)
        ScreenToClient(reinterpret_cast<HWND>(host::record.main_window), &p);
    const auto& area = host::record.game_area;
    out = {p.x, p.y, area.left, area.top, area.right, area.bottom};
    return has_window;
}

bool core_registry_move_pointer(int screen_x, int screen_y)
{
    return tovel::input::MovePointer(screen_x, screen_y);
}

std::shared_ptr<CSRTYPE> core_registry_push_cursor_type(CSRTYPE shape)
{
    auto& r = registry();
    if (!r.cursor_state) {
        r.cursor_state = std::make_unique<cursor_state_t>();
    } else {
        std::erase_if(r.cursor_state->requests[0], [](const std::weak_ptr<CSRTYPE>& w) { return w.expired(); });
    }
    auto token = std::make_shared<CSRTYPE>(shape);
    r.cursor_state->requests[0].push_back(token);
    // Remembers whether the newest request shows a cursor, so the frame pass can tell how to go on
    // if the token dies before it runs.
    r.requested = shape != CSR_NONE;
    return token;
}

// Trims dead requests from the back of each list and parks the current position if no channel is
// left. Without a cursor state it makes a parked one, so the next pass with input enabled and no
// live request hides the cursor while the pointer rests.
void core_registry_refresh_cursor()
{
    auto& r = registry();
    if (r.cursor_state) {
        auto& requests = r.cursor_state->requests;
        for (auto it = requests.begin(); it != requests.end();) {
            auto& list = it->second;
            while (!list.empty() && list.back().expired())
                list.pop_back();
            it = list.empty() ? requests.erase(it) : std::next(it);
        }
        if (requests.empty())
            park(*r.cursor_state, core_registry_cursor_position());
    } else {
        r.cursor_state = std::make_unique<cursor_state_t>();
        park(*r.cursor_state, core_registry_cursor_position());
    }
    r.requested = 0;
}

void core_registry_update_cursor(const frame_record_t& record)
{
    auto& r = registry();
    if (!record.top)
        return;
    if (!record.input_enabled) {
        // While input is off the parked point follows the pointer, so movement made in that time
        // does not bring the cursor back once input returns.
        if (r.cursor_state && r.cursor_state->parked())
            park(*r.cursor_state, core_registry_cursor_position());
        if (r.shape != CSR_ARROW)
            set_shape(CSR_ARROW);
        r.requested = 0;
        return;
    }
    if (!r.cursor_state) {
        set_shape(CSR_ARROW);
        r.requested = 1;
        return;
    }
    const cursor_position_t pos = core_registry_cursor_position();
    std::shared_ptr<CSRTYPE> live;
    // Only channels that emptied now trigger the refresh; an already empty map has nothing left
    // to settle and keeps its parked position.
    bool all_empty = !r.cursor_state->requests.empty();
    for (auto& [channel, list] : r.cursor_state->requests) {
        for (auto i = list.size(); i-- > 0 && !live;)
            live = list[i].lock();
        if (live) {
            all_empty = false;
            break;
        }
        list.clear();
    }
    if (all_empty) {
        r.cursor_state->requests.clear();
        // A clear flag here means the last request hid the cursor, or input was off since. Parking
        // now keeps the cursor hidden until the pointer moves; after a visible request the flag is
        // set and this is skipped.
        if (!r.requested)
            core_registry_refresh_cursor();
    }
    if (live) {
        // Moving the parked point along during a request makes the distance count from where the
        // pointer was when the request ended.
        if (r.cursor_state->parked())
            park(*r.cursor_state, pos);
        if (*live != CSR_NONE) {
            set_shape(*live);
            r.requested = 1;
        } else {
            hide_cursor();
        }
        return;
    }
    if (!r.cursor_state->parked()) {
        r.cursor_state.reset();
        set_shape(CSR_ARROW);
        r.requested = 1;
        return;
    }
    const float dx = pos.x - r.cursor_state->parked_x;
    const float dy = pos.y - r.cursor_state->parked_y;
    // The limit is 4 units, compared squared: a move of (3, 2) gives 13 and stays hidden, (4, 0)
    // gives 16 and shows the arrow. Outside the area the distance does not matter.
    if (!pos.inside || dx * dx + dy * dy < 16.0f) {
        hide_cursor();
    } else {
        // Unparks but leaves the state in place; the next enabled pass without a live request
        // finds it unparked and drops it.
        r.cursor_state->parked_x = r.cursor_state->parked_y = no_position;
        set_shape(CSR_ARROW);
        r.requested = 1;
    }
}

std::int32_t core_registry_shape() { return registry().shape; }
bool core_registry_requested() { return registry().requested != 0; }
bool core_registry_parked() { return registry().cursor_state && registry().cursor_state->parked(); }

// Resets the records alone and does not call the host. Tokens that callers still hold no longer
// have any effect.
void core_registry_reset()
{
    auto& r = registry();
    r.cores.clear();
    r.cursor_state.reset();
    r.shape = CSR_ARROW;
    r.requested = 0;
}

} // namespace tovel::core
