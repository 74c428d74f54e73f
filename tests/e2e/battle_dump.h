// The developer console's battle dump as the end-to-end battle reads it from the game's log: the
// last "@LOG" block's bag lines (between its first two separators: the items kept for being carried
// and the player's worn equipment, each by the name he knows it by), unit lines ("<name> Pos:(x,z),<facing> Lv:n HP:h/m ...", the player first,
// companions with their "order:"), floor-object lines ("<name> Pos:(x,z) <mark>") and the floor's
// grid ("grid W x H", then H rows: '#' a wall, anything else a cell one may stand on), and after
// the drop tables the battle log's lines ("<number>: <text>"); a separator line closes the dump.
// Also the walk over that grid: the first step of a shortest way.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace marovel::e2e {

struct unit_line_t {
    std::wstring name;
    int x = 0, z = 0;
    // 0 up (North) and clockwise; -1 when the line names none.
    int facing = -1;
    double hp = 0.0;
    double max_hp = 0.0; // after the line's "HP:h/"; 0 when it names none
    int level = 0;       // the line's "Lv:"; 0 when it names none
    bool companion = false;
    bool boss = false; // the line ends with "boss"
};

struct object_line_t {
    std::wstring name;
    int x = 0, z = 0;
    std::wstring marks;
};

struct dump_t {
    std::wstring header; // the "@LOG" line: the floor and the turn counts
    std::wstring text;   // the lines from the bag to the grid
    std::wstring tables; // the drop tables' lines, without the battle log
    std::vector<std::wstring> bag; // the bag's lines, in the bag's order
    bool complete = false; // the closing separator has reached the log
    std::vector<unit_line_t> units;
    std::vector<object_line_t> objects;
    int width = 0, height = 0;
    std::vector<std::wstring> grid; // rows, z from 0
    std::vector<std::wstring> log;  // the battle log's texts, oldest first, without their numbers
    std::vector<long> log_serials;  // each text's number: the action that wrote it

    bool open(int x, int z) const
    {
        return x >= 0 && z >= 0 && z < int(grid.size()) && x < int(grid[size_t(z)].size()) &&
               grid[size_t(z)][size_t(x)] != L'#';
    }

    const unit_line_t* player() const { return units.empty() ? nullptr : &units.front(); }
    // The player's turns so far: the header's "turn:pc<n>"; -1 when it names none.
    int player_turns() const
    {
        const size_t at = header.find(L"turn:pc");
        return at == std::wstring::npos ? -1 : int(std::wcstol(header.c_str() + at + 7, nullptr, 10));
    }
    // Whether the battle log holds the line.
    bool logged(const std::wstring& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // How many of the bag's lines name the item (a line may add a count or a mark to the name).
    size_t bag_lines_with(const std::wstring& name) const
    {
        return size_t(std::count_if(bag.begin(), bag.end(),
                                    [&](const std::wstring& line) { return line.find(name) != std::wstring::npos; }));
    }
    // The first unit that is neither the player nor a companion.
    const unit_line_t* enemy() const
    {
        for (size_t i = 1; i < units.size(); ++i)
            if (!units[i].companion)
                return &units[i];
        return nullptr;
    }
    // The first companion.
    const unit_line_t* companion() const
    {
        for (size_t i = 1; i < units.size(); ++i)
            if (units[i].companion)
                return &units[i];
        return nullptr;
    }
    // The stop that leaves the floor: the first object marked as one, else the first object
    // (the trial's floor holds the exit stop alone).
    const object_line_t* exit() const
    {
        for (const object_line_t& o : objects)
            for (const wchar_t* mark : {L" next", L" exit", L" skip"})
                if (o.marks.find(mark) != std::wstring::npos)
                    return &o;
        return objects.empty() ? nullptr : &objects.front();
    }
};

inline std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Reads "(x,z)" at `at` (just past "Pos:"); the index past ")", or npos.
inline size_t read_cell(const std::wstring& line, size_t at, int& x, int& z)
{
    if (at >= line.size() || line[at] != L'(')
        return std::wstring::npos;
    wchar_t* end = nullptr;
    x = int(std::wcstol(line.c_str() + at + 1, &end, 10));
    if (!end || *end != L',')
        return std::wstring::npos;
    z = int(std::wcstol(end + 1, &end, 10));
    if (!end || *end != L')')
        return std::wstring::npos;
    return size_t(end - line.c_str()) + 1;
}

// The facing a unit line names after its cell ("North", "NE", "East", ...): 0 up and clockwise,
// -1 for anything else.
inline int read_facing(const std::wstring& line, size_t at)
{
    static const wchar_t* const names[8] = {L"North", L"NE", L"East", L"SE", L"South", L"SW", L"West", L"NW"};
    const size_t end = std::min(line.find(L' ', at), line.size());
    const std::wstring word = line.substr(at, end - at);
    for (int i = 0; i < 8; ++i)
        if (word == names[i])
            return i;
    return -1;
}

// The last dump of the log; empty when there is none.
inline dump_t parse_last_dump(const std::wstring& log)
{
    dump_t d;
    const size_t header = log.rfind(L"@LOG");
    if (header == std::wstring::npos)
        return d;
    size_t at = log.find(L'\n', header);
    d.header = log.substr(header, (at == std::wstring::npos ? log.size() : at) - header);
    if (!d.header.empty() && d.header.back() == L'\r')
        d.header.pop_back();
    bool tables = false;
    // The bag's lines stand between the first two separators, before any unit or object line.
    int separators = 0;
    while (at != std::wstring::npos && at < log.size()) {
        size_t end = log.find(L'\n', at + 1);
        std::wstring line = log.substr(at + 1, (end == std::wstring::npos ? log.size() : end) - at - 1);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        at = end;
        // The drop tables end the lists; the battle log follows them.
        if (line.rfind(L"item", 0) == 0 && line.find(L"Pos:(") == std::wstring::npos && !d.units.empty())
            tables = true;
        if (tables) {
            if (line.rfind(L"-----", 0) == 0) {
                d.complete = true;
                break;
            }
            size_t digits = 0;
            while (digits < line.size() && line[digits] >= L'0' && line[digits] <= L'9')
                ++digits;
            if (digits > 0 && line.compare(digits, 2, L": ") == 0) {
                d.log.push_back(line.substr(digits + 2));
                d.log_serials.push_back(std::wcstol(line.c_str(), nullptr, 10));
            } else {
                d.tables += line + L"\n";
            }
            continue;
        }
        d.text += line + L"\n";
        if (line == L"-------------------------") {
            ++separators;
            continue;
        }
        if (separators == 1 && d.units.empty() && d.objects.empty() && line.find(L" Pos:(") == std::wstring::npos) {
            d.bag.push_back(line);
            continue;
        }
        if (line.rfind(L"grid ", 0) == 0 && d.grid.empty()) {
            wchar_t* end = nullptr;
            d.width = int(std::wcstol(line.c_str() + 5, &end, 10));
            if (end && std::wcsncmp(end, L" x ", 3) == 0)
                d.height = int(std::wcstol(end + 3, nullptr, 10));
            for (int row = 0; row < d.height && at != std::wstring::npos; ++row) {
                end = nullptr;
                const size_t next = log.find(L'\n', at + 1);
                std::wstring cells = log.substr(at + 1, (next == std::wstring::npos ? log.size() : next) - at - 1);
                if (!cells.empty() && cells.back() == L'\r')
                    cells.pop_back();
                d.text += cells + L"\n";
                // The rows are indented; the last `width` characters are the cells.
                d.grid.push_back(cells.size() > size_t(d.width) ? cells.substr(cells.size() - size_t(d.width)) : cells);
                at = next;
            }
            continue;
        }
        const size_t pos = line.find(L" Pos:");
        if (pos == std::wstring::npos)
            continue;
        int x = 0, z = 0;
        const size_t after = read_cell(line, pos + 5, x, z);
        if (after == std::wstring::npos)
            continue;
        if (after < line.size() && line[after] == L',') {
            unit_line_t u;
            u.name = line.substr(0, pos);
            u.x = x;
            u.z = z;
            u.facing = read_facing(line, after + 1);
            const size_t hp = line.find(L" HP:", after);
            if (hp != std::wstring::npos) {
                wchar_t* end = nullptr;
                u.hp = std::wcstod(line.c_str() + hp + 4, &end);
                if (end && *end == L'/')
                    u.max_hp = std::wcstod(end + 1, nullptr);
            }
            const size_t level = line.find(L" Lv:", after);
            if (level != std::wstring::npos)
                u.level = int(std::wcstol(line.c_str() + level + 4, nullptr, 10));
            u.companion = line.find(L" order:", after) != std::wstring::npos;
            u.boss = line.size() >= 5 && line.compare(line.size() - 5, 5, L" boss") == 0;
            d.units.push_back(u);
        } else {
            d.objects.push_back({line.substr(0, pos), x, z, line.substr(after)});
        }
    }
    return d;
}

// The direction (0 up, clockwise) of the step from (x, z) toward (tx, tz); -1 when they are one.
inline int direction_to(int x, int z, int tx, int tz)
{
    const int dx = (tx > x) - (tx < x), dz = (tz > z) - (tz < z);
    static constexpr int table[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};
    return table[dz + 1][dx + 1];
}

// The first step (a direction, 0 up and clockwise) of a shortest walk over the dump's grid from
// (x, z) to (tx, tz), around the units that stand in the way; a diagonal step needs both straight
// neighbours open. -1 when there is no way or the two cells are one.
inline int first_step(const dump_t& d, int x, int z, int tx, int tz)
{
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dz[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int w = d.width, h = int(d.grid.size());
    if (w <= 0 || h <= 0 || (x == tx && z == tz) || !d.open(x, z) || !d.open(tx, tz))
        return -1;
    auto blocked = [&](int cx, int cz) {
        if (!d.open(cx, cz))
            return true;
        if (cx == tx && cz == tz)
            return false;
        for (size_t i = 1; i < d.units.size(); ++i)
            if (d.units[i].x == cx && d.units[i].z == cz && d.units[i].hp > 0)
                return true;
        return false;
    };
    // Searched from the target back, so that each cell knows its step toward it.
    std::vector<int> toward(size_t(w) * size_t(h), -2);
    std::deque<std::pair<int, int>> queue{{tx, tz}};
    toward[size_t(tz) * size_t(w) + size_t(tx)] = -1;
    while (!queue.empty()) {
        const auto [cx, cz] = queue.front();
        queue.pop_front();
        for (int dir = 0; dir < 8; ++dir) {
            const int nx = cx + dx[dir], nz = cz + dz[dir];
            if (nx < 0 || nz < 0 || nx >= w || nz >= h || toward[size_t(nz) * size_t(w) + size_t(nx)] != -2)
                continue;
            const bool start = nx == x && nz == z;
            if (!start && blocked(nx, nz))
                continue;
            if ((dir & 1) && (!d.open(cx, nz) || !d.open(nx, cz)))
                continue;
            // From (nx, nz) the walk goes the opposite way.
            toward[size_t(nz) * size_t(w) + size_t(nx)] = (dir + 4) % 8;
            if (start)
                return (dir + 4) % 8;
            queue.emplace_back(nx, nz);
        }
    }
    return -1;
}

// The actions (by number) that took HP from a unit of the name, over every dump: its lines
// "<name>: N HP." (a line seen in several dumps counts once).
inline std::set<long> hp_loss_actions(const std::vector<dump_t>& history, const std::wstring& name)
{
    std::set<long> actions;
    const std::wstring prefix = name + L": ";
    for (const dump_t& d : history)
        for (size_t i = 0; i < d.log.size() && i < d.log_serials.size(); ++i) {
            const std::wstring& line = d.log[i];
            if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 4 &&
                line.compare(line.size() - 4, 4, L" HP.") == 0)
                actions.insert(d.log_serials[i]);
        }
    return actions;
}

// What the battle log says a unit of the name lost between two dumps: the numbers of its lines
// "<name>: N HP." that `later` holds and `earlier` does not (by their action numbers; the log
// keeps its lines in their order).
inline double logged_hp_loss(const dump_t& earlier, const dump_t& later, const std::wstring& name)
{
    const long seen = earlier.log_serials.empty() ? -1 : earlier.log_serials.back();
    const std::wstring prefix = name + L": ";
    double lost = 0.0;
    for (size_t i = 0; i < later.log.size() && i < later.log_serials.size(); ++i) {
        const std::wstring& line = later.log[i];
        if (later.log_serials[i] > seen && line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 4 &&
            line.compare(line.size() - 4, 4, L" HP.") == 0)
            lost += std::wcstod(line.c_str() + prefix.size(), nullptr);
    }
    return lost;
}

inline bool adjacent(const unit_line_t& u, int x, int z)
{
    const int dx = std::abs(u.x - x), dz = std::abs(u.z - z);
    return dx <= 1 && dz <= 1 && dx + dz > 0;
}

// The first free cell beside the player, in the given order of directions, that his next step
// reaches and that fits the wanted place; false when there is none.
template <typename Wanted>
bool free_step_cell(const dump_t& d, const unit_line_t& player, const int (&order)[8], Wanted wanted, int& x, int& z)
{
    static constexpr int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int dz[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int dir : order) {
        const int cx = player.x + dx[dir], cz = player.z + dz[dir];
        if (!wanted(cx, cz) || first_step(d, player.x, player.z, cx, cz) != dir)
            continue;
        bool taken = false;
        for (const unit_line_t& u : d.units)
            taken = taken || (u.x == cx && u.z == cz && u.hp > 0);
        if (!taken) {
            x = cx;
            z = cz;
            return true;
        }
    }
    return false;
}

// A free cell beside both the player and the enemy that the player's next step reaches, for him
// to step aside to: his companion, who follows into the cell he leaves, then stands beside the
// enemy too. False when there is none.
inline bool side_step_cell(const dump_t& d, const unit_line_t& player, const unit_line_t& enemy, int& x, int& z)
{
    static constexpr int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    return free_step_cell(d, player, order, [&](int cx, int cz) { return adjacent(enemy, cx, cz); }, x, z);
}

// A free cell beside the player, two or more cells from the enemy, that his next step reaches, for
// him to step aside to before the enemy arrives: his companion follows into the cell he leaves and
// meets the enemy there first. Orthogonal steps are tried before diagonal ones. False when there is
// none.
inline bool make_room_cell(const dump_t& d, const unit_line_t& player, const unit_line_t& enemy, int& x, int& z)
{
    static constexpr int order[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    return free_step_cell(
        d, player, order,
        [&](int cx, int cz) { return std::max(std::abs(enemy.x - cx), std::abs(enemy.z - cz)) >= 2; }, x, z);
}

} // namespace marovel::e2e
