// Screen configuration: the screen settings of section "main", the display modes the game may
// use (ranked by how well they fit the logical 1280 x 720 screen), and the present parameters
// the Direct3D device is created and reset with. Also the program's own restart.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

struct DisplayModeEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh = 0;
    std::uint32_t format = 0;
    std::uint32_t adapter = 0;
};

// The settings as stored, with their defaults.
struct ScreenSettings {
    std::uint32_t DevType = 1;
    std::uint32_t Fullscreen = 0;
    std::uint32_t Vsync = 1;
    std::uint32_t HWCursor = 1;
    std::uint32_t ShaderEnable = 1;
    std::uint32_t WheelEnable = 1;
    std::uint32_t Fullcolor = 1;
    std::uint32_t DepthFormat = 0;
    std::uint32_t DrawMode = 0;
    std::uint32_t RefreshRate = 0;
    std::uint32_t DisplayAdapter = 0;
    std::uint32_t ScreenWidth = 1280;
    std::uint32_t ScreenHeight = 720;
    std::uint32_t FieldReduce = 0;
    std::uint32_t CharReduce = 0;
    std::uint32_t D3D9On12 = 0;
};
ScreenSettings ReadScreenSettings();

// What the configuration chose.
struct ScreenChoice {
    bool windowed = true;
    std::uint32_t width = 1280, height = 720, refresh = 0, adapter = 0;
    double aspect = 16.0 / 9.0;
    bool matched = false; // an entry of the window list matches the configured size
};

// The configured size, adapter and refresh checked against the machine: an adapter beyond the
// adapter count falls back to 0 (refresh 0), windowed uses adapter 0 and the desktop's refresh.
ScreenChoice ResolveScreenChoice(const ScreenSettings& s, bool windowed, std::uint32_t adapter_count,
                                 std::uint32_t desktop_refresh);

bool DisplayModeLess(const DisplayModeEntry& a, const DisplayModeEntry& b);
int DisplayModeFitScale(const DisplayModeEntry& e);
// Entries of the windowed list beside the enumerated sizes: 1280 x 720 (or 800 x 600 on a small
// desktop, which also shrinks a configured size that does not fit) and the default client size.
void CompleteWindowList(std::vector<DisplayModeEntry>& list, std::uint32_t desktop_width,
                        std::uint32_t desktop_height, std::uint32_t desktop_refresh, std::uint32_t format,
                        std::uint32_t default_width, std::uint32_t default_height, ScreenChoice& choice);
// In full screen, a configured mode the list lacks is replaced by the nearest listed one; with
// none the desktop size is used.
void ChooseFullScreenMode(const std::vector<DisplayModeEntry>& list, std::uint32_t desktop_width,
                          std::uint32_t desktop_height, ScreenChoice& choice);

// Reads the settings, selects the device, lists the modes and fills the present parameters;
// with a page window it also fills the page's controls that it has.
void ApplyScreenSettings(HWND page);
void SetupPresentParameters();
// The present parameters the device is created and every reset is made with. They start with an
// automatic depth-stencil and a lockable back buffer; the Direct3D object keeps its own copy of
// the last creation or reset.
D3DPRESENT_PARAMETERS& PresentParameters();
const std::vector<DisplayModeEntry>& WindowModeList();
// The full-screen modes of every adapter, sorted like the window list.
const std::vector<DisplayModeEntry>& FullScreenModeList();
const ScreenChoice& CurrentScreenChoice();
RECT GetMonitorRect(HMONITOR monitor);
// Whether the system offers Direct3D 9 on 12 (found out once).
bool Direct3D9On12Available();
bool RestartProgram();
const wchar_t* GetModulePath();
// Settings other parts read.
bool HardwareCursorSetting();
bool ShaderSetting();
bool WheelSetting();
void ResetScreenConfig();
