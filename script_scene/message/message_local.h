// The message window records and the helpers the message files share.
#pragma once

#include "locale/fonts/d3d_font_desc.h"
#include "script_scene/message/message_window.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct D3DPlane;
struct D3DTexture;
struct D3DFont;
class ISprite;
struct D3DFont_UserIcon;

struct MessageWindow {
    std::wstring frame_name;
    std::wstring back_name;
    ISprite* frame_sprite = nullptr;
    int32_t frame_x = 0, frame_y = 0;
    int32_t wait_x = 0, wait_y = 0;
    int32_t name_x = 0, name_y = 0;
    int32_t text_x = 0, text_y = 0;
    int32_t back_x = -1, back_y = -1;
    uint8_t layout = 0;
    D3DPlane* back_plane = nullptr;
    D3DPlane* shadow_plane = nullptr;
    D3DPlane* mask_plane = nullptr;
    D3DPlane* word_plane = nullptr;
    D3DTexture* text_texture = nullptr;
    D3DPlane* face_plane = nullptr;
    int32_t face_side = 0;
    D3DFont* font = nullptr;
    D3DFont* second_font = nullptr;
    D3DFont* ruby_font = nullptr;
    D3DFontDesc style{};
    uint32_t text_colour = 0xFFFFFFFF;
    uint8_t default_style = 1;
    int32_t state = 0;
    std::vector<std::wstring> queued_lines;
    int32_t line_count = -1;
    std::wstring speaker;
    std::shared_ptr<D3DFont_UserIcon> system_icons;
    uint8_t system_icons_loaded = 0;
};

std::array<MessageWindow, 2>& MessageWindows();
MessageWindow& CurrentMessageWindow();
// The program's message style with the height of the message font size x 1.1.
D3DFontDesc DefaultMessageStyle();
// Releases the record's planes, texture, fonts and sprites and puts it back to its start values.
void ResetMessageWindowRecord(MessageWindow& window);
// The base text size (the message font size, 25 at 1280 x 720).
int BaseTextSize();

struct D3DPlane;
// The update of a window plane for its kind (0 shadow, 1 mask, 2 word, 5 back): 1.
int MessagePlaneCallback(D3DPlane* plane, intptr_t kind);
// The frame sprite's "FRAME" anchor points over a window's default layout, base the window's
// bottom: 0 the wait mark, 1 the name, 2 the text origin, 3 the backing plane.
void ApplyFrameAnchorPoints(MessageWindow& w, const ISprite& frame, int base);
// Prepares the current window's text texture and makes it the render target.
bool EnsureMessagePlanes();
// A new page's first line clears the texture and the reveal; clear stays set only then.
void PrepareMessageWordPlane(bool& clear);
bool DrawMessageText(const std::wstring& text, bool& clear, D3DFont* font);
bool CreateMessageFrame();
void ReleaseButtonSprites();
// The current window's system icon sheet: "sys_icons" of the bitmap folder in 32-pixel cells (20
// of them), loaded on the window's first use; null when the picture is missing.
const std::shared_ptr<D3DFont_UserIcon>& LoadSystemIcons();
// Icon text with the current window's font: its draw flags lose the alignment bits and show the
// icons of the system sheet (or only advance over them without it) for the draw.
struct IconTextFlags {
    uint32_t flags;
    std::shared_ptr<D3DFont_UserIcon> atlas;
};
IconTextFlags BeginIconText(D3DFont* font);
void EndIconText(D3DFont* font, IconTextFlags& saved);
