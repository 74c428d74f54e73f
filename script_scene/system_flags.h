// The scenario's numbered system flags: whether loading, saving and restarting are allowed, the
// reading modes, which input is blocked, which message window is current and a few display
// options. Each flag is a program-wide int32; scripts reach them by number through
// _SetSystemFlag, _ResetSystemFlag and _GetSystemFlag, and a change may have side effects (the
// skip mode toggles, the backlog closes, both message windows reset).
//
// The shell's ScriptFlagSet (script/script_flags.h) reads the same store.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

enum SystemFlagId : int {
    kLoadEnable = 0,
    kSaveEnable = 1,
    kRestartEnable = 2,
    kMsgAutoMode = 3,
    kDisableSkip = 4,
    kDisableLog = 5,
    kDisableRecord = 6,
    kDisableSystemMenu = 7,
    kDisableInput = 8,
    kAdvEffectEnable = 9,
    kMovieSkip = 10,
    kDisableSavePoint = 11,
    kDisableSelSkip = 12,
    kSSUploadEnable = 13,
    kMsgSkipFlag = 14,
    kMsgSkipLowCancel = 15,
    kSkipRender = 16,
    kMsgUpper = 17,
    kFaceRight = 18,
    kMultiMsg = 19,
    kCancelLoadSkip = 20,
    kEnableRealtimeScene = 21,
    kStrictWaitSkipped = 22,
    kMsgSkipMode = 23,
    kDisableCtrlSkip = 24,
    kThumbnailMosaic = 25,
    kDebugMsgFlag = 26,
    kSystemFlagCount = 27,
};

// The stored value of a flag (ids 9, 10 and 15 are the settings behind them); a scratch value
// for ids out of range.
int32_t& SystemFlag(int id);
// Whether the flag is exactly 1.
inline bool SystemFlagOn(int id) { return SystemFlag(id) == 1; }

// _SetSystemFlag (value 1) and _ResetSystemFlag (value 0): stores with the flag's side effects and
// answers whether the old value was exactly 1. Ids 7, 14, 15, 22, 23 and unknown ids answer false.
bool SetSystemFlag(int id, uint8_t value);
// _GetSystemFlag.
bool GetSystemFlag(int id);
// The named flags (" LoadEnable" ...) for the save-information dump; null for ids without one.
const char* SystemFlagName(int id);

// The start values of every flag (program start and tests); MovieSkip (10) takes the player's
// setting.
void ResetSystemFlags();
// The player's "MovieSkip" of section "main" (read at start-up): flag 10 holds it from now on.
void SetMovieSkipSetting(int32_t value);
// The scene reset's subset, stored without side effects: loading, saving and restarting allowed;
// the reading modes, the skip and input blocks, logging, recording, save points, skip render,
// the load skip, real-time scenes, the thumbnail mosaic and uploads off. The window flags
// (MsgUpper, FaceRight, MultiMsg) belong to ResetMessageWindows.
void ResetSceneSystemFlags();

// Writes the save-information dump to the debug log (the main window asks for it).
void DumpSaveInformation();

// What the dump shows of the saves and the scene's replay, filled by the shell: the autosave
// text (the caption of the image the next autosave writes), the header of that image, and
// whether a loaded game's silent replay runs. A missing hook leaves its lines out (the autosave
// line then shows nothing).
struct SaveImageHeader {
    uint32_t size = 0, version = 0, product_version = 0;
    std::string product_name;
};
struct SaveInformationSource {
    std::wstring (*autosave_text)() = nullptr;
    bool (*header)(SaveImageHeader&) = nullptr;
    bool (*replaying)() = nullptr;
};
void SetSaveInformationSource(const SaveInformationSource& source);
