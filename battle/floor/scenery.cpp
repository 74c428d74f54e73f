// Placing the scenery pieces of a floor.
#include "battle/floor/scenery.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "battle/floor/floor.h"

namespace tovel::stratum {

namespace {

// Chooses and loads the scenery pieces of a floor from the cells of its generated map.
// load_floor_env finds out which piece variants exist under the data path, gives each cell a piece
// number from the floor around it, then adds a band of filler and, if present, water. The wall and
// corridor helpers depend only on the neighbouring cells and the pieces available. Random numbers
// are drawn just for the choice among variants, so the order of placing decides the look for a
// seed. A cell piece that fails to load turns the result false but does not stop the work.
struct band_t {
    int left, top, right, bottom;
};

// The widths are counted in cells. 0x10 is tested first and wins if both bits are set.
band_t band_of(uint32_t flags)
{
    if (flags & 0x10)
        return {7, 8, 7, 2};
    if (flags & 0x04)
        return {6, 7, 6, 1};
    return {6, 5, 6, 2};
}

// Kind "bg", number 5 and letter a give the ending _bg05a; an empty kind gives _05a.
std::string piece_name(const std::string& folder, const std::string& name, const char* kind, int number, char letter)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%s%02d%c", kind, number, letter);
    return folder + "\\" + name + "_" + buffer;
}

// What stands around a cell: floor, room floor and passage on each side and corner.
struct around_t {
    bool f[8]; // N, NE, E, SE, S, SW, W, NW
    bool room[8];
    bool passage[8];
};
enum { N, NE, E, SE, S, SW, W, NW };

// The offset tables must keep the order of the enum, since the piece functions index the results
// by it. North is row y - 1.
around_t around(const ROGUE::CRogueMap& m, int x, int y)
{
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    around_t a{};
    for (int i = 0; i < 8; ++i) {
        const ROGUE::SCell& c = m.cell(x + dx[i], y + dy[i]);
        a.f[i] = c.floor != 0;
        a.room[i] = a.f[i] && c.kind == ROGUE::cell_room;
        a.passage[i] = a.f[i] && c.kind == ROGUE::cell_passage;
    }
    return a;
}

// Numbers 1 to 9 without 5 follow the wall's place around a room, read row by row: floor to the
// south means the top wall, 2, and floor only to the south-east the top left corner, 1. Numbers 10
// to 13 are for two adjoining floor sides. Opposite sides, or three and more, give filler.
int plain_wall_piece(const around_t& a)
{
    const bool n = a.f[N], s = a.f[S], e = a.f[E], w = a.f[W];
    const int sides = n + s + e + w;
    if (sides == 1)
        return s ? 2 : n ? 8 : e ? 4 : 6;
    if (sides == 2) {
        if (e && s)
            return 10;
        if (w && s)
            return 11;
        if (n && e)
            return 12;
        if (n && w)
            return 13;
        return piece_filler;
    }
    if (sides == 0) {
        if (a.f[SE])
            return 1;
        if (a.f[SW])
            return 3;
        if (a.f[NE])
            return 7;
        if (a.f[NW])
            return 9;
    }
    return piece_filler;
}

// Keeps a room's wall straight where a corridor meets it. With room floor to the west and
// south-west and a passage to the south, plain_wall_piece would see two sides and give 11; this
// gives 6, the plain right-hand wall. The first match wins.
int corridor_mouth_piece(const around_t& a)
{
    if (a.f[W] && ((a.passage[S] && a.room[SW]) || (a.passage[N] && a.room[NW])))
        return 6;
    if (a.f[E] && ((a.passage[S] && a.room[SE]) || (a.passage[N] && a.room[NE])))
        return 4;
    if (a.f[N] && ((a.passage[E] && a.room[NE]) || (a.passage[W] && a.room[NW])))
        return 8;
    if (a.f[S] && ((a.passage[E] && a.room[SE]) || (a.passage[W] && a.room[SW])))
        return 2;
    return piece_filler;
}

// Corridor piece number and letter of a passage cell.
std::pair<int, char> corridor_piece(const around_t& a, bool bg1)
{
    if (!bg1)
        return {5, 'a'};
    const bool n = a.f[N], e = a.f[E], s = a.f[S], w = a.f[W];
    // Equal ends, both rooms or neither, give a; otherwise b means the room is at the north or
    // west end and c that it is at the other.
    auto pair_letter = [](bool first_room, bool second_room) {
        if (first_room == second_room)
            return 'a';
        return first_room ? 'b' : 'c';
    };
    if (n && e && s && w)
        return {5, 'a'};
    if (n && s && w && !e)
        return {4, 'a'};
    if (n && e && s && !w)
        return {4, 'b'};
    if (e && s && w && !n)
        return {4, 'c'};
    if (n && e && w && !s)
        return {4, 'd'};
    if (e && s && !n && !w)
        return {3, 'a'};
    if (s && w && !n && !e)
        return {3, 'b'};
    if (n && e && !s && !w)
        return {3, 'c'};
    if (n && w && !s && !e)
        return {3, 'd'};
    if (n && s && !e && !w)
        return {2, pair_letter(a.room[N], a.room[S])};
    if (e && w && !n && !s)
        return {1, pair_letter(a.room[W], a.room[E])};
    return {5, 'a'};
}

} // namespace

bool implement_t::load_floor_env(scenery_loader_t& work, const xorshift128_t& seed, int variant_mode,
                                 const char* path)
{
    const auto [folder, name] = split_data_path(path);
    field_info = find_field_info(field_key_of_path(path).c_str());
    bool result = true;

    if (!work.load_environment(folder + "\\" + name + "_env.txt")) {
        work.default_environment(0.6981317f, 70.0f, 0.4363323f);
        result = false;
    }

    int variants[15] = {};
    bool any_piece = false;
    for (int number = 0; number < 15; ++number) {
        // Letters must follow one another from a: with a, b and d present the count is 2 and d is
        // never used.
        while (variants[number] < 26 && work.piece_exists(piece_name(folder, name, "", number, char('a' + variants[number]))))
            ++variants[number];
        any_piece = any_piece || variants[number] > 0;
    }
    const bool bg5 = work.piece_exists(piece_name(folder, name, "bg", 5, 'a'));
    const bool bg1 = work.piece_exists(piece_name(folder, name, "bg", 1, 'a'));
    const bool water = work.piece_exists(piece_name(folder, name, "water", 1, 'a'));
    if (!any_piece)
        return result;

    // Works on a copy, so the caller's state does not move and the same seed repeats the same
    // choices.
    xorshift128_t engine = seed;
    std::map<int, int> last_variant;
    auto choose = [&](int number) {
        const int n = variants[number];
        if (variant_mode <= 0)
            return int(xorshift128_range_int(engine, 0, n - 1));
        if (variant_mode == 1) {
            int v = xorshift128_range_int(engine, 0, n - 1);
            // A number not yet used starts with 0 as its last variant, so a first draw of 0 is
            // redrawn too. After three redraws a repeat is accepted.
            int& last = last_variant[number];
            for (int redraw = 0; n >= 2 && v == last && redraw < 3; ++redraw)
                v = xorshift128_range_int(engine, 0, n - 1);
            last = v;
            return v;
        }
        if (n == 1)
            return 0;
        const uint32_t u1 = xorshift128_next(engine), u2 = xorshift128_next(engine);
        // Joins two draws into one 64-bit fraction, u2 being the high half. Variant 0 gets half of
        // the cases and the others share the rest: with 5 variants, 1 to 4 come up one time in
        // eight each.
        const double x = (double(u1) + double(u2) * 4294967296.0) / 18446744073709551616.0;
        if (x < 0.5)
            return 0;
        return n == 2 ? 1 : int(xorshift128_range_int(engine, 1, n - 1));
    };
    const ROGUE::CRogueMap& m = *rogue;
    auto at_cell = [&](int x, int y) {
        return world_point_t{(float(x) - float(W) * 0.5f) * 5.0f, -0.05f, (float(y) - (float(H) * 0.5f - 1.0f)) * -5.0f};
    };
    auto place = [&](int x, int y, int number) {
        // A number without variants falls back to filler. If that is missing too, nothing is
        // placed and no random number is drawn; otherwise choose could be asked to pick from none.
        if (variants[number] == 0)
            number = piece_filler;
        if (variants[number] == 0) {
            result = false;
            return;
        }
        const char letter = char('a' + choose(number));
        if (!work.load_piece(piece_name(folder, name, "", number, letter), at_cell(x, y)))
            result = false;
    };

    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x) {
            const ROGUE::SCell& c = m.cell(x, y);
            const bool passage = c.kind == ROGUE::cell_passage;
            if (c.floor && (!passage || !bg5)) {
                place(x, y, piece_floor);
            } else if (c.floor) {
                const auto [number, letter] = corridor_piece(around(m, x, y), bg1);
                if (!work.load_piece(piece_name(folder, name, "bg", number, letter), at_cell(x, y))) {
                    result = false;
                    // bg5 has shown that this piece exists, so it stands in for the missing shape;
                    // the result stays false all the same.
                    work.load_piece(piece_name(folder, name, "bg", 5, 'a'), at_cell(x, y));
                }
            } else {
                const around_t a = around(m, x, y);
                bool mouth = false;
                for (bool p : a.passage)
                    mouth = mouth || p;
                // Without the bg set, corridors are walled like rooms, so the mouth pieces are
                // used only when it exists.
                place(x, y, bg5 && mouth ? corridor_mouth_piece(a) : plain_wall_piece(a));
            }
        }

    const band_t b = band_of(field_info.flags);
    // Without filler each call to place would only turn the result false, so the band is left out
    // instead.
    if (variants[piece_filler] > 0) {
        auto fill = [&](int x0, int x1, int y0, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    place(x, y, piece_filler);
        };
        // A left width of 6 gives columns -5 to 0, which end just before column 1, where the main
        // loop began.
        fill(1 - b.left, W - 2 + b.right, 1 - b.top, 0);
        fill(1 - b.left, W - 2 + b.right, H - 1, H - 2 + b.bottom);
        fill(1 - b.left, 0, 2 - b.top, H - 3 + b.bottom);
        fill(W - 1, W - 2 + b.right, 2 - b.top, H - 3 + b.bottom);
    }

    if (water) {
        const int wt = W + b.left + b.right, ht = H + b.top + b.bottom;
        const std::string water_name = piece_name(folder, name, "water", 1, 'a');
        // A water piece spans 6 cells and the count is rounded up: 32 cells need (32 + 5) / 6 = 6
        // pieces. Their load results do not affect the return value.
        for (int j = 0; j < (ht + 5) / 6; ++j)
            for (int i = 0; i < (wt + 5) / 6; ++i)
                work.load_piece(water_name, {(float(6 * i) - float(wt) * 0.5f) * 5.0f, 0.0f,
                                             (float(6 * j) - (float(ht) * 0.5f - 1.0f)) * -5.0f});
    }
    return result;
}

} // namespace tovel::stratum
