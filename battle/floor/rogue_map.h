// The generated ("rogue") floor map: a small grid of tiles planned first (rooms, rock, passages
// and the walls or openings between them), then the floor's cell grid drawn from it, and the
// radar textures that show the cells on the battle HUD.
//
// One map belongs to one floor object and lives as long as it. Generation draws from the
// program-wide xorshift128 state (seeded by the caller), so a seed and a parameter set always give
// the same map. The radar part needs a Direct3D device; without one its textures stay empty and
// every radar operation does nothing. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct D3DTexture;

namespace ROGUE {

// Tile types and side values of the tile plan.
enum : int32_t { tile_unassigned = 0, tile_rock = 1, tile_passage = 2, tile_room = 3 };
enum : int32_t { side_undecided = 0, side_passage = 2, side_room = 3, side_wall = 9, side_dead_end = 10 };
enum : int32_t { side_left = 0, side_up = 1, side_right = 2, side_down = 3 };

struct STile {
    int32_t type = tile_unassigned;
    int32_t number = 0; // room number (1-based) of a room tile; -1 for rock, passage, a failed room
    int32_t work = 0;   // region label, visited mark or distance of the searches
    int32_t sides[4] = {0, 0, 0, 0};            // left, up, right, down
    int32_t tips[4][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}; // cell points, same order
};
static_assert(sizeof(STile) == 60);

// A rectangle {x, y, w, h}: rooms in tiles, room rectangles in cells.
struct SRoom {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};
static_assert(sizeof(SRoom) == 16);

// Cell kinds.
enum : int32_t { cell_rock = 1, cell_passage = 2, cell_room = 3 };
// Radar marks of a cell.
enum : uint32_t { mark_explored = 0x01, mark_uncovered = 0x02, mark_seen = 0x04 };

#pragma pack(push, 1)
// One floor cell. Packed: battle backups store cells byte for byte.
struct SCell {
    int32_t tile = -1;   // tile the cell was drawn for; -1 for rock
    int32_t kind = cell_rock;
    int32_t number = 0;  // room number (1-based) of a room cell; -1 for a passage
    uint8_t floor = 0;   // 1 for room and passage cells
    uint32_t marks = 0;
    int32_t reserved[2] = {0, 0};
};
#pragma pack(pop)
static_assert(sizeof(SCell) == 25);

class CRogueMap {
public:
    CRogueMap() = default;
    ~CRogueMap();
    CRogueMap(const CRogueMap&) = delete;
    CRogueMap& operator=(const CRogueMap&) = delete;

    // ---- tile plan ----
    // Places rooms on a tile grid and fills the rest with rock or passage until it is one
    // region. False when the rooms cannot fit (or do not come out after bounded retries).
    bool SplitRect(int min_rooms, int max_rooms, int tile_cols, int tile_rows, int min_w, int min_h, int max_w,
                   int max_h);
    // Decides every side between tiles: walls, openings, dead ends opened, shortcuts. False when
    // the plan ends split or undecided.
    bool SetPass();

    bool InitSides();
    int CountRegions();
    void FillRegion(int x, int y, int label);
    int CountRoomSides(int room, int value) const;
    bool IsDeadEndRoom(int room) const;
    bool IsDeadEndTile(int tile) const;
    bool IsTip(int index) const;
    bool IsTipAt(int x, int y) const;
    std::vector<std::vector<int>> FindPath(int x, int y, int steps, bool need_tip);
    bool OpenDeadEnds();
    int Distance(int x1, int y1, int x2, int y2);
    // The tile plan as text (the debug dump).
    std::string Dump();

    // ---- cells ----
    // Draws the cell grid from the tile plan: spans a..b per tile column and row, room minimum
    // e x f. False for an empty tile grid.
    bool SetTip(int a, int b, int c, int d, int e, int f);
    // Writes cell into every cell between the two corners (both included, any order).
    void fill_cell_rect(int x0, int y0, int x1, int y1, const SCell& cell);
    // The cell at (x, y), or the shared outside cell.
    const SCell& cell(int x, int y) const;
    SCell* cell_ptr(int x, int y);

    // ---- radar ----
    bool radar_build(int cell_size, bool with_mask);
    void radar_redraw();
    // Fills the whole mask with hidden.
    void radar_clear_mask();
    void radar_update_rect(int x0, int y0, int x1, int y1);
    bool room_bounds(int room, int& min_x, int& min_y, int& max_x, int& max_y) const;
    // Draws the radar into the game area (scale k, placement 0 bottom right, 1 centre).
    void radar_draw(float scale, uint8_t placement);
    // The device-reset handler registered for the map (phase 0 before a reset).
    static void on_device_reset(int phase, int ok, void* map);
    void radar_release();

    // Radar state (comes first in the original layout; kept together here).
    D3DTexture* radar_texture = nullptr;
    D3DTexture* open_texture = nullptr;
    // The two pictures as painted: changes land here and reach their texture in one copy when
    // the radar is next drawn (every copy waits on the device, so one a cell stalled the game).
    struct radar_picture_t {
        std::vector<uint32_t> pixels;
        int changed[4] = {0, 0, 0, 0}; // left, top, right, bottom; none while right <= left
    };
    radar_picture_t radar_picture, open_picture;
    int32_t radar_cell_size = 0;
    uint8_t radar_with_mask = 0;
    uint8_t radar_placement = 0;
    float radar_scale = 0.0f;
    float radar_drawn_width = 0.0f;
    float radar_drawn_height = 0.0f;

    // Tile plan.
    int32_t tile_cols = 0;
    int32_t tile_rows = 0;
    std::vector<STile> tiles;
    std::vector<SRoom> rooms;

    // Cells.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<SCell> cells;
    std::vector<SRoom> room_rects;

    // The cell returned for every point off the grid.
    static const SCell outside_cell;

private:
    STile* tile_at(int x, int y);
    const STile* tile_at(int x, int y) const;
    bool tile_is_dead_end(int index) const; // dead-end room or dead-end tile
    void search_path(int x, int y, int steps, bool need_tip, std::vector<int> path,
                     std::vector<std::vector<int>>& results);
    void radar_open_cells(int x0, int y0, int x1, int y1);
};

} // namespace ROGUE
