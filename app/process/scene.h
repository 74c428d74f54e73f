// The scenario as a scene of the shell: the script process "Script" that steps a scene each frame
// (input, reading modes, waits, the script's run loop), the choices, the scene picture, music and
// sound commands, save points with the silent replay of a loaded game, and the scene reset.
//
// InstallScriptScene connects it at start-up: the script engine's host callback and process
// operations, the scene reset, and the script commands of the scene (registered in every new Lua
// state). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void InstallScriptScene();

// The script commands of the scene (registered in every new Lua state once installed).
struct lua_State;
void OpenSceneBindings(lua_State* state);

// The script process's wheel accumulator, hold timers and script wait timer are the scene's
// (GetScriptInputState, GetPageWaits), shared with the backlog window and the reading modes.

// --- Choices -------------------------------------------------------------------------------------
// A choice menu is open (from _select until it is decided or cancelled).
bool IsChoiceOpen();
// Deletes the choice menu being built and forgets it.
void ClearChoiceMenu();
// The choice commands (see scene_choices.cpp).
void AddChoiceItem(const std::wstring& text, int32_t value, const std::wstring& balloon);
void ShowChoice(int32_t id, bool cancel_allowed, int32_t default_row, const std::vector<std::string>& texts);
void NewChoiceMenu(int32_t kind);
void SetChoiceMenuPosition(float x, float y);
void SetChoiceMenuColour(uint32_t argb);
void ResetChoices();
class CMenu;
// The menu being built (before _select shows it), or null.
CMenu* CurrentChoiceMenu();
// The width of a text in the font of the choice menu being built; false without one.
bool MeasureWithChoiceFont(const std::wstring& text, int& width);
// The hot keys of a choice menu against a keyboard state (256 bytes, high bit down): the first
// key pressed since the last step decides its row; the callback's result, 0 when none.
int32_t ChoiceHotKeyStep(CMenu* menu, const uint8_t* key_state);

// --- Music and sounds ----------------------------------------------------------------------------
void PlayMusic(int32_t number, int32_t mode, int32_t volume);
void StopMusic();
void FadeMusic(int32_t volume, double seconds);
void PlayScriptSound(const std::wstring& file, const std::wstring& alias, int32_t volume, int32_t loop);
void StopScriptSound(const std::wstring& alias);
void ReleaseLoopingSounds();
uint8_t& ForceMusicFlag();
// The scenario's sounds follow the pause of the window.
void ScriptSoundPause(bool paused);
struct LoopingSound {
    int32_t volume = 100;
    std::wstring alias, file;
};
std::vector<LoopingSound> LoopingSoundList();

// --- Save points and replay ---------------------------------------------------------------------
struct ChoiceRecord {
    int32_t first = 0, second = 0;
};
std::vector<ChoiceRecord>& ChoiceHistory();
struct ReplayState {
    bool replaying = false, seeking = false, stop = false;
    int32_t target_pages = 0;
    uint32_t index = 0;
    double step_time = 0;
    bool no_description = true;
    struct {
        int32_t number = 0, mode = 0, volume = 0;
    } deferred_music;
};
ReplayState& GetReplayState();
bool IsReplaying();
// A silent load replay (not a seek).
bool IsLoadReplay();
void SavePoint(const std::wstring& title, const std::wstring& description, int32_t flag);
bool ReplayAfterLoad();
bool SeekToNextChoice();
void ReplayStep();
void ResetReplay();
void RequestSaveSnapshot();
void UpdateSnapshotState();
void MarkSceneActivity();
void ResetSaveSnapshot();
// The snapshot: the display area captured into the work texture (256 x 144, or 32 x 18 with
// ThumbnailMosaic); false (and no snapshot) when the device cannot give it.
bool TakeSnapshot();
// Run by the shell after a drawn frame while the request is set: the snapshot, and the thumbnails
// of the autosaves queued since the last quiet frame.
void SnapshotForSave();
struct D3DTexture;
const D3DTexture* SaveSnapshotTexture();
// The slot's thumbnail from the snapshot now; autosave slots are queued for the next quiet frame.
bool SaveSnapshotThumbnail(int32_t slot);
void QueueSnapshotThumbnail(int32_t slot);
// The thumbnail's caption: every line the message window shows is appended (a snapshot or a
// replay starts it again); a snapshot keeps it as its own; _wait with its flag empties that.
void AppendSnapshotCaption(const std::wstring& text);
void ClearSnapshotCaption();
const std::wstring& SnapshotCaption();

// --- Scene picture commands ----------------------------------------------------------------------
std::wstring& LastObjectName();
void ResetSceneCommands();
// The shell takes the save snapshot after a drawn frame while it is requested.
bool IsSaveSnapshotRequested();
// The replay block a save stores, and its restore on load (false when damaged; nothing changes).
std::vector<uint8_t> BuildReplayBlock();
bool RestoreReplayBlock(const uint8_t* block, size_t size);
void AddEffectItem(int32_t type, int32_t a8, int32_t r8, int32_t g8, int32_t b8, const std::wstring& text,
                   int32_t easing, double a, double b, double duration);
void ShowLayer(const std::wstring& file, const std::wstring& name, int32_t alpha, int32_t red, int32_t green,
               int32_t blue, int32_t priority, double x_factor, double y_factor);
void ShowSprite(const std::wstring& file, const std::wstring& name, const std::string& animation, bool loop, double x,
                double y);
// _stand: an empty file at position 1 crossfades the scene and removes every standing picture.
void StandCommand(const std::wstring& file, int32_t position, double duration, int32_t easing);
// A standing picture of the file at a stage position (1: where the named picture stands, 3 when
// nowhere) over u seconds; the layer shown or moved, or null.
class CLayer;
class CSprite;
CLayer* ShowStandingPicture(const std::wstring& file, int32_t position, double u, int32_t easing,
                            const std::wstring& name);
// _trans: the rule picture ("trans\" folder) and edge softness an object's draw wipes with; an
// empty rule, a softness of 0 or no pixel shaders draw without the transition effect.
void SetTransition(const std::wstring& object_name, const std::wstring& rule, double smooth);
// _patch: a difference picture drawn into the layer at (x, y) (refused at 512 or more while
// "LimitDifferenceCG" is on).
void PatchLayer(const std::wstring& file, const std::wstring& layer_name, int32_t x, int32_t y);
// _preload_animepage: the page's index in the layer's page list, -1 without the layer.
int32_t PreloadAnimePage(const std::wstring& file, const std::wstring& layer_name);
// _apply_animepage and the animations' page steps.
void ApplyAnimePage(CLayer* layer, int32_t page);
// _setanime: steps appended to the layer's named animation; _playanime starts one.
struct AnimationStep;
void AppendAnimationSteps(std::vector<AnimationStep>& steps, const std::string& text);
void SetLayerAnimation(const std::string& animation, const std::string& steps, const std::wstring& layer_name);
void PlayLayerAnimation(const std::wstring& layer_name, const std::string& animation);
// _l2d_layer: no Live2D model is shown; the name becomes the last object name.
void ShowLive2DLayer(const std::wstring& file, const std::wstring& name);
// _playmovie: no movie plays; the face and every script object are removed. False.
bool PlayMovie(const std::wstring& file);

// --- Variables and the reset ---------------------------------------------------------------------
// A fresh variable state told to the scripts ("initialized"); new game without keep_game_data
// also resets the game data.
void InitScriptVars(bool new_game, bool keep_game_data);
void ResetSceneParts();

// --- Links and touch areas -----------------------------------------------------------------------
void AddLink(const std::wstring& object, int32_t group, const std::vector<std::string>& animations);
void ClearLinks();
void HighlightLink(int32_t index);
void UnhighlightLink();
// -1 cancels (while cancel is allowed).
void ActivateLink(int32_t index);
void StartLink(bool cancel_allowed, const std::wstring& initial, const std::wstring& cancel_link);
size_t LinkCount();
int32_t HoveredLink();
// A moving sprite that is a link: the main window gets a mouse move at the pointer, so the hover
// looks follow the sprite (the first link whose object it is; nothing for other sprites).
void RefreshLinkHover(CSprite* sprite);
// The backlog's opening lets go of the hovered link (its look and the index); its closing sends
// the mouse move that finds the link under the pointer again, while a link choice runs with
// nothing hovered and the pointer shown.
void EndLinkHover();
void RefreshHoverAfterBacklog();
int32_t& LinkWheelKeyAccumulator();
// The link an arrow key moves to from the origin (the hovered link's sprite or the pointer), -1
// when nothing moves.
int32_t PickLinkInDirection(int32_t origin_x, int32_t origin_y, unsigned key);
// The touch areas and idle timers of one frame with the pointer and input given.
void StepTouchAreasAt(double dt, int32_t x, int32_t y, bool click, bool activity, bool inside);
void AddTouchArea(const std::wstring& name, const std::string& function, double x, double y, double w, double h);
void AddIdleTimer(const std::wstring& name, const std::string& function, double interval);
void ResetTouchAreas();
// The script process's window messages without a window (tests): the link input.
int HandleScriptProcessMessageForTests(unsigned message, uintptr_t wparam, intptr_t lparam = 0);

// --- Button bar ------------------------------------------------------------------------------------
// The action of a button (index 9: skip to the next choice); false (after "se003") when refused.
bool ButtonAction(int index, bool from_input);
// Opens a closed backlog, closes an open one (the window's backlog command, the message menu).
bool ToggleBacklogFromCommand();

// --- Text entry ------------------------------------------------------------------------------------
// The shell runs the text-entry dialog (resource 136) for the requests _input_text posts.
struct EngineFunctionHooks;
void InstallTextInputDialog(EngineFunctionHooks& hooks);

// --- Message menu ----------------------------------------------------------------------------------
struct D3DFontDesc;
// The _Message menu: one row a line ("*" heading, "+" centred); null when the menu was refused.
CMenu* ShowMessageMenu(int32_t y, const std::wstring& text, bool modal, const D3DFontDesc* font);
// A battle runs and shows (BTL_SetVisible): message menus lie over a blurred copy of it.
bool VisibleBattleRunning();
// The current game core draws the scene beneath it (the camp over a battle or a story scene):
// choices lie over a blurred copy of it.
bool CoreBackdropOn();
std::wstring WithoutBracedGroups(const std::wstring& text);
